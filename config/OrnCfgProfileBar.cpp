/*
 * Handles the profile bar of the configuration window: switching profiles, resetting one or all to
 * factory settings, loading and saving profile files, and the question about unsaved edits. Each
 * action runs inside guarded, changes the profiles held by dm_, then rebuilds the macro menu,
 * rebinds button macros and refreshes the pages so they show the new working copy. Writes to the
 * mouse are queued only after the window's state has changed. storeFollower_ is told which slots
 * now match the store, so that later store changes are judged against those bytes.
 */
#include "config/OrnCfgMain.h"

#include "common/device/DeviceProtocol.h"
#include "common/storage/DMUnit.h"
#include "common/storage/ProfileFiles.h"
#include "common/storage/ProfileSession.h"
#include "common/ui/Translate.h"
#include "common/ui/WarningDialog.h"
#include "common/ui/messaging/WindowMessages.h"
#include "config/ProfileFileDialogs.h"
#include "macros/uiMacroSetClass.h"

namespace orn {

namespace {

// Turns the UTF-8 text into a QString and passes it through ui::Translate, so literals and the
// shared text constants take one lookup path.
QString tr8(const char* text) { return ui::Translate(QString::fromUtf8(text)); }

constexpr const char* kNewerStoredOnSaveText =
    "Another program stored a newer copy of a profile you edited here. Save your edits over it? "
    "(Cancel keeps the stored copy.)";

}  // namespace

// ---- profile bar ----

void TOrnCfgMain::RefreshProfileButtons() {
    // Only the button whose index equals dm_.FProfileIndex is checked; any other index leaves all
    // five unchecked.
    for (int k = 0; k < 5; ++k) BtnProfile[k]->setChecked(k == dm_.FProfileIndex);
}

// The order matters: the stored switch comes first, so that LoadFromCurrentProfile, loadPaths and
// the macro rebuilds read the new profile before the pages are refreshed and the mouse is told.
void TOrnCfgMain::BtnProfileClick(int k) {
    guarded([&] {
        SwitchStoredProfile(dm_, k);
        state_->LoadFromCurrentProfile();
        loadPaths();
        if (RebuildMacroMenu) RebuildMacroMenu();
        if (RebindButtonMacros) RebindButtonMacros();
        RefreshAllPages();
        switchMouseProfile(k);
        // The monitor is found by its window class; when none runs, nothing is sent. The message
        // carries 1 and the new index k.
        if (const auto mon = findWindow(kMonitorClass, "")) endpoint_->send(*mon, {kMsgProfilesChanged, 1, k});
    });
    RefreshProfileButtons();
}

void TOrnCfgMain::switchMouseProfile(int k) {
    // The byte write's result is returned when it is nonzero, otherwise the profile command's
    // result; for example, 0 and 5 give 5.
    queueDeviceWrite("profile", [k](TuiHIDData& hid) -> Cardinal {
        const Cardinal written = WriteDeviceByte(hid, static_cast<Byte>(k), devmem::kActiveProfile);
        const Cardinal told = SendProfileCommand(hid, 1, static_cast<Byte>(k));
        return written != 0 ? written : told;
    });
}

void TOrnCfgMain::BtnRestorClick() {
    // Any answer other than kDialogOK leaves the profile untouched.
    if (ui::ShowWarningDialog2(QStringLiteral("Reset This Profile"),
                               QStringLiteral("Are you sure you want to reset this profile ?"),
                               QStringLiteral("Reset the current profile back to factory setting."),
                               this) != ui::kDialogOK)
        return;
    guarded([&] {
        RestoreProfile(dm_, dm_.FProfileIndex);
        if (RebuildMacroMenu) RebuildMacroMenu();
        RefreshAllPages();
        // The reset exists only in dm_ until it is saved; this flag makes SaveQuestion ask about
        // it later.
        state_->unsavedChanges = true;
        writeCurrentCpiBlock();
    });
}

void TOrnCfgMain::BtnRestorAllClick() {
    if (ui::ShowWarningDialog2(QStringLiteral("Reset All Profiles"),
                               QStringLiteral("Are you sure you want to reset all Profiles back to factory settings  ?"),
                               QStringLiteral("Reset the current profile back to factory setting."),
                               this) != ui::kDialogOK)
        return;
    guarded([&] {
        RestoreAllProfiles(dm_);
        // After all profiles are reset, the window switches to the fifth button's profile through
        // BtnProfileClick, which reloads the working copy and tells the mouse and the monitor; the
        // CPI block written next is that profile's.
        BtnProfileClick(4);
        writeCurrentCpiBlock();
    });
}

// The mouse shows the restored levels at once; an absent mouse gets them at the next apply.
void TOrnCfgMain::writeCurrentCpiBlock() {
    // make_shared copies the current profile info now, and the slot is captured by value, so edits
    // made while the job waits do not reach it.
    auto profile = std::make_shared<TMouseProfileInfo>(dm_.FCurrentProfileInfo);
    const int slot = dm_.FProfileIndex;
    runDeviceJob([this, profile, slot](DeviceJob&) { (void)WriteCPIBlockToDevice(*uiHIDData1, *profile, slot, {}); },
                 {});
}

void TOrnCfgMain::BtnLoadMouseUp() {
    guarded([&] {
        std::string damage;
        // A cancelled choice matches none of the branches below, so nothing is shown.
        const int result = LoadProfileFile(this, dm_, FProfilePath, &damage);
        if (result == kProfileFileLoaded) {
            storeFollower_->remember(dm_.FProfileIndex);  // the loaded profile is stored
            if (RebindButtonMacros) RebindButtonMacros();
            if (RebuildMacroMenu) RebuildMacroMenu();
            RefreshAllPages();
        } else if (result == kProfileFileVersionIncorrect) {
            ui::ShowWarningDialog(tr8("Warning"), tr8(kProfileVersionIncorrectText), {}, this);
        } else if (result == kProfileFileTooShort) {
            ui::ShowWarningDialog(tr8("Warning"), tr8(kProfileFileTooShortText), {}, this);
        } else if (result == kProfileFileNotAProfile) {
            ui::ShowWarningDialog(tr8("Warning"), tr8(kNotAProfileFileText), {}, this);
        } else if (result == kProfileFileDamaged) {
            // The damaged field named by the loader follows the warning on a line of its own.
            ui::ShowWarningDialog(tr8("Warning"), tr8(kProfileFileDamagedText) + QStringLiteral("\n") + QString::fromStdString(damage), {}, this);
        }
    });
}

void TOrnCfgMain::BtnSaveMouseUp() {
    // The returned bool is ignored; a permission refusal is already reported inside
    // SaveProfileFileAs.
    guarded([&] { SaveProfileFileAs(this, dm_, FProfilePath); });
}
void TOrnCfgMain::SaveQuestion() {
    // Without unsaved changes nothing is asked and nothing is written.
    if (!state_->unsavedChanges) return;
    if (ui::ShowWarningDialog(tr8("Warning"), tr8("The settings was changed, save the current setting anyway?"), {},
                              this) != ui::kDialogOK)
        return;
    guarded([&] {
        // The buttons follow the macros: both are saved or neither.
        FMacroSetClass->SaveMacroSetDB();
        // Only the profiles edited here are written; one that another program stored anew while
        // the question was open is asked about, not overwritten unseen.
        const StoreFollower::Plan plan = storeFollower_->plan();
        // Every slot starts false, so a slot without edits is never written. An edited slot marked
        // Ask is written only on OK: for example, if slot 2 is edited and stored anew and the user
        // cancels, save[2] stays false and the stored copy remains.
        std::array<bool, kProfileSlots> save{};
        for (int s = 0; s < kProfileSlots; ++s) {
            const auto i = static_cast<std::size_t>(s);
            if (!storeFollower_->edited(s)) continue;
            save[i] = plan.actions[i] != FollowAction::Ask ||
                      ui::ShowWarningDialog(tr8("Warning"),
                                            tr8(kNewerStoredOnSaveText) + QStringLiteral(" (Profile%1)").arg(s + 1), {},
                                            this) == ui::kDialogOK;
        }
        SaveProfiles(dm_, save);
        // The flag is cleared even when some slots were declined.
        state_->unsavedChanges = false;
        // Only the written slots get a new base; a declined slot still differs from its old base
        // and so still counts as edited.
        for (int s = 0; s < kProfileSlots; ++s)
            if (save[static_cast<std::size_t>(s)]) storeFollower_->remember(s);
    });
}

}  // namespace orn
