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
    Dialogs.SingleKey = [this](TSINGLEKEYINFO& k) { return ShowSingleKeyDialog(k, window_); };
    Dialogs.ComboKey = [this](TCOMBOKEYINFO& c) { return ShowComboKeyDialog(c, window_); };
    Dialogs.FireKey = [this](TADVANCEDFIREKEYINFO& f) { return ShowFireKeyDialog(f, window_); };
    buildMenu();
}

TButtonFunctionMenu::~TButtonFunctionMenu() = default;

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
    const QString family = menuFontFamilyForLanguage(languageId);
    if (!family.isEmpty()) uiMenuEx1.Parameters.ItemFont = menuFont(family, 13);
    RebuildMacroMenu();
    RefreshCaptions();
}

void TButtonFunctionMenu::AttachSlots(const std::array<QAbstractButton*, kAssignableSlots>& buttons) {
    for (int i = 0; i < kAssignableSlots; ++i) {
        QAbstractButton* b = buttons[static_cast<std::size_t>(i)];
        slots_[static_cast<std::size_t>(i)] = b;
        if (!b) continue;
        b->setAccessibleName(Translate(QStringLiteral("Button")) + QStringLiteral(" %1").arg(i + 1));
        b->installEventFilter(this);
        connect(b, &QAbstractButton::clicked, this, [this, i] { BtnSetClick(i); });
    }
    RefreshCaptions();
}

bool TButtonFunctionMenu::eventFilter(QObject* watched, QEvent* event) {
    int slot = -1;
    for (int i = 0; i < kAssignableSlots; ++i)
        if (slots_[static_cast<std::size_t>(i)] == watched) slot = i;
    if (slot < 0) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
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

void TButtonFunctionMenu::ItemsClick(std::uint32_t id) {
    const int slot = FSelectedButtonIndex;
    const TAssignResult r =
        AssignButtonFunction(dm_.FCurrentProfileInfo.ConfigInfo, slot, static_cast<int>(id), Dialogs, db_);
    switch (r.Outcome) {
        case TAssignOutcome::Assigned:
            dm_.SaveBackToCurrentProfileInfo();
            RefreshCaptions();  // a re-binding may have changed other slots too
            break;
        case TAssignOutcome::Refused:
            ShowWarningDialog(Translate(qs(r.WarningTitle)), Translate(qs(r.WarningText)), {}, window_);
            break;
        case TAssignOutcome::MacroManager:
            if (OnMacroManager) OnMacroManager(slot);
            break;
        case TAssignOutcome::Cancelled:
        case TAssignOutcome::NoFunction: break;
    }
    if (OnSettingsChanged) OnSettingsChanged();
}

}  // namespace orn::ui
