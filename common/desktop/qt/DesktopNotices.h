// Transient desktop notifications (org.freedesktop.Notifications on the session bus). Each kind
// of notice replaces its previous one instead of stacking. Every call is asynchronous: without a
// session bus or a notification server nothing is shown and nothing waits or fails.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace orn {

class TDesktopNotices : public QObject {
    Q_OBJECT
public:
    enum class Kind { Profile, Microphone };
    struct Notice {
        QString summary;
        QString body;        // plain text
        QString markupBody;  // used instead when the server takes body markup; empty: body
        QString icon;        // a themed icon name, e.g. "microphone-sensitivity-muted"
        bool settingsAction = false;
    };

    TDesktopNotices(QDBusConnection bus, QObject* parent);

    // Shows `notice`, replacing the previous notice of its kind. While a call is on its way, a
    // newer notice of the same kind takes the place of an older one that was not yet sent.
    void show(Kind kind, const Notice& notice);
    // The caption of the "Open settings" action, translated by the owner.
    QString settingsCaption;
    // The user chose "Open settings" on one of these notices.
    std::function<void()> OnOpenSettings;

private Q_SLOTS:
    void actionInvoked(uint id, const QString& key);

private:
    void pump();
    void queryCapabilities();
    void send(Kind kind, const Notice& notice);
    bool hasCapability(const char* name) const { return caps_ && caps_->contains(QLatin1String(name)); }

    QDBusConnection bus_;
    std::optional<QStringList> caps_;  // of the server now running; empty until asked
    bool busy_ = false;                // a call is on its way
    std::map<Kind, uint> ids_;         // the last notice of each kind
    std::map<Kind, Notice> pending_;
};

}  // namespace orn
