#include "monitor/core/MicrophoneMute.h"

namespace orn {

TMicrophoneMute::TMicrophoneMute(std::function<void(std::string_view)> showMessage,
                                 std::unique_ptr<MicrophoneMixer> mixer)
    : showMessage_(std::move(showMessage)), mixer_(std::move(mixer)) {}

// The endpoint goes first: its thread calls back into this object.
TMicrophoneMute::~TMicrophoneMute() { FEndpoint.reset(); }

void TMicrophoneMute::SetUpEndpoint() {
    FEndpoint.reset();
    PulseCaptureSource::OpenStatus status;
    FEndpoint = PulseCaptureSource::open(status, [this] {
        FVolumeUpdating = true;
        ++notifications_;
        FVolumeUpdating = false;
    });
    serverAnswered_ = status != PulseCaptureSource::OpenStatus::NoServer;
}

void TMicrophoneMute::MicrophoneMute() {
    if (!FEndpoint || !FEndpoint->connected()) SetUpEndpoint();
    if (FEndpoint) {
        if (FEndpoint->toggleMute() == PulseCaptureSource::ToggleResult::Done) return;
        // The kept source went away (unplugged, or the server restarted): take the current
        // default once more, or the button would stay dead until the monitor restarts.
        SetUpEndpoint();
        if (FEndpoint) FEndpoint->toggleMute();
        return;
    }
    if (!serverAnswered_) toggleMixer();
}

void TMicrophoneMute::toggleMixer() {
    if (!mixer_) return;
    auto report = [this](MixerStatus s) {
        if (!showMessage_) return;
        if (s == MixerStatus::NoMuteControl) showMessage_("GetLineInfo Error");
        if (s == MixerStatus::ValueFailed) showMessage_("SetControlDetails Error");
    };
    // A failed read stops here, so a failure never changes the mute state.
    const MixerRead state = mixer_->readMute();
    if (state.status != MixerStatus::Ok) {
        report(state.status);
        return;
    }
    report(mixer_->setMute(!state.muted));
}

}  // namespace orn
