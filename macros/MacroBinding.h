// Binding buttons to macros, for all five stored profiles at once. A button with a macro function
// names a macro slot of the mouse (its nMacroIndex) and carries a copy of the macro; the apply
// writes into slot k the macro at position k of the current macro set. Re-binding makes every
// such button name the position of its own macro in the current set again, after every change of
// the macro database and before every apply. A button whose macro is gone becomes "Disable" and
// is reported, so the user can be told.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/records/Records.h"

namespace orn {

class TDM;
class TuiMacroSetClass;

// The menu item of the macro at list position k is this + k.
constexpr int kMacroMenuItemFirst = 1102;

// A button whose macro has gone and that became "Disable".
struct TUnboundButton {
    int Profile = 0;  // 0..4
    int Button = 0;   // entry of the profile's button list
    std::u16string MacroName;
    bool operator==(const TUnboundButton&) const = default;
};

struct TRebindResult {
    std::array<bool, kProfileSlots> ProfilesChanged{};
    std::vector<TUnboundButton> Disabled;

    bool AnyChanged() const;
    void Merge(const TRebindResult& later);
};

// The entry a button gets when its macro has gone: "Disable" and nothing else.
TBUTTONFUNCINFO ClearedDisableEntry(const TBUTTONFUNCINFO& old);

// The position, in the current set, of the macro an entry is bound to; -1 when the set or the
// macro is gone. The name field holds 30 units; a longer name is found through the full name
// that the entry's copy of the macro keeps, when the field holds its start.
int BoundMacroPosition(const TBUTTONFUNCINFO& entry, const TuiMacroSetClass* db);

// Re-binds the macro entries of one profile's button list. `profile` only labels what is
// reported into `disabled`. Returns whether any entry changed.
bool RebindButtonMacros(TMOUSECONFIGINFO& config, const TuiMacroSetClass* db, int profile = 0,
                        std::vector<TUnboundButton>* disabled = nullptr);

// Entries of the set `setName` bound to the macro `oldName` are bound to `newName` instead.
bool CarryMacroRename(TMOUSECONFIGINFO& config, std::u16string_view setName, std::u16string_view oldName,
                      std::u16string_view newName);

// One message naming every button that lost its macro; empty when none did.
std::string UnboundButtonsMessage(const std::vector<TUnboundButton>& buttons);

// The macro database and the five profiles of the profile manager, kept bound. Every change of
// the database goes through here or is followed by Rebind.
class TMacroBinding {
public:
    TMacroBinding(TDM& dm, TuiMacroSetClass& db) : dm_(dm), db_(db) {}

    TuiMacroSetClass& Database() { return db_; }
    TDM& Profiles() { return dm_; }

    // All five profiles; the current one through the profile manager's working copy. A profile
    // that changed is marked changed (the apply writes its buttons) and waits for SaveTogether.
    TRebindResult Rebind();

    // Database changes of the current set, each followed by a re-binding.
    bool NewMacro(std::u16string_view name);
    void DeleteMacro(int position);
    void MoveMacroUp(int position);
    void MoveMacroDown(int position);
    // The buttons bound to the macro follow it to its new name. False, without a change, when
    // the name is taken or the macro is not there.
    bool RenameMacro(std::u16string_view oldName, std::u16string_view newName);
    // A .macro file into the current set: a macro of the same name takes its actions and options
    // where it stands, otherwise it is added at the end. False, without a change, for a file that
    // holds no valid macro or a full set.
    bool LoadMacroFile(const std::filesystem::path& file);
    bool SwitchMacroSet(std::u16string_view setName);

    // Carries a rename made on the database directly, then re-binds.
    TRebindResult MacroRenamed(std::u16string_view oldName, std::u16string_view newName);

    // What the last operation above (or Rebind) did, for one message to the user.
    const TRebindResult& LastResult() const { return last_; }

    // Re-binds, then writes the macro database and every profile that re-binding changed since
    // the last save, so that neither is stored without the other. Throws StorageError.
    void SaveTogether();

private:
    void note(const TRebindResult& r);

    TDM& dm_;
    TuiMacroSetClass& db_;
    TRebindResult last_;
    std::array<bool, kProfileSlots> unsaved_{};
};

}  // namespace orn
