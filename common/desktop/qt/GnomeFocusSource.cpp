/*
 * Follows focus changes that a GNOME Shell extension reports over D-Bus. It subscribes to the
 * Activated signal from any sender. It tracks the shell's unique bus name through a service
 * watcher and an initial owner lookup, and asks for a Report whenever that owner is known or
 * changes. activated accepts only signals from that name and turns them into a FocusedApplication
 * for OnFocus.
 */
#include "common/desktop/qt/GnomeFocusSource.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>

namespace orn {

namespace {
const QString kShell = QStringLiteral("org.gnome.Shell");
}  // namespace

GnomeFocusSource::GnomeFocusSource(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    // Signals from any sender arrive here; activated() keeps only the shell's.
    bus_.connect(QString(), QLatin1String(kObjectPath), QLatin1String(kInterface), QStringLiteral("Activated"), this,
                 SLOT(activated(QString, QString, QString, QString, QDBusMessage)));
    watcher_ = new QDBusServiceWatcher(kShell, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                // An empty new owner means the shell left. shell_ then empties, and askCurrent and
                // activated ignore everything until a new owner appears.
                shell_ = owner;
                askCurrent();
            });
    if (bus_.interface()) {
        const auto owner = bus_.interface()->serviceOwner(kShell);
        // Stores the unique name, e.g. ":1.42", because that is what message.service() reports for
        // a signal in activated.
        if (owner.isValid()) shell_ = owner.value();
    }
    askCurrent();
}

GnomeFocusSource::~GnomeFocusSource() {
    // Undoes the constructor's subscription, using the same arguments.
    if (bus_.isConnected())
        bus_.disconnect(QString(), QLatin1String(kObjectPath), QLatin1String(kInterface), QStringLiteral("Activated"),
                        this, SLOT(activated(QString, QString, QString, QString, QDBusMessage)));
}

void GnomeFocusSource::askCurrent() {
    if (shell_.isEmpty()) return;
    QDBusMessage m = QDBusMessage::createMethodCall(shell_, QLatin1String(kObjectPath), QLatin1String(kInterface),
                                                    QStringLiteral("Report"));
    bus_.call(m, QDBus::NoBlock);  // without the extension there is no answer to wait for
}

void GnomeFocusSource::activated(const QString& windowClass, const QString& instance, const QString& appId,
                                 const QString& pid, const QDBusMessage& message) {
    if (shell_.isEmpty() || message.service() != shell_) return;
    FocusedApplication app;
    // As from KWin: the application id first, the window class as a second chance.
    app.windowClass = (appId.isEmpty() ? windowClass : appId).toStdString();
    // When the signal carries an app id and the instance is empty or equal to the class, the raw
    // window class becomes the instance. E.g. class "Firefox", app id "firefox", empty instance
    // gives windowClass "firefox" and instance "Firefox".
    app.instance = (instance.isEmpty() || instance == windowClass) && !appId.isEmpty() ? windowClass.toStdString()
                                                                                       : instance.toStdString();
    // The pid arrives as text; a non-number gives 0 from toInt.
    app.executable = ExecutableOfProcess(static_cast<pid_t>(pid.toInt()));
    if (OnFocus) OnFocus(app);
}

}  // namespace orn
