// Serves a screen reader that starts while the program runs.
//
// The window system's accessibility bridge decides once whether a screen
// reader is there: when the program starts, or when the accessibility bus
// appears. A screen reader started later brings the bus up itself and says
// it is there (the bus's org.a11y.Status properties IsEnabled and
// ScreenReaderEnabled) a moment after the bus appeared, by which time the
// bridge has already looked and stays off for the rest of the run. So the
// program watches those properties and has the bridge look again whenever
// they change; it then connects to the accessibility bus and registers the
// program, exactly as if the screen reader had been there at start-up.
//
// Watching costs one match rule on the session bus that the bridge has
// opened anyway; nothing is asked of the bus while nobody changes the
// status.
#include "ScreenReaderWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMetaObject>
#include <QTimer>
#include <QtGui/private/dbusconnection_p.h>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qspiaccessiblebridge_p.h>
#include <qpa/qplatformintegration.h>

namespace platform {

namespace {

// The bridge keeps its link to the accessibility bus's status to itself; an
// explicit instantiation may name a private member, and this hands it out.
struct StatusLink {
    using Type = DBusConnection* QSpiAccessibleBridge::*;
    friend Type member(StatusLink);
};
template <typename Tag, typename Tag::Type Member>
struct Expose {
    friend typename Tag::Type member(Tag) { return Member; }
};
template struct Expose<StatusLink, &QSpiAccessibleBridge::dbusConnection>;

QSpiAccessibleBridge* bridge()
{
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? dynamic_cast<QSpiAccessibleBridge*>(integration->accessibility()) : nullptr;
}

bool statusOn(const QString& property)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << property;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

// The bridge looks at the status again, as it does when the bus appears.
// Where it found the bus at start-up through the window system, it took
// itself for on without ever being switched on: switch it as the status says.
void lookAgain()
{
    QSpiAccessibleBridge* b = bridge();
    if (!b)
        return;
    if (DBusConnection* link = b->*member(StatusLink{}))
        QMetaObject::invokeMethod(link, "serviceRegistered", Qt::DirectConnection);
    if (b->dBusConnection().isConnected()) {
        const bool on = statusOn(QStringLiteral("IsEnabled")) || statusOn(QStringLiteral("ScreenReaderEnabled"));
        if (on != b->isActive())
            b->enabledChanged(on);
    }
}

}  // namespace

void WatchForScreenReader()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Any change of the status properties: the bridge reads them itself.
    // No sender name in the rule, so that nothing is asked of the bus now.
    auto* later = new QTimer(QCoreApplication::instance());
    later->setSingleShot(true);
    later->setInterval(0);
    QObject::connect(later, &QTimer::timeout, [] { lookAgain(); });
    bus.connect(QString(), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("PropertiesChanged"), later, SLOT(start()));
}

}  // namespace platform
