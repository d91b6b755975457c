// The focused application on KDE Plasma's Wayland session: a small KWin script, loaded through
// KWin's scripting interface on the session bus, calls this object over D-Bus whenever a window
// is activated. Every call to KWin is asynchronous; the script is unloaded again at the end.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <functional>

#include "common/desktop/FocusedApplication.h"

namespace orn {

class KWinFocusSource : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orn.FocusReport")
public:
    static constexpr const char* kObjectPath = "/org/orn/FocusReport";
    static constexpr const char* kPluginName = "orn-focus-report";

    // Registers the report object and asks KWin to load and run the script (written into
    // `scriptFolder`). Failures leave the source silent; `failed()` then tells.
    KWinFocusSource(QDBusConnection bus, const QString& scriptFolder, QObject* parent);
    ~KWinFocusSource() override;

    std::function<void(const FocusedApplication&)> OnFocus;
    bool failed() const { return failed_; }
    // The script's text for a monitor reachable at `service`.
    static QString ScriptText(const QString& service);

public Q_SLOTS:
    // Called by the script: the activated window's resource class and name, desktop file name
    // and process id (all empty when no window is active). The process id travels as text: a
    // script's numbers may reach D-Bus as integers or as doubles. Calls from anyone but the
    // KWin that loaded the script are ignored.
    Q_SCRIPTABLE void Activated(const QString& resourceClass, const QString& resourceName,
                                const QString& desktopFileName, const QString& pid);

private:
    void load();
    void run(int scriptId);

    QDBusConnection bus_;
    QString scriptFile_;
    QString kwin_;  // the unique bus name of the KWin that loaded the script
    bool failed_ = false;
};

}  // namespace orn
