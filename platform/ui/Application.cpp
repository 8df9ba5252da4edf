// The application object over QApplication.
#include "Application.h"

#include "platform/ui/reader/Accessibility.h"
#include "platform/ui/desktop/ScreenFit.h"
#include "platform/ui/reader/ScreenReaderWatch.h"
#include "Style.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace platform {

namespace {
Application* instance = nullptr;
std::string& title()
{
    static std::string t;
    return t;
}
}  // namespace

void InitializeWindowSystem(int& argc, char** argv)
{
    if (QApplication::instance()) {
        InstallAccessibility();
        return;
    }
    TakeOverQtScale();
    PrepareForScreenReader();
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    new QApplication(argc, argv);  // lives until the process ends
    UseProgramStyle();
    // After the application object, so that the program's own readings of
    // its controls come before the window system's.
    InstallAccessibility();
    WatchForScreenReader();
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows ask for their designers' typefaces; a humanist sans
    // stands in where those are not installed.
    QFont::insertSubstitution(QStringLiteral("Frutiger LT 45 Light"), QStringLiteral("Open Sans"));
    // The help text asks for the light face: its hand-broken lines fit the
    // help window only in a face as light and narrow as that one.
    QFont::insertSubstitution(QStringLiteral("Frutiger Light"), QStringLiteral("Open Sans Light"));
}

std::string ApplicationTitle() { return title(); }

Application::Application() { instance = this; }

Application::~Application()
{
    while (!forms_.empty()) {
        auto destroy = std::move(forms_.back().destroy);
        forms_.pop_back();
        destroy();
    }
    if (instance == this)
        instance = nullptr;
}

Application* Application::Instance() { return instance; }

void Application::SetTitle(const std::string& t)
{
    title() = t;
    QApplication::setApplicationName(QString::fromStdString(t));
}

void Application::SetIcon(const QImage& icon) { QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon))); }

void Application::adopt(Form* form, std::function<void()> destroy)
{
    forms_.push_back({form, std::move(destroy)});
}

int Application::Run()
{
    if (terminated_)
        return 0;
    if (Form* main = MainForm())
        main->Show();
    return QApplication::exec();
}

void Application::Terminate()
{
    terminated_ = true;
    QApplication::exit(0);
}

void Application::CloseAll()
{
    // A copy: closing a form changes nothing in the list, but a handler run
    // on the way might.
    std::vector<Form*> forms;
    for (const Owned& owned : forms_)
        forms.push_back(owned.form);
    for (Form* form : forms)
        form->Close();
    // With no form at all, closing ends nothing by itself.
    if (forms.empty())
        Terminate();
}

}  // namespace platform
