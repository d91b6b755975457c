// The microphone's mute switch on the first sound card's mixer, for machines where no sound
// server answers.
#pragma once

#include <memory>

namespace orn {

enum class MixerStatus {
    Ok,
    Unavailable,    // no card, mixer or capture line: nothing to do, silently
    NoMuteControl,  // the line has no capture switch
    ValueFailed,    // reading or writing the switch failed
};

struct MixerRead {
    MixerStatus status;
    bool muted;
};

class MicrophoneMixer {
public:
    virtual ~MicrophoneMixer() = default;
    virtual MixerRead readMute() = 0;
    virtual MixerStatus setMute(bool muted) = 0;
};

// ALSA: first card; the line is the element "Capture", else the first element with capture
// controls; its capture switch is the mute control (switch off = muted).
std::unique_ptr<MicrophoneMixer> makeAlsaMicrophoneMixer();

}  // namespace orn
