// The apply against the emulated mouse on its real socket, with a real profile manager on a
// temporary registry and documents folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/device/DeviceProtocol.h"
#include "common/records/WideText.h"
#include "common/storage/DMUnit.h"
#include "common/device/EmuTransport.h"
#include "common/device/MouseAccess.h"
#include "common/apply/ApplySequence.h"
#include "macros/MacroBinding.h"
#include "macros/uiMacroSetClass.h"
#include "../device/TestSupport.h"

namespace orn {
namespace {

using Bytes = std::vector<Byte>;

// "W0090:65" for a write, "R0043:1" for a read command, "C06 00" / "C01 01 00" for others,
// "G" for an answer.
std::vector<std::string> signatures(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        std::istringstream in(l);
        std::string kind;
        in >> kind;
        std::vector<unsigned> b;
        for (std::string h; in >> h;) b.push_back(std::stoul(h, nullptr, 16));
        if (kind == "GET") {
            out.push_back("G");
            continue;
        }
        char s[32];
        if (b[1] == 2 || b[1] == 3) {
            std::snprintf(s, sizeof s, "%c%04X:%u", b[1] == 2 ? 'W' : 'R', b[2] | b[3] << 8, b[4] | b[5] << 8);
        } else if (b[1] == 1) {
            std::snprintf(s, sizeof s, "C01 %02X %02X", b[2], b[3]);
        } else {
            std::snprintf(s, sizeof s, "C%02X %02X", b[1], b[2]);
        }
        out.push_back(s);
    }
    return out;
}

std::vector<std::string> profileWrites(int p) {
    char s[4][16];
    std::snprintf(s[0], 16, "W%04X:65", 0x90 + 256 * p);
    std::snprintf(s[1], 16, "W%04X:6", 0xF1 + 256 * p);
    std::snprintf(s[2], 16, "W%04X:42", 0x4F + 256 * p);
    std::snprintf(s[3], 16, "W%04X:1", 0x48 + p);
    return {s[0], s[1], s[2], s[3]};
}

// The read-back of a profile's blocks, in writing order, without the blocks at `refused`.
std::vector<std::string> profileReads(int p, std::vector<unsigned> refused = {}) {
    std::vector<std::string> out;
    const unsigned blocks[4][2] = {{0x90u + 256 * p, 65}, {0xF1u + 256 * p, 6}, {0x4Fu + 256 * p, 42}, {0x48u + p, 1}};
    for (const auto& b : blocks) {
        if (std::find(refused.begin(), refused.end(), b[0]) != refused.end()) continue;
        char s[16];
        std::snprintf(s, sizeof s, "R%04X:%u", b[0], b[1]);
        out.insert(out.end(), {s, "G"});
    }
    return out;
}

TMACROKEYINFO macro(const char* name, int actions) {
    TMACROKEYINFO m;
    std::memset(&m, 0, sizeof m);
    utf8ToWide(m.szMacroName, name);
    m.MacroListCount = actions;
    for (int i = 0; i < actions && i < kMacroActionsMax; ++i) {
        m.MacroList[i].nKeyType = 1;
        m.MacroList[i].nKeyState = 1;
        m.MacroList[i].VALUE1 = 1;
    }
    m.nLoopCount = 1;
    return m;
}

class Apply : public test::EmuFixture {
protected:
    void SetUp() override {
        EmuFixture::SetUp();
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (dir / "docs").c_str(), 1);
        std::ofstream(configIni) << "[options]\n";
        dm = makeDm();
        desktop = std::make_shared<RecordingSettingsSink>();
        hooks.pump = [this] { ++pumps; };
        hooks.sleep = [this](std::chrono::milliseconds d) { paused += d; };
        hooks.saveMacroDatabase = [this] { events.push_back("save macros"); };
        hooks.macroList = [this] { return macros; };
        hooks.clearUnsavedChanges = [this] { events.push_back("clear"); };
        hooks.startProgress = [this] { events.push_back("progress"); };
        hooks.showWarning = [this](const std::string& title, const std::string& text) {
            events.push_back("warn " + title + ": " + text);
        };
        hooks.notifyMonitor = [this](int p) { events.push_back("monitor " + std::to_string(p)); };
        hooks.now = [] { return 45000.5; };
    }
    void TearDown() override {
        TuiThread::WaitForAll(std::chrono::seconds(5));
        dm.reset();
        EmuFixture::TearDown();
    }
    std::unique_ptr<TDM> makeDm() {
        TDMOptions o;
        o.configFile = configIni;
        o.registryFile = dir / "registry.sqlite3";
        o.documentsFolder = dir / "docs";
        o.systemLanguageId = "0409";
        o.now = [] { return 45000.0; };
        return std::make_unique<TDM>(o);
    }
    ApplyOutcome apply() {
        if (!hid) makeHid();
        return ApplyToDevice({*dm, *hid, {12, 3, 1}, desktop}, hooks).outcome;
    }
    Bytes memory(std::size_t address, std::size_t n) {
        return servers[0]->withMouse([&](EmuMouse& m) {
            return Bytes(m.memory().begin() + static_cast<long>(address),
                         m.memory().begin() + static_cast<long>(address + n));
        });
    }
    // Puts macro slot `m` with loop-while-pressed off on position `pos` of stored slot `slot`.
    void assignMacro(int slot, int pos, int m, int actions) {
        auto p = std::make_unique<TMouseProfileInfo>();
        ASSERT_TRUE(dm->ReadProfileInfo(*p, slot));
        TBUTTONFUNCINFO& b = p->ConfigInfo.ButtonFuncInfo[pos];
        b.FunctionType = kFuncTypeMacro;
        b.DeviceFunctionCode = 17;
        b.MacroKeyInfo = macro("on button", actions);
        b.MacroKeyInfo.nMacroIndex = static_cast<Word>(m);
        ASSERT_TRUE(dm->SaveBackToProfileInfo(*p, slot));
    }

    std::unique_ptr<TDM> dm;
    std::shared_ptr<RecordingSettingsSink> desktop;
    ApplyHooks hooks;
    std::vector<TMACROKEYINFO> macros;
    std::vector<std::string> events;
    int pumps = 0;
    std::chrono::milliseconds paused{0};
};

TEST_F(Apply, FirstApplyWithEverySlotChanged) {
    startMouse();
    assignMacro(2, 3, 2, 1);
    macros = {macro("Macro1", 2), macro("Unused and too long", 60), macro("Fire", 1)};
    for (int i = 0; i < 5; ++i) dm->SetProfileChanged(i, true);

    ASSERT_EQ(apply(), ApplyOutcome::Applied);

    std::vector<std::string> want = {"C06 00", "W0010:8", "R0043:1", "G", "R004F:42", "G"};
    for (int p = 0; p < 5; ++p)
        for (const auto& s : profileWrites(p)) want.push_back(s);
    want.insert(want.end(), {"W0690:6", "W0043:1", "C06 01", "C01 01 00"});
    // Then every block written is read back.
    for (int p = 0; p < 5; ++p)
        for (const auto& s : profileReads(p)) want.push_back(s);
    want.insert(want.end(), {"R0690:6", "G", "R0043:1", "G"});
    EXPECT_EQ(signatures(test::readLines(logOf(0))), want);

    EXPECT_EQ(memory(0x10, 8), (Bytes{0x00, 0x00, 0x00, 0x00, 0x10, 0xF9, 0xE5, 0x40}));
    for (int p = 0; p < 5; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(memory(0x90 + 256 * p, 13), (Bytes{10, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
        EXPECT_EQ(memory(0x90 + 256 * p + 37, 4), (Bytes{13, 0, 0, 0}));
        EXPECT_EQ(memory(0x48 + p, 1), Bytes{2});  // 500 Hz
        EXPECT_FALSE(dm->IsProfileChanged(p));
    }
    // Profile 4's colour (217, 10, 126) inverted, brightness 2, breathing 3.
    EXPECT_EQ(memory(0x3F1, 6), (Bytes{0x26, 0xF5, 0x81, 2, 3, 0}));
    // Profile 5: five levels, current level 4, level 4 at 16400 -> 328.
    EXPECT_EQ(memory(0x44F, 2), (Bytes{5, 4}));
    EXPECT_EQ(memory(0x44F + 2 + 32, 8), (Bytes{1, 0x48, 0x01, 0x48, 0x01, 1, 0, 0}));
    // Button 4 of profile 3 runs macro slot 2 (one action: length 6), which is written there.
    EXPECT_EQ(memory(0x290 + 1 + 4 * 3, 4), (Bytes{17, 2, 6, 0}));
    EXPECT_EQ(memory(0x690, 7), (Bytes{0x81, 0x01, 0x00, 7, 1, 0, 0}));
    EXPECT_EQ(memory(0x500, 3), (Bytes{0, 0, 0}));  // slot 0 is used by no button
    servers[0]->withMouse([](EmuMouse& m) {
        EXPECT_EQ(m.updateStates(), (std::vector<int>{0, 1}));
        EXPECT_EQ(m.activeProfile(), 0);
        return 0;
    });

    EXPECT_EQ(events, (std::vector<std::string>{"save macros", "clear", "progress", "monitor 0"}));
    EXPECT_EQ(paused, std::chrono::milliseconds(600));  // 100 per profile and 100 at the end
    EXPECT_GE(pumps, 5 * 5 + 3);
    ASSERT_TRUE(TuiThread::WaitForAll(std::chrono::seconds(5)));
    EXPECT_EQ(desktop->calls, (std::vector<std::string>{"accel 7,0,1", "speed 12", "wheel 3"}));
}

TEST_F(Apply, DevicesAreListedOnceAndARemovalLetsTheApplyFinish) {
    startMouse();
    auto counting = std::make_shared<test::CountingTransport>(std::make_shared<EmuTransport>(emuFolder));
    makeHid(nullptr, counting);
    for (int i = 0; i < 5; ++i) dm->SetProfileChanged(i, true);
    ASSERT_EQ(apply(), ApplyOutcome::Applied);
    EXPECT_EQ(counting->enumerations, 1);
    EXPECT_EQ(counting->opens, 1);
    // Unplugged while profile 2 is written: the remaining writes fail, the apply ends and says so.
    for (int i = 0; i < 5; ++i) dm->SetProfileChanged(i, true);
    int pumped = 0;
    hooks.pump = [&] {
        if (++pumped == 6) servers.clear();
    };
    EXPECT_EQ(apply(), ApplyOutcome::WritesFailed);
    EXPECT_EQ(counting->enumerations, 2);
    EXPECT_EQ(apply(), ApplyOutcome::MouseAbsent);
}

TEST_F(Apply, ApplyWithNoneChangedWritesCurrentProfileTimeMacrosAndCommands) {
    EmuServer& mouse = startMouse();
    assignMacro(1, 0, 0, 2);
    macros = {macro("Macro1", 2)};
    ASSERT_EQ(apply(), ApplyOutcome::Applied);
    const std::size_t first = test::readLines(logOf(0)).size();
    // The mouse's DPI button chose level 3 of the active profile meanwhile.
    mouse.withMouse([](EmuMouse& m) {
        const Bytes cpi = test::padded({0x03, 0x02, 0x4F, 0x00, 0x02, 0x00, 0xFA, 0xFA, 5, 3}, 64);
        return m.setFeature(cpi);
    });

    ASSERT_EQ(apply(), ApplyOutcome::Applied);

    auto lines = test::readLines(logOf(0));
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(first));
    std::vector<std::string> want = {"C06 00", "W0010:8", "R0043:1", "G", "R004F:42", "G"};
    // Saving the current profile back marks it changed, so it is written on every apply.
    for (const auto& s : profileWrites(0)) want.push_back(s);
    want.insert(want.end(), {"W0500:9", "W0043:1", "C06 01", "C01 01 00"});
    for (const auto& s : profileReads(0)) want.push_back(s);
    want.insert(want.end(), {"R0500:9", "G", "R0043:1", "G"});
    EXPECT_EQ(signatures(lines), want);
    EXPECT_EQ(memory(0x4F, 2), (Bytes{5, 3}));
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex, 3);
    dm = makeDm();
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex, 3);  // saved to the registry
}

TEST_F(Apply, RefusedWritesAreCountedAndEveryLaterReportIsStillSent) {
    // The mouse refuses Profile2's buttons and Profile4's light.
    startMouse({0x0190, 0x03F1});
    for (int i = 0; i < 5; ++i) dm->SetProfileChanged(i, true);
    makeHid();

    const ApplyResult r = ApplyToDevice({*dm, *hid, {12, 3, 1}, desktop}, hooks);

    EXPECT_EQ(r.outcome, ApplyOutcome::WritesFailed);
    EXPECT_EQ(r.failedCount(), 2);
    EXPECT_EQ(r.failedReports, (std::vector<std::string>{"buttons of Profile2 (0x0190)", "light of Profile4 (0x03F1)"}));
    std::vector<std::string> want = {"C06 00", "W0010:8", "R0043:1", "G", "R004F:42", "G"};
    for (int p = 0; p < 5; ++p)
        for (const auto& s : profileWrites(p)) want.push_back(s);
    want.insert(want.end(), {"W0043:1", "C06 01", "C01 01 00"});
    // The refused blocks are not read back: the mouse said it does not hold them.
    for (int p = 0; p < 5; ++p)
        for (const auto& s : profileReads(p, {0x0190, 0x03F1})) want.push_back(s);
    want.insert(want.end(), {"R0043:1", "G"});
    EXPECT_EQ(signatures(test::readLines(logOf(0))), want);
    EXPECT_EQ(r.verification, ApplyVerification::Verified);
    EXPECT_EQ(memory(0x190, 1), Bytes{0});  // refused
    EXPECT_EQ(memory(0x290, 1), Bytes{10});
    // Only the profiles the mouse fully took lose their changed mark.
    for (int p = 0; p < 5; ++p) EXPECT_EQ(dm->IsProfileChanged(p), p == 1 || p == 3) << p;
    EXPECT_EQ(events.back(), "monitor 0");
}

TEST_F(Apply, ReadBackNamesTheBlockTheMouseHoldsDifferentlyAndKeepsItsProfileChanged) {
    // The mouse takes the CPI levels of Profile2 without storing them.
    EmuServer::Options faulty;
    faulty.ignoreWritesTo = {0x014F};
    startMouseWith(faulty);
    makeHid();
    for (int i = 0; i < 5; ++i) dm->SetProfileChanged(i, true);

    // Without the read-back nothing shows, and nothing is read after the last write.
    ApplyResult unchecked = ApplyToDevice({*dm, *hid, {12, 3, 1}, desktop, false}, hooks);
    EXPECT_EQ(unchecked.outcome, ApplyOutcome::Applied);
    EXPECT_EQ(unchecked.verification, ApplyVerification::NotRun);
    EXPECT_EQ(signatures(test::readLines(logOf(0))).back(), "C01 01 00");

    for (int i = 0; i < 5; ++i) dm->SetProfileChanged(i, true);
    const ApplyResult r = ApplyToDevice({*dm, *hid, {12, 3, 1}, desktop}, hooks);
    EXPECT_EQ(r.outcome, ApplyOutcome::Mismatch);
    EXPECT_EQ(r.verification, ApplyVerification::Differs);
    ASSERT_EQ(r.mismatches.size(), 1u);
    // Factory Profile2 has 5 levels; the mouse still holds zeros.
    EXPECT_EQ(r.mismatches[0], "CPI levels of Profile2 (0x014F): byte 0 is 00 on the mouse, 05 was sent");
    EXPECT_TRUE(r.failedReports.empty());
    for (int p = 0; p < 5; ++p) EXPECT_EQ(dm->IsProfileChanged(p), p == 1) << p;
    // The mark is stored, so the next run's apply sends the profile again.
    dm = makeDm();
    for (int p = 0; p < 5; ++p) EXPECT_EQ(dm->IsProfileChanged(p), p == 1) << p;
    EXPECT_EQ(events.back(), "monitor 0");
}

TEST_F(Apply, RefusedReadIsNotVerifiedAndNoFailure) {
    EmuServer::Options faulty;
    faulty.refuseReadsFrom = {0x0190};
    startMouseWith(faulty);
    makeHid();
    for (int i = 0; i < 5; ++i) dm->SetProfileChanged(i, true);
    const ApplyResult r = ApplyToDevice({*dm, *hid, {12, 3, 1}, desktop}, hooks);
    EXPECT_EQ(r.outcome, ApplyOutcome::Applied);
    EXPECT_EQ(r.verification, ApplyVerification::NotVerified);
    EXPECT_EQ(r.unverifiedReason, "buttons of Profile2 (0x0190): Broken pipe");
    EXPECT_TRUE(r.mismatches.empty());
    for (int p = 0; p < 5; ++p) EXPECT_FALSE(dm->IsProfileChanged(p)) << p;
    // The reads stop at the refused one.
    const auto log = signatures(test::readLines(logOf(0)));
    EXPECT_EQ(log.back(), "R0190:65");
}

TEST_F(Apply, AbsentMouseSavesEverythingSendsNothing) {
    dm->FCurrentProfileInfo.ConfigInfo.PointerSpeed = 17;  // an edit not yet written back
    dm->SetProfileChanged(3, true);
    int reports = 0;
    makeHid().Trace = [&](TuiHIDData::TraceKind, const std::string&, std::span<const Byte>) { ++reports; };

    EXPECT_EQ(apply(), ApplyOutcome::MouseAbsent);

    EXPECT_EQ(reports, 0);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "save macros", "clear",
                          "warn Warning: Please connect your mouse device before apply new settings!"}));
    EXPECT_TRUE(dm->IsProfileChanged(3));
    ASSERT_TRUE(TuiThread::WaitForAll(std::chrono::seconds(5)));
    EXPECT_EQ(desktop->calls.size(), 3u);
    dm = makeDm();
    EXPECT_EQ(dm->FCurrentProfileInfo.ConfigInfo.PointerSpeed, 17);
}

// The mouse's node is listed, but opening it fails as it does without the seat's access.
class RefusingTransport : public HidTransport {
public:
    RefusingTransport(std::shared_ptr<HidTransport> inner, int error) : inner_(std::move(inner)), error_(error) {}
    std::vector<HidInterfaceInfo> enumerate() override { return inner_->enumerate(); }
    std::unique_ptr<HidConnection> open(const std::string&, int& error) override {
        error = error_;
        return nullptr;
    }

private:
    std::shared_ptr<HidTransport> inner_;
    int error_;
};

TEST_F(Apply, PresentMouseThatCannotBeOpenedIsNotCalledAbsent) {
    startMouse();
    const struct {
        int error;
        ApplyOutcome outcome;
        const char* text;
    } cases[] = {{EACCES, ApplyOutcome::MouseNotOpened, kMouseNotPermittedText},
                 {EPERM, ApplyOutcome::MouseNotOpened, kMouseNotPermittedText},
                 {EBUSY, ApplyOutcome::MouseNotOpened, kMouseUnopenableText},
                 // gone between the listing and the opening
                 {ENOENT, ApplyOutcome::MouseAbsent, kConnectMouseText}};
    for (const auto& c : cases) {
        events.clear();
        makeHid(nullptr, std::make_shared<RefusingTransport>(std::make_shared<EmuTransport>(emuFolder), c.error));
        EXPECT_EQ(apply(), c.outcome) << c.error;
        EXPECT_EQ(events.back(), std::string("warn Warning: ") + c.text) << c.error;
        ASSERT_EQ(hid->LastOpenFailures().size(), 1u);
        EXPECT_EQ(hid->LastOpenFailures()[0].error, c.error);
    }
    EXPECT_TRUE(test::readLines(logOf(0)).empty());
}

TEST_F(Apply, MacroThatDoesNotFitIsRefusedBeforeAnyWrite) {
    startMouse();
    assignMacro(4, 3, 1, 2);  // not the current slot, whose working copy the apply writes back
    macros = {macro("Macro1", 2), macro("Long combo", 60)};
    EXPECT_EQ(apply(), ApplyOutcome::Refused);
    EXPECT_TRUE(test::readLines(logOf(0)).empty());
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NE(events[2].find("\"Long combo\""), std::string::npos) << events[2];

    macros.assign(31, macro("m", 1));
    EXPECT_EQ(apply(), ApplyOutcome::Refused);
    EXPECT_TRUE(test::readLines(logOf(0)).empty());
}

// Stored profiles whose macro numbers are stale (the database changed behind them): the apply
// binds them again before it saves and takes the slots in use, and names the button it disabled.
TEST_F(Apply, StaleMacroNumbersAreBoundAgainBeforeTheSlotsAreTaken) {
    startMouse();
    TuiMacroSetClass db;
    ASSERT_TRUE(db.CreateNewMacroSet(u"DefaultMacroSet"));
    ASSERT_TRUE(db.CreateNewMacro(u"Macro2"));
    ASSERT_TRUE(db.CreateNewMacro(u"Macro3"));
    TuiMacroClass& list = db.CurrentMacroClass();
    list.SetMacroListIndex(1);
    list.SaveBackCurrentMacroKeyInfo(macro("Macro3", 2));  // two left-button presses
    db.SaveBackCurrentMacroClassDataToCurrentMacroList();
    // Profile2 slot 3 on Macro3, stored while it was third; Profile3 slot 0 on Macro1, now gone.
    auto bindStale = [&](int profile, int slot, const char* name, int index) {
        auto p = std::make_unique<TMouseProfileInfo>();
        ASSERT_TRUE(dm->ReadProfileInfo(*p, profile));
        TBUTTONFUNCINFO& b = p->ConfigInfo.ButtonFuncInfo[slot];
        b.FunctionType = kFuncTypeMacro;
        b.FunctionIndex = 30;
        b.DeviceFunctionCode = 17;
        b.MenuItemId = 1102 + index;
        setWide(b.MacroSetName, u"DefaultMacroSet");
        utf8ToWide(b.MacroName, name);
        b.MacroKeyInfo = macro(name, 3);
        b.MacroKeyInfo.nMacroIndex = static_cast<Word>(index);
        ASSERT_TRUE(dm->SaveBackToProfileInfo(*p, profile));
    };
    bindStale(1, 3, "Macro3", 2);
    bindStale(2, 1, "Macro1", 0);
    TMacroBinding binding(*dm, db);
    hooks.rebindMacros = [&] { return UnboundButtonsMessage(binding.Rebind().Disabled); };
    hooks.macroList = [&] { return db.CurrentMacroKeyInfoList(); };

    ASSERT_EQ(apply(), ApplyOutcome::Applied);
    // Macro 0x11, slot 1, 3 * (2 + 1) bytes; the gone macro's button sends "Disable" (0x0E, no usage).
    EXPECT_EQ(memory(0x190 + 1 + 4 * 3, 4), (Bytes{0x11, 0x01, 0x09, 0x00}));
    EXPECT_EQ(memory(0x290 + 1 + 4 * 1, 4), (Bytes{0x0E, 0x00, 0x00, 0x00}));
    // Slot 1 at 0x0500 + 200: two left-button presses and the end record with one loop.
    EXPECT_EQ(memory(0x5C8, 9), (Bytes{0x81, 0x01, 0x00, 0x81, 0x01, 0x00, 0x07, 0x01, 0x00}));
    EXPECT_EQ(memory(0x690, 3), (Bytes{0, 0, 0}));  // the stale slot 2 is used by no button
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], "warn Warning: This button lost its macro and is now \"Disable\":\nProfile3 Button 2 (Macro1)");
}

}  // namespace
}  // namespace orn
