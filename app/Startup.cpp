// Start-up and the guard around it.
#include "Startup.h"

#include "Pictures.h"
#include "game/GameWindow.h"
#include "platform/ui/Application.h"
#include "platform/core/Error.h"
#include "platform/ui/ErrorBox.h"
#include "side/HelpWindow.h"
#include "side/HighscoreWindow.h"
#include "side/InfoWindow.h"
#include "start/BeginWindow.h"

#include <exception>

// Start-up runs inside one guard: the application is made first, the windows are created on it,
// then the event loop runs, and an exception from any of these steps ends in an error report.
void CreateWindows(platform::Application& application)
{
    application.CreateForm(Begin);
    application.CreateForm(Game);
    application.CreateForm(Info);
    application.CreateForm(Highscore);
    application.CreateForm(Help);
}

int RunProgram()
{
    try {
        // Local to the try block, so it is already destroyed when a handler below calls
        // ReportError.
        platform::Application application;
        application.SetTitle("Korvan-Memo");
        application.SetIcon(IconPicture());
        CreateWindows(application);
        application.Run();
    } catch (const std::exception& e) {
        platform::ReportError(e.what());
    } catch (...) {
        // Something thrown that is not a std::exception has no what() to pass on.
        platform::ReportError(std::string());
    }
    return 0;
}
