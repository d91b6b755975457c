// A source of focus changes: the owner watches fd() for reading and calls dispatch(), which
// reports each change through OnFocus on the owner's thread. Nothing polls.
#pragma once

#include <functional>

#include "common/desktop/FocusedApplication.h"

namespace orn {

class FocusSource {
public:
    virtual ~FocusSource() = default;
    virtual int fd() const = 0;
    // Handles what arrived. Returns false once the source is lost (its display closed).
    virtual bool dispatch() = 0;
    // Reports the application focused now, as a change does.
    virtual void reportCurrent() = 0;
    std::function<void(const FocusedApplication&)> OnFocus;
};

}  // namespace orn
