#include "config/OrnCfgMain.h"

#include <QApplication>

#include "common/storage/DMUnit.h"
#include "config/ApplyController.h"
#include "common/ui/messaging/WindowMessages.h"
#include "config/DpiPage.h"

namespace orn {

void TOrnCfgMain::setupMessaging() {
    heldTimer_ = new QTimer(this);
    heldTimer_->setInterval(50);
    connect(heldTimer_, &QTimer::timeout, this, &TOrnCfgMain::releaseHeldMessages);
    endpoint_ = std::make_unique<LocalEndpoint>(
        LocalEndpoint::Options{std::string(kConfigClass), std::string(kConfigCaption), {}, {}},
        [this](const WindowMessage& m) { return WndProc(m); });
    endpointNotifier_ = new QSocketNotifier(endpoint_->fd(), QSocketNotifier::Read, this);
    connect(endpointNotifier_, &QSocketNotifier::activated, this, [this] { endpoint_->dispatch(); });

    uiHIDEvent1 = std::make_unique<TuiHIDEvent>(options_.presence);
    uiHIDEvent1->OnDeviceArrival = [this](TuiHIDEvent&) { uiHIDEvent1DeviceArrival(); };
    presenceNotifier_ = new QSocketNotifier(uiHIDEvent1->fd(), QSocketNotifier::Read, this);
    connect(presenceNotifier_, &QSocketNotifier::activated, this, [this] { uiHIDEvent1->dispatch(); });
}

// ---- messages ----

std::int64_t TOrnCfgMain::WndProc(const WindowMessage& m) {
    switch (m.message) {
    case kMsgCloseConfig:
        OnEndProgram();
        return 0;
    case kMsgMouseProfileSwitched:
        if (!TDM::IsProfileIndexInRange(static_cast<int>(m.wParam)) || m.wParam != static_cast<int>(m.wParam)) return 0;
        if (editInProgress()) {
            // The mouse follows at once; the window catches up when the edit has ended.
            switchMouseProfile(static_cast<int>(m.wParam));
            held_.push_back(m);
            heldTimer_->start();
            return 0;
        }
        BtnProfileClick(static_cast<int>(m.wParam));
        return 0;
    case kMsgSetCpiLevel:
        // Nothing is stored or sent: the mouse already uses that level.
        if (m.wParam < 0 || m.wParam >= kCpiPageLevels) return 0;
        if (editInProgress()) {
            held_.push_back(m);
            heldTimer_->start();
            return 1;
        }
        state_->config().CurrentCPIIndex = static_cast<Integer>(m.wParam);
        DpiPage->RestyleLevelButtons();
        return 1;
    case kMsgShowWindow:
        if (m.wParam != 0) showNormal();
        return 0;
    case kMsgSetForeground:
        raise();
        activateWindow();
        return 0;
    case kMsgStoreChanged:
        if (editInProgress()) {
            held_.push_back(m);
            heldTimer_->start();
            return 0;
        }
        FollowStore();
        return 0;
    default:
        return 0;
    }
}

void TOrnCfgMain::uiHIDEvent1DeviceArrival() {
    if (!applying() && !dialogOpen()) BtnApply->setEnabled(true);
    retryFailedWrites(true);
}

// An open dialog edits the (profile, slot) it was opened for, and device work uses the profile
// it started with: a switch or level from the mouse is taken once both have ended.
bool TOrnCfgMain::editInProgress() const {
    return QApplication::activeModalWidget() != nullptr || dialogOpen() || (applier_ && applier_->busy());
}

void TOrnCfgMain::releaseHeldMessages() {
    if (editInProgress()) return;
    heldTimer_->stop();
    for (const WindowMessage& m : std::exchange(held_, {})) WndProc(m);
}

}  // namespace orn
