// Watches the session bus for a StatusNotifier host (the tray of GNOME's AppIndicator extension,
// KDE Plasma, and most Wayland panels) that registers after the monitor started.
#pragma once

#include <QObject>

class QDBusServiceWatcher;

namespace orn {

class TrayWatch : public QObject {
    Q_OBJECT
public:
    explicit TrayWatch(QObject* parent = nullptr);

signals:
    // A host is registered now: the watcher service appeared with one, or one registered with it.
    void hostAppeared();

private:
    void askWhetherHostRegistered();

    QDBusServiceWatcher* watcher_ = nullptr;
};

// Says once, on stderr and as a desktop notification (when a notification server answers), that
// the monitor runs without a tray icon and how to reach it. Does not wait for the server.
void AnnounceNoTray(const QString& summary, const QString& body);

}  // namespace orn
