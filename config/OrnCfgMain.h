// The configuration program's main window: the four pages, the profile bar and the apply, the
// language box, the messages from the monitor, and device arrival. Its members are defined in
// OrnCfgMain.cpp (the window's chrome, pages and language, showing and closing), OrnCfgLayout.cpp
// (where every control sits), OrnCfgMessages.cpp (the message endpoint and device presence),
// OrnCfgApply.cpp (the apply) and OrnCfgProfileBar.cpp (profiles, restore, load, save and the
// save question).
//
// The MAIN page's slots open the button function menu (ButtonFunctionMenu), which also gives
// their captions; RebuildMacroMenu and RebindButtonMacros reach it and the macro database.
#pragma once

#include <optional>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QSocketNotifier>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/device/DeviceProtocol.h"
#include "common/device/HidTransport.h"
#include "common/desktop/PointerSettings.h"
#include "common/device/TuiHIDData.h"
#include "common/device/TuiHIDEvent.h"
#include "common/ui/SkinButton.h"
#include "common/ui/TuiCommandSetting.h"
#include "common/ui/messaging/LocalEndpoint.h"
#include "config/CfgWindowState.h"
#include "config/MacroManagerPath.h"
#include "config/ProgressSequence.h"
#include "config/StoreFollower.h"
#include "common/ui/QtEventLoop.h"

namespace orn {
class TDM;
class TuiMacroSetClass;
namespace ui {
class TuiLanguage;
class TuiMenuEx;
class TButtonFunctionMenu;
}  // namespace ui

class ApplyController;
class TMainPage;
class TDpiPage;
class TLightPage;
class TInfoPage;
class TAutoProfilePage;

struct TOrnCfgOptions {
    std::shared_ptr<HidTransport> hidTransport;      // null: hidraw and the emulated mice
    TuiHIDEvent::Options presence;                   // defaults: udev, the emulated mice
    std::shared_ptr<DesktopSettingsSink> desktop;    // null: the running desktop's settings
    // The monitor started when none runs; empty: OrnMon beside this program. "-" starts none.
    std::filesystem::path monitorProgram;
};

class TOrnCfgMain : public QWidget {
    Q_OBJECT
public:
    // `dm` outlives the window. Throws MessagingError when the endpoint cannot be created and
    // StorageError when the macro database cannot be opened.
    explicit TOrnCfgMain(TDM& dm, TOrnCfgOptions options = {});
    ~TOrnCfgMain() override;

    // ---- the window's controls ----
    ui::SkinButton* BtnMainConfig;  // "MAIN", page 0
    ui::SkinButton* BtnCPI;         // "DPI", page 1
    ui::SkinButton* BtnColor;       // "LIGHT", page 2
    ui::SkinButton* BtnUpdate;      // "INFO", page 3
    ui::SkinButton* BtnAuto;        // "AUTO", page 4: automatic profiles and notices
    QStackedWidget* Pages;
    TMainPage* MainPage;
    TDpiPage* DpiPage;
    TLightPage* LightPage;
    TInfoPage* InfoPage;
    TAutoProfilePage* AutoPage;
    QComboBox* PopBoxLanguage;
    ui::SkinButton* BTNMIN;
    ui::SkinButton* BtnClose;
    ui::SkinButton* BtnHelp;
    QProgressBar* ProgressBarTime;
    QLabel* LabelMouseState;  // "The mouse is not answering." while a write waits for it
    std::array<ui::SkinButton*, 5> BtnProfile{};
    ui::SkinButton* BtnSave;
    ui::SkinButton* BtnLoad;
    ui::SkinButton* BtnRestor;
    ui::SkinButton* BtnRestoreAll;
    ui::SkinButton* BtnOK;
    ui::SkinButton* BtnCancel;
    ui::SkinButton* BtnApply;

    // ---- fields ----
    int FSelectedButtonIndex = 0;
    int FCurrentMacro = 0;
    QString FMacroPath;
    QString FProfilePath;
    std::unique_ptr<TuiMacroSetClass> FMacroSetClass;
    ui::TuiMenuEx* uiMenuEx1 = nullptr;  // the button function menu's
    ui::TButtonFunctionMenu* ButtonFunctionMenu = nullptr;
    // How "Macro Manager" (1101) opens the macro manager (OpenMacroManager when empty).
    ui::TMacroManagerOpener MacroManagerOpener;
    TuiCommandSetting uiCommandSetting1;
    CfgWindowState& state() { return *state_; }
    const ProgressSequence& progress() const { return progress_; }

    // Hooks of the button function unit; empty ones do nothing.
    std::function<void()> RebuildMacroMenu;
    std::function<void()> RebindButtonMacros;

    // ---- handlers ----
    void onButtonSlotClicked(int slot);
    void ShowPage(int page);
    void PopBoxLanguageChange(int entry);
    void ApplyLanguage();
    void RefreshAllPages();
    void BtnProfileClick(int slot);
    void BtnApplyClick();
    void BtnOKClick();
    void BtnCancelClick();
    void BtnCloseClick();
    void BtnRestorClick();
    void BtnRestorAllClick();
    void BtnLoadMouseUp();
    void BtnSaveMouseUp();
    void uiHIDEvent1DeviceArrival();
    // Starts the apply (false, with nothing started, while device work runs); the window closes
    // after an apply started by OK that the mouse took whole.
    bool StartApply(bool closeAfter);
    // True while the apply or a restore's write runs.
    bool applying() const;
    // No device work runs or waits, and no failed write waits to be sent again (tests).
    bool deviceIdle() const;
    // The last apply's outcome: the mouse took every report.
    bool lastApplyOk() const { return lastApplyOk_; }
    std::int64_t WndProc(const WindowMessage& message);

    // The program ends (0x1B7C, and closing the window); default: close and quit the loop.
    std::function<void()> OnEndProgram;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set while the window follows a drag itself (the system move was refused).
    std::optional<QPoint> dragOffset_;
    void buildTitleArea();
    void buildProfileBar();
    void wireButtonFunctionMenu();
    void buildCommands();
    void assignImages();
    void FormShow();
    void SaveQuestion();
    void RefreshProfileButtons();
    void loadPaths();
    void syncProgress();
    void updateAccessibleNames();
    // Runs f; an error of the file and registry layer is shown in a warning box.
    void guarded(const std::function<void()>& f);
    void setupMessaging();
    struct DeviceJob;
    // Runs device work through the apply controller with the state-changing controls off; at
    // the end shows its warnings, tells the monitor, refreshes the pages, then calls done.
    bool runDeviceJob(std::function<void(DeviceJob&)> work, std::function<void(DeviceJob&)> done);
    void setStateControlsEnabled(bool on);
    // A quick write to the mouse on the device worker (OrnCfgDeviceWrites.cpp): a profile switch,
    // the light. One that fails is kept and sent again when the mouse answers or arrives.
    void queueDeviceWrite(const std::string& kind, std::function<Cardinal(TuiHIDData&)> write);
    void retryFailedWrites(bool arrived);
    // The mouse switches to profile slot k (on the device worker).
    void switchMouseProfile(int k);
    void showMouseAnswering(bool answering);
    // The state-changing controls are off while device work runs or the macro manager is open;
    // while any other dialog is open their presses are refused (a dialog may edit what an apply
    // or a switch would write, and a press can come through the accessibility bus).
    void refreshStateControls();
    bool dialogOpen() const;
    // A click handler that does nothing while a dialog is open.
    std::function<void()> unlessDialogOpen(void (TOrnCfgMain::*handler)()) {
        return [this, handler] {
            if (!dialogOpen()) (this->*handler)();
        };
    }
    void writeCurrentCpiBlock();
    // A dialog is open or device work runs: messages that change state wait.
    bool editInProgress() const;
    void releaseHeldMessages();
    // Another program stored profiles: the window follows (OrnCfgStoreFollow.cpp).
    void FollowStore();
    void refreshCurrentProfile();

    TDM& dm_;
    TOrnCfgOptions options_;
    QtEventLoop loop_;
    std::unique_ptr<TuiHIDData> uiHIDData1;
    std::unique_ptr<TuiHIDEvent> uiHIDEvent1;
    std::unique_ptr<CfgWindowState> state_;
    std::unique_ptr<LocalEndpoint> endpoint_;
    std::unique_ptr<StoreFollower> storeFollower_;
    QSocketNotifier* endpointNotifier_ = nullptr;
    QSocketNotifier* presenceNotifier_ = nullptr;
    ui::TuiLanguage* uiLanguage1 = nullptr;
    ProgressSequence progress_;
    QPixmap background_;
    bool closing_ = false;
    bool closeWhenIdle_ = false;  // closed while device work ran
    bool lastApplyOk_ = false;
    ApplyController* applier_ = nullptr;
    std::vector<WindowMessage> held_;  // state-changing messages that came during an edit
    QTimer* heldTimer_ = nullptr;
    int macroManagersOpen_ = 0;  // opened from the function menu, not yet closed
    struct FailedWrite {
        std::function<Cardinal(TuiHIDData&)> write;
        Cardinal error = 0;
    };
    std::map<std::string, FailedWrite> failedWrites_;  // by kind, the newest of each
    std::map<std::string, std::uint64_t> writeGeneration_;
    QTimer* retryTimer_ = nullptr;
};

}  // namespace orn
