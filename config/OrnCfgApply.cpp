#include "config/OrnCfgMain.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "common/device/DeviceProtocol.h"
#include "common/ui/Translate.h"
#include "common/ui/WarningDialog.h"
#include "common/ui/messaging/WindowMessages.h"
#include "config/ApplySequence.h"
#include "macros/uiMacroSetClass.h"

namespace orn {

namespace {

QString tr8(const char* text) { return ui::Translate(QString::fromUtf8(text)); }

void pump() { QCoreApplication::processEvents(); }

// Pauses of the device writes keep the window's events running.
void pauseWithEvents(std::chrono::milliseconds d) {
    QEventLoop wait;
    QTimer::singleShot(d, &wait, &QEventLoop::quit);
    wait.exec();
}

}  // namespace

DevicePacing TOrnCfgMain::eventPacing() { return DevicePacing{pump, pauseWithEvents}; }

void TOrnCfgMain::BtnApplyClick() {
    BtnApply->setEnabled(false);
    ApplyToDevice();
    BtnApply->setEnabled(true);
}

void TOrnCfgMain::BtnOKClick() {
    BtnOK->setEnabled(false);
    if (ApplyToDevice()) Timer2->start();
    BtnOK->setEnabled(true);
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
    QCoreApplication::processEvents();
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

bool TOrnCfgMain::ApplyToDevice() {
    bool ok = false;
    guarded([&] {
        ApplyTarget target{dm_, *uiHIDData1, state_->pointer, options_.desktop};
        ApplyHooks hooks;
        hooks.pump = pump;
        hooks.sleep = pauseWithEvents;
        hooks.saveMacroDatabase = [this] { FMacroSetClass->SaveMacroSetDB(); };
        hooks.macroList = [this] { return FMacroSetClass->CurrentMacroKeyInfoList(); };
        hooks.clearUnsavedChanges = [this] {
            state_->unsavedChanges = false;
            storeFollower_->rememberAll();  // everything shown is stored now
        };
        hooks.startProgress = [this] {
            progress_.Start(state_->reportRateChanged);
            if (!options_.manualTimers) TimerProcess->start(progress_.timer().intervalMs);
            syncProgress();
        };
        hooks.showWarning = [this](const std::string& title, const std::string& text) {
            ui::ShowWarningDialog(ui::Translate(QString::fromStdString(title)),
                                  ui::Translate(QString::fromStdString(text)), {}, this);
        };
        hooks.notifyMonitor = [this](int k) {
            if (const auto mon = findWindow(kMonitorClass, "")) endpoint_->send(*mon, {kMsgProfilesChanged, 1, k});
        };
        const ApplyResult result = orn::ApplyToDevice(target, hooks);
        if (result.outcome == ApplyOutcome::WritesFailed) {
            // Never shown as success: the refused reports stay marked and go again next time.
            ui::ShowWarningDialog2(tr8("Warning"), tr8("Not every setting reached the mouse."),
                                   tr8("Failed reports:") + QStringLiteral(" %1").arg(result.failedCount()), this);
        }
        ok = result.outcome == ApplyOutcome::Applied;
    });
    return ok;
}

}  // namespace orn
