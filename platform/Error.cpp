// Error reporting: the error box and the guard around every event handler.
#include "Error.h"

#include "Accessibility.h"
#include "Application.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {
ErrorReporter& reporter()
{
    static ErrorReporter r;
    return r;
}

void showErrorBox(const std::string& message)
{
    const QString caption = QString::fromStdString(ApplicationTitle());
    QMessageBox box(QMessageBox::Critical, caption, QString::fromStdString(ErrorBoxText(message)),
                    QMessageBox::Ok);
    box.exec();
}
}  // namespace

std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

void SetErrorReporter(ErrorReporter r) { reporter() = std::move(r); }

void ReportError(const std::string& message)
{
    if (reporter())
        reporter()(message);
    else
        showErrorBox(message);
}

void RunHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ReportError(e.what());
    } catch (...) {
        // Anything that is not an exception of ours carries no message.
        ReportError(std::string());
    }
    SendReadingChanges();
}

}  // namespace platform
