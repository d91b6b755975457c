/*
 * Logs each kind's first warning at once, counts its repeats until the kind has been quiet for
 * quiet_, then reports the count in one line.
 */
#include "common/ui/messaging/BurstLog.h"

namespace orn {

BurstLog::BurstLog(std::function<void(const std::string&)> sink, Clock::duration quiet)
    : sink_(std::move(sink)), quiet_(quiet) {}

void BurstLog::warn(const std::string& kind, const std::string& text, Clock::time_point now) {
    // Ended bursts are reported first, so a warning after a quiet spell starts a fresh burst and
    // is logged anew.
    flush(now);
    auto [it, started] = bursts_.try_emplace(kind);
    it->second.last = now;
    if (started) {
        sink_(text);
    } else {
        ++it->second.more;
    }
}

void BurstLog::flush(Clock::time_point now) {
    for (auto it = bursts_.begin(); it != bursts_.end();) {
        if (now - it->second.last < quiet_) {
            ++it;
            continue;
        }
        // Three warnings in one burst give the text once, then "kind: 2 more in the same burst"; a
        // lone warning adds nothing.
        if (it->second.more > 0)
            sink_(it->first + ": " + std::to_string(it->second.more) + " more in the same burst");
        it = bursts_.erase(it);
    }
}

}  // namespace orn
