#include "common/desktop/qt/KWinFocusSource.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>

namespace orn {

namespace {
const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kScripting = QStringLiteral("org.kde.kwin.Scripting");
}  // namespace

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

KWinFocusSource::KWinFocusSource(QDBusConnection bus, const QString& scriptFolder, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected() ||
        !bus_.registerObject(QLatin1String(kObjectPath), this, QDBusConnection::ExportScriptableSlots)) {
        failed_ = true;
        return;
    }
    QDir().mkpath(scriptFolder);
    scriptFile_ = scriptFolder + QStringLiteral("/orn-focus-report.js");
    QFile f(scriptFile_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(ScriptText(bus_.baseService()).toUtf8()) < 0) {
        failed_ = true;
        return;
    }
    f.close();
    load();
}

KWinFocusSource::~KWinFocusSource() {
    if (!bus_.isConnected()) return;
    bus_.unregisterObject(QLatin1String(kObjectPath));
    QDBusMessage m = QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting,
                                                    QStringLiteral("unloadScript"));
    m << QLatin1String(kPluginName);
    bus_.call(m, QDBus::NoBlock);
    if (!scriptFile_.isEmpty()) QFile::remove(scriptFile_);
}

void KWinFocusSource::load() {
    // A script of an earlier monitor that ended abruptly is still loaded under the same name.
    QDBusMessage unload = QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting,
                                                         QStringLiteral("unloadScript"));
    unload << QLatin1String(kPluginName);
    auto* first = new QDBusPendingCallWatcher(bus_.asyncCall(unload), this);
    connect(first, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusMessage m = QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting,
                                                        QStringLiteral("loadScript"));
        m << scriptFile_ << QLatin1String(kPluginName);
        auto* second = new QDBusPendingCallWatcher(bus_.asyncCall(m), this);
        connect(second, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w2) {
            const QDBusPendingReply<int> reply = *w2;
            w2->deleteLater();
            if (reply.isError() || reply.value() < 0) {
                failed_ = true;
                return;
            }
            kwin_ = reply.reply().service();
            run(reply.value());
        });
    });
}

void KWinFocusSource::run(int scriptId) {
    // KWin 5.27 and later publish a loaded script as /Scripting/ScriptN, earlier ones as /N.
    for (const QString& path : {QStringLiteral("/Scripting/Script%1").arg(scriptId), QStringLiteral("/%1").arg(scriptId)}) {
        QDBusMessage m = QDBusMessage::createMethodCall(kKWin, path, QStringLiteral("org.kde.kwin.Script"),
                                                        QStringLiteral("run"));
        auto* w = new QDBusPendingCallWatcher(bus_.asyncCall(m), this);
        connect(w, &QDBusPendingCallWatcher::finished, this, [w] { w->deleteLater(); });
    }
}

void KWinFocusSource::Activated(const QString& resourceClass, const QString& resourceName,
                                const QString& desktopFileName, const QString& pid) {
    if (calledFromDBus() && message().service() != kwin_) return;
    FocusedApplication app;
    // The desktop file name is the Wayland app id; the resource class is the X11 class of
    // XWayland windows (and mirrors the app id of Wayland ones).
    app.windowClass = (desktopFileName.isEmpty() ? resourceClass : desktopFileName).toStdString();
    app.instance = resourceName.toStdString();
    app.executable = ExecutableOfProcess(static_cast<pid_t>(pid.toInt()));
    // The resource class stays a second chance for a rule: put it where the instance was empty.
    if (app.instance.empty() && !desktopFileName.isEmpty()) app.instance = resourceClass.toStdString();
    if (OnFocus) OnFocus(app);
}

}  // namespace orn
