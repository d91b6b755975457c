// A one-shot worker thread that runs a function on its own copy of a buffer; the caller returns
// at once and may change its buffer right away.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

#include "common/records/Records.h"

namespace orn {

using TThreadCallFunction = std::function<void(std::span<Byte> buffer)>;

class TuiThread {
public:
    // Does nothing when the buffer is empty. The thread frees its copy when done.
    static void ThreadCallFunction(TThreadCallFunction func, std::span<const Byte> buffer);
    // Waits until every worker started so far has finished (for orderly exit and tests).
    static bool WaitForAll(std::chrono::milliseconds timeout);
    static int Running();
};

}  // namespace orn
