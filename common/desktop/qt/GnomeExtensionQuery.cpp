/*
 * Calls the shell's GetExtensionInfo for the extension's UUID without blocking, with a 2000 ms
 * timeout. It turns the reply's state into the three-way answer passed to done, and any error into
 * an empty optional.
 */
#include "common/desktop/qt/GnomeExtensionQuery.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "common/desktop/GnomeExtension.h"

namespace orn {

void QueryGnomeExtensionEnabled(QObject* context, std::function<void(std::optional<bool>)> done) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(std::nullopt);
        return;
    }
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                                    QStringLiteral("org.gnome.Shell.Extensions"),
                                                    QStringLiteral("GetExtensionInfo"));
    m << QString::fromLatin1(kGnomeExtensionUuid);
    // The watcher is parented to context, so destroying context deletes it and the callback never
    // runs.
    auto* w = new QDBusPendingCallWatcher(bus.asyncCall(m, 2000), context);
    QObject::connect(w, &QDBusPendingCallWatcher::finished, context, [w, done = std::move(done)] {
        w->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *w;
        if (reply.isError()) {
            done(std::nullopt);
            return;
        }
        // The shell's ExtensionState: 1 is ENABLED.
        done(reply.value().value(QStringLiteral("state")).toDouble() == 1.0);
    });
}

}  // namespace orn
