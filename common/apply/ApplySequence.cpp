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
#include "common/device/MouseAccess.h"
#include "common/device/TuiThread.h"
#include "common/storage/DMUnit.h"
#include "common/storage/FactoryDefaults.h"

namespace orn {

namespace {

constexpr std::chrono::milliseconds kFinalPause{100};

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

ApplyResult applyToDevice(ApplyTarget& t, const ApplyHooks& h, std::optional<PointerHandOver>& pointer) {
    TDM& dm = t.dm;
    TuiHIDData& hid = t.hid;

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

    const DevicePacing pacing{h.pump, h.sleep};
    // A refused report is counted and the apply goes on, so the mouse is not left half-updated.
    FailedWrites failed;
    // Announce the update, then the time.
    failed.note(SendUpdateStateCommand(hid, 0), "update start (command 6)");
    if (h.startProgress) h.startProgress();
    const auto time = EncodeDateTime(h.now ? h.now() : NowAsDateTime());
    failed.note(WriteDeviceBlock(hid, time, devmem::kTime), DeviceBlockName("time", devmem::kTime));
    // Keep the CPI level the user chose with the mouse's DPI button.
    int cpiIndex = 0;
    if (ReadActiveCPIIndex(hid, cpiIndex) != 0) {
        cpiIndex = 0;
        failed.note(1, "active CPI level (read)");
    }
    dm.FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex = cpiIndex;
    dm.SaveBackToCurrentProfileInfo();
    dm.SaveCurrentProfileInfoToRegistry();
    // Only the changed profiles travel. Each block the mouse took is kept for the read-back.
    std::vector<DeviceBlock> written;
    auto keepTaken = [&](std::vector<DeviceBlock> blocks, const FailedWrites& refused) {
        for (DeviceBlock& b : blocks)
            if (std::find(refused.names.begin(), refused.names.end(), b.name) == refused.names.end())
                written.push_back(std::move(b));
    };
    std::vector<int> taken;  // the profiles the mouse fully took
    auto profile = std::make_unique<TMouseProfileInfo>();
    for (int i = 0; i < kProfileSlots; ++i) {
        if (!dm.IsProfileChanged(i)) continue;
        dm.ReadProfileInfo(*profile, i);
        FailedWrites slot = WriteProfileToDevice(hid, *profile, i, pacing);
        slot.note(WriteDeviceByte(hid, ReportRateCode(*profile), devmem::reportRate(i)),
                  DeviceBlockName("report rate of " + ProfileSlotName(i), devmem::reportRate(i)));
        // A profile the mouse did not fully take stays changed, so the next apply sends it again.
        if (slot.empty()) taken.push_back(i);
        if (t.verify) keepTaken(ProfileDeviceBlocks(*profile, i), slot);
        failed.add(slot);
        pumpOnce(h);
    }
    // Only the macros that some button uses.
    const MacroImages images = EncodeMacroImages(*toDeviceList(macros), slotsInUse(dm));
    for (int m = 0; m < kMacroSlots; ++m) {
        if (images.lengths[m] == 0) continue;
        const auto image = std::span(images.images[m]).first(static_cast<std::size_t>(images.lengths[m]));
        FailedWrites macro;
        macro.note(WriteDeviceBlock(hid, image, devmem::macroImage(m)),
                   DeviceBlockName("macro " + std::to_string(m + 1), devmem::macroImage(m)));
        if (t.verify) keepTaken({MacroDeviceBlock(images, m)}, macro);
        failed.add(macro);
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
    pumpOnce(h);
    pacing.doSleep(kFinalPause);
    // The read-back comes after the last write and the pause, so the mouse has settled.
    ApplyResult result;
    if (t.verify && !written.empty()) {
        const BlockCheck check = CheckDeviceBlocks(hid, written);
        for (const BlockDifference& d : check.differing) result.mismatches.push_back(d.text());
        result.unverifiedReason = check.unreadable;
        result.verification = !check.differing.empty() ? ApplyVerification::Differs
                              : !check.unreadable.empty() ? ApplyVerification::NotVerified
                                                          : ApplyVerification::Verified;
        // A profile the mouse holds differently stays changed as well.
        std::erase_if(taken, [&](int i) {
            return std::find(check.differingProfiles.begin(), check.differingProfiles.end(), i) !=
                   check.differingProfiles.end();
        });
    }
    for (int i : taken) dm.SetProfileChanged(i, false);
    if (h.notifyMonitor) h.notifyMonitor(dm.FProfileIndex);
    if (!failed.empty()) {
        result.outcome = ApplyOutcome::WritesFailed;
        result.failedReports = std::move(failed.names);
    } else if (!result.mismatches.empty()) {
        result.outcome = ApplyOutcome::Mismatch;
    }
    return result;
}

}  // namespace

ApplyResult ApplyToDevice(ApplyTarget t, const ApplyHooks& h) {
    std::optional<PointerHandOver> pointer;
    ApplyResult r = applyToDevice(t, h, pointer);
    return pointer ? pointer->finish(std::move(r)) : r;
}

}  // namespace orn
