/*
 * Sends notifications over D-Bus one call at a time. show stores a notice per kind in pending_,
 * and pump either asks the server's capabilities first or sends the first pending kind. busy_
 * marks a call in flight; each reply clears it and pumps again, so the queue drains through
 * completions. Ids returned by Notify are kept per kind and passed back as replaces_id, and
 * ActionInvoked signals are matched against them.
 */
#include "common/desktop/qt/DesktopNotices.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>

namespace orn {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kSettingsKey = QStringLiteral("open-settings");

QDBusMessage call(const QString& method) { return QDBusMessage::createMethodCall(kService, kPath, kInterface, method); }
}  // namespace

TDesktopNotices::TDesktopNotices(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    // Another server may have other capabilities, and knows nothing of the old one's notices.
    auto* watcher = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    // Resetting caps_ makes pump ask GetCapabilities before the next send. Clearing ids_ makes
    // that notice a new one rather than a replacement.
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] {
        if (busy_) return;  // the answer on its way is of the old server; the next notice asks again
        caps_.reset();
        ids_.clear();
    });
}

void TDesktopNotices::show(Kind kind, const Notice& notice) {
    if (!bus_.isConnected()) return;
    pending_[kind] = notice;
    pump();
}

void TDesktopNotices::pump() {
    // busy_ serialises calls: a pump from show while a reply is awaited returns at once, and that
    // reply's handler pumps again.
    if (busy_ || pending_.empty()) return;
    if (!caps_) {
        queryCapabilities();
        return;
    }
    // std::map orders by Kind, so Profile is sent before Microphone when both wait.
    const auto first = pending_.begin();
    const Kind kind = first->first;
    const Notice notice = first->second;
    pending_.erase(first);
    send(kind, notice);
}

void TDesktopNotices::queryCapabilities() {
    busy_ = true;
    auto* w = new QDBusPendingCallWatcher(bus_.asyncCall(call(QStringLiteral("GetCapabilities"))), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* self) {
        const QDBusPendingReply<QStringList> reply = *self;
        self->deleteLater();
        busy_ = false;
        if (reply.isError()) {
            // No server: what is pending is dropped, and the next notice asks again.
            pending_.clear();
            return;
        }
        caps_ = reply.value();
        pump();
    });
}

void TDesktopNotices::send(Kind kind, const Notice& notice) {
    QDBusMessage m = call(QStringLiteral("Notify"));
    QStringList actions;
    // The actions list pairs a key with its caption. settingsCaption is read at send time.
    if (notice.settingsAction && hasCapability("actions")) actions << kSettingsKey << settingsCaption;
    QVariantMap hints;
    hints.insert(QStringLiteral("transient"), true);
    hints.insert(QStringLiteral("category"), QStringLiteral("device"));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("orn-monitor"));
    const QString body =
        !notice.markupBody.isEmpty() && hasCapability("body-markup") ? notice.markupBody : notice.body;
    const auto old = ids_.find(kind);
    // Notify's arguments, in order: app name, replaces_id (0 for a new notice), icon, summary,
    // body, actions, hints, and -1 for the server's default timeout.
    m << QGuiApplication::applicationDisplayName() << (old == ids_.end() ? 0u : old->second) << notice.icon
      << notice.summary << (hasCapability("body") ? body : QString()) << actions << hints << -1;
    busy_ = true;
    auto* w = new QDBusPendingCallWatcher(bus_.asyncCall(m), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [this, kind](QDBusPendingCallWatcher* self) {
        const QDBusPendingReply<uint> reply = *self;
        self->deleteLater();
        busy_ = false;
        if (reply.isError()) {
            caps_.reset();  // the server went away meanwhile
            ids_.erase(kind);
        } else {
            // Storing the id lets the next notice of this kind replace this one, and lets
            // actionInvoked recognise its action.
            ids_[kind] = reply.value();
        }
        pump();
    });
}

void TDesktopNotices::actionInvoked(uint id, const QString& key) {
    if (key != kSettingsKey || !OnOpenSettings) return;
    // ActionInvoked arrives for every client's notices. Only the ids of this object's current
    // notices trigger OnOpenSettings.
    for (const auto& [kind, mine] : ids_)
        if (mine == id) {
            OnOpenSettings();
            return;
        }
}

}  // namespace orn
