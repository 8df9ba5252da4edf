// Memory the program has freed goes back to the system instead of staying
// with the heap.
#pragma once

namespace platform {

// Hands the heap's free pages back to the system. Called after a step that
// frees much at once (a new game replaces every picture on the board).
void ReturnFreedMemory();

}  // namespace platform
