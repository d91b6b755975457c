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

std::optional<bool> TMicrophoneMute::MicrophoneMute() {
    if (!FEndpoint || !FEndpoint->connected()) SetUpEndpoint();
    bool muted = false;
    if (FEndpoint) {
        if (FEndpoint->toggleMute(&muted) == PulseCaptureSource::ToggleResult::Done) return muted;
        // The kept source went away (unplugged, or the server restarted): take the current
        // default once more, or the button would stay dead until the monitor restarts.
        SetUpEndpoint();
        if (FEndpoint && FEndpoint->toggleMute(&muted) == PulseCaptureSource::ToggleResult::Done) return muted;
        return std::nullopt;
    }
    if (!serverAnswered_) return toggleMixer();
    return std::nullopt;
}

std::optional<bool> TMicrophoneMute::toggleMixer() {
    if (!mixer_) return std::nullopt;
    auto report = [this](MixerStatus s) {
        if (!showMessage_) return;
        if (s == MixerStatus::NoMuteControl) showMessage_("GetLineInfo Error");
        if (s == MixerStatus::ValueFailed) showMessage_("SetControlDetails Error");
    };
    // A failed read stops here, so a failure never changes the mute state.
    const MixerRead state = mixer_->readMute();
    if (state.status != MixerStatus::Ok) {
        report(state.status);
        return std::nullopt;
    }
    const MixerStatus set = mixer_->setMute(!state.muted);
    report(set);
    if (set != MixerStatus::Ok) return std::nullopt;
    return !state.muted;
}

}  // namespace orn
