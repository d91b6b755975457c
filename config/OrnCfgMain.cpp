#include "config/OrnCfgMain.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include "common/device/DeviceProtocol.h"
#include "common/records/WideText.h"
#include "common/storage/DMUnit.h"
#include "common/storage/Paths.h"
#include "common/storage/ProfileFiles.h"
#include "common/storage/ProfileIdValue.h"
#include "common/storage/StorageError.h"
#include "common/ui/SkinPaths.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/TImageDataBase.h"
#include "common/ui/TMenuParams.h"
#include "common/ui/Translate.h"
#include "common/ui/TuiLanguage.h"
#include "common/ui/TuiMenuEx.h"
#include "config/ButtonFunctionMenu.h"
#include "common/ui/WarningDialog.h"
#include "common/ui/messaging/WindowMessages.h"
#include "config/AccessibleNames.h"
#include "config/MacroManagerPath.h"
#include "config/ApplySequence.h"
#include "config/DpiPage.h"
#include "config/InfoPage.h"
#include "config/LightPage.h"
#include "config/MainPage.h"
#include "config/ProfileFileDialogs.h"
#include "macros/MacroFirstStart.h"
#include "macros/uiMacroSetClass.h"

namespace orn {

namespace {

constexpr int kWidth = 801;
constexpr int kHeight = 638;
constexpr int kTitleHeight = 46;

QString tr8(const char* text) { return ui::Translate(QString::fromUtf8(text)); }

void pump() { QCoreApplication::processEvents(); }

// Pauses of the device writes keep the window's events running.
void pauseWithEvents(std::chrono::milliseconds d) {
    QEventLoop wait;
    QTimer::singleShot(d, &wait, &QEventLoop::quit);
    wait.exec();
}

ui::SkinButton* makeButton(QWidget* parent, const char* name, const char* text, const QRect& where,
                           const char* style) {
    auto* b = new ui::SkinButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setGeometry(where);
    b->setFocusPolicy(Qt::StrongFocus);
    ui::setStyleName(b, style);
    return b;
}

}  // namespace

TOrnCfgMain::TOrnCfgMain(TDM& dm, TOrnCfgOptions options)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Window), dm_(dm), options_(std::move(options)) {
    setObjectName("TOrnCfgMain");
    setWindowTitle(QString::fromUtf8(kConfigCaption.data(), kConfigCaption.size()));
    setFixedSize(kWidth, kHeight);
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());

    TuiHIDData::Options hid;
    hid.transport = options_.hidTransport;
    hid.executor = &loop_;
    uiHIDData1 = std::make_unique<TuiHIDData>(hid);
    state_ = std::make_unique<CfgWindowState>(dm_, *uiHIDData1);
    if (!options_.desktop) options_.desktop = systemDesktopSettingsSink();

    endpoint_ = std::make_unique<LocalEndpoint>(
        LocalEndpoint::Options{std::string(kConfigClass), std::string(kConfigCaption), {}, {}},
        [this](const WindowMessage& m) { return WndProc(m); });
    endpointNotifier_ = new QSocketNotifier(endpoint_->fd(), QSocketNotifier::Read, this);
    connect(endpointNotifier_, &QSocketNotifier::activated, this, [this] { endpoint_->dispatch(); });

    uiHIDEvent1 = std::make_unique<TuiHIDEvent>(options_.presence);
    uiHIDEvent1->OnDeviceArrival = [this](TuiHIDEvent&) { uiHIDEvent1DeviceArrival(); };
    presenceNotifier_ = new QSocketNotifier(uiHIDEvent1->fd(), QSocketNotifier::Read, this);
    connect(presenceNotifier_, &QSocketNotifier::activated, this, [this] { uiHIDEvent1->dispatch(); });

    uiLanguage1 = new ui::TuiLanguage(this);
    ButtonFunctionMenu = new ui::TButtonFunctionMenu(dm_, this);
    uiMenuEx1 = &ButtonFunctionMenu->uiMenuEx1;

    TimerProcess = new QTimer(this);
    TimerProcess->setInterval(ProgressSequence::kFastStepMs);
    connect(TimerProcess, &QTimer::timeout, this, &TOrnCfgMain::TimerProcessTimer);
    Timer2 = new QTimer(this);
    Timer2->setInterval(500);
    connect(Timer2, &QTimer::timeout, this, &TOrnCfgMain::Timer2Timer);
    OnEndProgram = [this] {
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
    for (QWidget* p : std::initializer_list<QWidget*>{MainPage, DpiPage, LightPage, InfoPage}) Pages->addWidget(p);
    connect(MainPage, &TMainPage::buttonSlotClicked, this, &TOrnCfgMain::onButtonSlotClicked);
    buildProfileBar();
    buildCommands();

    // FormCreate
    ui::applyStyleFile(this, kMainStyleFile);
    ui::setStyleName(this, "mainback");
    FMacroSetClass = std::make_unique<TuiMacroSetClass>();
    OpenMacroDatabase(*FMacroSetClass, dm_);
    wireButtonFunctionMenu();
    FCurrentMacro = 0;
    ShowPage(0);
    state_->LoadFromCurrentProfile();
    {
        // Filling and selecting the entry are no choice of the user's.
        const QSignalBlocker quiet(PopBoxLanguage);
        for (const LanguageTable& t : uiLanguage1->languages().tables()) {
            const QString name = ui::TuiLanguage::GetLanguageLongNameByShortID(QString::fromStdString(t.id));
            if (!name.isEmpty()) PopBoxLanguage->addItem(name, uiLanguage1->languages().indexOf(t.id));
        }
        ApplyLanguage();
        PopBoxLanguage->setCurrentIndex(PopBoxLanguage->findData(int(dm_.FAllProfileSettingInfo.CurrentLanguage)));
    }
    loadPaths();
    if (RebuildMacroMenu) RebuildMacroMenu();
    RefreshAllPages();
    if (const auto arrow = ui::skinArrowCursor()) setCursor(*arrow);
    if (const auto hand = ui::skinHandCursor())
        for (QAbstractButton* b : findChildren<QAbstractButton*>()) b->setCursor(*hand);
    state_->unsavedChanges = false;
    state_->reportRateChanged = false;
}

TOrnCfgMain::~TOrnCfgMain() {
    if (uiHIDData1) uiHIDData1->HidStopRead();
}

// ---- layout ----

void TOrnCfgMain::buildTitleArea() {
    PopBoxLanguage = new QComboBox(this);
    PopBoxLanguage->setObjectName("PopBoxLanguage");
    PopBoxLanguage->setGeometry(560, 12, 140, 24);
    SetAccessibleSource(PopBoxLanguage, "Language");
    PopBoxLanguage->setFocusPolicy(Qt::StrongFocus);
    PopBoxLanguage->installEventFilter(this);
    ui::setStyleName(PopBoxLanguage, "languagebox");
    connect(PopBoxLanguage, &QComboBox::currentIndexChanged, this, &TOrnCfgMain::PopBoxLanguageChange);

    BtnHelp = makeButton(this, "BtnHelp", "?", QRect(710, 11, 24, 24), "MyStateBtn");
    SetAccessibleSource(BtnHelp, "Help");
    connect(BtnHelp, &QPushButton::clicked, this, [this] { InfoPage->OpenManual(false); });
    BTNMIN = makeButton(this, "BTNMIN", "", QRect(740, 11, 24, 24), "MyStateBtn");
    SetAccessibleSource(BTNMIN, "Minimize");
    connect(BTNMIN, &QPushButton::clicked, this, [this] { showMinimized(); });
    BtnClose = makeButton(this, "BtnClose", "", QRect(768, 11, 24, 24), "MyStateBtn");
    SetAccessibleSource(BtnClose, "Close");
    connect(BtnClose, &QPushButton::clicked, this, &TOrnCfgMain::BtnCloseClick);

    const char* tabs[] = {"MAIN", "DPI", "LIGHT", "INFO"};
    const char* names[] = {"BtnMainConfig", "BtnCPI", "BtnColor", "BtnUpdate"};
    ui::SkinButton** fields[] = {&BtnMainConfig, &BtnCPI, &BtnColor, &BtnUpdate};
    for (int page = 0; page < 4; ++page) {
        auto* b = makeButton(this, names[page], tabs[page], QRect(20 + page * 126, 54, 120, 34), "tabbutton");
        b->setCheckable(true);
        b->setProperty("tag", page);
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

    for (int k = 0; k < 5; ++k) {
        const QByteArray name = "BtnProfile" + QByteArray::number(k + 1);
        const QByteArray text = "Profile" + QByteArray::number(k + 1);
        auto* b = makeButton(this, name.constData(), text.constData(), QRect(14 + k * 100, 573, 96, 28), "MyButton2");
        b->setCheckable(true);
        b->setProperty("tag", k);
        connect(b, &QPushButton::clicked, this, [this, k] { BtnProfileClick(k); });
        BtnProfile[k] = b;
    }
    BtnLoad = makeButton(this, "BtnLoad", "Load File", QRect(579, 573, 100, 28), "MyStateBtn");
    BtnSave = makeButton(this, "BtnSave", "Save As", QRect(687, 573, 100, 28), "MyStateBtn");
    BtnRestor = makeButton(this, "BtnRestor", "Restore", QRect(14, 605, 110, 28), "MyStateBtn");
    BtnRestoreAll = makeButton(this, "BtnRestoreAll", "Restore All", QRect(130, 605, 110, 28), "MyStateBtn");
    BtnOK = makeButton(this, "BtnOK", "OK", QRect(471, 605, 100, 28), "MyStateBtn");
    BtnCancel = makeButton(this, "BtnCancel", "Cancel", QRect(579, 605, 100, 28), "MyStateBtn");
    BtnApply = makeButton(this, "BtnApply", "Apply", QRect(687, 605, 100, 28), "MyStateBtn");
    connect(BtnLoad, &QPushButton::clicked, this, &TOrnCfgMain::BtnLoadMouseUp);
    connect(BtnSave, &QPushButton::clicked, this, &TOrnCfgMain::BtnSaveMouseUp);
    connect(BtnRestor, &QPushButton::clicked, this, &TOrnCfgMain::BtnRestorClick);
    connect(BtnRestoreAll, &QPushButton::clicked, this, &TOrnCfgMain::BtnRestorAllClick);
    connect(BtnOK, &QPushButton::clicked, this, &TOrnCfgMain::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TOrnCfgMain::BtnCancelClick);
    connect(BtnApply, &QPushButton::clicked, this, &TOrnCfgMain::BtnApplyClick);
}

// The page refresh, in the order the pages depend on.
void TOrnCfgMain::buildCommands() {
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
    const auto file = languageImageFolder(imagesFolder(), ui::currentLanguageId()) / "design" / "main-back.png";
    background_ = QPixmap(QString::fromStdString(file.string()));
    update();
}

void TOrnCfgMain::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (background_.isNull()) {
        p.fillRect(rect(), QColor(24, 24, 27));
        p.setPen(QColor(200, 30, 10));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
        p.drawPixmap(rect(), background_);
    }
}

// Dragging the background or the title area moves the window through the window system, which
// works on X11 and Wayland alike.
void TOrnCfgMain::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

bool TOrnCfgMain::eventFilter(QObject* watched, QEvent* event) {
    // The language is chosen with the mouse only.
    if (watched == PopBoxLanguage && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return true;
    }
    return QWidget::eventFilter(watched, event);
}

template <class F>
void TOrnCfgMain::guarded(F f) {
    try {
        f();
    } catch (const std::exception& e) {
        // The file and registry layer's errors, reported as the program's default handler would.
        ui::ShowWarningDialog(tr8("Error"), QString::fromUtf8(e.what()), {}, this);
    }
}

// ---- pages and language ----

void TOrnCfgMain::ShowPage(int page) {
    ui::SkinButton* tabs[] = {BtnMainConfig, BtnCPI, BtnColor, BtnUpdate};
    for (int i = 0; i < 4; ++i) tabs[i]->setChecked(i == page);
    Pages->setCurrentIndex(page);
}

void TOrnCfgMain::ApplyLanguage() {
    const int wanted = dm_.FAllProfileSettingInfo.CurrentLanguage;
    const QString id = uiLanguage1->GetLanguageShortIDByIndex(wanted);
    if (!id.isEmpty() && uiLanguage1->Lang() != id) uiLanguage1->setLang(id);
    uiLanguage1->translateComponent(this, true);
    ui::SwitchImageDataBaseLanguage(ui::ImageDataBase(), QString::fromStdString(ui::currentLanguageId()));
    // The function menu's font family follows the language from the start on.
    const QString family = ui::menuFontFamilyForLanguage(QString::fromStdString(ui::currentLanguageId()));
    if (!family.isEmpty()) uiMenuEx1->Parameters = ui::buttonFunctionMenuParams(family);
    assignImages();
    QApplication::setApplicationDisplayName(tr8("Mouse Config"));
    updateAccessibleNames();
}

void TOrnCfgMain::updateAccessibleNames() { RetranslateAccessibleNames(this); }

void TOrnCfgMain::PopBoxLanguageChange(int entry) {
    if (entry < 0) return;
    guarded([&] {
        const int i = PopBoxLanguage->itemData(entry).toInt();
        const QString id = uiLanguage1->GetLanguageShortIDByIndex(i);
        uiLanguage1->setLang(id);
        const QString family = ui::menuFontFamilyForLanguage(id);
        if (!family.isEmpty()) uiMenuEx1->Parameters = ui::buttonFunctionMenuParams(family);
        dm_.FAllProfileSettingInfo.CurrentLanguage = static_cast<Byte>(i);
        dm_.SaveBackAllProfileSettingInfo();
        ApplyLanguage();
        MainPage->RefreshButtonCaptions();
        if (RebuildMacroMenu) RebuildMacroMenu();
        if (const auto mon = findWindow(kMonitorClass, "")) endpoint_->send(*mon, {kMsgLanguageChanged, i, 0});
        state_->unsavedChanges = true;
    });
}

void TOrnCfgMain::RefreshAllPages() {
    uiCommandSetting1.SetData(&dm_.FAllProfileSettingInfo, sizeof dm_.FAllProfileSettingInfo);
}

void TOrnCfgMain::loadPaths() {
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
        ui::RunMacroManagerPath(*ButtonFunctionMenu, dm_, *FMacroSetClass, slot, this, MacroManagerOpener);
    };
    MainPage->SlotCaption = [this](const TBUTTONFUNCINFO& b, int) { return ButtonFunctionMenu->CaptionOf(b); };
    RebuildMacroMenu = [this] { ButtonFunctionMenu->RebuildMacroMenu(); };
    RebindButtonMacros = [this] {
        if (ui::RebindAllProfiles(*ButtonFunctionMenu, dm_, *FMacroSetClass, this)) state_->unsavedChanges = true;
    };
}

// ---- showing, closing, the monitor ----

void TOrnCfgMain::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TOrnCfgMain::FormShow() {
    state_->reportRateChanged = false;
    if (const auto mon = findWindow(kMonitorClass, "")) {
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
    // A close from the window system asks as the close button does.
    if (!closing_) {
        closing_ = true;
        SaveQuestion();
    }
    Timer2->stop();
    TimerProcess->stop();
    e->accept();
}

void TOrnCfgMain::SaveQuestion() {
    if (!state_->unsavedChanges) return;
    if (ui::ShowWarningDialog(tr8("Warning"), tr8("The settings was changed, save the current setting anyway?"), {},
                              this) != ui::kDialogOK)
        return;
    guarded([&] {
        // The buttons follow the macros: both are saved or neither.
        FMacroSetClass->SaveMacroSetDB();
        dm_.SaveBackAllProfileSettingInfo();
        dm_.SaveCurrentProfileInfoToRegistry();
        dm_.SaveBackAllProfileInfo();
        dm_.SaveBackAllProfileInfoToFile();
        state_->unsavedChanges = false;
    });
}

void TOrnCfgMain::BtnCancelClick() {
    closing_ = true;
    SaveQuestion();
    close();
}

void TOrnCfgMain::BtnCloseClick() { BtnCancelClick(); }

// ---- messages ----

std::int64_t TOrnCfgMain::WndProc(const WindowMessage& m) {
    switch (m.message) {
    case kMsgCloseConfig:
        OnEndProgram();
        return 0;
    case kMsgMouseProfileSwitched:
        if (TDM::IsProfileIndexInRange(static_cast<int>(m.wParam)) && m.wParam == static_cast<int>(m.wParam)) BtnProfileClick(static_cast<int>(m.wParam));
        return 0;
    case kMsgSetCpiLevel:
        // Nothing is stored or sent: the mouse already uses that level.
        if (m.wParam < 0 || m.wParam >= kCpiPageLevels) return 0;
        state_->config().CurrentCPIIndex = static_cast<Integer>(m.wParam);
        DpiPage->RestyleLevelButtons();
        return 1;
    case kMsgShowWindow:
        if (m.wParam != 0) showNormal();
        return 0;
    case kMsgSetForeground:
        raise();
        activateWindow();
        return 0;
    default:
        return 0;
    }
}

void TOrnCfgMain::uiHIDEvent1DeviceArrival() { BtnApply->setEnabled(true); }

// ---- profile bar ----

void TOrnCfgMain::RefreshProfileButtons() {
    for (int k = 0; k < 5; ++k) BtnProfile[k]->setChecked(k == dm_.FProfileIndex);
}

void TOrnCfgMain::BtnProfileClick(int k) {
    guarded([&] {
        dm_.SwitchToProfile(k);
        dm_.SaveBackAllProfileSettingInfo();
        state_->LoadFromCurrentProfile();
        loadPaths();
        if (RebuildMacroMenu) RebuildMacroMenu();
        if (RebindButtonMacros) RebindButtonMacros();
        RefreshAllPages();
        // An absent mouse misses these; it gets the profile at the next apply.
        (void)WriteDeviceByte(*uiHIDData1, static_cast<Byte>(k), devmem::kActiveProfile);
        (void)SendProfileCommand(*uiHIDData1, 1, static_cast<Byte>(dm_.FAllProfileSettingInfo.CurrentGame));
        WriteProfileIDValue(dm_.Store(), static_cast<std::uint32_t>(k));
        if (const auto mon = findWindow(kMonitorClass, "")) endpoint_->send(*mon, {kMsgProfilesChanged, 1, k});
    });
    RefreshProfileButtons();
}

void TOrnCfgMain::BtnApplyClick() {
    BtnApply->setEnabled(false);
    ApplyToDevice();
    BtnApply->setEnabled(true);
}

void TOrnCfgMain::BtnOKClick() {
    BtnOK->setEnabled(false);
    if (ApplyToDevice()) Timer2->start();
    BtnOK->setEnabled(true);
}

void TOrnCfgMain::Timer2Timer() {
    if (progress_.visible()) return;
    Timer2->stop();
    closing_ = true;  // everything was saved by the apply
    close();
}

void TOrnCfgMain::TimerProcessTimer() {
    progress_.Tick();
    syncProgress();
    QCoreApplication::processEvents();
}

// The bar and the QTimer follow the progress sequence.
void TOrnCfgMain::syncProgress() {
    ProgressBarTime->setValue(progress_.value());
    ProgressBarTime->setVisible(progress_.visible());
    if (options_.manualTimers) return;
    const ProgressSequence::Timer& t = progress_.timer();
    if (!t.active) {
        TimerProcess->stop();
    } else if (!TimerProcess->isActive() || TimerProcess->interval() != t.intervalMs) {
        TimerProcess->start(t.intervalMs);
    }
}

bool TOrnCfgMain::ApplyToDevice() {
    bool ok = false;
    guarded([&] {
        ApplyTarget target{dm_, *uiHIDData1, state_->pointer, options_.desktop};
        ApplyHooks hooks;
        hooks.pump = pump;
        hooks.sleep = pauseWithEvents;
        hooks.rebindMacros = [this] { return ui::RebindBeforeApply(*ButtonFunctionMenu, dm_, *FMacroSetClass); };
        hooks.saveMacroDatabase = [this] { FMacroSetClass->SaveMacroSetDB(); };
        hooks.macroList = [this] { return FMacroSetClass->CurrentMacroKeyInfoList(); };
        hooks.clearUnsavedChanges = [this] { state_->unsavedChanges = false; };
        hooks.startProgress = [this] {
            progress_.Start(state_->reportRateChanged);
            if (!options_.manualTimers) TimerProcess->start(progress_.timer().intervalMs);
            syncProgress();
        };
        hooks.showWarning = [this](const std::string& title, const std::string& text) {
            ui::ShowWarningDialog(ui::Translate(QString::fromStdString(title)),
                                  ui::Translate(QString::fromStdString(text)), {}, this);
        };
        hooks.notifyMonitor = [this](int k) {
            if (const auto mon = findWindow(kMonitorClass, "")) endpoint_->send(*mon, {kMsgProfilesChanged, 1, k});
        };
        const ApplyResult result = orn::ApplyToDevice(target, hooks);
        if (result.outcome == ApplyOutcome::WritesFailed) {
            // Never shown as success: the refused reports stay marked and go again next time.
            ui::ShowWarningDialog2(tr8("Warning"), tr8("Not every setting reached the mouse."),
                                   tr8("Failed reports:") + QStringLiteral(" %1").arg(result.failedCount()), this);
        }
        ok = result.outcome == ApplyOutcome::Applied;
    });
    return ok;
}

void TOrnCfgMain::BtnRestorClick() {
    if (ui::ShowWarningDialog2(QStringLiteral("Reset This Profile"),
                               QStringLiteral("Are you sure you want to reset this profile ?"),
                               QStringLiteral("Reset the current profile back to factory setting."),
                               this) != ui::kDialogOK)
        return;
    guarded([&] {
        dm_.RestoreCurrentProfileInfoToDefault();
        if (RebuildMacroMenu) RebuildMacroMenu();
        const DevicePacing pacing{pump, pauseWithEvents};
        (void)WriteCPIBlockToDevice(*uiHIDData1, dm_.FCurrentProfileInfo, dm_.FProfileIndex, pacing);
        RefreshAllPages();
        state_->unsavedChanges = true;
    });
}

void TOrnCfgMain::BtnRestorAllClick() {
    if (ui::ShowWarningDialog2(QStringLiteral("Reset All Profiles"),
                               QStringLiteral("Are you sure you want to reset all Profiles back to factory settings  ?"),
                               QStringLiteral("Reset the current profile back to factory setting."),
                               this) != ui::kDialogOK)
        return;
    guarded([&] {
        dm_.RestoreAllProfileInfoToDefault();
        BtnProfileClick(4);
        const DevicePacing pacing{pump, pauseWithEvents};
        (void)WriteCPIBlockToDevice(*uiHIDData1, dm_.FCurrentProfileInfo, dm_.FProfileIndex, pacing);
    });
}

void TOrnCfgMain::BtnLoadMouseUp() {
    guarded([&] {
        const int result = LoadProfileFile(this, dm_, FProfilePath);
        if (result == kProfileFileLoaded) {
            if (RebindButtonMacros) RebindButtonMacros();
            if (RebuildMacroMenu) RebuildMacroMenu();
            RefreshAllPages();
        } else if (result == kProfileFileVersionIncorrect) {
            ui::ShowWarningDialog(tr8("Warning"), tr8(kProfileVersionIncorrectText), {}, this);
        }
    });
}

void TOrnCfgMain::BtnSaveMouseUp() {
    guarded([&] { SaveProfileFileAs(this, dm_, FProfilePath); });
}

}  // namespace orn
