// The microphone mute toggle of the monitor: the sound server's default capture source, taken at
// set-up and kept; the first sound card's mixer when no sound server answers.
//
// Set-up and toggle run on the owner's thread. The change notification arrives on libpulse's
// thread and only touches atomics.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/core/MicrophoneMixer.h"
#include "monitor/core/PulseCaptureSource.h"

namespace orn {

class TMicrophoneMute {
public:
    // showMessage: the mixer path's two failure messages, shown to the user.
    TMicrophoneMute(std::function<void(std::string_view)> showMessage, std::unique_ptr<MicrophoneMixer> mixer);
    ~TMicrophoneMute();

    // Takes the default capture source of the sound server. Silent on failure.
    void SetUpEndpoint();
    // Toggles the microphone mute. Returns the state set (true: muted), or nothing when no
    // microphone was toggled.
    std::optional<bool> MicrophoneMute();

    bool HasEndpoint() const { return FEndpoint != nullptr; }
    std::string EndpointName() const { return FEndpoint ? FEndpoint->sourceName() : std::string(); }
    bool VolumeUpdating() const { return FVolumeUpdating; }
    // How many change notifications of the kept source have arrived.
    unsigned ChangeNotifications() const { return notifications_; }

private:
    std::optional<bool> toggleMixer();

    std::function<void(std::string_view)> showMessage_;
    std::unique_ptr<MicrophoneMixer> mixer_;
    std::unique_ptr<PulseCaptureSource> FEndpoint;
    bool serverAnswered_ = false;
    std::atomic<bool> FVolumeUpdating{false};
    std::atomic<unsigned> notifications_{0};
};

}  // namespace orn
