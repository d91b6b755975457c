// The window's quick writes to the mouse (a profile switch, the light, the sensor lift) run on
// the device worker; the window only learns how they ended. A mouse that does not answer is
// shown, and what it missed is sent again once it answers: nothing failed counts as done.
#include "config/OrnCfgMain.h"

#include <cerrno>

#include "common/ui/Translate.h"
#include "config/ApplyController.h"

namespace orn {

namespace {

constexpr int kRetryMs = 3000;
constexpr const char* kNotAnsweringText = "The mouse is not answering.";

}  // namespace

void TOrnCfgMain::queueDeviceWrite(const std::string& kind, std::function<Cardinal(TuiHIDData&)> write) {
    const std::uint64_t generation = ++writeGeneration_[kind];
    failedWrites_.erase(kind);  // the newer value replaces the one that failed
    // Written by the worker, read here only after the controller's hand-over.
    auto error = std::make_shared<Cardinal>(0);
    applier_->queue(
        kind, [this, write, error] { *error = write(*uiHIDData1); },
        [this, kind, write, error, generation] {
            if (generation != writeGeneration_[kind]) return;  // a newer one was asked for
            if (*error == 0) {
                failedWrites_.erase(kind);
                if (failedWrites_.empty()) showMouseAnswering(true);
                return;
            }
            failedWrites_[kind] = {write, *error};
            if (*error == ETIMEDOUT) showMouseAnswering(false);
            // An absent mouse gets it when it arrives; any other failure is tried again soon.
            if (*error != ENODEV && !retryTimer_->isActive()) retryTimer_->start(kRetryMs);
        });
}

void TOrnCfgMain::retryFailedWrites(bool arrived) {
    // Copied: queueing removes the entry it replaces.
    const auto pending = failedWrites_;
    for (const auto& [kind, failed] : pending)
        if (arrived || failed.error != ENODEV) queueDeviceWrite(kind, failed.write);
}

void TOrnCfgMain::showMouseAnswering(bool answering) {
    LabelMouseState->setText(ui::Translate(QString::fromUtf8(kNotAnsweringText)));
    LabelMouseState->setVisible(!answering);
}

bool TOrnCfgMain::deviceIdle() const { return applier_->idle() && failedWrites_.empty(); }

}  // namespace orn
