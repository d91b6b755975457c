// A private runtime folder per test, and an endpoint served on its own thread (standing in for
// the other program).
#pragma once

#include "common/ui/messaging/EndpointFolder.h"
#include "common/ui/messaging/LocalEndpoint.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orn::test {

class TempRuntime {
public:
    TempRuntime() {
        std::string templ = (std::filesystem::temp_directory_path() / "orn-msg-XXXXXX").string();
        root_ = ::mkdtemp(templ.data());
        folder_ = root_ / "orn";
    }
    ~TempRuntime() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path root_;
    std::filesystem::path folder_;
};

// Collects warnings from an endpoint, from whichever thread serves it.
struct WarningLog {
    std::mutex lock;
    std::vector<std::string> lines;
    WarningSink sink() {
        return [this](std::string_view s) {
            std::lock_guard g(lock);
            lines.emplace_back(s);
        };
    }
    std::vector<std::string> take() {
        std::lock_guard g(lock);
        return std::exchange(lines, {});
    }
};

// Runs dispatch() for an endpoint on a thread until destroyed. The endpoint is created on that
// thread and used only there.
class ServedEndpoint {
public:
    ServedEndpoint(LocalEndpoint::Options options, std::function<std::int64_t(LocalEndpoint&, const WindowMessage&)> handler)
        : stop_(::eventfd(0, EFD_CLOEXEC)) {
        std::atomic<bool> ready{false};
        thread_ = std::thread([&, options, handler] {
            LocalEndpoint e(options, {});
            e.setHandler([&e, handler](const WindowMessage& m) { return handler(e, m); });
            endpoint_ = &e;
            ready = true;
            ready.notify_one();
            for (;;) {
                pollfd p[2] = {{e.fd(), POLLIN, 0}, {stop_, POLLIN, 0}};
                ::poll(p, 2, -1);
                if (p[1].revents) break;
                e.dispatch();
            }
            endpoint_ = nullptr;
        });
        ready.wait(false);
    }
    ~ServedEndpoint() {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto r = ::write(stop_, &one, sizeof one);
        thread_.join();
        ::close(stop_);
    }

private:
    int stop_;
    std::thread thread_;
    LocalEndpoint* endpoint_ = nullptr;
};

}  // namespace orn::test
