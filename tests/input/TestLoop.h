// A small event loop for the hook tests: watched descriptors and posted jobs run when the test
// pumps, on the test's thread.
#pragma once

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "common/input/EventLoopLink.h"

class TestLoop : public orn::TEventLoopLink {
public:
    TestLoop() : jobFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~TestLoop() override { ::close(jobFd_); }

    void watchFd(int fd, std::function<void()> ready) override { watched_[fd] = std::move(ready); }
    void unwatchFd(int fd) override { watched_.erase(fd); }
    void post(std::function<void()> job) override {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(jobFd_, &one, sizeof one);
    }

    bool watching() const { return !watched_.empty(); }

    // Runs whatever is ready, waiting up to `wait` for the first thing; then runs until idle.
    // Returns whether anything ran.
    bool pump(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) {
        bool ran = false;
        for (;;) {
            std::vector<pollfd> fds{{jobFd_, POLLIN, 0}};
            for (const auto& entry : watched_) fds.push_back({entry.first, POLLIN, 0});
            const int timeout = ran ? 0 : static_cast<int>(wait.count());
            if (::poll(fds.data(), fds.size(), timeout) <= 0) return ran;
            if (fds[0].revents & POLLIN) {
                std::uint64_t n = 0;
                [[maybe_unused]] auto r = ::read(jobFd_, &n, sizeof n);
                runJobs();
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                auto it = watched_.find(fds[i].fd);
                if ((fds[i].revents & POLLIN) && it != watched_.end()) {
                    auto fn = it->second;  // the callback may unwatch
                    fn();
                }
            }
            ran = true;
        }
    }

    // Pumps until done() holds or the deadline passes.
    bool pumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pump(std::min(left, std::chrono::milliseconds(200)));
        }
        return true;
    }

private:
    void runJobs() {
        std::deque<std::function<void()>> jobs;
        {
            std::lock_guard lock(mutex_);
            jobs.swap(jobs_);
        }
        for (auto& j : jobs) j();
    }

    int jobFd_;
    std::map<int, std::function<void()>> watched_;
    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
};
