// Ends that come from outside the program: the session ending it with a
// signal, and the window system's connection lost.
#pragma once

namespace platform {

// SIGTERM (a session's logout), SIGINT and SIGHUP close the windows as the
// game's "Beenden" does: every form in the order of creation, the main form
// first, so that the program ends with 0 once the running handler has
// returned. A signal that arrives while the program can't take it up (a
// handler blocked) and the first is still waiting ends the process the
// signal's own way, so that a stuck program can still be ended. A signal a
// parent told the program to ignore (nohup) stays ignored.
//
// Losing the connection to the X server or the Wayland compositor ends the
// process at once with one line on stderr and exit code 0 (Qt would end it
// with 1): nothing is left to close.
//
// Call once, after the window system is set up.
void EndFromOutside();

}  // namespace platform
