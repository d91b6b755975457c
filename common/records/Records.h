// The stored records shared by both programs. Their byte layout is a storage format (registry
// values, profile files, the macro database): little-endian, fixed sizes, UTF-16LE text in fixed
// arrays. Every size and listed offset is pinned below; a record is copied byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace orn {

using Byte = std::uint8_t;
using Word = std::uint16_t;
using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using WideChar = char16_t;

// ---- key records -------------------------------------------------------------------------------

struct TSINGLEKEYINFO {
    Word nKeyValue1;     // virtual-key code
    Word nKey1Extended;  // 0/1 or 224/225
};

// Modifier flags add up, so Ctrl+Shift stores 6; all five members are Words, so the record is
// exactly 10 bytes with no gaps.
struct TCOMBOKEYINFO {
    Word nKeyValue1;
    Word nKey1Extended;
    Word nKeyValue2;  // 0 = none
    Word nKey2Extended;
    Word nModifier;   // 1 Alt, 2 Ctrl, 4 Shift, 8 Win
};

// In memory only: HID usages with HID modifier bits (1 LCtrl, 2 LShift, 4 LAlt, 8 LGUI).
struct THID_CODE_INFO {
    // Holds HID usages rather than virtual keys, and the modifier uses HID bits, so Ctrl is 1 here
    // but 2 in TCOMBOKEYINFO.
    Word nKeyValue1;
    Word nKeyValue2;
    Word nModifier;
};

// Ten bytes of Words with no padding; KeyValue starts at offset 6 as pinned below.
struct TADVANCEDFIREKEYINFO {
    Word nLoopCount;
    Word DelyValue;
    Word KeyCode;  // 129 left, 130 right, 132 middle button; else HID usage of KeyValue
    // The key whose HID usage KeyCode carries when KeyCode is not one of the three mouse-button
    // values.
    TSINGLEKEYINFO KeyValue;
};

// ---- macro records -----------------------------------------------------------------------------

// One macro action. Bytes 4 and 5 are named per action kind; where a kind carries a 16-bit value,
// byte 4 is its low byte.
struct TMACROKEY {
    Word nKeyType;
    Word nKeyState;  // 0 up, 1 down
    // All eight name pairs alias the same two bytes at offsets 4 and 5, so writing DELAY_L also
    // changes VALUE1; a delay of 300 stores DELAY_L 44 and DELAY_H 1.
    union {
        struct { Byte VALUE1, VALUE2; };
        struct { Byte MouseKeyValue, MouseKey_Index; };
        struct { Byte MOUSE_X, MOUSE_Y; };
        struct { Byte WHEEL_VALUE, WHEEL_Index; };
        struct { Byte nKeyValue, nKeyExtended; };
        struct { Byte MediaKey_L, MediaKey_H; };
        struct { Byte DELAY_L, DELAY_H; };
        struct { Byte LOOP_L, LOOP_H; };
    };
};

// 128 actions of 6 bytes fill 768 bytes, which is why MacroListCount is pinned at offset 768.
constexpr int kMacroActionsMax = 128;
// 51 UTF-16 units take 102 bytes, running from offset 782 to Version at 884.
constexpr int kMacroNameUnits = 51;

struct TMACROKEYINFO {
    TMACROKEY MacroList[kMacroActionsMax];
    Integer MacroListCount;
    Word nAutoAddDelay;
    Byte nLoopRunWhenPressed;
    // Named padding byte keeps nLoopCount at its pinned even offset 776 and makes the gap part of
    // the copied record.
    Byte pad775;
    Word nLoopCount;
    Word nMacroIndex;
    Byte MacroUse;
    // Padding that puts szMacroName at offset 782.
    Byte pad781;
    WideChar szMacroName[kMacroNameUnits];
    Cardinal Version;
    Integer HaveErrors;
    Integer ErrorCount;
};

// 30 macros of 896 bytes end at 26880, where nMacroInfoCount is pinned.
constexpr int kMacrosPerList = 30;

struct TMACROKEYINFOLIST {
    TMACROKEYINFO MacroInfos[kMacrosPerList];
    Word nMacroInfoCount;
    // Two bytes bring the size to 26884, a multiple of 4 as the Integer members need.
    Byte pad26882[2];
};

// Five macros of 896 bytes end at 4480, where the count sits; two padding bytes make 4484.
struct TMACROINFOLIST_TO_DEVICE {
    TMACROKEYINFO MacroInfos[5];
    Word nMacroInfoCount;
    Byte pad4482[2];
};

// ---- small configuration records ---------------------------------------------------------------

struct TLEDCONFIG {
    // Six single bytes with no padding, so BREATH_SECOND sits at offset 5.
    Byte R, G, B;
    Byte BRIGHT_LEVEL;  // 0..3, 0 = off
    Byte BREATH_SPEED;  // 0 = steady
    Byte BREATH_SECOND;
};

struct TSENSORLIFT {
    Byte SensorLift;
};

struct TPROFILE_MACRO_PATH {
    // 513 units take 1026 bytes; the odd count still gives an even size because each unit is two
    // bytes.
    WideChar FilePath[513];
};

struct TFUNCTIONLIST {
    Byte FunctionInfo[800];  // opaque
};

// Ten bytes: X, Y and Enabled at offsets 0, 2 and 4, then four unused bytes.
struct TCPISTATE {
    Word X;
    Word Y;
    Word Enabled;
    Byte unused6[4];
};

// ---- one button's function ---------------------------------------------------------------------

constexpr int kMacroSetNameUnits = 31;

// One 3924-byte record holds the fields of every function kind side by side; FunctionType selects
// which group means anything, and the unused arrays keep each field at its pinned offset.
struct TBUTTONFUNCINFO {
    Word unused0;
    TSINGLEKEYINFO SingleKeyInfo;
    TCOMBOKEYINFO ComboKeyInfo;
    Word ConsumerUsageLo;
    Word ConsumerUsageHi;
    Word ConsumerUsageExt;
    Byte unused22[2];
    WideChar MacroSetName[kMacroSetNameUnits];
    WideChar MacroName[kMacroSetNameUnits];
    // Starts at 148, so its nMacroIndex lands at 148+778 = 926 and its szMacroName at 148+782 =
    // 930, as asserted below.
    TMACROKEYINFO MacroKeyInfo;
    // The macro record ends at 148+896 = 1044; these 12 bytes reach Code11Param at 1056.
    Byte unused1044[12];
    Integer Code11Param;
    // 1060 + 2820 = 3880, where ButtonMask begins.
    Byte unused1060[2820];
    Byte ButtonMask[3];  // 24-bit little-endian, the bit of the button's position
    Byte unused3883;
    TADVANCEDFIREKEYINFO AdvFireKeyInfo;
    // AdvFireKeyInfo fills 3884..3893; two bytes bring ClickOption to 3896.
    Byte unused3894[2];
    Integer ClickOption;
    Integer Code18Param;
    Word ButtonIndex;
    Word FunctionIndex;  // catalogue index 0..36
    Byte FunctionType;
    // Three padding bytes align DeviceFunctionCode to 3912.
    Byte pad3909[3];
    Integer DeviceFunctionCode;
    Integer MenuItemId;
    // Four final bytes bring the record to 3924.
    Byte unused3920[4];
};

// FunctionType values.
enum : Byte {
    kFuncTypeMouse = 1,
    kFuncTypeCombo = 3,
    kFuncTypeMacro = 4,
    kFuncTypeSingleKey = 8,
    kFuncTypeConsumer = 10,
    kFuncTypeButtonEvent = 11,
    kFuncTypeFire = 13,
};

// ---- the mouse configuration -------------------------------------------------------------------

constexpr int kButtonPositions = 15;
// Length of UseDiffentXY and CPIState; UseDiffentXY takes 22 bytes, 74588 to 74610.
constexpr int kCPISlots = 11;

// 15 button records of 3924 bytes make 58860, where the vertical wheel pair begins; each wheel
// pair adds 7848, giving 66708 and 74556.
struct TMOUSECONFIGINFO {
    TBUTTONFUNCINFO ButtonFuncInfo[kButtonPositions];
    TBUTTONFUNCINFO VWheelButtonFuncInfo[2];
    TBUTTONFUNCINFO HWheelButtonFuncInfo[2];
    Word VWheelType;
    Word HWheelType;
    Word VWheelSpeed;
    Word HWheelSpeed;
    Word DoubleClickSpeed;
    Word PointerSpeed;
    Word PointerAcceleration;
    Word UseSystemPointerSpeedSetting;
    Word ReportRate;
    // Aligns CurrentCPIIndex, an Integer, to offset 74576.
    Byte pad74574[2];
    Integer CurrentCPIIndex;
    Word CurrentCPIX;
    Word CurrentCPIY;
    Word MinCPI;
    Word MaxCPI;
    Word UseDiffentXY[kCPISlots];
    Word UseCPIOnScreenFlyShow;
    // 11 states of 10 bytes run from 74612 to CPILevel at 74722.
    TCPISTATE CPIState[kCPISlots];
    Word CPILevel;
    Word AutoSwitchProfileWhenAppRun;
    // 74726 + 10260 = 84986, where LEDConfig begins.
    Byte ApplicationList[10260];  // opaque
    TLEDCONFIG LEDConfig;
    TSENSORLIFT Sensorlift;
    // Sensorlift fills byte 84992; three padding bytes put ButtonCount on a 4-byte boundary at
    // 84996.
    Byte pad84993[3];
    // ProfileRanges accepts 9 up to kButtonPositions, 15.
    Integer ButtonCount;
    TPROFILE_MACRO_PATH ProfilePath;
    TPROFILE_MACRO_PATH MacroPath;
    Integer FireKeySpeed;
    Integer FireKeyCount;
};

// ---- the profile -------------------------------------------------------------------------------

union TProfileUIDData {
    // The same eight bytes seen raw or as a double; DataTime and DoubleData share their bits.
    Byte RawData[8];
    double DataTime;  // days since 1899-12-30, fraction = time of day
    double DoubleData;
};

constexpr Integer kProfileFileVersion = 259;

// A 72-byte header; pad60 moves FProfileUID, which holds a double, to offset 64.
struct TProfileHeader {
    Integer FFileVersion;
    Byte FFileType[8];
    Byte FFileName[44];
    Cardinal FProfileSize;
    Byte pad60[4];
    TProfileUIDData FProfileUID;
};

// Stored form of the in-memory other-config block: six 32-bit slots, the HelpFile slot written 0.
struct TOtherConfigStored {
    Integer ShowNumLock;
    Integer ShowCapsLock;
    Integer ShowScrollLock;
    Integer ShowLockStatePop;
    Integer HelpFile;
    Integer Nologo;
};

// Sections follow each other without gaps: header 0..72, FunctionList to 872, ConfigInfo's 87060
// bytes to 87932, then the two wheel lists and the macro lists, with every start pinned below.
struct TMouseProfileInfo {
    TProfileHeader ProfileHeader;
    TFUNCTIONLIST FunctionList;
    TMOUSECONFIGINFO ConfigInfo;
    TFUNCTIONLIST HWheelFunctionList;
    TFUNCTIONLIST VWheelFunctionList;
    TMACROKEYINFOLIST MacroKeyInfoList;
    TMACROINFOLIST_TO_DEVICE MacroInfoToDevice;
    TOtherConfigStored OtherConfig;
    // OtherConfig ends at 120900+24 = 120924; four bytes make 120928, a multiple of 8 for the
    // header's double.
    Byte pad120924[4];
};

// ---- profile storage settings ------------------------------------------------------------------

constexpr int kProfileSlots = 5;

struct TProfileSetting {
    Word ItemFlag;
    // 1024 units take 2048 bytes, so FilePath at 2 ends where KeyPath starts at 2050.
    WideChar FilePath[1024];
    WideChar KeyPath[1024];
    // 21 units take 42 bytes, 4098 to MacroPath at 4140.
    WideChar FileName[21];
    WideChar MacroPath[1024];
    Byte StorageKind;  // 0 registry, 1 file
    // Last byte of the record, making 6190.
    Byte unused6189;
};

// Five settings of 6190 bytes end at 30950, where CurrentGame is pinned.
struct TALLGAMESINFO {
    TProfileSetting Allgameset[kProfileSlots];
    Word CurrentGame;
    Byte CurrentLanguage;
    Byte pad30953;
};

// ProfileSettingList starts at 12 and ends at 30962; two padding bytes make 30964 for the Integer
// alignment.
struct TProfileSettingGroup {
    Integer CurrentProfileGroup;
    Integer ProfileIndexOfProfileGroup[2];
    TProfileSetting ProfileSettingList[kProfileSlots];
    Byte pad30962[2];
};

// ---- layout pins -------------------------------------------------------------------------------

#define ORN_PIN(T, f, off) static_assert(offsetof(T, f) == (off), #T "." #f)

// Each assert stops the build if a field moves; changing a record means changing its pins with it.
static_assert(sizeof(TSINGLEKEYINFO) == 4);
static_assert(sizeof(TCOMBOKEYINFO) == 10);
ORN_PIN(TCOMBOKEYINFO, nKeyValue2, 4);
ORN_PIN(TCOMBOKEYINFO, nModifier, 8);
static_assert(sizeof(THID_CODE_INFO) == 6);
static_assert(sizeof(TADVANCEDFIREKEYINFO) == 10);
ORN_PIN(TADVANCEDFIREKEYINFO, KeyCode, 4);
ORN_PIN(TADVANCEDFIREKEYINFO, KeyValue, 6);

static_assert(sizeof(TMACROKEY) == 6);
ORN_PIN(TMACROKEY, nKeyState, 2);
ORN_PIN(TMACROKEY, DELAY_L, 4);
ORN_PIN(TMACROKEY, DELAY_H, 5);
static_assert(sizeof(TMACROKEYINFO) == 896);
ORN_PIN(TMACROKEYINFO, MacroListCount, 768);
ORN_PIN(TMACROKEYINFO, nAutoAddDelay, 772);
ORN_PIN(TMACROKEYINFO, nLoopRunWhenPressed, 774);
ORN_PIN(TMACROKEYINFO, nLoopCount, 776);
ORN_PIN(TMACROKEYINFO, nMacroIndex, 778);
ORN_PIN(TMACROKEYINFO, MacroUse, 780);
ORN_PIN(TMACROKEYINFO, szMacroName, 782);
ORN_PIN(TMACROKEYINFO, Version, 884);
ORN_PIN(TMACROKEYINFO, HaveErrors, 888);
ORN_PIN(TMACROKEYINFO, ErrorCount, 892);
static_assert(sizeof(TMACROKEYINFOLIST) == 26884);
ORN_PIN(TMACROKEYINFOLIST, nMacroInfoCount, 26880);
static_assert(sizeof(TMACROINFOLIST_TO_DEVICE) == 4484);
ORN_PIN(TMACROINFOLIST_TO_DEVICE, nMacroInfoCount, 4480);

static_assert(sizeof(TLEDCONFIG) == 6);
ORN_PIN(TLEDCONFIG, BRIGHT_LEVEL, 3);
ORN_PIN(TLEDCONFIG, BREATH_SECOND, 5);
static_assert(sizeof(TSENSORLIFT) == 1);
static_assert(sizeof(TPROFILE_MACRO_PATH) == 1026);
static_assert(sizeof(TFUNCTIONLIST) == 800);
static_assert(sizeof(TCPISTATE) == 10);
ORN_PIN(TCPISTATE, Enabled, 4);

static_assert(sizeof(TBUTTONFUNCINFO) == 3924);
ORN_PIN(TBUTTONFUNCINFO, SingleKeyInfo, 2);
ORN_PIN(TBUTTONFUNCINFO, ComboKeyInfo, 6);
ORN_PIN(TBUTTONFUNCINFO, ConsumerUsageLo, 16);
ORN_PIN(TBUTTONFUNCINFO, ConsumerUsageHi, 18);
ORN_PIN(TBUTTONFUNCINFO, ConsumerUsageExt, 20);
ORN_PIN(TBUTTONFUNCINFO, MacroSetName, 24);
ORN_PIN(TBUTTONFUNCINFO, MacroName, 86);
ORN_PIN(TBUTTONFUNCINFO, MacroKeyInfo, 148);
static_assert(offsetof(TBUTTONFUNCINFO, MacroKeyInfo) + offsetof(TMACROKEYINFO, nMacroIndex) == 926);
static_assert(offsetof(TBUTTONFUNCINFO, MacroKeyInfo) + offsetof(TMACROKEYINFO, szMacroName) == 930);
ORN_PIN(TBUTTONFUNCINFO, Code11Param, 1056);
ORN_PIN(TBUTTONFUNCINFO, ButtonMask, 3880);
ORN_PIN(TBUTTONFUNCINFO, AdvFireKeyInfo, 3884);
ORN_PIN(TBUTTONFUNCINFO, ClickOption, 3896);
ORN_PIN(TBUTTONFUNCINFO, Code18Param, 3900);
ORN_PIN(TBUTTONFUNCINFO, ButtonIndex, 3904);
ORN_PIN(TBUTTONFUNCINFO, FunctionIndex, 3906);
ORN_PIN(TBUTTONFUNCINFO, FunctionType, 3908);
ORN_PIN(TBUTTONFUNCINFO, DeviceFunctionCode, 3912);
ORN_PIN(TBUTTONFUNCINFO, MenuItemId, 3916);

static_assert(sizeof(TMOUSECONFIGINFO) == 87060);
ORN_PIN(TMOUSECONFIGINFO, VWheelButtonFuncInfo, 58860);
ORN_PIN(TMOUSECONFIGINFO, HWheelButtonFuncInfo, 66708);
ORN_PIN(TMOUSECONFIGINFO, VWheelType, 74556);
ORN_PIN(TMOUSECONFIGINFO, HWheelType, 74558);
ORN_PIN(TMOUSECONFIGINFO, VWheelSpeed, 74560);
ORN_PIN(TMOUSECONFIGINFO, HWheelSpeed, 74562);
ORN_PIN(TMOUSECONFIGINFO, DoubleClickSpeed, 74564);
ORN_PIN(TMOUSECONFIGINFO, PointerSpeed, 74566);
ORN_PIN(TMOUSECONFIGINFO, PointerAcceleration, 74568);
ORN_PIN(TMOUSECONFIGINFO, UseSystemPointerSpeedSetting, 74570);
ORN_PIN(TMOUSECONFIGINFO, ReportRate, 74572);
ORN_PIN(TMOUSECONFIGINFO, CurrentCPIIndex, 74576);
ORN_PIN(TMOUSECONFIGINFO, CurrentCPIX, 74580);
ORN_PIN(TMOUSECONFIGINFO, CurrentCPIY, 74582);
ORN_PIN(TMOUSECONFIGINFO, MinCPI, 74584);
ORN_PIN(TMOUSECONFIGINFO, MaxCPI, 74586);
ORN_PIN(TMOUSECONFIGINFO, UseDiffentXY, 74588);
ORN_PIN(TMOUSECONFIGINFO, UseCPIOnScreenFlyShow, 74610);
ORN_PIN(TMOUSECONFIGINFO, CPIState, 74612);
ORN_PIN(TMOUSECONFIGINFO, CPILevel, 74722);
ORN_PIN(TMOUSECONFIGINFO, AutoSwitchProfileWhenAppRun, 74724);
ORN_PIN(TMOUSECONFIGINFO, ApplicationList, 74726);
ORN_PIN(TMOUSECONFIGINFO, LEDConfig, 84986);
ORN_PIN(TMOUSECONFIGINFO, Sensorlift, 84992);
ORN_PIN(TMOUSECONFIGINFO, ButtonCount, 84996);
ORN_PIN(TMOUSECONFIGINFO, ProfilePath, 85000);
ORN_PIN(TMOUSECONFIGINFO, MacroPath, 86026);
ORN_PIN(TMOUSECONFIGINFO, FireKeySpeed, 87052);
ORN_PIN(TMOUSECONFIGINFO, FireKeyCount, 87056);

static_assert(sizeof(TProfileUIDData) == 8);
static_assert(sizeof(TProfileHeader) == 72);
ORN_PIN(TProfileHeader, FFileType, 4);
ORN_PIN(TProfileHeader, FFileName, 12);
ORN_PIN(TProfileHeader, FProfileSize, 56);
ORN_PIN(TProfileHeader, FProfileUID, 64);
static_assert(sizeof(TOtherConfigStored) == 24);

static_assert(sizeof(TMouseProfileInfo) == 120928);
ORN_PIN(TMouseProfileInfo, FunctionList, 72);
ORN_PIN(TMouseProfileInfo, ConfigInfo, 872);
ORN_PIN(TMouseProfileInfo, HWheelFunctionList, 87932);
ORN_PIN(TMouseProfileInfo, VWheelFunctionList, 88732);
ORN_PIN(TMouseProfileInfo, MacroKeyInfoList, 89532);
ORN_PIN(TMouseProfileInfo, MacroInfoToDevice, 116416);
ORN_PIN(TMouseProfileInfo, OtherConfig, 120900);
// Absolute offsets other code relies on.
static_assert(offsetof(TMouseProfileInfo, ConfigInfo) + offsetof(TMOUSECONFIGINFO, ButtonCount) == 85868);
// 872 + 74722 = 75594.
static_assert(offsetof(TMouseProfileInfo, ConfigInfo) + offsetof(TMOUSECONFIGINFO, CPILevel) == 75594);
// Valid for p from 0 to 14; p = 2 gives 872 + 7848 = 8720.
constexpr std::size_t buttonOffsetInProfile(int p) { return 872 + 3924 * static_cast<std::size_t>(p); }
static_assert(offsetof(TMouseProfileInfo, ConfigInfo) + offsetof(TMOUSECONFIGINFO, ButtonFuncInfo) ==
              buttonOffsetInProfile(0));
// Position 14 ends at 872 + 58860 = 59732, exactly where the vertical wheel records start, so the
// fifteen records are contiguous.
static_assert(buttonOffsetInProfile(14) + sizeof(TBUTTONFUNCINFO) ==
              offsetof(TMouseProfileInfo, ConfigInfo) + offsetof(TMOUSECONFIGINFO, VWheelButtonFuncInfo));

static_assert(sizeof(TProfileSetting) == 6190);
ORN_PIN(TProfileSetting, FilePath, 2);
ORN_PIN(TProfileSetting, KeyPath, 2050);
ORN_PIN(TProfileSetting, FileName, 4098);
ORN_PIN(TProfileSetting, MacroPath, 4140);
ORN_PIN(TProfileSetting, StorageKind, 6188);
static_assert(sizeof(TALLGAMESINFO) == 30954);
ORN_PIN(TALLGAMESINFO, CurrentGame, 30950);
ORN_PIN(TALLGAMESINFO, CurrentLanguage, 30952);
static_assert(sizeof(TProfileSettingGroup) == 30964);
ORN_PIN(TProfileSettingGroup, ProfileIndexOfProfileGroup, 4);
ORN_PIN(TProfileSettingGroup, ProfileSettingList, 12);

#undef ORN_PIN

// Trivially copyable makes a byte-for-byte copy well defined, and standard layout makes offsetof
// valid for the pins above.
template <class T>
inline constexpr bool kIsStoredRecord = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>;
static_assert(kIsStoredRecord<TMouseProfileInfo> && kIsStoredRecord<TProfileSettingGroup> &&
              kIsStoredRecord<TALLGAMESINFO> && kIsStoredRecord<TMACROKEYINFO>);

}  // namespace orn
