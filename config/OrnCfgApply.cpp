#include "config/OrnCfgMain.h"

#include <QComboBox>
#include <QStackedWidget>

#include <mutex>

#include "common/device/DeviceProtocol.h"
#include "common/storage/DMUnit.h"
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

bool TOrnCfgMain::runDeviceJob(std::function<void(DeviceJob&)> work, std::function<void(DeviceJob&)> done) {
    auto job = std::make_shared<DeviceJob>();
    if (applier_->busy()) return false;
    setStateControlsEnabled(false);
    return applier_->run(
        [job, work = std::move(work)] {
            try {
                work(*job);
            } catch (const std::exception& e) {
                job->error = e.what();
            }
        },
        [this, job, done = std::move(done)] {
            setStateControlsEnabled(true);
            for (const auto& [title, text] : job->warnings)
                ui::ShowWarningDialog(ui::Translate(QString::fromStdString(title)),
                                      ui::Translate(QString::fromStdString(text)), {}, this);
            if (!job->error.empty()) ui::ShowWarningDialog(tr8("Error"), QString::fromStdString(job->error), {}, this);
            if (job->notifyProfile >= 0)
                if (const auto mon = findWindow(kMonitorClass, ""))
                    endpoint_->send(*mon, {kMsgProfilesChanged, 1, job->notifyProfile});
            // The apply read the mouse's CPI level back; the pages show what is stored now.
            RefreshAllPages();
            if (done) done(*job);
            if (closeWhenIdle_) {
                closeWhenIdle_ = false;
                close();
            }
        });
}

bool TOrnCfgMain::StartApply(bool closeAfter) {
    if (applying()) return false;
    lastApplyOk_ = false;
    ApplyTarget target{dm_, *uiHIDData1, state_->pointer, options_.desktop};
    target.doubleClickTime = dm_.FCurrentProfileInfo.ConfigInfo.DoubleClickSpeed;
    const bool slowProgress = state_->reportRateChanged;
    // Here, not in the worker: the captions follow the buttons that re-binding changed.
    const std::string lostMacros = ui::RebindBeforeApply(*ButtonFunctionMenu, dm_, *FMacroSetClass);
    return runDeviceJob(
        [this, target, slowProgress, lostMacros](DeviceJob& job) {
            ApplyHooks hooks;  // pump and sleep empty: the worker just sleeps
            hooks.rebindMacros = [lostMacros] { return lostMacros; };
            hooks.saveMacroDatabase = [this] { FMacroSetClass->SaveMacroSetDB(); };
            hooks.macroList = [this] { return FMacroSetClass->CurrentMacroKeyInfoList(); };
            hooks.clearUnsavedChanges = [this] {
                applier_->post([this] {
                    state_->unsavedChanges = false;
                    storeFollower_->rememberAll();  // everything shown is stored now
                });
            };
            hooks.startProgress = [this, slowProgress] {
                applier_->post([this, slowProgress] {
                    progress_.Start(slowProgress);
                    if (!options_.manualTimers) TimerProcess->start(progress_.timer().intervalMs);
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
            if (!job.error.empty()) return;
            if (job.result.outcome == ApplyOutcome::WritesFailed) {
                // Never shown as success: the refused reports stay marked and go again next time.
                ui::ShowWarningDialog2(tr8("Warning"), tr8("Not every setting reached the mouse."),
                                       tr8("Failed reports:") + QStringLiteral(" %1").arg(job.result.failedCount()),
                                       this);
            }
            ShowApplyVerification(this, job.result);
            lastApplyOk_ = job.result.outcome == ApplyOutcome::Applied;
            if (lastApplyOk_ && closeAfter) Timer2->start();
        });
}

void TOrnCfgMain::Timer2Timer() {
    if (progress_.visible()) return;
    Timer2->stop();
    closing_ = true;  // everything was saved by the apply
    close();
}

void TOrnCfgMain::TimerProcessTimer() {
    progress_.Tick();
    syncProgress();
}

// The bar and the QTimer follow the progress sequence.
void TOrnCfgMain::syncProgress() {
    ProgressBarTime->setValue(progress_.value());
    ProgressBarTime->setVisible(progress_.visible());
    if (options_.manualTimers) return;
    const ProgressSequence::Timer& t = progress_.timer();
    if (!t.active) {
        TimerProcess->stop();
    } else if (!TimerProcess->isActive() || TimerProcess->interval() != t.intervalMs) {
        TimerProcess->start(t.intervalMs);
    }
}

}  // namespace orn
