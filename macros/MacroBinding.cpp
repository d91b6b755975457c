#include "macros/MacroBinding.h"

#include <algorithm>
#include <cstring>

#include "common/records/FunctionCatalogue.h"
#include "common/records/WideText.h"
#include "common/storage/DMUnit.h"
#include "macros/uiMacroSetClass.h"

namespace orn {

namespace {

constexpr std::size_t kNameFieldUnits = kMacroSetNameUnits - 1;

std::u16string macroName(const TMACROKEYINFO& m) { return wideText(m.szMacroName); }

// The name the entry is bound to, as long as it is known.
std::u16string boundName(const TBUTTONFUNCINFO& b) {
    const std::u16string field = wideText(b.MacroName);
    const std::u16string full = macroName(b.MacroKeyInfo);
    if (field.size() == kNameFieldUnits && full.size() > field.size() && full.starts_with(field)) return full;
    return field;
}

bool boundToSet(const TBUTTONFUNCINFO& b, std::u16string_view setName) {
    return sameMacroSetName(wideText(b.MacroSetName), setName);
}

std::unique_ptr<TMouseProfileInfo> blankProfile() {
    auto p = std::make_unique<TMouseProfileInfo>();
    std::memset(p.get(), 0, sizeof *p);
    return p;
}

// Runs `edit` on each stored profile (the current one through the working copy); a profile it
// changed is written back and marked changed.
template <class Edit>
std::array<bool, kProfileSlots> editProfiles(TDM& dm, Edit edit) {
    std::array<bool, kProfileSlots> changed{};
    auto other = blankProfile();
    for (int p = 0; p < kProfileSlots; ++p) {
        const bool current = p == dm.FProfileIndex;
        TMouseProfileInfo& rec = current ? dm.FCurrentProfileInfo : *other;
        if (!current && !dm.ReadProfileInfo(rec, p)) continue;
        if (!edit(rec.ConfigInfo, p)) continue;
        changed[static_cast<std::size_t>(p)] = true;
        if (current) {
            dm.SaveBackToCurrentProfileInfo();
        } else {
            dm.SaveBackToProfileInfo(rec, p);
            dm.SetProfileChanged(p, true);
        }
    }
    return changed;
}

}  // namespace

bool TRebindResult::AnyChanged() const {
    return std::ranges::any_of(ProfilesChanged, [](bool c) { return c; });
}

void TRebindResult::Merge(const TRebindResult& later) {
    for (std::size_t p = 0; p < ProfilesChanged.size(); ++p) ProfilesChanged[p] |= later.ProfilesChanged[p];
    Disabled.insert(Disabled.end(), later.Disabled.begin(), later.Disabled.end());
}

TBUTTONFUNCINFO ClearedDisableEntry(const TBUTTONFUNCINFO& old) {
    TBUTTONFUNCINFO b{};
    // The position stays the button's own; the code is the one "Disable" sends, as the mouse
    // gives no meaning to code 0.
    b.ButtonIndex = old.ButtonIndex;
    SetCatalogueRow(b, kCatDisable);
    return b;
}

int BoundMacroPosition(const TBUTTONFUNCINFO& b, const TuiMacroSetClass* db) {
    // Only the current set's macros reach the mouse's slots.
    if (db == nullptr || db->CurrentMacroSetIndex() < 0 || !boundToSet(b, db->CurrentMacroSetName())) return -1;
    const std::vector<TMACROKEYINFO>& macros = db->CurrentMacroKeyInfoList();
    const std::u16string wanted = boundName(b);
    const int n = std::min<int>(static_cast<int>(macros.size()), kMacrosPerList);
    for (int k = 0; k < n; ++k)
        if (macroName(macros[static_cast<std::size_t>(k)]) == wanted) return k;
    return -1;
}

bool RebindButtonMacros(TMOUSECONFIGINFO& c, const TuiMacroSetClass* db, int profile,
                        std::vector<TUnboundButton>* disabled) {
    bool changed = false;
    for (int i = 0; i < kButtonPositions; ++i) {
        TBUTTONFUNCINFO& b = c.ButtonFuncInfo[i];
        if (b.FunctionType != kFuncTypeMacro) continue;
        const TBUTTONFUNCINFO before = b;
        const int position = BoundMacroPosition(b, db);
        if (position < 0) {
            if (disabled) disabled->push_back({profile, i, boundName(b)});
            b = ClearedDisableEntry(b);
        } else {
            b.MacroKeyInfo = db->CurrentMacroKeyInfoList()[static_cast<std::size_t>(position)];
            b.MacroKeyInfo.nMacroIndex = static_cast<Word>(position);
            // The caption is the Macro sub-menu entry of this position.
            b.MenuItemId = kMacroMenuItemFirst + position;
            b.DeviceFunctionCode = kFnMacro;
        }
        changed |= std::memcmp(&before, &b, sizeof b) != 0;
    }
    return changed;
}

bool CarryMacroRename(TMOUSECONFIGINFO& c, std::u16string_view setName, std::u16string_view oldName,
                      std::u16string_view newName) {
    bool changed = false;
    for (TBUTTONFUNCINFO& b : c.ButtonFuncInfo) {
        if (b.FunctionType != kFuncTypeMacro || !boundToSet(b, setName) || boundName(b) != oldName) continue;
        setWide(b.MacroName, newName);
        setWide(b.MacroKeyInfo.szMacroName, newName);
        changed = true;
    }
    return changed;
}

std::string UnboundButtonsMessage(const std::vector<TUnboundButton>& buttons) {
    if (buttons.empty()) return {};
    std::string text = buttons.size() == 1 ? "This button lost its macro and is now \"Disable\":"
                                           : "These buttons lost their macros and are now \"Disable\":";
    for (const TUnboundButton& b : buttons) {
        text += "\nProfile" + std::to_string(b.Profile + 1) + " Button " + std::to_string(b.Button + 1);
        if (!b.MacroName.empty()) text += " (" + utf16ToUtf8(b.MacroName) + ")";
    }
    return text;
}

// ---- TMacroBinding ----

void TMacroBinding::note(const TRebindResult& r) {
    last_ = r;
    for (std::size_t p = 0; p < unsaved_.size(); ++p) unsaved_[p] |= r.ProfilesChanged[p];
}

TRebindResult TMacroBinding::Rebind() {
    TRebindResult r;
    r.ProfilesChanged = editProfiles(dm_, [&](TMOUSECONFIGINFO& c, int p) {
        return RebindButtonMacros(c, &db_, p, &r.Disabled);
    });
    note(r);
    return r;
}

TRebindResult TMacroBinding::MacroRenamed(std::u16string_view oldName, std::u16string_view newName) {
    const std::u16string set = db_.CurrentMacroSetName();
    TRebindResult carried;
    carried.ProfilesChanged = editProfiles(dm_, [&](TMOUSECONFIGINFO& c, int) {
        return CarryMacroRename(c, set, oldName, newName);
    });
    carried.Merge(Rebind());
    note(carried);
    return carried;
}

bool TMacroBinding::NewMacro(std::u16string_view name) {
    const bool created = db_.CreateNewMacro(name);
    Rebind();
    return created;
}

void TMacroBinding::DeleteMacro(int position) {
    db_.DeleteMacro(position);
    Rebind();
}

void TMacroBinding::MoveMacroUp(int position) {
    db_.CurrentMacroClass().MoveUpMacro(position);
    db_.SaveBackCurrentMacroClassDataToCurrentMacroList();
    Rebind();
}

void TMacroBinding::MoveMacroDown(int position) {
    db_.CurrentMacroClass().MoveDownMacro(position);
    db_.SaveBackCurrentMacroClassDataToCurrentMacroList();
    Rebind();
}

bool TMacroBinding::RenameMacro(std::u16string_view oldName, std::u16string_view newName) {
    last_ = {};
    const int at = db_.CurrentMacroClass().IndexOfMacroName(oldName);
    if (at < 0 || !db_.ReNameMacro(oldName, newName)) return false;
    // The name as the record now holds it (cut to its 50 units).
    MacroRenamed(oldName, macroName(db_.CurrentMacroKeyInfoList()[static_cast<std::size_t>(at)]));
    return true;
}

bool TMacroBinding::LoadMacroFile(const std::filesystem::path& file) {
    last_ = {};
    TMACROKEYINFO rec = TuiMacroClass::LoadMacroFromFile(file);
    const std::u16string name = macroName(rec);
    if (name.empty() || rec.MacroListCount < 0 || rec.MacroListCount > kMacroActionsMax) return false;
    TuiMacroClass& list = db_.CurrentMacroClass();
    if (db_.CurrentMacroSetIndex() < 0) return false;
    int at = list.IndexOfMacroName(name);
    if (at < 0) {
        if (!db_.CreateNewMacro(name)) return false;
        at = list.IndexOfMacroName(name);
    }
    list.SetMacroListIndex(at);
    rec.nMacroIndex = static_cast<Word>(at);
    list.SaveBackCurrentMacroKeyInfo(rec);
    db_.SaveBackCurrentMacroClassDataToCurrentMacroList();
    Rebind();
    return true;
}

bool TMacroBinding::SwitchMacroSet(std::u16string_view setName) {
    last_ = {};
    if (!db_.MacroSetExist(setName)) return false;
    db_.SwitchToMacroSet(setName);
    Rebind();
    return true;
}

void TMacroBinding::SaveTogether() {
    Rebind();
    db_.SaveMacroSetDB();
    for (int p = 0; p < kProfileSlots; ++p) {
        if (!unsaved_[static_cast<std::size_t>(p)]) continue;
        dm_.SaveProfileInfoToRegistry(p);
        if (TuiProfile* c = dm_.ProfileComponent(p)) c->SaveStreamToFile();
        unsaved_[static_cast<std::size_t>(p)] = false;
    }
}

}  // namespace orn
