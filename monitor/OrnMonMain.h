// The monitor's main window: hidden, with its about page; the tray icon and menu; the reader of
// the mouse's input reports; the endpoint through which the configuration program reaches it.
#pragma once

#include <QAction>
#include <QMenu>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "common/device/HidTransport.h"
#include "common/device/TuiHIDData.h"
#include "common/device/TuiHIDEvent.h"
#include "common/storage/MonitorSettings.h"
#include "common/ui/messaging/LocalEndpoint.h"
#include "common/ui/messaging/MouseEventWatchers.h"
#include "common/ui/QtEventLoop.h"
#include "monitor/core/AutoProfileSwitcher.h"
#include "common/desktop/FocusSource.h"
#include "common/desktop/FocusSourceChoice.h"
#include "monitor/core/MicrophoneMute.h"

namespace orn {
class TDM;
class TuiHook;
namespace ui {
class TuiLanguage;
}

class AboutPage;
class KWinFocusSource;
class TDesktopNotices;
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

    // Handles one message of the local channel; the result goes back to a sender.
    std::int64_t WndProc(const WindowMessage& message);

    // The re-scan after device arrivals.
    void uiHIDEvent1DeviceArrival();
    void TimerDeviceArrialTimer();
    void uiHIDData1Data(const std::string& deviceId, const std::string& devicePath, Byte reportId, const Byte* data,
                        Word size);

    void TrayIcon1Click();
    void Config1Click();
    void About1Click();
    void Exit1Click();

    void MicrophoneMute();
    void ApplyLanguageAndTexts();

    const TMonitorSettings& settings() const { return settings_; }
    TAutoProfileSwitcher& autoProfiles() { return *auto_; }
    // The focus source running now (None while automatic profiles have nothing to do).
    FocusSourceKind runningFocusSource() const { return runningSource_; }

    QSystemTrayIcon* TrayIcon1 = nullptr;
    QMenu* MyPopupMenu = nullptr;
    QAction* Config1 = nullptr;
    QAction* About1 = nullptr;
    QAction* Exit1 = nullptr;
    QTimer* TimerDeviceArrial = nullptr;
    TMicrophoneMute& microphone() { return *audio_; }
    LocalEndpoint& endpoint() { return *endpoint_; }
    int rescans() const { return rescans_; }

private:
    void watchForTray(std::function<void()> trayAppeared);
    void reloadProfiles();
    void onDeviceInput(std::int64_t wParam);
    void showStorageError(const std::exception& e);
    void loadSettings();
    void updateFocusSource();
    void stopFocusSource();
    void switchProfileForApplication(int profile);
    void showProfileNotice(int profile);

    TDM& dm_;
    QtEventLoop loop_;
    std::unique_ptr<LocalEndpoint> endpoint_;
    QSocketNotifier* endpointNotifier_ = nullptr;
    std::unique_ptr<TuiHIDData> uiHIDData1;
    std::unique_ptr<TuiHIDEvent> uiHIDEvent1;
    QSocketNotifier* presenceNotifier_ = nullptr;
    ui::TuiLanguage* uiLanguage1 = nullptr;
    std::unique_ptr<TuiHook> uiHook1;
    std::unique_ptr<TMicrophoneMute> audio_;
    MouseEventWatchers watchers_;  // ornctl watch
    AboutPage* about_ = nullptr;
    TrayWatch* trayWatch_ = nullptr;
    int rescans_ = 0;
    TMonitorSettings settings_;
    TDesktopNotices* notices_ = nullptr;
    std::unique_ptr<TAutoProfileSwitcher> auto_;
    QTimer* dwellTimer_ = nullptr;
    std::optional<FocusSourceKind> focusChoice_;
    FocusSourceKind runningSource_ = FocusSourceKind::None;
    std::unique_ptr<FocusSource> focus_;  // the X11 source
    QSocketNotifier* focusNotifier_ = nullptr;
    KWinFocusSource* kwin_ = nullptr;
};

}  // namespace orn
