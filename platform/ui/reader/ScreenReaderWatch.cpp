// Serves a screen reader that starts while the program runs.
//
// Qt's accessibility bridge before 6.8 decides once whether a screen reader
// is there: when the program starts, or when the accessibility bus appears.
// A screen reader started later says it is there through the bus's
// org.a11y.Status properties a moment after the bus appeared, by which time
// that bridge has looked and stays off for the rest of the run. There the
// bridge is switched on whenever an accessibility bus exists, through the
// switch Qt documents for it; from 6.8 on the bridge watches the status
// itself.
//
// Either way a screen reader that comes later has missed the window's
// activation: once the status changes, the active window and the focused
// control are told again, as the window system tells them when a window
// becomes active.
#include "ScreenReaderWatch.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>

namespace platform {

namespace {

// A screen reader registers what it listens to right after it said it is
// there; told earlier, it would not hear it.
constexpr int ListenersSettle = 500;

void tellActiveWindow()
{
    QWidget* window = QApplication::activeWindow();
    if (!QAccessible::isActive() || !window)
        return;
    QAccessible::State activated;
    activated.active = true;
    QAccessibleStateChangeEvent event(window, activated);
    QAccessible::updateAccessibility(&event);
    if (QWidget* focus = QApplication::focusWidget()) {
        QAccessibleEvent focused(focus, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    }
}

}  // namespace

void PrepareForScreenReader()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
#endif
}

void WatchForScreenReader()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Any change of the status properties. No sender name in the rule, so
    // that nothing is asked of the bus now.
    auto* later = new QTimer(QCoreApplication::instance());
    later->setSingleShot(true);
    later->setInterval(ListenersSettle);
    QObject::connect(later, &QTimer::timeout, [] { tellActiveWindow(); });
    bus.connect(QString(), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("PropertiesChanged"), later, SLOT(start()));
}

}  // namespace platform
