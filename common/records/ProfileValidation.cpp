/*
 * Checks a profile against the device's ranges and returns the first offending field as an English
 * sentence, or nullopt when all fields pass. FirstBadProfileField walks the fields in a fixed
 * order (format version, button count and each button, DPI levels, rates and speeds, light and
 * lift, macros) and stops at the first failure, so fixing one field can reveal the next. Buttons,
 * DPI levels and macros are numbered from 1 in messages.
 */
#include "common/records/ProfileValidation.h"

#include <algorithm>
#include <iterator>

#include "common/records/DeviceVocabulary.h"
#include "common/records/FunctionCatalogue.h"

namespace orn {

namespace {

using R = ProfileRanges;

// Builds the usual message: outside("x", 7, 0, 5) gives "x is 7, outside 0..5".
std::string outside(const std::string& field, long long value, long long lo, long long hi) {
    return field + " is " + std::to_string(value) + ", outside " + std::to_string(lo) + ".." + std::to_string(hi);
}

// Both bounds are inclusive; long long lets the various integer fields widen before the
// comparison.
bool in(long long v, long long lo, long long hi) { return v >= lo && v <= hi; }

// Only the action count is checked; the actions themselves are not inspected.
std::optional<std::string> badMacro(const TMACROKEYINFO& m, const std::string& who) {
    if (!in(m.MacroListCount, 0, kMacroActionsMax))
        return outside(who + " action count", m.MacroListCount, 0, kMacroActionsMax);
    return std::nullopt;
}

// Only the fields of the assigned kind mean something; the encoder sends them as bytes.
std::optional<std::string> badButton(const TBUTTONFUNCINFO& b, int position) {
    const std::string who = "button " + std::to_string(position + 1);
    const Integer code = b.DeviceFunctionCode;
    // The code must fit in a byte and be a named function code; 0, 6 and 7 have no vocabulary row
    // and are rejected.
    if (!in(code, 0, 255) || VocabularyName(VocabularyKind::FunctionCode, static_cast<unsigned>(code)).empty())
        return who + ": function code " + std::to_string(code) + " is not a function of the mouse";
    // FunctionIndex is only checked to name a row; it is not compared with the device code.
    if (!CatalogueRow(b.FunctionIndex))
        return outside(who + " function index", b.FunctionIndex, 0, kCatalogueSize - 1);
    // Only the fields of the assigned code are checked; codes without a case here, such as the DPI
    // and profile codes, need nothing more.
    switch (code) {
        case kFnClick:
            if (!in(b.ClickOption, 0, 1)) return outside(who + " click option", b.ClickOption, 0, 1);
            break;
        case kFnConsumer:
            if (b.ConsumerUsageLo > 255) return outside(who + " consumer usage low byte", b.ConsumerUsageLo, 0, 255);
            if (b.ConsumerUsageHi > 255) return outside(who + " consumer usage high byte", b.ConsumerUsageHi, 0, 255);
            break;
        case kFnComboKey:
            // 15 sets all four capture modifier bits.
            if (b.ComboKeyInfo.nModifier > 15) return outside(who + " modifiers", b.ComboKeyInfo.nModifier, 0, 15);
            if (b.ComboKeyInfo.nKeyValue1 > 255) return outside(who + " key", b.ComboKeyInfo.nKeyValue1, 0, 255);
            if (b.ComboKeyInfo.nKeyValue2 > 255) return outside(who + " second key", b.ComboKeyInfo.nKeyValue2, 0, 255);
            break;
        case kFnSingleKey:
            if (b.SingleKeyInfo.nKeyValue1 > 255) return outside(who + " key", b.SingleKeyInfo.nKeyValue1, 0, 255);
            break;
        case kFnMacro:
            // nMacroIndex counts from 0 and is reported from 1, so an index equal to
            // kMacrosPerList is reported as kMacrosPerList + 1.
            if (b.MacroKeyInfo.nMacroIndex >= kMacrosPerList)
                return outside(who + " macro number", b.MacroKeyInfo.nMacroIndex + 1, 1, kMacrosPerList);
            // Passes on badMacro's message, prefixed like "button 3 macro action count".
            if (auto bad = badMacro(b.MacroKeyInfo, who + " macro")) return bad;
            break;
        case kFnFireKey:
            // Shots, delay and key code each go to the device as one byte.
            if (b.AdvFireKeyInfo.nLoopCount > 255)
                return outside(who + " fire key shots", b.AdvFireKeyInfo.nLoopCount, 0, 255);
            if (b.AdvFireKeyInfo.DelyValue > 255)
                return outside(who + " fire key delay", b.AdvFireKeyInfo.DelyValue, 0, 255);
            if (b.AdvFireKeyInfo.KeyCode > 255)
                return outside(who + " fire key code", b.AdvFireKeyInfo.KeyCode, 0, 255);
            break;
        default: break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> FirstBadProfileField(const TMouseProfileInfo& p) {
    // The version must match exactly; an older or newer format is rejected before any other field
    // is read.
    if (p.ProfileHeader.FFileVersion != kProfileFileVersion)
        return "format version is " + std::to_string(p.ProfileHeader.FFileVersion) + ", not " +
               std::to_string(kProfileFileVersion);
    const TMOUSECONFIGINFO& c = p.ConfigInfo;
    // Checked first because it bounds the loop below; only the first ButtonCount records are
    // examined.
    if (!in(c.ButtonCount, R::buttonCountMin, R::buttonCountMax))
        return outside("button count", c.ButtonCount, R::buttonCountMin, R::buttonCountMax);
    for (int i = 0; i < c.ButtonCount; ++i)
        if (auto bad = badButton(c.ButtonFuncInfo[i], i)) return bad;

    if (!in(c.CPILevel, 1, R::cpiLevelsMax)) return outside("DPI level count", c.CPILevel, 1, R::cpiLevelsMax);
    // The current level is zero-based but reported from 1: index 3 with 3 levels gives "current
    // DPI level is 4, outside 1..3".
    if (!in(c.CurrentCPIIndex, 0, c.CPILevel - 1))
        return outside("current DPI level", c.CurrentCPIIndex + 1LL, 1, c.CPILevel);
    bool anyEnabled = false;
    // All cpiLevelsMax slots are checked, even those past CPILevel, but only slots below CPILevel
    // count toward anyEnabled.
    for (int k = 0; k < R::cpiLevelsMax; ++k) {
        const TCPISTATE& s = c.CPIState[k];
        const std::string level = "DPI" + std::to_string(k + 1);
        if (s.Enabled > 1) return outside(level + " enabled flag", s.Enabled, 0, 1);
        if (c.UseDiffentXY[k] > 1) return outside(level + " Link XY flag", c.UseDiffentXY[k], 0, 1);
        // A level that is off may keep zeros (the CPI restore leaves level 5 so).
        for (const auto& [axis, v] : {std::pair{" X", s.X}, std::pair{" Y", s.Y}}) {
            // A disabled level may keep a zero axis; a disabled level with a nonzero axis is still
            // checked for range and step.
            if (s.Enabled == 0 && v == 0) continue;
            if (!in(v, R::cpiMin, R::cpiMax)) return outside(level + axis, v, R::cpiMin, R::cpiMax);
            if (v % R::cpiStep != 0)
                return level + axis + " is " + std::to_string(v) + ", not a multiple of " + std::to_string(R::cpiStep);
        }
        // With CPILevel 2 and only DPI3 enabled, this stays false and the profile is rejected.
        anyEnabled = anyEnabled || (k < c.CPILevel && s.Enabled == 1);
    }
    if (!anyEnabled) return std::string("no DPI level is enabled");

    // ReportRate must equal one of the values in R::reportRates.
    if (std::find(std::begin(R::reportRates), std::end(R::reportRates), c.ReportRate) == std::end(R::reportRates))
        return "report rate is " + std::to_string(c.ReportRate) + " Hz, not 125, 250, 500 or 1000";
    if (!in(c.PointerSpeed, R::pointerSpeedMin, R::pointerSpeedMax))
        return outside("pointer speed", c.PointerSpeed, R::pointerSpeedMin, R::pointerSpeedMax);
    // Only the upper bound is tested; the message names 0 as the lower one.
    if (c.PointerAcceleration > R::accelerationMax)
        return outside("pointer acceleration", c.PointerAcceleration, 0, R::accelerationMax);
    if (!in(c.VWheelSpeed, R::wheelLinesMin, R::wheelLinesMax))
        return outside("wheel lines", c.VWheelSpeed, R::wheelLinesMin, R::wheelLinesMax);
    if (!in(c.DoubleClickSpeed, R::doubleClickMin, R::doubleClickMax))
        return outside("double-click time", c.DoubleClickSpeed, R::doubleClickMin, R::doubleClickMax);

    if (c.LEDConfig.BRIGHT_LEVEL > R::brightLevelMax)
        return outside("light brightness", c.LEDConfig.BRIGHT_LEVEL, 0, R::brightLevelMax);
    if (c.LEDConfig.BREATH_SPEED > R::breathSpeedMax)
        return outside("light breathing speed", c.LEDConfig.BREATH_SPEED, 0, R::breathSpeedMax);
    if (c.Sensorlift.SensorLift > R::sensorLiftMax)
        return outside("sensor lift", c.Sensorlift.SensorLift, 0, R::sensorLiftMax);

    const TMACROKEYINFOLIST& macros = p.MacroKeyInfoList;
    // The count is bounded first; then each of the first nMacroInfoCount macros gets the same
    // action-count check, named from 1.
    if (macros.nMacroInfoCount > kMacrosPerList)
        return outside("macro count", macros.nMacroInfoCount, 0, kMacrosPerList);
    for (int i = 0; i < macros.nMacroInfoCount; ++i)
        if (auto bad = badMacro(macros.MacroInfos[i], "macro " + std::to_string(i + 1))) return bad;
    return std::nullopt;
}

}  // namespace orn
