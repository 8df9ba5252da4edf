// Korvan-Memo: a card-matching game. The command line is not used; the exit
// code is 0 however the program ends.
#include "Startup.h"

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/ScreenFit.h"

int main(int argc, char** argv)
{
    platform::InitializeWindowSystem(argc, argv);

    // The largest window is the hard game with a full tray: outer 875 × 785
    // at (100, 0). On a screen too small for it every window is shown
    // smaller, all in the same proportion.
    using platform::Form;
    platform::WindowExtent hardGame;
    hardGame.left = 100;
    hardGame.top = 0;
    hardGame.clientWidth = 875 - 2 * Form::FrameWidth;
    hardGame.clientHeight = 785 - Form::CaptionHeight - Form::FrameWidth - Form::MenuHeight;
    hardGame.hasMenu = true;
    platform::FitLargestWindow(hardGame);

    return RunProgram();
}
