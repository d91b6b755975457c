#include "common/apply/ApplySequence.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <future>
#include <optional>
#include <thread>

#include "common/device/DeviceEncoders.h"
#include "common/device/DeviceProtocol.h"
#include "common/device/DeviceReadBack.h"
#include "common/device/DeviceTransaction.h"
#include "common/device/MouseAccess.h"
#include "common/device/TuiThread.h"
#include "common/storage/DMUnit.h"
#include "common/storage/FactoryDefaults.h"

namespace orn {

namespace {

constexpr std::chrono::milliseconds kFinalPause{100};
constexpr int kMouseCPILevels = 5;  // the levels the mouse itself holds

void pumpOnce(const ApplyHooks& h) {
    if (h.pump) h.pump();
}

// Every slot whose number some button of a stored profile uses.
std::bitset<kMacroSlots> slotsInUse(TDM& dm) {
    std::bitset<kMacroSlots> used;
    for (int m : dm.GetAllProfilesMacroIndexList())
        if (m >= 0 && m < kMacroSlots) used.set(static_cast<std::size_t>(m));
    return used;
}

std::unique_ptr<TMACROKEYINFOLIST> toDeviceList(const std::vector<TMACROKEYINFO>& macros) {
    if (macros.size() > static_cast<std::size_t>(kMacroSlots))
        throw DeviceValueError("the macro set holds " + std::to_string(macros.size()) +
                               " macros; the mouse has 30 macro slots");
    auto list = std::make_unique<TMACROKEYINFOLIST>();
    std::memset(list.get(), 0, sizeof *list);
    std::copy(macros.begin(), macros.end(), list->MacroInfos);
    list->nMacroInfoCount = static_cast<Word>(macros.size());
    return list;
}

// Everything that will be encoded, encoded once before the first write so that a value that
// does not fit is refused while the mouse is still untouched.
void checkEncodable(TDM& dm, const std::vector<TMACROKEYINFO>& macros) {
    auto copy = std::make_unique<TMouseProfileInfo>();
    for (int i = 0; i < kProfileSlots; ++i) {
        if (!dm.IsProfileChanged(i) && i != dm.FProfileIndex) continue;
        if (!dm.ReadProfileInfo(*copy, i)) continue;
        PrepareButtonBlockCopy(*copy);
        EncodeButtonBlock(*copy);
        EncodeCPIBlock(*copy);
    }
    EncodeMacroImages(*toDeviceList(macros), slotsInUse(dm));
}

ApplyResult outcomeOnly(ApplyOutcome o) {
    ApplyResult r;
    r.outcome = o;
    return r;
}

// The mouse's current CPI level goes into the profile the mouse has active: a level chosen with
// the DPI button is kept, and never copied into another profile.
void keepMouseCPILevel(TDM& dm, TuiHIDData& hid, FailedWrites& failed) {
    int active = -1;
    int level = 0;
    // A level past the five the mouse holds is no reading: the stored one stays.
    if (ReadActiveCPILevel(hid, active, level) != 0 || !TDM::IsProfileIndexInRange(active) || level < 0 ||
        level >= kMouseCPILevels) {
        failed.note(1, "active CPI level (read)");
        return;
    }
    if (active == dm.FProfileIndex) {
        dm.FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex = level;
        dm.SaveBackToCurrentProfileInfo();
        dm.SaveCurrentProfileInfoToRegistry();
        return;
    }
    auto profile = std::make_unique<TMouseProfileInfo>();
    if (!dm.ReadProfileInfo(*profile, active) || profile->ConfigInfo.CurrentCPIIndex == level) return;
    profile->ConfigInfo.CurrentCPIIndex = level;
    dm.SaveBackToProfileInfo(*profile, active);
    dm.SaveProfileInfoToRegistry(active);
}

// The desktop's pointer settings, in the worker thread; the apply's result carries their outcome.
class PointerHandOver {
public:
    explicit PointerHandOver(const ApplyTarget& t) {
        if (!t.desktop) return;
        auto promise = std::make_shared<std::promise<PointerOutcome>>();
        outcome_ = promise->get_future();
        const DesktopPointerRequest request{t.pointer, t.doubleClickTime};
        TuiThread::ThreadCallFunction(
            PointerSettingsMethod(t.desktop, [promise](PointerOutcome o) { promise->set_value(std::move(o)); }),
            std::span(reinterpret_cast<const Byte*>(&request), sizeof request));
    }
    // A desktop that has not answered in time leaves the outcome not run, not the apply waiting.
    ApplyResult finish(ApplyResult r) {
        if (outcome_.valid() && outcome_.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
            r.pointer = outcome_.get();
        return r;
    }

private:
    std::future<PointerOutcome> outcome_;
};

ApplyResult applyHeld(ApplyTarget& t, const ApplyHooks& h, std::optional<PointerHandOver>& pointer);

}  // namespace

ApplyResult ApplyToDevice(ApplyTarget t, const ApplyHooks& h) {
    ApplyResult result;
    std::optional<PointerHandOver> pointer;
    {
        const DeviceTransaction transaction;
        if (!transaction.held()) {
            if (h.showWarning) h.showWarning(kApplyWarningTitle, transaction.busyText());
            return outcomeOnly(ApplyOutcome::MouseBusy);
        }
        result = applyHeld(t, h, pointer);
    }
    // Once the mouse is free: the monitor may want it to answer.
    const bool sent = result.outcome == ApplyOutcome::Applied || result.outcome == ApplyOutcome::WritesFailed ||
                      result.outcome == ApplyOutcome::Mismatch;
    if (h.notifyMonitor && sent) h.notifyMonitor(t.dm.FProfileIndex);
    return pointer ? pointer->finish(std::move(result)) : result;
}

namespace {

ApplyResult applyHeld(ApplyTarget& t, const ApplyHooks& h, std::optional<PointerHandOver>& pointer) {
    TDM& dm = t.dm;
    TuiHIDData& hid = t.hid;
    // What other programs stored since this one loaded is taken, not overwritten.
    dm.TakeStoredChanges();

    // The slots in use are taken from the stored profiles: they must name the macros' positions.
    if (h.rebindMacros) {
        const std::string lost = h.rebindMacros();
        if (!lost.empty() && h.showWarning) h.showWarning(kApplyWarningTitle, lost);
    }
    // Everything is saved first, so an absent mouse loses nothing.
    dm.SaveBackToCurrentProfileInfo();
    dm.SaveCurrentProfileInfoToRegistry();
    dm.SaveCurrentProfileInfoToFile();
    dm.SaveBackAllProfileInfoToFile();
    dm.SaveBackAllProfileInfoToRegistry();
    dm.SaveBackToProfileGroupSettingInfo();
    dm.SaveProfileGroupSettingInfoToRegistry();
    if (h.saveMacroDatabase) h.saveMacroDatabase();
    if (h.clearUnsavedChanges) h.clearUnsavedChanges();
    pointer.emplace(t);
    // The devices are listed once for the whole apply, not for every report.
    const TuiHIDData::Burst burst(hid);
    switch (CheckMouseAccess(hid).access) {
    case MouseAccess::Ready:
        break;
    case MouseAccess::Absent:
        if (h.showWarning) h.showWarning(kApplyWarningTitle, kConnectMouseText);
        return outcomeOnly(ApplyOutcome::MouseAbsent);
    case MouseAccess::NotPermitted:
        if (h.showWarning) h.showWarning(kApplyWarningTitle, kMouseNotPermittedText);
        return outcomeOnly(ApplyOutcome::MouseNotOpened);
    case MouseAccess::Unopenable:
        if (h.showWarning) h.showWarning(kApplyWarningTitle, kMouseUnopenableText);
        return outcomeOnly(ApplyOutcome::MouseNotOpened);
    }
    const std::vector<TMACROKEYINFO> macros = h.macroList ? h.macroList() : std::vector<TMACROKEYINFO>{};
    try {
        checkEncodable(dm, macros);
    } catch (const DeviceValueError& e) {
        if (h.showWarning) h.showWarning(kApplyWarningTitle, std::string("Cannot apply: ") + e.what() + ".");
        return outcomeOnly(ApplyOutcome::Refused);
    }

    // Only the macros that some button uses.
    const MacroImages images = EncodeMacroImages(*toDeviceList(macros), slotsInUse(dm));
    // The steps the progress follows: the start with the time, each changed profile, each macro,
    // the end of the update, the final pause, the read-back.
    int steps = 3 + (t.verify ? 1 : 0);
    for (int i = 0; i < kProfileSlots; ++i) steps += dm.IsProfileChanged(i) ? 1 : 0;
    for (int m = 0; m < kMacroSlots; ++m) steps += images.lengths[m] != 0 ? 1 : 0;
    int stepsDone = 0;
    auto stepDone = [&] {
        if (h.progress) h.progress(++stepsDone, steps);
    };

    const DevicePacing pacing{h.pump, h.sleep};
    // A refused report is counted and the apply goes on, so the mouse is not left half-updated.
    FailedWrites failed;
    // Announce the update, then the time.
    failed.note(SendUpdateStateCommand(hid, 0), "update start (command 6)");
    if (h.startProgress) h.startProgress();
    if (h.progress) h.progress(0, steps);
    const auto time = EncodeDateTime(h.now ? h.now() : NowAsDateTime());
    failed.note(WriteDeviceBlock(hid, time, devmem::kTime), DeviceBlockName("time", devmem::kTime));
    // Keep the CPI level the user chose with the mouse's DPI button.
    keepMouseCPILevel(dm, hid, failed);
    stepDone();
    // Only the changed profiles travel. Each block the mouse took is kept for the read-back.
    std::vector<DeviceBlock> written;
    auto keepTaken = [&](std::vector<DeviceBlock> blocks, const FailedWrites& refused) {
        for (DeviceBlock& b : blocks)
            if (std::find(refused.names.begin(), refused.names.end(), b.name) == refused.names.end())
                written.push_back(std::move(b));
    };
    std::vector<int> taken;  // the profiles the mouse fully took
    std::array<std::vector<std::uint8_t>, kProfileSlots> sent;  // their stored bytes as sent
    auto profile = std::make_unique<TMouseProfileInfo>();
    for (int i = 0; i < kProfileSlots; ++i) {
        if (!dm.IsProfileChanged(i)) continue;
        dm.ReadProfileInfo(*profile, i);
        sent[i] = dm.ProfileComponent(i)->MemoryStream();
        FailedWrites slot = WriteProfileToDevice(hid, *profile, i, pacing);
        slot.note(WriteDeviceByte(hid, ReportRateCode(*profile), devmem::reportRate(i)),
                  DeviceBlockName("report rate of " + ProfileSlotName(i), devmem::reportRate(i)));
        // A profile the mouse did not fully take stays changed, so the next apply sends it again.
        if (slot.empty()) taken.push_back(i);
        if (t.verify) keepTaken(ProfileDeviceBlocks(*profile, i), slot);
        failed.add(slot);
        stepDone();
        pumpOnce(h);
    }
    for (int m = 0; m < kMacroSlots; ++m) {
        if (images.lengths[m] == 0) continue;
        const auto image = std::span(images.images[m]).first(static_cast<std::size_t>(images.lengths[m]));
        FailedWrites macro;
        macro.note(WriteDeviceBlock(hid, image, devmem::macroImage(m)),
                   DeviceBlockName("macro " + std::to_string(m + 1), devmem::macroImage(m)));
        if (t.verify) keepTaken({MacroDeviceBlock(images, m)}, macro);
        failed.add(macro);
        stepDone();
    }
    // Active profile, then close the update.
    FailedWrites active;
    active.note(WriteDeviceByte(hid, static_cast<Byte>(dm.FProfileIndex), devmem::kActiveProfile),
                DeviceBlockName("active profile", devmem::kActiveProfile));
    if (t.verify) keepTaken({ActiveProfileDeviceBlock(dm.FProfileIndex)}, active);
    failed.add(active);
    pumpOnce(h);
    failed.note(SendUpdateStateCommand(hid, 1), "update end (command 6)");
    pumpOnce(h);
    failed.note(SendProfileCommand(hid, 1, 0), "profile command (command 1)");
    stepDone();
    pumpOnce(h);
    pacing.doSleep(kFinalPause);
    stepDone();
    // The read-back comes after the last write and the pause, so the mouse has settled.
    ApplyResult result;
    if (t.verify && !written.empty()) {
        const BlockCheck check = CheckDeviceBlocks(hid, written);
        for (const BlockDifference& d : check.differing) result.mismatches.push_back(d.text());
        result.unverifiedReason = check.unreadable;
        result.verification = !check.differing.empty() ? ApplyVerification::Differs
                              : !check.unreadable.empty() ? ApplyVerification::NotVerified
                                                          : ApplyVerification::Verified;
        stepDone();
        // A profile the mouse holds differently stays changed as well.
        std::erase_if(taken, [&](int i) {
            return std::find(check.differingProfiles.begin(), check.differingProfiles.end(), i) !=
                   check.differingProfiles.end();
        });
    }
    // A version another program stored meanwhile was not sent: it stays marked.
    for (int i : taken) (void)dm.ClearProfileChangedIfStored(i, sent[i]);
    if (!failed.empty()) {
        result.outcome = ApplyOutcome::WritesFailed;
        result.failedReports = std::move(failed.names);
    } else if (!result.mismatches.empty()) {
        result.outcome = ApplyOutcome::Mismatch;
    }
    return result;
}

}  // namespace

}  // namespace orn
