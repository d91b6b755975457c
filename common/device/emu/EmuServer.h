// Serves one emulated mouse on its socket in the emulator folder, so that HID device access
// finds it beside hidraw nodes. Every client receives the input reports the mouse sends.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/device/emu/EmuMouse.h"

namespace orn {

class EmuServer {
public:
    struct Options {
        std::filesystem::path folder;   // empty: emuSocketFolder()
        std::filesystem::path logFile;  // empty: no log
        // False: the socket takes control requests only and is not listed as a device (the
        // mouse is then reached some other way, e.g. as a kernel device).
        bool listed = true;
        // Where input reports go besides the socket's clients (called under the server's lock).
        std::function<void(std::span<const std::uint8_t>)> inputSink;
        // Memory addresses whose writes the mouse refuses (see EmuMouse::refuseWritesTo).
        std::vector<std::uint16_t> refuseWritesTo;
        // Addresses whose writes are taken but not stored (see EmuMouse::ignoreWritesTo).
        std::vector<std::uint16_t> ignoreWritesTo;
        // Addresses whose reads the mouse refuses (see EmuMouse::refuseReadsFrom).
        std::vector<std::uint16_t> refuseReadsFrom;
        // The report descriptor the emulator presents; empty: the mouse's own. Output reports it
        // declares are taken (and logged as "OUT"), others refused.
        std::vector<std::uint8_t> reportDescriptor;
    };
    // Creates and publishes the socket. Throws std::runtime_error naming the socket on failure.
    explicit EmuServer(Options options);
    ~EmuServer();  // stops and removes the socket (the device goes)
    EmuServer(const EmuServer&) = delete;
    EmuServer& operator=(const EmuServer&) = delete;

    // Serves in the calling thread until stop().
    void run();
    // Serves in a thread of its own.
    void start();
    // From any thread; writing 8 bytes to stopFd() does the same from a signal handler.
    void stop();
    int stopFd() const { return stopFd_; }

    const std::filesystem::path& socketPath() const { return socketPath_; }
    // Serves `fd` in the loop too: `onReadable` runs in the serving thread when it is readable.
    // Call before run()/start().
    void watch(int fd, std::function<void()> onReadable);
    // Logs a report as the socket path does ("SET", "GET", "IN"); for other ways in.
    void logReport(const char* kind, std::span<const std::uint8_t> bytes) {
        std::lock_guard lock(mutex_);
        log(kind, bytes);
    }

    // The reply to one request frame of the wire, as a client receives it (input reports the
    // request causes go to the clients). Thread-safe.
    std::vector<std::uint8_t> answer(std::span<const std::uint8_t> frame);

    // Sends an input report (byte 0 = ID) to every client. Thread-safe.
    void sendInput(std::span<const std::uint8_t> report);
    void pressKey(int k);
    void switchProfile(int p);
    // Runs f on the mouse under the server's lock.
    template <class F>
    auto withMouse(F f) {
        std::lock_guard lock(mutex_);
        return f(mouse_);
    }

private:
    void handle(int fd, std::span<const std::uint8_t> frame);
    void sendInputLocked(std::span<const std::uint8_t> report);
    void log(const char* kind, std::span<const std::uint8_t> bytes);
    void closeAll();

    std::mutex mutex_;
    EmuMouse mouse_;
    std::filesystem::path socketPath_;
    int listenFd_ = -1;
    int stopFd_ = -1;
    std::vector<int> clients_;
    std::FILE* log_ = nullptr;
    std::thread thread_;
    std::function<void(std::span<const std::uint8_t>)> inputSink_;
    std::vector<std::pair<int, std::function<void()>>> watches_;
    std::vector<std::uint8_t> descriptor_;
    std::size_t longestOutput_ = 0;
};

}  // namespace orn
