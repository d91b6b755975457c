/*
 * Counts detached workers in a process-wide counter under one mutex, so WaitForAll and Running see
 * every worker started by ThreadCallFunction.
 */
#include "common/device/TuiThread.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace orn {

namespace {
// Never destroyed: a detached worker may still be leaving them while the process exits.
std::mutex& gMutex = *new std::mutex;
std::condition_variable& gDone = *new std::condition_variable;
int gRunning = 0;
}  // namespace

void TuiThread::ThreadCallFunction(TThreadCallFunction func, std::span<const Byte> buffer) {
    if (buffer.empty()) return;
    // The lambda owns this copy, so the caller's buffer is free as soon as the call returns.
    std::vector<Byte> copy(buffer.begin(), buffer.end());
    {
        std::lock_guard lock(gMutex);
        // The count goes up before the thread starts, so WaitForAll cannot miss a worker that has
        // not begun running.
        ++gRunning;
    }
    std::thread([func = std::move(func), copy = std::move(copy)]() mutable {
        if (func) func(copy);
        std::lock_guard lock(gMutex);
        --gRunning;
        gDone.notify_all();
    }).detach();
}

bool TuiThread::WaitForAll(std::chrono::milliseconds timeout) {
    std::unique_lock lock(gMutex);
    // False when the timeout passes with workers still running.
    return gDone.wait_for(lock, timeout, [] { return gRunning == 0; });
}

int TuiThread::Running() {
    std::lock_guard lock(gMutex);
    return gRunning;
}

}  // namespace orn
