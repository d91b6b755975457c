/*
 * Builds the factory-default contents of the stored mouse profiles, the profile settings group and
 * the all-settings record, and resets parts of a working profile. The Restore*Defaults functions
 * write fields of a record in place. The Restore*Stream forms copy a byte stream into a heap
 * record through onStream, run the matching function and copy the record back, so bytes the
 * function does not write keep their stream contents. Button positions are filled through setRow
 * (a catalogue row) or setIdentity (explicit index, type, code and menu item).
 * LangIDFromLocaleName and GetSystemDefaultLangID turn a POSIX locale name into a four-hex-digit
 * language identifier through ICU.
 */
#include "common/storage/FactoryDefaults.h"

#include <unicode/uloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <system_error>

#include "common/records/FieldHelpers.h"
#include "common/records/FunctionCatalogue.h"
#include "common/records/ShortcutLists.h"
#include "common/records/WideText.h"
#include "common/storage/StorageError.h"
#include "common/storage/uiProfile.h"

namespace orn {

namespace {

// The identifying values of one button position, written as given by setIdentity without a
// catalogue lookup.
struct ButtonRow {
    int position;
    Word functionIndex;
    Byte functionType;
    Integer deviceCode;
    Integer menuItemId;
};

// Copies all five identity values into the button; the position is narrowed to Word, so it must
// fit that type.
void setIdentity(TBUTTONFUNCINFO& b, const ButtonRow& r) {
    b.ButtonIndex = static_cast<Word>(r.position);
    b.FunctionIndex = r.functionIndex;
    b.FunctionType = r.functionType;
    b.DeviceFunctionCode = r.deviceCode;
    b.MenuItemId = r.menuItemId;
}

// A position holding a catalogue row as the function menu would assign it.
void setRow(TBUTTONFUNCINFO& b, int position, CatalogueIndex row) {
    b.ButtonIndex = static_cast<Word>(position);
    SetCatalogueRow(b, row);
}

// Per-level X and Y CPI values with the enabled flag, one entry for each of the five levels; the
// trailing member is left empty.
constexpr TCPISTATE kCPI[5] = {
    {1000, 1000, 1, {}}, {2000, 2000, 1, {}}, {4000, 4000, 1, {}}, {8200, 8200, 1, {}}, {16400, 16400, 1, {}}};

// Enables all five levels with separate X and Y, copies X, Y and Enabled from kCPI, and sets the
// level count to 5; CurrentCPIIndex is left to the caller.
void setCommonCPI(TMOUSECONFIGINFO& c) {
    for (int i = 0; i < 5; ++i) {
        c.UseDiffentXY[i] = 1;
        c.CPIState[i].X = kCPI[i].X;
        c.CPIState[i].Y = kCPI[i].Y;
        c.CPIState[i].Enabled = kCPI[i].Enabled;
    }
    c.CPILevel = 5;
}

void setPointer(TMOUSECONFIGINFO& c) {
    c.VWheelSpeed = 3;
    c.DoubleClickSpeed = 550;
    c.PointerSpeed = 10;
    c.PointerAcceleration = 0;
}

// Positions 3 to 8 get the six media rows in list order, each with the consumer usage that
// GetMediaHIDCodeInfo gives for it.
void gameProfile1Buttons(TBUTTONFUNCINFO* b) {
    const CatalogueIndex rows[] = {kCatNextTrack, kCatPreviousTrack, kCatPlayPause,
                                   kCatMute,      kCatVolumeUp,      kCatVolumeDown};
    for (int i = 0; i < 6; ++i) {
        TBUTTONFUNCINFO& x = b[3 + i];
        setRow(x, 3 + i, rows[i]);
        THID_CODE_INFO h{};
        // The media code is looked up by the row's offset from kCatPlayPause, so kCatPlayPause
        // itself asks for entry 0.
        GetMediaHIDCodeInfo(rows[i] - kCatPlayPause, h);
        x.ConsumerUsageLo = h.nKeyValue1;
        x.ConsumerUsageHi = h.nKeyValue2;
        x.ConsumerUsageExt = 0;
    }
}

// Positions 3 to 8: Forward and Backward are set by identity with menu items 4 and 5; Refresh uses
// a consumer usage; the rest are combo keys.
void gameProfile2Buttons(TBUTTONFUNCINFO* b) {
    // Forward and Backward carry the single-key group byte here.
    setIdentity(b[3], {3, kCatForward, kFuncTypeSingleKey, kFnForward, 4});
    setIdentity(b[4], {4, kCatBackward, kFuncTypeSingleKey, kFnBackward, 5});
    setRow(b[5], 5, kCatRefresh);
    SetConsumerUsage(b[5], kUsageRefresh);
    setRow(b[6], 6, kCatCloseWindow);
    // The window combo is chosen by the row's offset from kCatSwitchWindow.
    GetWindowComboKeyInfo(kCatCloseWindow - kCatSwitchWindow, b[6].ComboKeyInfo);  // Alt+F4
    setRow(b[7], 7, kCatComboKey);
    b[7].ComboKeyInfo = TCOMBOKEYINFO{84, 0, 0, 0, 2};  // Ctrl+T
    setRow(b[8], 8, kCatComboKey);
    b[8].ComboKeyInfo = TCOMBOKEYINFO{87, 0, 0, 0, 2};  // Ctrl+W
}

// Positions 3 to 5 get single keys, 6 a repeating fire key, and 7 and 8 the DPI step rows; slots
// 2, 3 and 4 share this layout.
void gameProfile345Buttons(TBUTTONFUNCINFO* b) {
    const Word keys[] = {164, 162, 160};  // left Alt, left Ctrl, left Shift
    for (int i = 0; i < 3; ++i) {
        setRow(b[3 + i], 3 + i, kCatSingleKey);
        b[3 + i].SingleKeyInfo = TSINGLEKEYINFO{keys[i], 0};
    }
    setRow(b[6], 6, kCatFireKey);
    // The fire key repeats 3 times with a delay value of 1.
    b[6].AdvFireKeyInfo.nLoopCount = 3;
    b[6].AdvFireKeyInfo.DelyValue = 1;
    b[6].AdvFireKeyInfo.KeyCode = 129;  // left mouse button
    b[6].AdvFireKeyInfo.KeyValue = TSINGLEKEYINFO{0, 0};
    setRow(b[7], 7, kCatDPIPlus);
    setRow(b[8], 8, kCatDPIMinus);
}

// LED red, green and blue bytes for each of the five game slots, indexed by slot.
constexpr Byte kLight[5][3] = {{255, 255, 0}, {0, 255, 0}, {0, 0, 255}, {217, 10, 126}, {255, 0, 0}};

// Runs `fill` on the record carried by `stream`, growing a short stream with zeros first.
template <class T, class F>
void onStream(std::vector<std::uint8_t>& stream, F&& fill) {
    // Grows a short stream with zero bytes up to sizeof(T), so that both copies stay inside the
    // buffer; a longer stream keeps its bytes past the record.
    if (stream.size() < sizeof(T)) stream.resize(sizeof(T), 0);
    auto rec = std::make_unique<T>();
    // Every byte of the record comes from the stream, so fields that fill does not write keep
    // their stored values.
    std::memcpy(rec.get(), stream.data(), sizeof(T));
    fill(*rec);
    std::memcpy(stream.data(), rec.get(), sizeof(T));
}

}  // namespace

// Reads the realtime clock, shifts it by the local UTC offset, and returns days since 1899-12-30
// with the time of day as the fraction.
double NowAsDateTime() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    const time_t secs = ts.tv_sec;
    ::localtime_r(&secs, &local);
    // The local offset from localtime_r is added to the seconds, and the nanoseconds become the
    // fraction of a second.
    const double localSeconds = static_cast<double>(secs + local.tm_gmtoff) + ts.tv_nsec / 1e9;
    constexpr double kUnixEpoch = 25569.0;  // 1970-01-01 in days since 1899-12-30
    // Example: local midnight of 1970-01-02 is 86400 local seconds, giving 25569 + 1 = 25570.0;
    // local noon that day gives 25570.5.
    return kUnixEpoch + localSeconds / 86400.0;
}

// Sets nine buttons: positions 0 to 2 get the click rows, and 3 to 8 get the layout of the slot.
// Pointer, report rate, CPI levels and LED are also reset.
void RestoreGameProfileDefaults(TMouseProfileInfo& p, int slot, double now) {
    p.ProfileHeader.FFileVersion = kProfileFileVersion;
    p.ProfileHeader.FProfileUID.DataTime = now;
    TMOUSECONFIGINFO& c = p.ConfigInfo;
    c.ButtonCount = 9;
    TBUTTONFUNCINFO* b = c.ButtonFuncInfo;
    // The identifying tail (ButtonIndex onwards) of positions 0..9 survives; 9's keeps old values.
    for (int pos = 0; pos <= 9; ++pos) std::memset(&b[pos], 0, offsetof(TBUTTONFUNCINFO, ButtonIndex));
    // Position 0 gets kCatClick, 1 gets kCatClick + 1 and 2 gets kCatClick + 2, so those three
    // rows must be consecutive in the catalogue.
    for (int pos = 0; pos <= 2; ++pos) setRow(b[pos], pos, static_cast<CatalogueIndex>(kCatClick + pos));
    // Slot 0 and slot 1 have their own layouts; every other value, including one out of 0 to 4,
    // takes the shared layout.
    switch (slot) {
        case 0: gameProfile1Buttons(b); break;
        case 1: gameProfile2Buttons(b); break;
        default: gameProfile345Buttons(b); break;
    }
    setPointer(c);
    c.ReportRate = 500;
    c.CurrentCPIIndex = slot;
    setCommonCPI(c);
    // CurrentCPIIndex above takes the slot unchecked, while the LED index falls back to 0 outside
    // 0 to 4; for example, slot 3 uses kLight[3] and slot 7 uses kLight[0].
    const int s = (slot >= 0 && slot < 5) ? slot : 0;
    c.LEDConfig.R = kLight[s][0];
    c.LEDConfig.G = kLight[s][1];
    c.LEDConfig.B = kLight[s][2];
    c.LEDConfig.BRIGHT_LEVEL = 2;
    c.LEDConfig.BREATH_SPEED = 3;
}

// Zeroes the whole record first, so nothing of the old profile survives; then it fills ten
// buttons, the pointer, CPI and LED values, and an empty macro list.
void RestoreTestProfileDefaults(TMouseProfileInfo& p, double now) {
    std::memset(&p, 0, sizeof p);
    p.ProfileHeader.FFileVersion = kProfileFileVersion;
    p.ProfileHeader.FProfileUID.DataTime = now;
    TMOUSECONFIGINFO& c = p.ConfigInfo;
    // The test profile keeps menu item 0 and a row of its own for the reporting buttons.
    for (int pos = 0; pos < 5; ++pos) {
        // Positions 0 to 4 take catalogue rows 0 to 4 as mouse functions with that row's index and
        // code.
        const TFunctionCatalogueRow& r = *CatalogueRow(pos);
        setIdentity(c.ButtonFuncInfo[pos], {pos, r.Index, kFuncTypeMouse, r.Code, 0});
    }
    for (int pos = 5; pos <= 9; ++pos) {
        setIdentity(c.ButtonFuncInfo[pos], {pos, kCatSave, kFuncTypeButtonEvent, kFnReportToPC, 0});
        // Positions 5 to 9 report their press to the PC, each with the button mask of its own
        // position.
        SetButtonMask(c.ButtonFuncInfo[pos], pos);
    }
    c.ButtonCount = 10;
    setPointer(c);
    c.ReportRate = 125;
    c.CurrentCPIIndex = 1;
    setCommonCPI(c);
    c.LEDConfig.R = 255;
    c.LEDConfig.G = 0;
    c.LEDConfig.B = 0;
    c.LEDConfig.BRIGHT_LEVEL = 2;
    c.LEDConfig.BREATH_SPEED = 2;
    p.MacroKeyInfoList.nMacroInfoCount = 0;
}

// For each slot, names the profile file and macro folder after the 1-based slot number. For
// example, with prefix P, slot 0 gets P1.gpf and the macro folder P1_Macros under the profile
// folder.
void RestoreSettingGroupDefaults(TProfileSettingGroup& g, const TOptionsFromConfigFile& options,
                                 const std::string& profileFolder) {
    for (int s = 0; s < kProfileSlots; ++s) {
        const std::string n = std::to_string(s + 1);
        TProfileSetting& e = g.ProfileSettingList[s];
        e.ItemFlag = 0;
        e.StorageKind = 0;
        utf8ToWide(e.FileName, options.ProfileNamePrefix + n + ".gpf");
        utf8ToWide(e.KeyPath, options.ProfileRegFolder);
        utf8ToWide(e.FilePath, profileFolder);
        // The profile folder already ends with a separator; the doubled one is harmless.
        const std::string macroPath = profileFolder + "/" + options.ProfileNamePrefix + n + "_Macros";
        utf8ToWide(e.MacroPath, macroPath);
        // Both folders are created again for every slot. A failure throws after the earlier slots
        // are already written, and the group indices below are then left as they were.
        for (const std::string& folder : {profileFolder, macroPath})
            if (!createFolderOneLevel(folder))
                throw StorageError("cannot create the folder \"" + folder + "\"");
    }
    // Group 0 is current; the two group entries point at profiles 0 and 1.
    g.CurrentProfileGroup = 0;
    g.ProfileIndexOfProfileGroup[0] = 0;
    g.ProfileIndexOfProfileGroup[1] = 1;
}

// Clears the flag, storage kind and file path of every game entry, then marks only entry 0 and
// makes it current; the language position comes from langId.
void RestoreAllSettingsDefaults(TALLGAMESINFO& a, std::string_view langId) {
    for (auto& e : a.Allgameset) {
        e.ItemFlag = 0;
        e.StorageKind = 0;
        setWide(e.FilePath, u"");
    }
    a.CurrentGame = 0;
    a.Allgameset[0].ItemFlag = 1;
    a.CurrentLanguage = LanguagePositionOfLangID(langId);
}

void RestoreGameProfileStream(std::vector<std::uint8_t>& stream, int slot, double now) {
    onStream<TMouseProfileInfo>(stream, [&](TMouseProfileInfo& p) { RestoreGameProfileDefaults(p, slot, now); });
}

void RestoreTestProfileStream(std::vector<std::uint8_t>& stream, double now) {
    // An empty stream is left empty: the test profile is rebuilt only when a stream for it already
    // holds bytes.
    if (stream.empty()) return;
    onStream<TMouseProfileInfo>(stream, [&](TMouseProfileInfo& p) { RestoreTestProfileDefaults(p, now); });
}

void RestoreSettingGroupStream(std::vector<std::uint8_t>& stream, const TOptionsFromConfigFile& options,
                               const std::string& profileFolder) {
    onStream<TProfileSettingGroup>(
        stream, [&](TProfileSettingGroup& g) { RestoreSettingGroupDefaults(g, options, profileFolder); });
}

void RestoreAllSettingsStream(std::vector<std::uint8_t>& stream, std::string_view langId) {
    onStream<TALLGAMESINFO>(stream, [&](TALLGAMESINFO& a) { RestoreAllSettingsDefaults(a, langId); });
}

// Disables all five levels, then enables the first four with kCPI values and a shared X/Y value.
// Level 4's UseDiffentXY and the CPILevel count are not changed.
void RestoreToDefaultCPISetting(TMouseProfileInfo& p) {
    TMOUSECONFIGINFO& c = p.ConfigInfo;
    for (int i = 0; i < 5; ++i) {
        c.CPIState[i].X = 0;
        c.CPIState[i].Y = 0;
        c.CPIState[i].Enabled = 0;
    }
    for (int i = 0; i < 4; ++i) {
        c.CPIState[i].X = kCPI[i].X;
        c.CPIState[i].Y = kCPI[i].Y;
        c.CPIState[i].Enabled = 1;
        c.UseDiffentXY[i] = 0;
    }
    c.CurrentCPIIndex = 1;
}

// Resets only the report rate and the LED fields; buttons, pointer and CPI values keep their
// working values.
void RestoreToDefaultLightAndReportAdvancedSetting(TMouseProfileInfo& p) {
    TMOUSECONFIGINFO& c = p.ConfigInfo;
    c.ReportRate = 125;
    c.LEDConfig.BRIGHT_LEVEL = 2;
    c.LEDConfig.BREATH_SPEED = 3;
    c.LEDConfig.R = 255;
    c.LEDConfig.G = 0;
    c.LEDConfig.B = 0;
}

std::string LangIDFromLocaleName(std::string_view locale) {
    // Drops the codeset and modifier parts, so "zh_CN.UTF-8" and "de_DE@euro" become "zh_CN" and
    // "de_DE".
    std::string name(locale.substr(0, locale.find_first_of(".@")));
    if (name.empty() || name == "C" || name == "POSIX") return "0409";
    // "zh" alone means zh_Hans_CN, "en" en_Latn_US: fill in the likely region first.
    char full[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode err = U_ZERO_ERROR;
    uloc_addLikelySubtags(name.c_str(), full, sizeof full, &err);
    // When ICU cannot expand the name, the bare name is used as it stands.
    if (U_FAILURE(err)) std::snprintf(full, sizeof full, "%s", name.c_str());
    // The identifier table knows language_REGION; a script subtag would select the neutral entry.
    char lang[ULOC_LANG_CAPACITY] = {}, country[ULOC_COUNTRY_CAPACITY] = {};
    err = U_ZERO_ERROR;
    uloc_getLanguage(full, lang, sizeof lang, &err);
    uloc_getCountry(full, country, sizeof country, &err);
    const std::string langRegion = std::string(lang) + "_" + country;
    // ICU calls return at once when err already holds a failure, so a failed language lookup also
    // skips the country, and the pair lookup is not tried.
    uint32_t lcid = U_SUCCESS(err) ? uloc_getLCID(langRegion.c_str()) : 0;
    // When the language_REGION pair has no identifier, the stripped name is tried as given.
    if (lcid == 0) lcid = uloc_getLCID(name.c_str());
    // Only identifiers that fit four hex digits are kept; anything else falls back to "0409".
    if (lcid == 0 || lcid > 0xFFFF) return "0409";
    char hex[8];
    // Zero-padded upper-case hex, so 0x804 becomes "0804".
    std::snprintf(hex, sizeof hex, "%04X", lcid);
    return hex;
}

std::string GetSystemDefaultLangID() {
    // The first variable that is set and not empty decides, even when its name maps to no
    // identifier and so gives "0409".
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return LangIDFromLocaleName(v);
    }
    return "0409";
}

// Exact string compare: only "0804" and "0404" have positions of their own.
Byte LanguagePositionOfLangID(std::string_view langId) {
    if (langId == "0804") return 1;
    if (langId == "0404") return 2;
    return 0;
}

}  // namespace orn
