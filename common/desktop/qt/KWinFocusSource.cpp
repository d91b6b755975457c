/*
 * Keeps a KWin script loaded and running so that KWin reports each window activation to this
 * object's Activated slot. The constructor exports the object, writes the script and follows
 * KWin's bus name; each new owner leads to load, which unloads any leftover script, loads the file
 * and, on success, remembers KWin's unique name and calls start. A generation counter, raised on
 * every owner change, lets late asynchronous replies and retry timers drop themselves. Every state
 * change and every report rewrites the state file, and the destructor unloads the script and
 * removes both files.
 */
#include "common/desktop/qt/KWinFocusSource.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

#include <cstdio>

namespace orn {

namespace {
const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kScripting = QStringLiteral("org.kde.kwin.Scripting");

// Builds a call on KWin's /Scripting object; the caller appends the arguments, such as the plugin
// name for unloadScript.
QDBusMessage scriptingCall(const char* method) {
    return QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting, QLatin1String(method));
}
}  // namespace

// %1 becomes the monitor's own unique bus name, so the script's callDBus reaches this very
// connection; %2 becomes the object path. Each report sends four strings, empty when no window is
// active, and the last line reports the window already active when the script starts.
QString KWinFocusSource::ScriptText(const QString& service) {
    // KWin 6 names windows "window", KWin 5 "client"; the script serves both.
    return QStringLiteral(
               "function report(w) {\n"
               "    callDBus(\"%1\", \"%2\", \"org.orn.FocusReport\", \"Activated\",\n"
               "             w ? String(w.resourceClass) : \"\", w ? String(w.resourceName) : \"\",\n"
               "             w && w.desktopFileName ? String(w.desktopFileName) : \"\", w && w.pid ? String(w.pid) : \"\");\n"
               "}\n"
               "if (workspace.windowActivated) workspace.windowActivated.connect(report);\n"
               "else workspace.clientActivated.connect(report);\n"
               "report(workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient);\n")
        .arg(service, QLatin1String(kObjectPath));
}

const char* KWinFocusSource::StateText(State state) {
    switch (state) {
    case State::WaitingForKWin: return "waiting for KWin";
    case State::Loading: return "loading the script";
    case State::Running: return "script running";
    case State::NotReporting: return "script loaded but not reporting";
    case State::Failed: return "KWin refused the script";
    }
    return "";
}

KWinFocusSource::KWinFocusSource(QDBusConnection bus, const QString& scriptFolder, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    // The state file path is set before any early return, so a failure is still written to it and
    // the destructor still removes it.
    QDir().mkpath(scriptFolder);
    stateFile_ = scriptFolder + QLatin1Char('/') + QLatin1String(kKWinScriptStateFile);
    // Without the exported object the script's calls would have no target, so the source stops
    // here in Failed, with no script, watcher or timer.
    if (!bus_.isConnected() ||
        !bus_.registerObject(QLatin1String(kObjectPath), this, QDBusConnection::ExportScriptableSlots)) {
        setState(State::Failed, QStringLiteral("no session bus"));
        return;
    }
    scriptFile_ = scriptFolder + QStringLiteral("/orn-focus-report.js");
    QFile f(scriptFile_);
    // The script embeds this connection's unique name, which changes per run, so it is rewritten
    // each time; Truncate drops any longer earlier text.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(ScriptText(bus_.baseService()).toUtf8()) < 0) {
        setState(State::Failed, QStringLiteral("cannot write ") + scriptFile_);
        return;
    }
    f.close();

    firstReport_ = new QTimer(this);
    firstReport_->setSingleShot(true);
    firstReport_->setInterval(kFirstReportMs);
    // The timer is armed only by start; if it runs out while the state is still Loading, no report
    // has come.
    connect(firstReport_, &QTimer::timeout, this, [this] {
        if (state_ == State::Loading)
            setState(State::NotReporting, QStringLiteral("KWin loaded the focus script, but it did not report"));
    });

    // KWin may come after the monitor, or restart: each new owner of its name gets the script.
    watcher_ = new QDBusServiceWatcher(kKWin, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    // Any owner change makes the earlier load void: generation_ is raised so pending replies and
    // retries for the old KWin are dropped, kwin_ is cleared so the old owner's reports are
    // refused, and the timer stops. An empty new owner means KWin left; otherwise the retry count
    // starts again for the new KWin.
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                ++generation_;
                kwin_.clear();
                firstReport_->stop();
                if (newOwner.isEmpty()) {
                    setState(State::WaitingForKWin);
                    return;
                }
                tries_ = 0;
                load();
            });
    // A KWin already on the bus before the watcher existed produces no owner-change signal, so it
    // is loaded here.
    if (bus_.interface() && bus_.interface()->isServiceRegistered(kKWin))
        load();
    else
        setState(State::WaitingForKWin);
}

KWinFocusSource::~KWinFocusSource() {
    if (!stateFile_.isEmpty()) QFile::remove(stateFile_);
    if (!bus_.isConnected()) return;
    bus_.unregisterObject(QLatin1String(kObjectPath));
    QDBusMessage m = scriptingCall("unloadScript");
    m << QLatin1String(kPluginName);
    // NoBlock sends the unload without waiting on KWin during teardown.
    bus_.call(m, QDBus::NoBlock);
    if (!scriptFile_.isEmpty()) QFile::remove(scriptFile_);
}

void KWinFocusSource::load() {
    setState(State::Loading);
    // Each callback below compares this copy with generation_, so once KWin changes owner the
    // chain stops at its next step.
    const int generation = generation_;
    // A script of an earlier monitor that ended abruptly is still loaded under the same name.
    QDBusMessage unload = scriptingCall("unloadScript");
    unload << QLatin1String(kPluginName);
    auto* first = new QDBusPendingCallWatcher(bus_.asyncCall(unload), this);
    // The unload's reply is not examined; success and error alike go on to loadScript.
    connect(first, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (generation != generation_) return;
        QDBusMessage m = scriptingCall("loadScript");
        m << scriptFile_ << QLatin1String(kPluginName);
        auto* second = new QDBusPendingCallWatcher(bus_.asyncCall(m), this);
        connect(second, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w2) {
            const QDBusPendingReply<int> reply = *w2;
            w2->deleteLater();
            if (generation != generation_) return;
            // An error reply or a negative script id counts as a failed load and goes to the retry
            // path.
            if (reply.isError() || reply.value() < 0) {
                loadFailed(reply.isError() ? reply.error().message() : QStringLiteral("KWin did not load the script"));
                return;
            }
            // The sender of this reply is the KWin that holds the script; Activated accepts
            // reports only from this unique name.
            kwin_ = reply.reply().service();
            start();
        });
    });
}

void KWinFocusSource::loadFailed(const QString& why) {
    // tries_ counts failures since the last owner change: with 20 tries and 500 ms waits, the 20th
    // failure, after 19 retries, ends in Failed.
    if (++tries_ >= kLoadTries) {
        setState(State::Failed, why);
        return;
    }
    const int generation = generation_;
    // A retry is dropped when KWin changed owner meanwhile; the new owner got its own load.
    QTimer::singleShot(kLoadRetryMs, this, [this, generation] {
        if (generation == generation_) load();
    });
}

// The id loadScript returns can name another, still loaded script (KWin numbers scripts by their
// count), so the script is started by KWin's "start every loaded script not yet running" instead
// of by id; its first report proves that it runs.
void KWinFocusSource::start() {
    // The reply to start is not checked; the first report, awaited by the timer, is what shows the
    // script runs.
    auto* w = new QDBusPendingCallWatcher(bus_.asyncCall(scriptingCall("start")), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [w] { w->deleteLater(); });
    firstReport_->start();
}

void KWinFocusSource::setState(State state, const QString& why) {
    // The reason is printed only on a real change of state; the file is rewritten either way.
    if (state != state_ && !why.isEmpty())
        std::fprintf(stderr, "OrnMon: automatic profiles: %s\n", why.toLocal8Bit().constData());
    state_ = state;
    writeState();
}

void KWinFocusSource::writeState() {
    if (stateFile_.isEmpty()) return;
    // QSaveFile replaces the file only on commit, so a reader never sees half a file; a failed
    // open leaves the old one. last-report stays 0 until the first report.
    QSaveFile f(stateFile_);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(QStringLiteral("state=%1\nlast-report=%2\n")
                .arg(QLatin1String(StateText(state_)))
                .arg(lastReport_)
                .toUtf8());
    f.commit();
}

void KWinFocusSource::Activated(const QString& resourceClass, const QString& resourceName,
                                const QString& desktopFileName, const QString& pid) {
    // A D-Bus caller is heard only when its unique name equals kwin_; while kwin_ is empty, during
    // loading or after KWin left, every D-Bus call is dropped.
    if (calledFromDBus() && (kwin_.isEmpty() || message().service() != kwin_)) return;
    firstReport_->stop();
    lastReport_ = QDateTime::currentSecsSinceEpoch();
    // The state is set here without setState, so this notice is printed only for the first report
    // after another state.
    if (state_ != State::Running) std::fprintf(stderr, "OrnMon: automatic profiles: the KWin script reports\n");
    state_ = State::Running;
    writeState();
    FocusedApplication app;
    // The desktop file name is the Wayland app id; the resource class is the X11 class of
    // XWayland windows (and mirrors the app id of Wayland ones).
    app.windowClass = (desktopFileName.isEmpty() ? resourceClass : desktopFileName).toStdString();
    app.instance = resourceName.toStdString();
    // An empty or non-numeric pid text converts to 0.
    app.executable = ExecutableOfProcess(static_cast<pid_t>(pid.toInt()));
    // The resource class stays a second chance for a rule: put it where the instance was empty.
    if (app.instance.empty() && !desktopFileName.isEmpty()) app.instance = resourceClass.toStdString();
    if (OnFocus) OnFocus(app);
}

}  // namespace orn
