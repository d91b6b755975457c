/*
 * Implements the microphone mixer over ALSA's simple mixer interface. Each readMute or setMute
 * builds an OpenMixer on the stack: its constructor opens and loads the first card's mixer, and
 * its destructor closes it. The call then picks the capture line and reads or flips its capture
 * switch. No state survives between calls, so a card plugged in later, or a switch changed
 * elsewhere, is seen on the next call. A missing card, or a failed open, attach, register or load,
 * leaves the handle null; captureLine then yields no line and the callers report Unavailable.
 */
#include "monitor/core/MicrophoneMixer.h"

#include <alsa/asoundlib.h>

#include <cstring>
#include <string>

namespace orn {

namespace {
// One open of the first card's mixer; nothing is kept between calls.
class OpenMixer {
public:
    OpenMixer() {
        int card = -1;
        // Starting from -1 asks ALSA for the first card; a negative result means there is no card
        // at all.
        if (snd_card_next(&card) < 0 || card < 0) return;
        if (snd_mixer_open(&mixer_, 0) < 0) {
            mixer_ = nullptr;
            return;
        }
        const std::string name = "hw:" + std::to_string(card);
        if (snd_mixer_attach(mixer_, name.c_str()) < 0 || snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0 ||
            snd_mixer_load(mixer_) < 0) {
            // Closed here because the destructor only sees mixer_, which is cleared on the next
            // line.
            snd_mixer_close(mixer_);
            mixer_ = nullptr;
        }
    }
    ~OpenMixer() {
        if (mixer_) snd_mixer_close(mixer_);
    }

    // Returns the active element named exactly "Capture" at once; otherwise the first active
    // element with a capture switch or capture volume, in mixer order. Returns null when nothing
    // qualifies or the mixer did not open.
    snd_mixer_elem_t* captureLine() const {
        if (!mixer_) return nullptr;
        snd_mixer_elem_t* fallback = nullptr;
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_active(e)) continue;
            const bool capture = snd_mixer_selem_has_capture_switch(e) || snd_mixer_selem_has_capture_volume(e);
            if (!capture) continue;
            if (std::strcmp(snd_mixer_selem_get_name(e), "Capture") == 0) return e;
            if (!fallback) fallback = e;
        }
        return fallback;
    }

private:
    snd_mixer_t* mixer_ = nullptr;
};

class AlsaMicrophoneMixer : public MicrophoneMixer {
public:
    MixerRead readMute() override {
        OpenMixer m;
        snd_mixer_elem_t* line = m.captureLine();
        if (!line) return {MixerStatus::Unavailable, false};
        if (!snd_mixer_selem_has_capture_switch(line)) return {MixerStatus::NoMuteControl, false};
        int on = 1;
        // Only the front-left channel is read and taken as the state of the whole line; a switch
        // value of 0 means muted.
        if (snd_mixer_selem_get_capture_switch(line, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0)
            return {MixerStatus::ValueFailed, false};
        return {MixerStatus::Ok, on == 0};
    }

    MixerStatus setMute(bool muted) override {
        OpenMixer m;
        snd_mixer_elem_t* line = m.captureLine();
        if (!line) return MixerStatus::Unavailable;
        if (!snd_mixer_selem_has_capture_switch(line)) return MixerStatus::NoMuteControl;
        // Every channel is written, so muted=true writes 0 to all of them, even if the channels
        // differed before.
        if (snd_mixer_selem_set_capture_switch_all(line, muted ? 0 : 1) < 0) return MixerStatus::ValueFailed;
        return MixerStatus::Ok;
    }
};
}  // namespace

std::unique_ptr<MicrophoneMixer> makeAlsaMicrophoneMixer() { return std::make_unique<AlsaMicrophoneMixer>(); }

}  // namespace orn
