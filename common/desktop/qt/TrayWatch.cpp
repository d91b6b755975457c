/*
 * Tracks whether a StatusNotifier host is present and manages one no-tray desktop notification.
 * The watcher service's appearance and its StatusNotifierHostRegistered signal both lead to
 * askWhetherHostRegistered, which reads the host property asynchronously and emits hostAppeared
 * only on true. announceNoTray keeps the id the notification server returns, and withdrawNoTray
 * closes that notification before running its continuation.
 */
#include "common/desktop/qt/TrayWatch.h"

#include <QGuiApplication>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <cstdio>

namespace orn {

namespace {
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
}  // namespace

TrayWatch::TrayWatch(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus nothing is watched and hostAppeared is never emitted.
    if (!bus.isConnected()) return;
    watcher_ = new QDBusServiceWatcher(kWatcherService, bus,
                                       QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForOwnerChange,
                                       this);
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, &TrayWatch::askWhetherHostRegistered);
    // An empty new owner means the service left, so nothing is asked. A service that appears may
    // trigger both this and serviceRegistered, so hostAppeared can be emitted twice.
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (!newOwner.isEmpty()) askWhetherHostRegistered();
            });
    // A host registering with an already running watcher does not change the name's owner; this
    // signal covers that case.
    bus.connect(kWatcherService, kWatcherPath, kWatcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
                SLOT(askWhetherHostRegistered()));
}

void TrayWatch::askWhetherHostRegistered() {
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // An error reply, such as when no watcher answers, or a false value emits nothing.
        if (!reply.isError() && reply.value().variant().toBool()) emit hostAppeared();
    });
}

void TrayWatch::announceNoTray(const QString& summary, const QString& body) {
    std::fprintf(stderr, "OrnMon: %s\n", body.toUtf8().constData());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("orn-monitor"));
    // The same application name as the monitor's other notices, so the desktop groups them.
    notify << QGuiApplication::applicationDisplayName() << 0u << QStringLiteral("orn-mouse") << summary << body
           << QStringList() << hints << -1;
    auto* call = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (!reply.isError()) noticeId_ = reply.value();  // no server: nothing to take back
    });
}

void TrayWatch::withdrawNoTray(std::function<void()> then) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // noticeId_ 0 means nothing was shown or no server answered; `then` then runs at once, before
    // this returns.
    if (noticeId_ == 0 || !bus.isConnected()) {
        if (then) then();
        return;
    }
    QDBusMessage close = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("CloseNotification"));
    close << noticeId_;
    // Cleared before the reply, so a second withdraw does not close it again; `then` runs after
    // the reply whether or not the close succeeded.
    noticeId_ = 0;
    auto* call = new QDBusPendingCallWatcher(bus.asyncCall(close), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [then](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (then) then();
    });
}

}  // namespace orn
