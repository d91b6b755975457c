#include "config/OrnCfgMain.h"

#include "common/storage/DMUnit.h"
#include "common/ui/messaging/WindowMessages.h"
#include "config/DpiPage.h"

namespace orn {

void TOrnCfgMain::setupMessaging() {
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
        if (TDM::IsProfileIndexInRange(static_cast<int>(m.wParam)) && m.wParam == static_cast<int>(m.wParam)) BtnProfileClick(static_cast<int>(m.wParam));
        return 0;
    case kMsgSetCpiLevel:
        // Nothing is stored or sent: the mouse already uses that level.
        if (m.wParam < 0 || m.wParam >= kCpiPageLevels) return 0;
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
        FollowStore();
        return 0;
    default:
        return 0;
    }
}

void TOrnCfgMain::uiHIDEvent1DeviceArrival() { BtnApply->setEnabled(true); }

}  // namespace orn
