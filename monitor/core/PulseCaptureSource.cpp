/*
 * Wraps one connection to the PulseAudio server, driven by a threaded mainloop. open connects,
 * asks the server for its default source, looks that source up, and subscribes to source events.
 * It keeps the source's name for toggling and its index for filtering notifications. Every
 * blocking request goes through runOperation, which relies on waitFor. Each libpulse callback only
 * fills a stack-held query struct and signals the loop; waitFor wakes on that signal and re-checks
 * its condition. All context access happens with the loop lock held.
 */
#include "monitor/core/PulseCaptureSource.h"

#include <pulse/pulseaudio.h>

#include <optional>

namespace orn {

namespace {
// A server that accepts the connection but never answers must not hang the monitor.
constexpr pa_usec_t kAnswerTimeout = 3 * PA_USEC_PER_SEC;

struct Deadline {
    pa_threaded_mainloop* loop;
    bool expired = false;
};

// Fires on libpulse's thread when the answer timeout passes, waking waitFor so that it can give
// up.
void onDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
    auto* d = static_cast<Deadline*>(userdata);
    d->expired = true;
    pa_threaded_mainloop_signal(d->loop, 0);
}

void signalLoop(pa_context*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); }

// Waits (the loop lock held) until done() or the answer timeout; false on time-out.
template <class Done>
bool waitFor(pa_threaded_mainloop* loop, pa_context* context, Done done) {
    Deadline deadline{loop};
    // The timer belongs to the context's clock, so the timeout is measured from this call.
    pa_time_event* timer = pa_context_rttime_new(context, pa_rtclock_now() + kAnswerTimeout, onDeadline, &deadline);
    while (!done() && !deadline.expired) pa_threaded_mainloop_wait(loop);
    if (timer) pa_threaded_mainloop_get_api(loop)->time_free(timer);
    // Re-checked after the timer is freed, so an answer that came together with the deadline still
    // counts.
    return done();
}

struct SourceQuery {
    pa_threaded_mainloop* loop;
    bool found = false;
    bool muted = false;
    unsigned index = 0;
};

// libpulse calls this once per match and once more with eol set; only a real entry is recorded,
// and every call wakes the waiter.
void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* q = static_cast<SourceQuery*>(userdata);
    if (eol == 0 && info) {
        q->found = true;
        q->muted = info->mute != 0;
        q->index = info->index;
    }
    pa_threaded_mainloop_signal(q->loop, 0);
}

struct ServerQuery {
    pa_threaded_mainloop* loop;
    std::string defaultSource;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
    auto* q = static_cast<ServerQuery*>(userdata);
    if (info && info->default_source_name) q->defaultSource = info->default_source_name;
    pa_threaded_mainloop_signal(q->loop, 0);
}

struct SuccessQuery {
    pa_threaded_mainloop* loop;
    bool success = false;
};

void onSuccess(pa_context*, int success, void* userdata) {
    auto* q = static_cast<SuccessQuery*>(userdata);
    q->success = success != 0;
    pa_threaded_mainloop_signal(q->loop, 0);
}

class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* l) : loop_(l) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }

private:
    pa_threaded_mainloop* loop_;
};
}  // namespace

// The status advances NoServer, then NoSource, then Ready, so any early null return reports how
// far opening got. A null return destroys self, whose destructor disconnects and stops the loop.
std::unique_ptr<PulseCaptureSource> PulseCaptureSource::open(OpenStatus& status, std::function<void()> onChange) {
    std::unique_ptr<PulseCaptureSource> self(new PulseCaptureSource);
    self->onChange_ = std::move(onChange);
    status = OpenStatus::NoServer;
    if (!self->connect()) return nullptr;

    LoopLock lock(self->loop_);
    ServerQuery server{self->loop_, {}};
    if (!self->runOperation(pa_context_get_server_info(self->context_, onServerInfo, &server))) return nullptr;
    status = OpenStatus::NoSource;
    if (server.defaultSource.empty()) return nullptr;

    SourceQuery source{self->loop_};
    if (!self->runOperation(
            pa_context_get_source_info_by_name(self->context_, server.defaultSource.c_str(), onSourceInfo, &source)) ||
        !source.found)
        return nullptr;
    // The index is what onSubscription compares events against; the name is what toggleMute uses.
    self->sourceName_ = server.defaultSource;
    self->sourceIndex_ = source.index;

    // Registered before subscribing, so no event after the subscription is missed. The lambda only
    // converts the event type to int for onSubscription.
    pa_context_set_subscribe_callback(
        self->context_,
        [](pa_context* c, pa_subscription_event_type_t t, uint32_t i, void* s) {
            onSubscription(c, static_cast<int>(t), i, s);
        },
        self.get());
    SuccessQuery subscribed{self->loop_};
    if (!self->runOperation(pa_context_subscribe(self->context_, PA_SUBSCRIPTION_MASK_SOURCE, onSuccess, &subscribed)) ||
        !subscribed.success)
        return nullptr;
    status = OpenStatus::Ready;
    return self;
}

// The loop is started before the lock is taken. On a later failure loop_ stays set, so the
// destructor still frees the context and the loop.
bool PulseCaptureSource::connect() {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return false;
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        return false;
    }
    LoopLock lock(loop_);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "OrnMon");
    if (!context_) return false;
    // Each state change signals the loop, waking the waitFor below.
    pa_context_set_state_callback(context_, signalLoop, loop_);
    // PA_CONTEXT_NOAUTOSPAWN: when no server runs, connecting fails instead of starting one.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    // Stops waiting at READY, at a failed or terminated state, or at the timeout; only READY
    // counts as connected.
    waitFor(loop_, context_, [&] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ||
                                          pa_context_get_state(context_) == PA_CONTEXT_READY; });
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

// Called with the loop lock held; takes ownership of the operation.
bool PulseCaptureSource::runOperation(void* op) {
    auto* operation = static_cast<pa_operation*>(op);
    // A null operation means the request could not be sent.
    if (!operation) return false;
    const bool finished = waitFor(loop_, context_, [&] {
        return pa_operation_get_state(operation) != PA_OPERATION_RUNNING ||
               !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
    });
    const bool done = finished && pa_operation_get_state(operation) == PA_OPERATION_DONE;
    // Cancelling keeps a late callback from writing into the caller's query struct once it has
    // left the stack.
    if (!done) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return done;
}

// Runs on libpulse's thread for any event type (new, change or remove) on the kept source's index;
// events for other sources are ignored.
void PulseCaptureSource::onSubscription(pa_context*, int type, unsigned index, void* s) {
    auto* self = static_cast<PulseCaptureSource*>(s);
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SOURCE && index == self->sourceIndex_ &&
        self->onChange_)
        self->onChange_();
}

bool PulseCaptureSource::connected() const {
    // The lock is needed because libpulse's thread changes the context state.
    LoopLock lock(loop_);
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

PulseCaptureSource::ToggleResult PulseCaptureSource::toggleMute(bool* nowMuted) {
    LoopLock lock(loop_);
    if (pa_context_get_state(context_) != PA_CONTEXT_READY) return ToggleResult::Failed;
    SourceQuery source{loop_};
    // A failed lookup while the context is still READY means the source went away; a lost
    // connection is reported as Failed.
    if (!runOperation(pa_context_get_source_info_by_name(context_, sourceName_.c_str(), onSourceInfo, &source)))
        return pa_context_get_state(context_) == PA_CONTEXT_READY ? ToggleResult::SourceGone : ToggleResult::Failed;
    if (!source.found) return ToggleResult::SourceGone;
    SuccessQuery set{loop_};
    if (!runOperation(pa_context_set_source_mute_by_name(context_, sourceName_.c_str(), !source.muted, onSuccess, &set)))
        return ToggleResult::Failed;
    // The server refused the mute change, so the source is taken as gone.
    if (!set.success) return ToggleResult::SourceGone;
    if (nowMuted) *nowMuted = !source.muted;
    return ToggleResult::Done;
}

PulseCaptureSource::~PulseCaptureSource() {
    if (!loop_) return;
    {
        LoopLock lock(loop_);
        if (context_) {
            // The callbacks are cleared before disconnecting, so none of them reaches this object
            // while it is being destroyed.
            pa_context_set_subscribe_callback(context_, nullptr, nullptr);
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
    }
    // The loop is stopped only after the lock is released, since stopping waits for the loop
    // thread to end.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

}  // namespace orn
