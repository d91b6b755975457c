/*
 * Shows desktop notices through TDesktopNotices on the session bus. showProfile turns the stored
 * profile's CPI levels into a plain body and a markup body. showMicrophone sets a summary and an
 * icon name for each state. Neither shows anything until setEnabled(true). The notice's "Open
 * settings" action is forwarded to OnOpenSettings.
 */
#include "monitor/MonitorNotices.h"

#include <QDBusConnection>
#include <QStringList>

#include <string>

#include "common/desktop/qt/DesktopNotices.h"
#include "common/ui/Translate.h"
#include "monitor/core/ProfileNotice.h"

namespace orn {

namespace {
QString tr8(const char* text) { return ui::Translate(QString::fromUtf8(text)); }
}  // namespace

MonitorNotices::MonitorNotices(QObject* parent) : QObject(parent) {
    notices_ = new TDesktopNotices(QDBusConnection::sessionBus(), this);
    // OnOpenSettings is looked up at click time, so it may be set after construction or left
    // empty.
    notices_->OnOpenSettings = [this] {
        if (OnOpenSettings) OnOpenSettings();
    };
}

void MonitorNotices::retranslate() { notices_->settingsCaption = tr8("Open settings"); }

void MonitorNotices::showProfile(int profile, const TMouseProfileInfo& stored) {
    if (!enabled_) return;
    TDesktopNotices::Notice n;
    // profile is zero-based, so profile 0 is looked up as "Profile1"; each number is its own
    // translation key.
    n.summary = tr8(("Profile" + std::to_string(profile + 1)).c_str());
    QStringList plain, marked;
    for (const CpiLevelText& level : ProfileNoticeLevels(stored.ConfigInfo)) {
        const QString text = tr8(("DPI" + std::to_string(level.level + 1)).c_str()) + QLatin1Char(' ') +
                             QString::fromStdString(level.value);
        // The active level gets a trailing triangle in the plain body and bold in the markup body,
        // where every text is HTML-escaped. With levels 400 and 800 and the second one active, the
        // plain body reads "DPI1 400 · DPI2 800 ◀".
        plain << (level.active ? text + QStringLiteral(" \u25C0") : text);
        marked << (level.active ? QStringLiteral("<b>%1</b>").arg(text.toHtmlEscaped()) : text.toHtmlEscaped());
    }
    n.body = plain.join(QStringLiteral(" \u00B7 "));
    n.markupBody = marked.join(QStringLiteral(" \u00B7 "));
    n.icon = QStringLiteral("input-mouse");
    n.settingsAction = true;
    notices_->show(TDesktopNotices::Kind::Profile, n);
}

void MonitorNotices::showMicrophone(bool muted) {
    if (!enabled_) return;
    TDesktopNotices::Notice n;
    n.summary = tr8(muted ? "Microphone muted" : "Microphone on");
    // Icon names are theme names, resolved by the desktop's icon theme.
    n.icon = QLatin1String(muted ? "microphone-sensitivity-muted" : "audio-input-microphone");
    notices_->show(TDesktopNotices::Kind::Microphone, n);
}

}  // namespace orn
