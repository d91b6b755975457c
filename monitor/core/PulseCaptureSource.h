// The default capture source of the PulseAudio server (PipeWire answers the same protocol), taken
// once when opened and kept: a later change of the default does not move it.
//
// libpulse runs its own thread; open() and toggleMute() block the caller until the server
// answered (or a few seconds passed). The change callback runs on libpulse's thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;

namespace orn {

class PulseCaptureSource {
public:
    enum class OpenStatus { NoServer, NoSource, Ready };
    enum class ToggleResult { Done, SourceGone, Failed };

    // Ready with a source, or null with the reason.
    static std::unique_ptr<PulseCaptureSource> open(OpenStatus& status, std::function<void()> onChange);
    ~PulseCaptureSource();
    PulseCaptureSource(const PulseCaptureSource&) = delete;
    PulseCaptureSource& operator=(const PulseCaptureSource&) = delete;

    const std::string& sourceName() const { return sourceName_; }
    // False once the connection to the server is lost.
    bool connected() const;
    // Reads the source's mute state and sets the opposite; on Done, `nowMuted` (when given) gets
    // the state set.
    ToggleResult toggleMute(bool* nowMuted = nullptr);

private:
    PulseCaptureSource() = default;
    bool connect();
    bool runOperation(void* operation);
    static void onSubscription(pa_context*, int type, unsigned index, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::string sourceName_;
    unsigned sourceIndex_ = 0;
    std::function<void()> onChange_;
};

}  // namespace orn
