// Warnings that a flood of peers can repeat thousands of times a second are logged once per
// burst: the first at once, the rest counted and told in one line once the burst is over.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace orn {

class BurstLog {
public:
    using Clock = std::chrono::steady_clock;
    // A burst ends when its kind of warning has not come for `quiet`.
    BurstLog(std::function<void(const std::string&)> sink, Clock::duration quiet);

    // `kind` groups the warnings a burst is made of; `text` is logged when a burst starts.
    void warn(const std::string& kind, const std::string& text, Clock::time_point now = Clock::now());
    // Ends the bursts that have been quiet long enough, telling how many warnings each held.
    void flush(Clock::time_point now = Clock::now());
    // True while some burst is still counting (the owner keeps calling flush()).
    bool counting() const { return !bursts_.empty(); }

private:
    struct Burst {
        std::size_t more = 0;
        Clock::time_point last;
    };
    std::function<void(const std::string&)> sink_;
    Clock::duration quiet_;
    std::map<std::string, Burst> bursts_;
};

}  // namespace orn
