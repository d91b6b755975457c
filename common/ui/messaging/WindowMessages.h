// Message numbers and window names the two programs use to reach each other.
#pragma once

#include <cstdint>
#include <string_view>

namespace orn {

// Configuration -> monitor: profiles changed (wParam 1, lParam = active profile), sent.
inline constexpr std::uint32_t kMsgProfilesChanged = 0x1B7B;
// Monitor -> configuration: end the program, posted. "OrnMon --quit" -> monitor: end the monitor
// (as its tray's Exit does), sent.
inline constexpr std::uint32_t kMsgCloseConfig = 0x1B7C;
// Configuration -> monitor: language changed (wParam = language list index), sent.
inline constexpr std::uint32_t kMsgLanguageChanged = 0x1B7D;
// Received by the configuration window and ignored; nobody sends it.
inline constexpr std::uint32_t kMsgReserved1B7E = 0x1B7E;
// Monitor -> configuration: the mouse switched profile (wParam = profile 0..4), sent.
inline constexpr std::uint32_t kMsgMouseProfileSwitched = 0x1B80;
// To the configuration window: set the current CPI level (wParam); nobody sends it.
inline constexpr std::uint32_t kMsgSetCpiLevel = 0x1B82;
// Command line -> configuration: another program stored profiles or settings; the window follows
// what is stored (wParam 0, lParam = the stored current profile), posted. The monitor is told the
// same with 0x1B7B.
inline constexpr std::uint32_t kMsgStoreChanged = 0x1B85;
// Monitor -> itself: key index 0..23 or profile code 21..25 from an input report, posted.
inline constexpr std::uint32_t kMsgDeviceInput = 0x1D64;

// Window-manager requests carried over the same channel, numbered as their desktop originals:
// show the window (wParam 1) and bring it to the foreground.
inline constexpr std::uint32_t kMsgShowWindow = 0x0018;
inline constexpr std::uint32_t kMsgSetForeground = 0x0006;

inline constexpr std::string_view kMonitorClass = "TOrnMonMain";
inline constexpr std::string_view kMonitorCaption = "ORN_MONITOR_EX";
inline constexpr std::string_view kConfigClass = "TOrnCfgMain";
inline constexpr std::string_view kConfigCaption = "ORN_CONFIG_EX";

}  // namespace orn
