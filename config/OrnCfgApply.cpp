#include "config/OrnCfgMain.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QStackedWidget>

#include <mutex>

#include "common/device/DeviceProtocol.h"
#include "common/storage/DMUnit.h"
#include "common/ui/ControlAccessible.h"
#include "common/ui/Translate.h"
#include "common/ui/WarningDialog.h"
#include "common/ui/messaging/WindowMessages.h"
#include "config/ApplyController.h"
#include "config/ApplyOutcomeView.h"
#include "common/apply/ApplySequence.h"
#include "config/ButtonFunctionMenu.h"
#include "config/MacroManagerPath.h"
#include "macros/uiMacroSetClass.h"

namespace orn {

namespace {

QString tr8(const char* text) { return ui::Translate(QString::fromUtf8(text)); }

}  // namespace

// What a job on the worker leaves for the window.
struct TOrnCfgMain::DeviceJob {
    ApplyResult result;
    std::vector<std::pair<std::string, std::string>> warnings;  // untranslated (title, text)
    std::string error;                                          // the storage layer's, when it threw
    int notifyProfile = -1;                                     // the monitor is told to reload it
    bool saved = false;                                         // the apply stored everything
};

void TOrnCfgMain::BtnApplyClick() { StartApply(false); }

void TOrnCfgMain::BtnOKClick() { StartApply(true); }

bool TOrnCfgMain::applying() const { return applier_->busy(); }

// Everything that changes what is stored or starts device work, the close button too (a close
// waits for the end), is off while a job runs; the tabs, minimise and the bar stay.
void TOrnCfgMain::setStateControlsEnabled(bool on) {
    std::vector<QWidget*> controls{Pages, PopBoxLanguage, BtnSave, BtnLoad, BtnRestor, BtnRestoreAll,
                                   BtnOK,  BtnCancel,      BtnApply, BtnClose};
    for (QWidget* b : BtnProfile) controls.push_back(b);
    for (QWidget* w : controls) w->setEnabled(on);
}

bool TOrnCfgMain::dialogOpen() const {
    if (macroManagersOpen_ > 0) return true;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isModal() && w->isVisible()) return true;
    return false;
}

void TOrnCfgMain::refreshStateControls() {
    setStateControlsEnabled(!(applier_ && applier_->busy()) && macroManagersOpen_ == 0);
}

bool TOrnCfgMain::runDeviceJob(std::function<void(DeviceJob&)> work, std::function<void(DeviceJob&)> done) {
    auto job = std::make_shared<DeviceJob>();
    if (applier_->busy() || dialogOpen()) return false;
    // Disabling the focused button hands the focus on; it comes back when the job ends.
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();
    setStateControlsEnabled(false);
    return applier_->run(
        [job, work = std::move(work)] {
            try {
                work(*job);
            } catch (const std::exception& e) {
                job->error = e.what();
            }
        },
        [this, job, focusBefore, done = std::move(done)] {
            for (const auto& [title, text] : job->warnings)
                ui::ShowWarningDialog(ui::Translate(QString::fromStdString(title)),
                                      ui::Translate(QString::fromStdString(text)), {}, this);
            if (!job->error.empty()) ui::ShowWarningDialog(tr8("Error"), QString::fromStdString(job->error), {}, this);
            if (job->notifyProfile >= 0)
                if (const auto mon = findWindow(kMonitorClass, ""))
                    endpoint_->send(*mon, {kMsgProfilesChanged, 1, job->notifyProfile});
            // The apply read the mouse's CPI level back; the pages show what is stored now.
            RefreshAllPages();
            // After the warnings: while one is open nothing may start another job. The focus is
            // back before the result is told, so a screen reader does not drop the telling for it.
            refreshStateControls();
            if (focusBefore && focusBefore->window() == this && focusBefore->isEnabled())
                focusBefore->setFocus(Qt::OtherFocusReason);
            if (done) done(*job);
            if (closeWhenIdle_) {
                closeWhenIdle_ = false;
                close();
            }
        });
}

bool TOrnCfgMain::StartApply(bool closeAfter) {
    if (applying() || dialogOpen()) return false;
    lastApplyOk_ = false;
    ApplyTarget target{dm_, *uiHIDData1, state_->pointer, options_.desktop};
    target.doubleClickTime = dm_.FCurrentProfileInfo.ConfigInfo.DoubleClickSpeed;
    // Here, not in the worker: the captions follow the buttons that re-binding changed.
    const std::string lostMacros = ui::RebindBeforeApply(*ButtonFunctionMenu, dm_, *FMacroSetClass);
    return runDeviceJob(
        [this, target, lostMacros](DeviceJob& job) {
            ApplyHooks hooks;  // pump and sleep empty: the worker just sleeps
            hooks.rebindMacros = [lostMacros] { return lostMacros; };
            hooks.saveMacroDatabase = [this] { FMacroSetClass->SaveMacroSetDB(); };
            hooks.macroList = [this] { return FMacroSetClass->CurrentMacroKeyInfoList(); };
            // The window takes note at the end: until then the worker still rewrites the
            // current profile (the mouse's CPI level), so nothing of it is read meanwhile.
            hooks.clearUnsavedChanges = [&job] { job.saved = true; };
            hooks.startProgress = [this] {
                applier_->post([this] {
                    progress_.Start();
                    syncProgress();
                });
            };
            hooks.progress = [this](int done, int total) {
                applier_->post([this, done, total] {
                    progress_.Step(done, total);
                    syncProgress();
                });
            };
            hooks.showWarning = [&job](const std::string& title, const std::string& text) {
                job.warnings.emplace_back(title, text);
            };
            hooks.notifyMonitor = [&job](int k) { job.notifyProfile = k; };
            job.result = orn::ApplyToDevice(target, hooks);
        },
        [this, closeAfter](DeviceJob& job) {
            // The work is over: the bar goes with it.
            progress_.Finish();
            syncProgress();
            // Everything shown is stored now, the level read back from the mouse included: taken
            // at the end, as the apply stores the current profile once more after saving.
            if (job.saved) {
                state_->unsavedChanges = false;
                storeFollower_->rememberAll();
            }
            if (!job.error.empty()) return;
            if (job.result.outcome == ApplyOutcome::WritesFailed) {
                // Never shown as success: the refused reports stay marked and go again next time.
                ui::ShowWarningDialog2(tr8("Warning"), tr8("Not every setting reached the mouse."),
                                       tr8("Failed reports:") + QStringLiteral(" %1").arg(job.result.failedCount()),
                                       this);
            }
            // Said as well as shown under the bar.
            ui::Announce(this, ShowApplyVerification(this, job.result));
            lastApplyOk_ = job.result.outcome == ApplyOutcome::Applied;
            if (lastApplyOk_ && closeAfter) {
                closing_ = true;  // everything was saved by the apply
                closeWhenIdle_ = true;  // closed once the job has ended, below
            }
        });
}

void TOrnCfgMain::syncProgress() {
    ProgressBarTime->setValue(progress_.value());
    ProgressBarTime->setVisible(progress_.visible());
}

}  // namespace orn
