// The monitor's main window: hidden, with its about page; the tray icon and menu, and the wiring
// of the units that do the work (the mouse's input, the message endpoint, notices, the
// microphone, automatic profiles, the device writes).
#pragma once

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "common/device/HidTransport.h"
#include "common/device/TuiHIDEvent.h"
#include "common/desktop/FocusSourceChoice.h"
#include "common/storage/MonitorSettings.h"
#include "common/ui/QtEventLoop.h"
#include "monitor/MonitorAutoProfiles.h"
#include "monitor/core/MicrophoneMute.h"

namespace orn {
class TDM;
class TuiHook;
class LocalEndpoint;
namespace ui {
class TuiLanguage;
}

class AboutPage;
class MonitorInput;
class MonitorMessages;
class MonitorNotices;
class MonitorProfileWriter;
class TrayWatch;

inline constexpr const char* kNoTrayText =
    "No tray was found, so the monitor runs without an icon; the icon appears when a tray does. Open "
    "the settings from the application menu; \"OrnMon --quit\" ends the monitor.";

struct TOrnMonOptions {
    std::shared_ptr<HidTransport> hidTransport;  // null: hidraw and the emulated mice
    std::unique_ptr<MicrophoneMixer> mixer;      // null: the ALSA mixer
    TuiHIDEvent::Options presence;               // defaults: udev, the emulated mice, 1.5 s
    // Where the application focus comes from; empty: as the session's environment allows.
    std::optional<FocusSourceKind> focusSource;
    // A tray host appeared after a start without a tray, and Qt, which picks its kind of tray
    // once per process, cannot show the icon in it; empty: the icon stays hidden.
    std::function<void()> trayAppeared;
};

class TOrnMonMain : public QWidget {
    Q_OBJECT
public:
    // `dm` outlives the window. Throws MessagingError when the endpoint cannot be created.
    explicit TOrnMonMain(TDM& dm, TOrnMonOptions options = {});
    ~TOrnMonMain() override;

    void TrayIcon1Click();
    void Config1Click();
    void About1Click();
    void Exit1Click();

    void MicrophoneMute();
    void ApplyLanguageAndTexts();

    const TMonitorSettings& settings() const { return settings_; }
    TAutoProfileSwitcher& autoProfiles() { return auto_->switcher(); }
    // The focus source running now (None while automatic profiles have nothing to do).
    FocusSourceKind runningFocusSource() const { return auto_->runningSource(); }

    QSystemTrayIcon* TrayIcon1 = nullptr;
    QMenu* MyPopupMenu = nullptr;
    QAction* Config1 = nullptr;
    QAction* About1 = nullptr;
    QAction* Exit1 = nullptr;
    TMicrophoneMute& microphone() { return *audio_; }
    LocalEndpoint& endpoint();
    int rescans() const;
    bool rescanPending() const;
    MonitorInput& input() { return *input_; }

private:
    void watchForTray(std::function<void()> trayAppeared);
    void reloadProfiles();
    void profilesChanged(std::int64_t slot);
    void languageChanged();
    void onDeviceInput(std::int64_t code);
    void showStorageError(const std::exception& e);
    void loadSettings();

    TDM& dm_;
    QtEventLoop loop_;  // the hook's
    MonitorMessages* messages_ = nullptr;
    MonitorInput* input_ = nullptr;
    std::unique_ptr<MonitorProfileWriter> writer_;
    ui::TuiLanguage* uiLanguage1 = nullptr;
    std::unique_ptr<TuiHook> uiHook1;
    std::unique_ptr<TMicrophoneMute> audio_;
    AboutPage* about_ = nullptr;
    TrayWatch* trayWatch_ = nullptr;
    TMonitorSettings settings_;
    MonitorNotices* notices_ = nullptr;
    MonitorAutoProfiles* auto_ = nullptr;
};

}  // namespace orn
