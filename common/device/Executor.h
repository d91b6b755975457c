// How a core component gets a call run on its owner's thread: the owner supplies an executor
// (the Qt programs a queued invocation, tests a simple queue). post() must not block and may be
// called from any thread; the call runs later on the owner's thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace orn {

class Executor {
public:
    virtual ~Executor() = default;
    virtual void post(std::function<void()> call) = 0;
};

// A queue that the owning thread drains itself: for tests and command-line tools.
class QueueExecutor : public Executor {
public:
    void post(std::function<void()> call) override {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
        }
        cv_.notify_all();
    }
    // Runs every queued call; returns how many ran.
    int runPending() {
        int n = 0;
        for (;;) {
            std::function<void()> c;
            {
                std::lock_guard lock(mutex_);
                if (calls_.empty()) return n;
                c = std::move(calls_.front());
                calls_.pop_front();
            }
            c();
            ++n;
        }
    }
    // Waits until a call is queued or `pred` holds (checked after each call), running calls as
    // they come. Returns pred().
    template <class Rep, class Period, class Pred>
    bool runUntil(std::chrono::duration<Rep, Period> timeout, Pred pred) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!pred()) {
            std::unique_lock lock(mutex_);
            if (!cv_.wait_until(lock, end, [&] { return !calls_.empty(); })) return pred();
            lock.unlock();
            runPending();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> calls_;
};

}  // namespace orn
