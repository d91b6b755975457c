/*
 * Runs the automatic profile switcher against the focus source of this session. The switcher makes
 * the decisions; this class gives it a single-shot Qt timer as its dwell timer and feeds it every
 * focus change. setSettings hands over the rules. It then starts a source only when automatic
 * profiles are on and at least one rule exists, and otherwise stops any running one. At most one
 * source runs at a time: X11 read through a socket notifier, or KWin over the session bus.
 * running_ tells which one.
 */
#include "monitor/MonitorAutoProfiles.h"

#include <QDBusConnection>

#include "common/desktop/X11FocusSource.h"
#include "common/desktop/qt/KWinFocusSource.h"
#include "common/storage/Paths.h"

namespace orn {

MonitorAutoProfiles::MonitorAutoProfiles(std::function<void(int profile)> switchTo, int activeProfile,
                                         std::optional<FocusSourceKind> focusChoice, QObject* parent)
    : QObject(parent), choice_(focusChoice) {
    dwell_ = new QTimer(this);
    dwell_->setSingleShot(true);
    // switcher_ is assigned below, but it is only read when the timer fires, and only the
    // switcher's own hooks start the timer.
    connect(dwell_, &QTimer::timeout, this, [this] { switcher_->DwellElapsed(); });
    TAutoProfileSwitcher::Hooks hooks;
    hooks.startTimer = [this](std::chrono::milliseconds ms) { dwell_->start(ms); };
    hooks.stopTimer = [this] { dwell_->stop(); };
    hooks.switchTo = std::move(switchTo);
    switcher_ = std::make_unique<TAutoProfileSwitcher>(std::move(hooks), activeProfile);
}

MonitorAutoProfiles::~MonitorAutoProfiles() { stop(); }

void MonitorAutoProfiles::setSettings(const TMonitorSettings& settings) {
    switcher_->SetRules(settings.Rules, settings.AutoProfile);
    if (settings.AutoProfile && !settings.Rules.empty())
        start();
    else
        stop();
}

void MonitorAutoProfiles::start() {
    // Already running: a repeated setSettings with automatic profiles on keeps the current source
    // instead of opening a second one.
    if (x11_ || kwin_) return;
    // An explicit choice wins; otherwise the kind is detected from the process environment.
    const FocusSourceKind kind = choice_.value_or(ChooseFocusSource(FocusSourceEnvironment::FromProcess()));
    const auto onFocus = [this](const FocusedApplication& app) { switcher_->FocusChanged(app); };
    if (kind == FocusSourceKind::X11 || kind == FocusSourceKind::XWayland) {
        x11_ = X11FocusSource::open();
        // If no display opens, running_ stays None and the next setSettings call tries again.
        if (!x11_) return;
        x11_->OnFocus = onFocus;
        x11Notifier_ = new QSocketNotifier(x11_->fd(), QSocketNotifier::Read, this);
        connect(x11Notifier_, &QSocketNotifier::activated, this, [this] {
            // A failed dispatch tears the source down and running_ returns to None.
            if (!x11_->dispatch()) stop();  // the display closed
        });
        running_ = kind;
        // Reports the window focused right now, so a rule can act without waiting for the next
        // focus change.
        x11_->reportCurrent();
    } else if (kind == FocusSourceKind::KWin) {
        kwin_ = new KWinFocusSource(QDBusConnection::sessionBus(),
                                    QString::fromStdString((runtimeFolder() / "orn").string()), this);
        kwin_->OnFocus = onFocus;
        running_ = kind;
    }
}

void MonitorAutoProfiles::stop() {
    // Each step tolerates nothing running, so setSettings and the destructor can call stop at any
    // time.
    delete x11Notifier_;
    x11Notifier_ = nullptr;
    x11_.reset();
    delete kwin_;
    kwin_ = nullptr;
    running_ = FocusSourceKind::None;
}

}  // namespace orn
