// Automatic profiles as the monitor runs them: the focus source of this session, the dwell timer
// and the switcher that decides. A source runs only while a rule can act.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "common/desktop/FocusSource.h"
#include "common/desktop/FocusSourceChoice.h"
#include "common/storage/MonitorSettings.h"
#include "monitor/core/AutoProfileSwitcher.h"

namespace orn {

class KWinFocusSource;

class MonitorAutoProfiles : public QObject {
public:
    // `switchTo` does what a profile button does; `focusChoice` empty: as the session allows.
    MonitorAutoProfiles(std::function<void(int profile)> switchTo, int activeProfile,
                        std::optional<FocusSourceKind> focusChoice, QObject* parent);
    ~MonitorAutoProfiles() override;

    void setSettings(const TMonitorSettings& settings);
    // The active profile changed by other means.
    void profileChanged(int profile) { switcher_->ProfileChanged(profile); }

    TAutoProfileSwitcher& switcher() { return *switcher_; }
    // None while automatic profiles have nothing to do.
    FocusSourceKind runningSource() const { return running_; }

private:
    void start();
    void stop();

    std::unique_ptr<TAutoProfileSwitcher> switcher_;
    QTimer* dwell_ = nullptr;
    std::optional<FocusSourceKind> choice_;
    FocusSourceKind running_ = FocusSourceKind::None;
    std::unique_ptr<FocusSource> x11_;
    QSocketNotifier* x11Notifier_ = nullptr;
    KWinFocusSource* kwin_ = nullptr;
};

}  // namespace orn
