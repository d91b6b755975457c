// The fixed choices of the settings pages: report rates, brightness and breathing radios, the
// light palette, and the ranges of the sliders.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace orn {

inline constexpr std::array<int, 4> kReportRates{125, 250, 500, 1000};  // radio tags 0..3
// Brightness radios "CLOSE", "LOW", "MIDDLE", "HIGH" store their position; the breathing radios
// " CLOSE", " LOW", " MIDDLE", " HIGH" store these speeds (a larger number breathes slower).
inline constexpr std::array<int, 4> kBrightnessLevels{0, 1, 2, 3};
inline constexpr std::array<int, 4> kBreathSpeeds{0, 6, 3, 1};

// The palette as #AARRGGBB, rows of seven, top to bottom.
inline constexpr std::array<std::uint32_t, 33> kLightPalette{
    0xFFB90001, 0xFFFE0000, 0xFFFF4700, 0xFEFF6B01, 0xFFFF9D45, 0xFFFFBA58, 0xFFF8E801,
    0xFFF6FF4E, 0xFFC9FF4F, 0xFFA6FF4F, 0xFF84FF4E, 0xFF00FF01, 0xFF02B534, 0xFF00A536,
    0xFF00CF7B, 0xFF00D09E, 0xFF00CBCF, 0xFF6BE1E3, 0xFF29C5FE, 0xFF26A2EA, 0xFF649EF0,
    0xFF2484EA, 0xFF0048FE, 0xFF0E0FFF, 0xFF0F0FBD, 0xFF5907FF, 0xFF790CFF, 0xFFA10CFE,
    0xFFAA6CE7, 0xFFB30AD7, 0xFFC90BFF, 0xFFCE0ADA, 0xFFD90A7E};
inline constexpr int kPaletteColumns = 7;

// CPI sliders: 50 .. 16400 in steps of 50.
inline constexpr int kCpiMin = 50;
inline constexpr int kCpiMax = 16400;
inline constexpr int kCpiStep = 50;

// MAIN page sliders.
inline constexpr int kAccelerationMax = 3;
inline constexpr int kPointerSpeedMin = 1, kPointerSpeedMax = 20;
inline constexpr int kScrollSpeedMin = 1, kScrollSpeedMax = 10;
inline constexpr int kDoubleClickSliderMin = 200, kDoubleClickSliderMax = 900;
// The double-click slider runs the other way: its right end is the fastest.
constexpr int DoubleClickSpeedFromSlider(int slider) { return 1100 - slider; }
constexpr int DoubleClickSliderFromSpeed(int ms) { return 1100 - ms; }

// The radio (0..3) of a stored value; nullopt leaves the radios as they are.
std::optional<int> ReportRateRadio(int reportRate);
std::optional<int> BrightnessRadio(int level);
std::optional<int> BreathSpeedRadio(int speed);

// A CPI value as slider steps (value / 50, rounded, inside the range) and back.
int CpiToSteps(int cpi);
constexpr int StepsToCpi(int steps) { return steps * kCpiStep; }

}  // namespace orn
