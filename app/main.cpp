// Korvan-Memo: a card-matching game. The command line is not used; the exit
// code is 0 however the program ends.
#include "Startup.h"

#include "platform/Application.h"

int main(int argc, char** argv)
{
    platform::InitializeWindowSystem(argc, argv);
    return RunProgram();
}
