/*
 * Builds the main window's controls in code, at fixed pixel places: the title area (language box,
 * help, minimize, close and five page tabs), the profile bar (apply progress, mouse state label,
 * five profile buttons, file and dialog buttons), the named page-refresh commands and the skin
 * images. Every button comes from one helper that names, places, focuses and styles it. Most
 * state-changing buttons are wrapped by unlessDialogOpen, so their clicks do nothing while a
 * dialog is open. assignImages calls into MainPage and InfoPage, so it can only run once the pages
 * exist.
 */
#include "config/OrnCfgMain.h"

#include <QProgressBar>

#include "common/storage/Paths.h"
#include "common/ui/ControlAccessible.h"
#include "common/ui/SkinPaths.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/TImageDataBase.h"
#include "common/ui/Translate.h"
#include "config/AccessibleNames.h"
#include "config/DpiPage.h"
#include "config/InfoPage.h"
#include "config/LightPage.h"
#include "config/MainPage.h"

namespace orn {

namespace {

ui::SkinButton* makeButton(QWidget* parent, const char* name, const char* text, const QRect& where,
                           const char* style) {
    // The parent owns the button through Qt's object tree; the returned pointer is only kept by
    // the caller in a field.
    auto* b = new ui::SkinButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setGeometry(where);
    // StrongFocus lets the button take focus from both Tab and a click, so it can be reached
    // without a mouse.
    b->setFocusPolicy(Qt::StrongFocus);
    ui::setStyleName(b, style);
    return b;
}

}  // namespace

// ---- layout ----

void TOrnCfgMain::buildTitleArea() {
    PopBoxLanguage = new ui::NamedComboBox(this);
    PopBoxLanguage->setObjectName("PopBoxLanguage");
    PopBoxLanguage->setGeometry(560, 12, 140, 24);
    SetAccessibleSource(PopBoxLanguage, "Language");
    PopBoxLanguage->setFocusPolicy(Qt::StrongFocus);
    // The window filters this box's key events, so eventFilter can swallow every key except Tab
    // and Backtab.
    PopBoxLanguage->installEventFilter(this);
    ui::setStyleName(PopBoxLanguage, "languagebox");
    // The constructor fills and selects this box under a signal blocker, so only a user's choice
    // reaches PopBoxLanguageChange.
    connect(PopBoxLanguage, &QComboBox::currentIndexChanged, this, &TOrnCfgMain::PopBoxLanguageChange);

    BtnHelp = makeButton(this, "BtnHelp", "?", QRect(710, 11, 24, 24), "MyStateBtn");
    SetAccessibleSource(BtnHelp, "Help");
    connect(BtnHelp, &QPushButton::clicked, this, [this] { InfoPage->OpenManual(false); });
    BTNMIN = makeButton(this, "BTNMIN", "", QRect(740, 11, 24, 24), "MyStateBtn");
    SetAccessibleSource(BTNMIN, "Minimize");
    connect(BTNMIN, &QPushButton::clicked, this, [this] { showMinimized(); });
    BtnClose = makeButton(this, "BtnClose", "", QRect(768, 11, 24, 24), "MyStateBtn");
    SetAccessibleSource(BtnClose, "Close");
    // Minimize has no dialog guard, but Close is refused while a dialog is open, because it would
    // ask the save question.
    connect(BtnClose, &QPushButton::clicked, this, unlessDialogOpen(&TOrnCfgMain::BtnCloseClick));

    const char* tabs[] = {"MAIN", "DPI", "LIGHT", "INFO", "AUTO"};
    const char* names[] = {"BtnMainConfig", "BtnCPI", "BtnColor", "BtnUpdate", "BtnAuto"};
    ui::SkinButton** fields[] = {&BtnMainConfig, &BtnCPI, &BtnColor, &BtnUpdate, &BtnAuto};
    // Tab x = 20 + page * 126: page 2 sits at 272, and a 120-pixel width leaves a 6-pixel gap
    // between tabs.
    for (int page = 0; page < 5; ++page) {
        auto* b = makeButton(this, names[page], tabs[page], QRect(20 + page * 126, 54, 120, 34), "tabbutton");
        b->setCheckable(true);
        // The tag is the page index, the same number that ShowPage and the stacked widget use.
        b->setProperty("tag", page);
        ui::SetAccessibleKind(b, ui::AccessibleKind::PageTab);
        // ShowPage checks only the clicked tab and unchecks the others, so the checkable tabs
        // behave as one group.
        connect(b, &QPushButton::clicked, this, [this, page] { ShowPage(page); });
        *fields[page] = b;
    }
}

void TOrnCfgMain::buildProfileBar() {
    ProgressBarTime = new QProgressBar(this);
    ProgressBarTime->setObjectName("ProgressBarTime");
    ProgressBarTime->setGeometry(60, 558, 680, 9);
    ProgressBarTime->setRange(0, 100);
    ProgressBarTime->setValue(0);
    ProgressBarTime->setTextVisible(false);
    SetAccessibleSource(ProgressBarTime, "Apply progress");
    ProgressBarTime->hide();
    ui::setStyleName(ProgressBarTime, "myprogress");

    LabelMouseState = new QLabel(this);
    LabelMouseState->setObjectName("LabelMouseState");
    LabelMouseState->setGeometry(60, 538, 680, 18);
    LabelMouseState->setAlignment(Qt::AlignCenter);
    SetAccessibleSource(LabelMouseState, "Mouse state");
    LabelMouseState->hide();

    // The profile buttons are BtnProfile1 to BtnProfile5, and x = 14 + k * 100, so k = 4 sits at
    // 414.
    for (int k = 0; k < 5; ++k) {
        const QByteArray name = "BtnProfile" + QByteArray::number(k + 1);
        const QByteArray text = "Profile" + QByteArray::number(k + 1);
        auto* b = makeButton(this, name.constData(), text.constData(), QRect(14 + k * 100, 573, 96, 28), "MyButton2");
        b->setCheckable(true);
        b->setProperty("tag", k);
        ui::SetAccessibleKind(b, ui::AccessibleKind::RadioButton);
        connect(b, &QPushButton::clicked, this, [this, k] {
            // A checkable button has already toggled when clicked is emitted, so a refused click
            // must reset every profile button from the current profile.
            if (dialogOpen()) {
                RefreshProfileButtons();  // refused: the checked button stays the current one
                return;
            }
            BtnProfileClick(k);
        });
        // The slot k used for the array, the tag and BtnProfileClick is zero-based, while the
        // visible names and texts count from 1.
        BtnProfile[k] = b;
    }
    BtnLoad = makeButton(this, "BtnLoad", "Load File", QRect(579, 573, 100, 28), "MyStateBtn");
    BtnSave = makeButton(this, "BtnSave", "Save As", QRect(687, 573, 100, 28), "MyStateBtn");
    BtnRestor = makeButton(this, "BtnRestor", "Restore", QRect(14, 605, 110, 28), "MyStateBtn");
    BtnRestoreAll = makeButton(this, "BtnRestoreAll", "Restore All", QRect(130, 605, 110, 28), "MyStateBtn");
    BtnOK = makeButton(this, "BtnOK", "OK", QRect(471, 605, 100, 28), "MyStateBtn");
    BtnCancel = makeButton(this, "BtnCancel", "Cancel", QRect(579, 605, 100, 28), "MyStateBtn");
    BtnApply = makeButton(this, "BtnApply", "Apply", QRect(687, 605, 100, 28), "MyStateBtn");
    connect(BtnLoad, &QPushButton::clicked, this, unlessDialogOpen(&TOrnCfgMain::BtnLoadMouseUp));
    connect(BtnSave, &QPushButton::clicked, this, unlessDialogOpen(&TOrnCfgMain::BtnSaveMouseUp));
    connect(BtnRestor, &QPushButton::clicked, this, unlessDialogOpen(&TOrnCfgMain::BtnRestorClick));
    connect(BtnRestoreAll, &QPushButton::clicked, this, unlessDialogOpen(&TOrnCfgMain::BtnRestorAllClick));
    connect(BtnOK, &QPushButton::clicked, this, &TOrnCfgMain::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, unlessDialogOpen(&TOrnCfgMain::BtnCancelClick));
    connect(BtnApply, &QPushButton::clicked, this, &TOrnCfgMain::BtnApplyClick);
}

// The page refresh, in the order the pages depend on.
void TOrnCfgMain::buildCommands() {
    // Each command is registered by name in uiCommandSetting1, and its handler runs f only for a
    // uiSet call, ignoring the pointer and size it is given.
    auto add = [this](const char* name, std::function<void()> f) {
        uiCommandSetting1.Commands.Add(name).OnExecute = [f = std::move(f)](TuiGetSet type, void*, std::uint32_t) {
            if (type == TuiGetSet::uiSet) f();
        };
    };
    add("SetButton", [this] { MainPage->RefreshButtonCaptions(); });
    add("SetCPI", [this] { DpiPage->RefreshCPI(); });
    add("SetMouseParam", [this] { MainPage->RefreshMouseParam(); });
    add("SetProfileBtn", [this] { RefreshProfileButtons(); });
    add("SetReport", [this] { MainPage->RefreshReport(); });
    add("SetLED", [this] { LightPage->RefreshLED(); });
}

void TOrnCfgMain::assignImages() {
    ui::TImageDataBase& db = ui::ImageDataBase();
    // Each state image set is named with n, o and d suffixes; the fourth argument, where given,
    // names the image folder.
    for (ui::SkinButton* b : {BtnMainConfig, BtnCPI, BtnColor, BtnUpdate})
        b->assignStateImages(db, "tabbutton-n.png", "tabbutton-o.png", "tabbutton-d.png");
    for (ui::SkinButton* b : BtnProfile)
        b->assignStateImages(db, "ProfileButton-n.png", "ProfileButton-o.png", "ProfileButton-d.png");
    for (ui::SkinButton* b : {BtnSave, BtnLoad, BtnRestor, BtnRestoreAll, BtnOK, BtnCancel, BtnApply})
        b->assignStateImages(db, "Button-1.png", "Button-2.png", "Button-3.png", "buttons");
    BTNMIN->assignStateImages(db, "min-1.png", "min-2.png", "min-3.png", "Buttons");
    BtnClose->assignStateImages(db, "Close-1.png", "Close-2.png", "Close-3.png", "Buttons");
    MainPage->AssignImages();
    InfoPage->AssignImages();
    // The background comes from the current language's image folder; if that file cannot be
    // loaded, the pixmap stays null and paintEvent draws the plain fallback.
    const auto file = languageImageFolder(imagesFolder(), ui::currentLanguageId()) / "design" / "main-back.png";
    background_ = QPixmap(QString::fromStdString(file.string()));
    update();
}

}  // namespace orn
