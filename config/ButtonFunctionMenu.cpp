/*
 * Drives the pop-up menu that assigns functions to the current profile's button slots. A click on
 * a slot opens the menu on that slot's current item, and the chosen ID comes back through
 * ItemsClick. ItemsClick runs AssignButtonFunction on a copy with dialogs that only record what
 * they are asked, to learn whether a key dialog is needed. If one is, it opens without blocking
 * and, when finished, the assignment is replayed with its record. assign applies the result to the
 * profile captured at click time and reports warnings or the macro manager request.
 */
#include "config/ButtonFunctionMenu.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

#include <utility>

#include "common/storage/DMUnit.h"
#include "common/ui/Translate.h"
#include "common/ui/WarningDialog.h"
#include "macros/ui/TFrmCombo.h"
#include "macros/ui/TFrmFire.h"
#include "macros/ui/TFrmSingleKey.h"

namespace orn::ui {

namespace {

// One-based position of the macros entry among the top-level items; RebuildMacroMenu reads index
// 10.
constexpr int kMacroItem = 11;

std::string translated(std::string_view text) { return Translate(text); }

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TButtonFunctionMenu::TButtonFunctionMenu(TDM& dm, QWidget* window) : QObject(window), dm_(dm), window_(window) {
    uiMenuEx1.setObjectName(QStringLiteral("uiMenuEx1"));
    uiMenuEx1.KeyboardChoice = true;
    uiMenuEx1.Parameters = buttonFunctionMenuParams(menuFontFamilyForLanguage(QString::fromStdString(currentLanguageId())));
    uiMenuEx1.UseCustomMenuParams = true;
    uiMenuEx1.OnItemsClick = [this](TuiMenuItemEx*, const QString&, std::uint32_t id, const void*, int) {
        ItemsClick(id);
    };
    buildMenu();
}

TButtonFunctionMenu::~TButtonFunctionMenu() = default;

// Built afresh on each call from the current macro list, so captions follow the database at the
// moment of asking.
std::vector<TFunctionMenuItem> TButtonFunctionMenu::menuData() const {
    return FunctionMenuItems(CurrentMacroList(db_).Macros, translated);
}

void TButtonFunctionMenu::buildMenu() {
    uiMenuEx1.Items().Clear();
    for (const TFunctionMenuItem& top : menuData()) {
        TuiMenuItemEx& item = uiMenuEx1.Items().Add(qs(top.Caption));
        for (const TFunctionMenuItem& sub : top.SubItems) item.SubItems().Add(qs(sub.Caption));
    }
}

// Replaces only the macros sub-menu; it expects buildMenu to have made at least kMacroItem
// top-level items, with menuData keeping that item at the same place.
void TButtonFunctionMenu::RebuildMacroMenu() {
    TuiMenuItemsEx& macros = uiMenuEx1.Items().Items(kMacroItem - 1)->SubItems();
    macros.Clear();
    const std::vector<TFunctionMenuItem> menu = menuData();
    for (const TFunctionMenuItem& sub : menu[kMacroItem - 1].SubItems) macros.Add(qs(sub.Caption));
}

void TButtonFunctionMenu::SetMacroDatabase(const TuiMacroSetClass* db) {
    db_ = db;
    RebuildMacroMenu();
    RefreshCaptions();
}

void TButtonFunctionMenu::SetLanguage(const QString& languageId) {
    // An empty family keeps the current item font; only the macro sub-menu and slot captions are
    // rebuilt here, not the other top-level captions.
    const QString family = menuFontFamilyForLanguage(languageId);
    if (!family.isEmpty()) uiMenuEx1.Parameters.ItemFont = menuFont(family, 13);
    RebuildMacroMenu();
    RefreshCaptions();
}

void TButtonFunctionMenu::AttachSlots(const std::array<QAbstractButton*, kAssignableSlots>& buttons) {
    for (int i = 0; i < kAssignableSlots; ++i) {
        QAbstractButton* b = buttons[static_cast<std::size_t>(i)];
        // A null button still takes its place so indices stay aligned with slots; later calls skip
        // empty slots.
        slots_[static_cast<std::size_t>(i)] = b;
        if (!b) continue;
        b->setAccessibleName(Translate(QStringLiteral("Button")) + QStringLiteral(" %1").arg(i + 1));
        b->installEventFilter(this);
        // i is captured by value, so each button opens the menu for its own slot.
        connect(b, &QAbstractButton::clicked, this, [this, i] { BtnSetClick(i); });
    }
    RefreshCaptions();
}

bool TButtonFunctionMenu::eventFilter(QObject* watched, QEvent* event) {
    int slot = -1;
    for (int i = 0; i < kAssignableSlots; ++i)
        if (slots_[static_cast<std::size_t>(i)] == watched) slot = i;
    // Events of objects that are not slot buttons pass through unchanged.
    if (slot < 0) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        // Set on hover so the tool tip shows the slot's entry as it is now, after any assignment.
        SetSlotToolTip(slot);
        break;
    case QEvent::MouseButtonRelease:
        mouseClick_ = true;  // the click it may bring opens the menu at the pointer
        break;
    case QEvent::KeyRelease:
        mouseClick_ = false;
        break;
    case QEvent::KeyPress: {
        mouseClick_ = false;
        // Return opens the menu as Space does.
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Auto-repeat is ignored so a held key opens the menu once; click() emits clicked, which
        // reaches BtnSetClick, and returning true keeps the key from the button.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            static_cast<QAbstractButton*>(watched)->click();
            return true;
        }
        break;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void TButtonFunctionMenu::SetSlotCaption(int slot, int menuItemId) {
    QAbstractButton* b = slots_[static_cast<std::size_t>(slot)];
    if (!b) return;
    const TBUTTONFUNCINFO& entry = dm_.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[slot];
    // The caption comes from the stored entry and the ID, and also becomes the accessible
    // description.
    const QString caption = qs(SlotCaption(entry, menuItemId, menuData(), translated));
    b->setText(caption);
    b->setAccessibleName(Translate(QStringLiteral("Button")) + QStringLiteral(" %1").arg(slot + 1));
    b->setAccessibleDescription(caption);
}

QString TButtonFunctionMenu::CaptionOf(const TBUTTONFUNCINFO& entry) const {
    return qs(SlotCaption(entry, SlotMenuItemId(entry), menuData(), translated));
}

void TButtonFunctionMenu::SetSlotToolTip(int slot) {
    QAbstractButton* b = slots_[static_cast<std::size_t>(slot)];
    if (!b) return;
    b->setToolTip(qs(SlotToolTip(dm_.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[slot], translated)));
}

void TButtonFunctionMenu::RefreshCaptions() {
    for (int i = 0; i < kAssignableSlots; ++i) {
        SetSlotCaption(i, SlotMenuItemId(dm_.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[i]));
        SetSlotToolTip(i);
    }
}

void TButtonFunctionMenu::BtnSetClick(int slot) {
    if (slot < 0 || slot >= kAssignableSlots || !slots_[static_cast<std::size_t>(slot)]) return;
    FSelectedButtonIndex = slot;
    const TBUTTONFUNCINFO& entry = dm_.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo[slot];
    // A mouse click opens the menu at the pointer; the keyboard and accessibility tools open it
    // beside the slot, where the focus is.
    const TvgPlacement placement = std::exchange(mouseClick_, false) ? vgPlacementMouse : vgPlacementRight;
    uiMenuEx1.ShowMainMenu(SlotMenuItemId(entry), slots_[static_cast<std::size_t>(slot)], placement);
}

// Which key dialog a choice opens, and the record it shows.
struct TButtonFunctionMenu::DialogProbe {
    enum Kind { None, Single, Combo, Fire } kind = None;
    TSINGLEKEYINFO single{};
    TCOMBOKEYINFO combo{};
    TADVANCEDFIREKEYINFO fire{};
};

void TButtonFunctionMenu::ItemsClick(std::uint32_t id) {
    // Slot and profile are captured now because the dialog may finish after another slot or
    // profile was picked.
    const int slot = FSelectedButtonIndex;
    const int profile = dm_.FProfileIndex;
    // The assignment run on a copy tells whether a key dialog is wanted and what it shows.
    DialogProbe probe;
    TKeyDialogs capture;
    // Each capturing dialog records its kind and the slot's current record and answers cancel, so
    // the probe run ends as Cancelled and the copy is discarded.
    capture.SingleKey = [&probe](TSINGLEKEYINFO& k) {
        probe = {DialogProbe::Single, k, {}, {}};
        return kDialogCancel;
    };
    capture.ComboKey = [&probe](TCOMBOKEYINFO& c) {
        probe = {DialogProbe::Combo, {}, c, {}};
        return kDialogCancel;
    };
    capture.FireKey = [&probe](TADVANCEDFIREKEYINFO& f) {
        probe = {DialogProbe::Fire, {}, {}, f};
        return kDialogCancel;
    };
    auto copy = std::make_unique<TMOUSECONFIGINFO>(dm_.FCurrentProfileInfo.ConfigInfo);
    (void)AssignButtonFunction(*copy, slot, static_cast<int>(id), capture, db_);
    // No probed dialog means the choice needs none; the real run goes straight to assign with
    // empty dialogs, which that choice never calls.
    if (probe.kind == DialogProbe::None)
        assign(profile, slot, static_cast<int>(id), {});
    else
        openKeyDialog(profile, slot, static_cast<int>(id), probe);
}

void TButtonFunctionMenu::openKeyDialog(int profile, int slot, int id, const DialogProbe& probe) {
    TKeyCaptureDialog* dialog = nullptr;
    // Reads the dialog's record once it finished, for the assignment to replay.
    std::function<TKeyDialogs(int)> answer;
    if (probe.kind == DialogProbe::Single) {
        auto* d = new TFrmSingleKey(window_);
        d->SetKey(probe.single);
        // The record is read when answer runs in the finished handler; deleteLater defers
        // deletion, so d is still alive then.
        answer = [d](int r) {
            TKeyDialogs a;
            a.SingleKey = [k = d->FSingleKey, r](TSINGLEKEYINFO& out) { out = k; return r; };
            return a;
        };
        dialog = d;
    } else if (probe.kind == DialogProbe::Combo) {
        auto* d = new TFrmCombo(window_);
        d->SetCombo(probe.combo);
        answer = [d](int r) {
            TKeyDialogs a;
            a.ComboKey = [c = d->FComboKey, r](TCOMBOKEYINFO& out) { out = c; return r; };
            return a;
        };
        dialog = d;
    } else {
        auto* d = new TFrmFire(window_);
        d->SetFireKeyInfo(probe.fire);
        answer = [d](int r) {
            TKeyDialogs a;
            a.FireKey = [f = d->FAdvFireKeyInfo, r](TADVANCEDFIREKEYINFO& out) { out = f; return r; };
            return a;
        };
        dialog = d;
    }
    dialog->FCreateByOther = true;
    dialog->centreOn(window_);
    connect(dialog, &QDialog::finished, this, [this, dialog, answer, profile, slot, id](int result) {
        dialog->deleteLater();
        // Any result other than OK is passed on as cancel, so the replayed assignment leaves the
        // slot unchanged.
        assign(profile, slot, id, answer(result == kDialogOK ? kDialogOK : kDialogCancel));
    });
    // open() shows the dialog window-modal and returns at once; the assignment happens in the
    // finished handler.
    dialog->open();
}

void TButtonFunctionMenu::assign(int profile, int slot, int id, const TKeyDialogs& dialogs) {
    TAssignResult r;
    // While the profile is still current the edit goes to the live copy; in both branches the
    // outcome drives the reporting below.
    if (profile == dm_.FProfileIndex) {
        r = AssignButtonFunction(dm_.FCurrentProfileInfo.ConfigInfo, slot, id, dialogs, db_);
        if (r.Outcome == TAssignOutcome::Assigned) {
            dm_.SaveBackToCurrentProfileInfo();
            RefreshCaptions();  // a re-binding may have changed other slots too
        }
    } else {
        // The profile was switched meanwhile: the edit still belongs to the one it was made on.
        auto info = std::make_unique<TMouseProfileInfo>();
        // If the profile cannot be read, the choice is dropped without a warning or a settings
        // notice.
        if (!dm_.ReadProfileInfo(*info, profile)) return;
        r = AssignButtonFunction(info->ConfigInfo, slot, id, dialogs, db_);
        if (r.Outcome == TAssignOutcome::Assigned) {
            dm_.SaveBackToProfileInfo(*info, profile);
            dm_.SetProfileChanged(profile, true);
        }
    }
    switch (r.Outcome) {
        case TAssignOutcome::Refused:
            // The result holds untranslated text; it is translated here, when shown.
            ShowWarningDialog(Translate(qs(r.WarningTitle)), Translate(qs(r.WarningText)), {}, window_);
            break;
        case TAssignOutcome::MacroManager:
            if (OnMacroManager) OnMacroManager(slot);
            break;
        case TAssignOutcome::Assigned:
        case TAssignOutcome::Cancelled:
        case TAssignOutcome::NoFunction: break;
    }
    // Only a real change marks the settings; the macro manager tells its own when it closes.
    if (OnSettingsChanged && r.Outcome == TAssignOutcome::Assigned) OnSettingsChanged();
}

}  // namespace orn::ui
