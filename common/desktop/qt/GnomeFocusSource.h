// The focused application on GNOME on Wayland: the package's shell extension signals every focus
// change on the session bus. Only signals sent by the owner of gnome-shell's bus name are heard;
// whenever the shell (re)appears the current focus is asked for.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>

#include "common/desktop/FocusedApplication.h"

class QDBusServiceWatcher;

namespace orn {

class GnomeFocusSource : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kObjectPath = "/org/orn/FocusReport";
    static constexpr const char* kInterface = "org.orn.FocusReport";

    GnomeFocusSource(QDBusConnection bus, QObject* parent);
    ~GnomeFocusSource() override;

    std::function<void(const FocusedApplication&)> OnFocus;

private Q_SLOTS:
    void activated(const QString& windowClass, const QString& instance, const QString& appId, const QString& pid,
                   const QDBusMessage& message);

private:
    void askCurrent();

    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_ = nullptr;
    QString shell_;  // the unique name that owns org.gnome.Shell now
};

}  // namespace orn
