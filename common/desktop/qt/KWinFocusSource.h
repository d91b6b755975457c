// The focused application on KDE Plasma's Wayland session: a small KWin script, loaded through
// KWin's scripting interface on the session bus, calls this object over D-Bus whenever a window
// is activated. KWin's bus name is followed: the script is loaded whenever KWin appears, also
// after the monitor started or after KWin restarted. Every call to KWin is asynchronous; the
// script is unloaded again at the end. The state is kept in a small file beside the script for
// "ornctl doctor".
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <functional>

#include "common/desktop/FocusedApplication.h"
#include "common/desktop/KWinScriptState.h"

class QDBusServiceWatcher;
class QTimer;

namespace orn {

class KWinFocusSource : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orn.FocusReport")
public:
    static constexpr const char* kObjectPath = "/org/orn/FocusReport";
    static constexpr const char* kPluginName = kKWinScriptName;
    // The script reports the active window as soon as it runs; silence this long means it does not.
    static constexpr int kFirstReportMs = 5000;
    // KWin takes its bus name before its scripting object is there: a failed load is tried again.
    static constexpr int kLoadRetryMs = 500;
    static constexpr int kLoadTries = 20;

    enum class State { WaitingForKWin, Loading, Running, NotReporting, Failed };

    // Registers the report object and asks KWin, whenever it is on the bus, to load and run the
    // script (written into `scriptFolder`, with the state file).
    KWinFocusSource(QDBusConnection bus, const QString& scriptFolder, QObject* parent);
    ~KWinFocusSource() override;

    std::function<void(const FocusedApplication&)> OnFocus;
    State state() const { return state_; }
    bool failed() const { return state_ == State::Failed || state_ == State::NotReporting; }
    // The script's text for a monitor reachable at `service`.
    static QString ScriptText(const QString& service);
    // The words doctor shows for a state.
    static const char* StateText(State state);

public Q_SLOTS:
    // Called by the script: the activated window's resource class and name, desktop file name
    // and process id (all empty when no window is active). The process id travels as text: a
    // script's numbers may reach D-Bus as integers or as doubles. Calls from anyone but the
    // KWin that loaded the script are ignored.
    Q_SCRIPTABLE void Activated(const QString& resourceClass, const QString& resourceName,
                                const QString& desktopFileName, const QString& pid);

private:
    void load();
    void loadFailed(const QString& why);
    void start();
    void setState(State state, const QString& why = {});
    void writeState();

    QDBusConnection bus_;
    QString scriptFile_;
    QString stateFile_;
    QString kwin_;  // the unique bus name of the KWin that loaded the script
    QDBusServiceWatcher* watcher_ = nullptr;
    QTimer* firstReport_ = nullptr;
    State state_ = State::WaitingForKWin;
    qint64 lastReport_ = 0;  // seconds since the epoch
    int generation_ = 0;     // answers for an earlier KWin are dropped
    int tries_ = 0;
};

}  // namespace orn
