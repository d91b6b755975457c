/*
 * Builds and drives the configuration program's main window. The constructor creates the device
 * data object, the apply controller and the retry timer. It wires the window state so that its
 * device writes go through queueDeviceWrite, then builds messaging, menus, pages and the profile
 * bar. After that it loads the style, the macro database, the language, the profile paths and
 * every page. The rest covers the window chrome (painting, dragging, and a language box that only
 * the mouse can change), page switching with a spoken announcement, language changes saved to the
 * store and sent to the monitor, starting the monitor on first show, and closing, which waits for
 * device work and asks the save question once.
 */
#include "config/OrnCfgMain.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include "common/records/WideText.h"
#include "common/storage/DMUnit.h"
#include "common/storage/Paths.h"
#include "common/ui/ControlAccessible.h"
#include "common/ui/SkinPaths.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/TImageDataBase.h"
#include "common/ui/TMenuParams.h"
#include "common/ui/Translate.h"
#include "common/ui/TuiLanguage.h"
#include "common/ui/TuiMenuEx.h"
#include "common/ui/WarningDialog.h"
#include "common/ui/messaging/WindowMessages.h"
#include "config/AccessibleNames.h"
#include "config/ApplyController.h"
#include "config/ButtonFunctionMenu.h"
#include "config/DpiPage.h"
#include "config/AutoProfilePage.h"
#include "config/InfoPage.h"
#include "config/LightPage.h"
#include "config/MacroManagerPath.h"
#include "config/MainPage.h"
#include "macros/MacroFirstStart.h"
#include "macros/uiMacroSetClass.h"

namespace orn {

namespace {

constexpr int kWidth = 801;
constexpr int kHeight = 638;

QString tr8(const char* text) { return ui::Translate(QString::fromUtf8(text)); }

}  // namespace

TOrnCfgMain::TOrnCfgMain(TDM& dm, TOrnCfgOptions options)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Window), dm_(dm), options_(std::move(options)) {
    setObjectName("TOrnCfgMain");
    // Words for people: the message layer's caption is an inner name that must not be shown or spoken.
    setWindowTitle(QStringLiteral("Mouse Config"));
    setFixedSize(kWidth, kHeight);
    // The window is centred on the primary screen's free area; with no screen it stays where Qt
    // puts it.
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());

    TuiHIDData::Options hid;
    hid.transport = options_.hidTransport;
    // The HID data object is handed the window's own event loop as its executor.
    hid.executor = &loop_;
    uiHIDData1 = std::make_unique<TuiHIDData>(hid);
    // The controller is parented to the window, but the destructor deletes it first, by hand,
    // before the members its work uses go away.
    applier_ = new ApplyController(this);
    retryTimer_ = new QTimer(this);
    retryTimer_->setSingleShot(true);
    // A timer retry resends only failures other than ENODEV; an absent mouse's writes wait for its
    // arrival.
    connect(retryTimer_, &QTimer::timeout, this, [this] { retryFailedWrites(false); });
    state_ = std::make_unique<CfgWindowState>(
        dm_, [this](const std::string& kind, std::function<Cardinal(TuiHIDData&)> write) {
            queueDeviceWrite(kind, std::move(write));
        });
    storeFollower_ = std::make_unique<StoreFollower>(dm_);
    if (!options_.desktop) options_.desktop = systemDesktopSettingsSink();

    // Messaging is set up before the pages are built, because callbacks made below send to the
    // monitor through endpoint_.
    setupMessaging();

    uiLanguage1 = new ui::TuiLanguage(this);
    ButtonFunctionMenu = new ui::TButtonFunctionMenu(dm_, this);
    // This points into the function menu object, which is a child of the window and lives as long
    // as it does.
    uiMenuEx1 = &ButtonFunctionMenu->uiMenuEx1;

    OnEndProgram = [this] {
        // closing_ is set before close(), so closeEvent skips the save question.
        closing_ = true;
        close();
        QCoreApplication::quit();
    };

    buildTitleArea();
    Pages = new QStackedWidget(this);
    Pages->setGeometry(10, 96, 781, 458);
    MainPage = new TMainPage(*state_, Pages);
    DpiPage = new TDpiPage(*state_, Pages);
    LightPage = new TLightPage(*state_, Pages);
    InfoPage = new TInfoPage(dm_, Pages);
    // When the automatic profiles change, the monitor is sent the current profile index; if no
    // monitor window is found, nothing is sent.
    AutoPage = new TAutoProfilePage(dm_, [this] {
        if (const auto mon = findWindow(kMonitorClass, "")) endpoint_->send(*mon, {kMsgProfilesChanged, 1, dm_.FProfileIndex});
    }, Pages);
    // The order of addWidget must match the tab indexes 0 to 4, because ShowPage uses one number
    // for both.
    for (QWidget* p : std::initializer_list<QWidget*>{MainPage, DpiPage, LightPage, InfoPage, AutoPage}) Pages->addWidget(p);
    connect(MainPage, &TMainPage::buttonSlotClicked, this, &TOrnCfgMain::onButtonSlotClicked);
    buildProfileBar();
    buildCommands();

    // FormCreate
    ui::applyStyleFile(this, kMainStyleFile);
    ui::setStyleName(this, "mainback");
    FMacroSetClass = std::make_unique<TuiMacroSetClass>();
    OpenMacroDatabase(*FMacroSetClass, dm_);
    if (!FMacroSetClass->IgnoredFileProblem().empty()) {
        // Told once, from the running window: the next start finds the new file.
        const QString text = tr8("The macro database could not be used") + QStringLiteral(" (%1). ").arg(QString::fromStdString(FMacroSetClass->IgnoredFileProblem())) +
                             tr8("It was kept as") + QStringLiteral(" \"%1\"; ").arg(QString::fromStdString(FMacroSetClass->KeptCopy().string())) +
                             tr8("the default macros are used.");
        // A zero delay shows the warning once the event loop runs, so the window is already built
        // and can be its parent.
        QTimer::singleShot(0, this, [this, text] { ui::ShowWarningDialog(tr8("Warning"), text, {}, this); });
    }
    // Wiring needs both the MAIN page's slot buttons and the opened macro database, so it comes
    // after both.
    wireButtonFunctionMenu();
    FCurrentMacro = 0;
    ShowPage(0);
    state_->LoadFromCurrentProfile();
    {
        // Filling and selecting the entry are no choice of the user's.
        const QSignalBlocker quiet(PopBoxLanguage);
        // The item data is the language table index, not the row. Tables without a long name are
        // skipped: if table 1 has none, table 2 sits in row 1 with data 2.
        for (const LanguageTable& t : uiLanguage1->languages().tables()) {
            const QString name = ui::TuiLanguage::GetLanguageLongNameByShortID(QString::fromStdString(t.id));
            if (!name.isEmpty()) PopBoxLanguage->addItem(name, uiLanguage1->languages().indexOf(t.id));
        }
        ApplyLanguage();
        // If the stored language is not listed, findData returns -1 and the box shows no entry.
        PopBoxLanguage->setCurrentIndex(PopBoxLanguage->findData(int(dm_.FAllProfileSettingInfo.CurrentLanguage)));
    }
    loadPaths();
    if (RebuildMacroMenu) RebuildMacroMenu();
    RefreshAllPages();
    if (const auto arrow = ui::skinArrowCursor()) setCursor(*arrow);
    if (const auto hand = ui::skinHandCursor())
        for (QAbstractButton* b : findChildren<QAbstractButton*>()) b->setCursor(*hand);
    // The loading above is the starting state, not an edit, so it must not leave the window asking
    // to save.
    state_->unsavedChanges = false;
    // The stored buttons may name macros of another set or database than the one opened.
    QTimer::singleShot(0, this, [this] {
        // The deferred call lets the window finish building before a rebind runs, since a rebind
        // may open a dialog parented to it.
        if (RebindButtonMacros) RebindButtonMacros();
    });
}

TOrnCfgMain::~TOrnCfgMain() {
    delete applier_;  // waits for device work, which uses the members below
    applier_ = nullptr;
    // Reading from the mouse stops only after the apply controller's work has ended.
    if (uiHIDData1) uiHIDData1->HidStopRead();
}

void TOrnCfgMain::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (background_.isNull()) {
        p.fillRect(rect(), QColor(24, 24, 27));
        p.setPen(QColor(200, 30, 10));
        // The fallback frame is drawn one pixel inside, so its right and bottom edges stay
        // visible.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
        p.drawPixmap(rect(), background_);
    }
}

// Dragging the background or the title area moves the window through the window system, which
// works on X11 and Wayland alike; where the system refuses, the window follows the drag itself.
void TOrnCfgMain::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && windowHandle()) {
        dragOffset_.reset();
        // A press stores the pointer's offset from the window only when the system refuses the
        // move. With the pointer at (500,300) and the window at (400,200), the offset is
        // (100,100), and a move to (520,310) places the window at (420,210).
        if (!windowHandle()->startSystemMove()) dragOffset_ = e->globalPosition().toPoint() - pos();
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void TOrnCfgMain::mouseMoveEvent(QMouseEvent* e) {
    // The window follows only while the left button is held, so a release outside the window
    // cannot leave it stuck to the pointer.
    if (dragOffset_ && (e->buttons() & Qt::LeftButton)) move(e->globalPosition().toPoint() - *dragOffset_);
    QWidget::mouseMoveEvent(e);
}

void TOrnCfgMain::mouseReleaseEvent(QMouseEvent* e) {
    dragOffset_.reset();
    QWidget::mouseReleaseEvent(e);
}

bool TOrnCfgMain::eventFilter(QObject* watched, QEvent* event) {
    // The language is chosen with the mouse only.
    if (watched == PopBoxLanguage && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true swallows the key; Tab and Backtab pass through so focus can still leave
        // the box.
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TOrnCfgMain::guarded(const std::function<void()>& f) {
    // Only std::exception is caught; anything else still propagates to the caller.
    try {
        f();
    } catch (const std::exception& e) {
        // The file and registry layer's errors, reported as the program's default handler would.
        ui::ShowWarningDialog(tr8("Error"), QString::fromUtf8(e.what()), {}, this);
    }
}

// ---- pages and language ----

void TOrnCfgMain::ShowPage(int page) {
    ui::SkinButton* tabs[] = {BtnMainConfig, BtnCPI, BtnColor, BtnUpdate, BtnAuto};
    for (int i = 0; i < 5; ++i) tabs[i]->setChecked(i == page);
    Pages->setCurrentIndex(page);
    // Chosen from the keyboard or by a screen reader: the page shown and its place are said.
    if (std::find(std::begin(tabs), std::end(tabs), QApplication::focusWidget()) != std::end(tabs))
        ui::Announce(QApplication::focusWidget(),
                           ui::Translate(QStringLiteral("%1 page shown, %2 of %3")).arg(tabs[page]->text()).arg(page + 1).arg(5));
}

void TOrnCfgMain::ApplyLanguage() {
    const int wanted = dm_.FAllProfileSettingInfo.CurrentLanguage;
    const QString id = uiLanguage1->GetLanguageShortIDByIndex(wanted);
    // The language is switched only when the stored index names a language and that language
    // differs from the current one.
    if (!id.isEmpty() && uiLanguage1->Lang() != id) uiLanguage1->setLang(id);
    uiLanguage1->translateComponent(this, true);
    ui::SwitchImageDataBaseLanguage(ui::ImageDataBase(), QString::fromStdString(ui::currentLanguageId()));
    // The function menu's font family follows the language from the start on.
    const QString family = ui::menuFontFamilyForLanguage(QString::fromStdString(ui::currentLanguageId()));
    if (!family.isEmpty()) uiMenuEx1->Parameters = ui::buttonFunctionMenuParams(family);
    assignImages();
    setWindowTitle(tr8("Mouse Config"));
    // The application display name follows the translated title, so the window system shows the
    // title in the chosen language.
    QApplication::setApplicationDisplayName(windowTitle());
    updateAccessibleNames();
}

void TOrnCfgMain::updateAccessibleNames() { RetranslateAccessibleNames(this); }

void TOrnCfgMain::PopBoxLanguageChange(int entry) {
    // Qt reports -1 when the box has no current entry, and then nothing changes.
    if (entry < 0) return;
    guarded([&] {
        const int i = PopBoxLanguage->itemData(entry).toInt();
        const QString id = uiLanguage1->GetLanguageShortIDByIndex(i);
        uiLanguage1->setLang(id);
        const QString family = ui::menuFontFamilyForLanguage(id);
        if (!family.isEmpty()) uiMenuEx1->Parameters = ui::buttonFunctionMenuParams(family);
        dm_.FAllProfileSettingInfo.CurrentLanguage = static_cast<Byte>(i);
        // The choice is stored at once, and a storage error is shown by guarded.
        dm_.SaveBackAllProfileSettingInfo();
        ApplyLanguage();
        MainPage->RefreshButtonCaptions();
        if (RebuildMacroMenu) RebuildMacroMenu();
        // The monitor is sent the language table index, not the box row.
        if (const auto mon = findWindow(kMonitorClass, "")) endpoint_->send(*mon, {kMsgLanguageChanged, i, 0});
        state_->unsavedChanges = true;
    });
}

void TOrnCfgMain::RefreshAllPages() {
    uiCommandSetting1.SetData(&dm_.FAllProfileSettingInfo, sizeof dm_.FAllProfileSettingInfo);
}

void TOrnCfgMain::loadPaths() {
    // FProfileIndex must be a valid index into ProfileSettingList; nothing here checks it.
    const TProfileSetting& s = dm_.FProfileSettingGroup.ProfileSettingList[dm_.FProfileIndex];
    FProfilePath = QString::fromStdString(wideToUtf8(s.FilePath));
    FMacroPath = QString::fromStdString(wideToUtf8(s.MacroPath));
}

void TOrnCfgMain::onButtonSlotClicked(int slot) { FSelectedButtonIndex = slot; }

void TOrnCfgMain::wireButtonFunctionMenu() {
    ui::TButtonFunctionMenu& m = *ButtonFunctionMenu;
    m.OnSettingsChanged = [this] { state_->unsavedChanges = true; };
    std::array<QAbstractButton*, kAssignableSlots> slotButtons{};
    for (int i = 0; i < kAssignableSlots; ++i) slotButtons[static_cast<std::size_t>(i)] = MainPage->BtnSet[static_cast<std::size_t>(i)];
    m.SetMacroDatabase(FMacroSetClass.get());
    m.AttachSlots(slotButtons);
    m.OnMacroManager = [this](int slot) {
        FSelectedButtonIndex = slot;
        // The counter is raised before the manager opens and lowered in its close callback.
        // refreshStateControls runs after each change, so the controls stay off while any manager
        // is open.
        ++macroManagersOpen_;
        ui::OpenMacroManagerPath(*ButtonFunctionMenu, dm_, *FMacroSetClass, slot, this, MacroManagerOpener,
                                 [this](bool changed) {
                                     --macroManagersOpen_;
                                     if (changed) state_->unsavedChanges = true;
                                     refreshStateControls();
                                 });
        refreshStateControls();
    };
    MainPage->SlotCaption = [this](const TBUTTONFUNCINFO& b, int) { return ButtonFunctionMenu->CaptionOf(b); };
    RebuildMacroMenu = [this] { ButtonFunctionMenu->RebuildMacroMenu(); };
    RebindButtonMacros = [this] {
        // Profiles are marked unsaved only when a rebind actually changed a button.
        if (ui::RebindAllProfiles(*ButtonFunctionMenu, dm_, *FMacroSetClass, this)) state_->unsavedChanges = true;
    };
}

// ---- showing, closing, the monitor ----

void TOrnCfgMain::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events, such as a restore from minimized, come from the window system and
    // do not start the monitor again.
    if (!e->spontaneous()) FormShow();
}

void TOrnCfgMain::FormShow() {
    if (const auto mon = findWindow(kMonitorClass, "")) {
        // If a monitor already runs, it is brought to the front instead of a second one being
        // started.
        postMessage(*mon, {kMsgSetForeground, 0, 0});
        return;
    }
    if (options_.monitorProgram == "-") return;
    const std::filesystem::path program =
        options_.monitorProgram.empty() ? programFolder() / "OrnMon" : options_.monitorProgram;
    // Never waited for; a failed start is not reported.
    QProcess::startDetached(QString::fromStdString(program.string()), {},
                            QString::fromStdString(programFolder().string()));
}

void TOrnCfgMain::closeEvent(QCloseEvent* e) {
    if (applier_ && applier_->busy()) {
        // The work ends within its bounds; the window closes then.
        closeWhenIdle_ = true;
        e->ignore();
        return;
    }
    // A close from the window system asks as the close button does.
    if (!closing_) {
        // closing_ makes the question asked once: BtnCancelClick and OnEndProgram set it before
        // calling close(), so this event does not ask a second time.
        closing_ = true;
        SaveQuestion();
    }
    e->accept();
}

void TOrnCfgMain::BtnCancelClick() {
    closing_ = true;
    SaveQuestion();
    close();
}

void TOrnCfgMain::BtnCloseClick() { BtnCancelClick(); }

}  // namespace orn
