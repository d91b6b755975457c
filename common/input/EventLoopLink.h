// How a core component reaches the thread that runs its owner's event loop. The Qt programs
// implement it with QSocketNotifier and queued invocations; tests with a small poll loop.
#pragma once

#include <functional>

namespace orn {

class TEventLoopLink {
public:
    virtual ~TEventLoopLink() = default;
    // From now on, ready() runs on the loop's thread whenever fd is readable, until unwatchFd.
    virtual void watchFd(int fd, std::function<void()> ready) = 0;
    virtual void unwatchFd(int fd) = 0;
    // Runs job on the loop's thread soon. Callable from any thread.
    virtual void post(std::function<void()> job) = 0;
};

}  // namespace orn
