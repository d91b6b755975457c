// Whether the mouse can be used by this user: present and openable, absent, or present behind a
// node this user may not open (no seat login, the udev rule missing or not yet applied).
#pragma once

#include <string>
#include <vector>

#include "common/device/TuiHIDData.h"

namespace orn {

enum class MouseAccess {
    Ready,         // some interface with the vendor collection opens
    Absent,        // none is present
    NotPermitted,  // present, but every one refuses this user
    Unopenable,    // present, but none opens for another reason (busy, I/O error)
};

struct MouseAccessReport {
    MouseAccess access = MouseAccess::Absent;
    std::vector<TuiHIDData::OpenFailure> failures;  // the interfaces that did not open
};

inline constexpr const char* kMouseNotPermittedText =
    "The mouse is connected, but this user may not open it. Log in at the computer itself (not "
    "remotely), have the udev rule 70-orn-mouse.rules installed and applied with \"udevadm trigger\" "
    "as root, or plug the mouse in again.";
inline constexpr const char* kMouseUnopenableText =
    "The mouse is connected, but it cannot be opened now. Close other programs that use it, or plug "
    "it in again.";
inline constexpr const char* kNoMouseText = "No mouse found. Plug the mouse in.";

// Looks for the mouse's vendor collection through hid (its hardware-ID list applies).
MouseAccessReport CheckMouseAccess(TuiHIDData& hid);
// From the interfaces a presence test found but could not open.
MouseAccess ClassifyOpenFailures(bool present, const std::vector<TuiHIDData::OpenFailure>& failures);
// "/dev/hidraw3: Permission denied" for each failure, one a line.
std::string DescribeOpenFailures(const std::vector<TuiHIDData::OpenFailure>& failures);

}  // namespace orn
