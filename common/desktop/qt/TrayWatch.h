// Watches the session bus for a StatusNotifier host (the tray of GNOME's AppIndicator extension,
// KDE Plasma, and most Wayland panels) that registers after the monitor started.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QDBusServiceWatcher;

namespace orn {

class TrayWatch : public QObject {
    Q_OBJECT
public:
    explicit TrayWatch(QObject* parent = nullptr);

    // Says once, on stderr and as a desktop notification under the application's display name
    // (when a notification server answers), that the monitor runs without a tray icon and how to
    // reach it. Does not wait for the server.
    void announceNoTray(const QString& summary, const QString& body);
    // Takes that notification back, then calls `then` (at once when there is none to take back).
    void withdrawNoTray(std::function<void()> then);

signals:
    // A host is registered now: the watcher service appeared with one, or one registered with it.
    void hostAppeared();

private:
    void askWhetherHostRegistered();

    QDBusServiceWatcher* watcher_ = nullptr;
    uint noticeId_ = 0;  // the server's id of the no-tray notification; 0 = none shown
};

}  // namespace orn
