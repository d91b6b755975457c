#include "monitor/OrnMonMain.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <algorithm>

#include "common/device/DeviceProtocol.h"
#include "common/device/DeviceTransaction.h"
#include "common/input/uiHook.h"
#include "common/storage/DMUnit.h"
#include "common/storage/Paths.h"
#include "common/storage/ProfileIdValue.h"
#include "common/storage/ProfileSession.h"
#include "common/storage/StorageError.h"
#include "common/storage/VendorCollection.h"
#include "common/ui/HookErrorBox.h"
#include "common/ui/MonitorLanguageTable.h"
#include "common/ui/Translate.h"
#include "common/ui/TuiLanguage.h"
#include "common/ui/messaging/WindowMessages.h"
#include "monitor/AboutPage.h"
#include "common/desktop/qt/DesktopNotices.h"
#include "common/desktop/qt/KWinFocusSource.h"
#include "common/desktop/qt/TrayWatch.h"
#include "monitor/core/InputReportHandler.h"
#include "monitor/core/ProfileNotice.h"
#include "common/desktop/X11FocusSource.h"

// Off unless QT_LOGGING_RULES="orn.monitor.debug=true": a debugger-only trace.
Q_LOGGING_CATEGORY(lcMonitor, "orn.monitor", QtWarningMsg)

namespace orn {

namespace {
constexpr int kRescanDelayMs = 1500;

QString tr8(const char* text) { return ui::Translate(QString::fromUtf8(text)); }
}  // namespace

TOrnMonMain::TOrnMonMain(TDM& dm, TOrnMonOptions options)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool), dm_(dm), focusChoice_(options.focusSource) {
    setObjectName("OrnMonMain");
    setWindowTitle(QString::fromUtf8(kMonitorCaption.data(), kMonitorCaption.size()));
    setFixedSize(504, 400);
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());

    endpoint_ = std::make_unique<LocalEndpoint>(
        LocalEndpoint::Options{std::string(kMonitorClass), std::string(kMonitorCaption), {}, {}},
        [this](const WindowMessage& m) { return WndProc(m); });
    endpointNotifier_ = new QSocketNotifier(endpoint_->fd(), QSocketNotifier::Read, this);
    connect(endpointNotifier_, &QSocketNotifier::activated, this, [this] { endpoint_->dispatch(); });

    MyPopupMenu = new QMenu(this);
    Config1 = MyPopupMenu->addAction("Config", this, &TOrnMonMain::Config1Click);
    About1 = MyPopupMenu->addAction("About", this, &TOrnMonMain::About1Click);
    About1->setVisible(false);
    Exit1 = MyPopupMenu->addAction("Exit", this, &TOrnMonMain::Exit1Click);
    TrayIcon1 = new QSystemTrayIcon(this);
    TrayIcon1->setContextMenu(MyPopupMenu);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) TrayIcon1Click();
    });

    TimerDeviceArrial = new QTimer(this);
    TimerDeviceArrial->setInterval(kRescanDelayMs);
    connect(TimerDeviceArrial, &QTimer::timeout, this, &TOrnMonMain::TimerDeviceArrialTimer);

    TuiHIDData::Options hid;
    hid.transport = options.hidTransport;
    hid.executor = &loop_;
    uiHIDData1 = std::make_unique<TuiHIDData>(hid);
    uiHIDData1->FastOnData = false;
    uiHIDData1->OnData = [this](const std::string& id, const std::string& path, Byte reportId, const Byte* data,
                                Word size) { uiHIDData1Data(id, path, reportId, data, size); };

    uiHIDEvent1 = std::make_unique<TuiHIDEvent>(options.presence);
    uiHIDEvent1->OnDeviceArrival = [this](TuiHIDEvent&) { uiHIDEvent1DeviceArrival(); };
    presenceNotifier_ = new QSocketNotifier(uiHIDEvent1->fd(), QSocketNotifier::Read, this);
    connect(presenceNotifier_, &QSocketNotifier::activated, this, [this] { uiHIDEvent1->dispatch(); });

    ui::TuiLanguageOptions lang;
    lang.builtIn = &monitorBuiltInLanguages();
    uiLanguage1 = new ui::TuiLanguage(this, lang);
    ui::ShowHookLibraryErrorsInMessageBox();
    uiHook1 = std::make_unique<TuiHook>(loop_, this);  // created with the window, never started

    about_ = new AboutPage(this, [this] { hide(); });
    audio_ = std::make_unique<TMicrophoneMute>(
        [this](std::string_view text) {
            QMessageBox::warning(this, QString(), QString::fromUtf8(text.data(), static_cast<int>(text.size())));
        },
        options.mixer ? std::move(options.mixer) : makeAlsaMicrophoneMixer());

    notices_ = new TDesktopNotices(QDBusConnection::sessionBus(), this);
    notices_->OnOpenSettings = [this] { Config1Click(); };
    dwellTimer_ = new QTimer(this);
    dwellTimer_->setSingleShot(true);
    connect(dwellTimer_, &QTimer::timeout, this, [this] { auto_->DwellElapsed(); });
    TAutoProfileSwitcher::Hooks hooks;
    hooks.startTimer = [this](std::chrono::milliseconds ms) { dwellTimer_->start(ms); };
    hooks.stopTimer = [this] { dwellTimer_->stop(); };
    hooks.switchTo = [this](int profile) { switchProfileForApplication(profile); };
    auto_ = std::make_unique<TAutoProfileSwitcher>(hooks, dm_.FProfileIndex);

    // FormCreate
    ApplyLanguageAndTexts();
    audio_->SetUpEndpoint();
    loadSettings();
    TrayIcon1->setIcon(monitorIcon());
    TrayIcon1->setVisible(true);
    watchForTray(std::move(options.trayAppeared));
}

// Without a tray the monitor keeps working and says once how to reach it. On X11 Qt shows the
// icon by itself when an X11 tray appears; a StatusNotifier host that appears later is handed
// to `trayAppeared`.
void TOrnMonMain::watchForTray(std::function<void()> trayAppeared) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) return;
    AnnounceNoTray(tr8("ORN Quellrider TZ740 Gaming Mouse Monitor"), tr8(kNoTrayText));
    trayWatch_ = new TrayWatch(this);
    connect(trayWatch_, &TrayWatch::hostAppeared, this, [this, trayAppeared] {
        if (QSystemTrayIcon::isSystemTrayAvailable() || !trayAppeared) return;
        trayWatch_->disconnect(this);
        trayAppeared();
    });
}

// FormDestroy: no reader may outlive the window.
TOrnMonMain::~TOrnMonMain() {
    if (uiHIDData1) uiHIDData1->HidStopRead();
    stopFocusSource();
}

void TOrnMonMain::ApplyLanguageAndTexts() {
    const int wanted = dm_.FAllProfileSettingInfo.CurrentLanguage;
    if (uiLanguage1->GetLanguageIndexByShortID(uiLanguage1->Lang()) != wanted)
        uiLanguage1->setLang(uiLanguage1->GetLanguageShortIDByIndex(wanted));
    Config1->setText(tr8("Config"));
    About1->setText(tr8("About"));
    Exit1->setText(tr8("Exit"));
    TrayIcon1->setToolTip(tr8("ORN Quellrider TZ740 Gaming Mouse Driver"));
    QApplication::setApplicationDisplayName(tr8("ORN Quellrider TZ740 Gaming Mouse Monitor"));
    about_->retranslate(ui::currentLanguageId());
    notices_->settingsCaption = tr8("Open settings");
}

// ---- device arrival and re-scan ----

void TOrnMonMain::uiHIDEvent1DeviceArrival() {
    // Arrivals within the interval merge into one re-scan.
    TimerDeviceArrial->stop();
    TimerDeviceArrial->start();
}

void TOrnMonMain::TimerDeviceArrialTimer() {
    TimerDeviceArrial->stop();
    ++rescans_;
    uiHIDData1->HidStopRead();
    QCoreApplication::processEvents();
    QThread::msleep(50);
    const VendorUsagePair pair = VendorCollectionUsage();
    uiHIDData1->HidFindAndReadDevice(USAGE_AND_PAGE{pair.usage, pair.usagePage}, "*");
}

void TOrnMonMain::uiHIDData1Data(const std::string&, const std::string&, Byte reportId, const Byte* data, Word size) {
    const auto code = recogniseInputReport(reportId, std::span<const Byte>(data, size));
    if (!code) return;
    if (reportId == 7) qCDebug(lcMonitor).noquote() << "KeyIndex = " + QString::number(*code) + " postmessage record!";
    endpoint_->postToSelf({kMsgDeviceInput, *code, 1});
}

// ---- messages ----

std::int64_t TOrnMonMain::WndProc(const WindowMessage& m) {
    try {
        switch (m.message) {
        case kMsgProfilesChanged:
            reloadProfiles();
            loadSettings();
            auto_->ProfileChanged(dm_.FProfileIndex);
            // Outside readers expect a slot; a sender's stray value must not become one. When
            // "ProfileID" already records the stored current profile and the sender names another,
            // a switch stored after the sender's (the automatic one waiting for its apply) is newer.
            if (TDM::IsProfileIndexInRange(static_cast<int>(std::clamp<std::int64_t>(m.lParam, -1, 5))) &&
                (m.lParam == dm_.FProfileIndex ||
                 dm_.Store().readDword(kProfileIdKey, kProfileIdValueName) != static_cast<std::uint32_t>(dm_.FProfileIndex)))
                WriteProfileIDValue(dm_.Store(), static_cast<std::uint32_t>(m.lParam));
            return 1;
        case kMsgLanguageChanged:
            // Only the language changed: the current profile stays as it is.
            dm_.LoadAllProfileInfoFromRegistry();
            ApplyLanguageAndTexts();
            loadSettings();
            return 1;
        case kMsgDeviceInput:
            onDeviceInput(m.wParam);
            return 0;
        case kMsgWatchMouseEvents:
            return watchers_.handle(m);
        case kMsgCloseConfig:  // "OrnMon --quit"
            Exit1Click();
            return 1;
        case kMsgShowWindow:
            if (m.wParam != 0) show();
            return 0;
        case kMsgSetForeground:
            if (isVisible()) {
                raise();
                activateWindow();
            }
            return 0;
        default:
            return 0;
        }
    } catch (const StorageError& e) {
        showStorageError(e);
        return 0;
    }
}

void TOrnMonMain::reloadProfiles() {
    dm_.LoadProfileGroupSettingInfoFromRegistry();
    dm_.LoadAllProfileInfoFromRegistry();
    dm_.SwitchToProfile(dm_.FAllProfileSettingInfo.CurrentGame);
    dm_.LoadCurrentProfileInfoFromRegistry();
}

void TOrnMonMain::onDeviceInput(std::int64_t wParam) {
    const DeviceInputAction action = actionForDeviceInput(wParam, dm_.FCurrentProfileInfo);
    if (wParam >= 0 && wParam < kProfileCodeBase) watchers_.publish(MouseEventKind::ButtonPressed, wParam);
    if (action.kind == DeviceInputAction::Kind::ToggleMicrophone) {
        MicrophoneMute();
        watchers_.publish(MouseEventKind::MuteToggled, wParam);
    } else if (action.kind == DeviceInputAction::Kind::SwitchProfile) {
        watchers_.publish(MouseEventKind::ProfileChanged, action.profile);
        auto_->ProfileChanged(action.profile);
        showProfileNotice(action.profile);
        WriteProfileIDValue(dm_.Store(), static_cast<std::uint32_t>(action.profile));
        if (const auto cfg = findWindow(kConfigClass, ""))
            endpoint_->send(*cfg, {kMsgMouseProfileSwitched, action.profile, 0});
    }
}

void TOrnMonMain::MicrophoneMute() {
    const std::optional<bool> muted = audio_->MicrophoneMute();
    if (!muted || !settings_.ShowNotices) return;
    TDesktopNotices::Notice n;
    n.summary = tr8(*muted ? "Microphone muted" : "Microphone on");
    n.icon = QLatin1String(*muted ? "microphone-sensitivity-muted" : "audio-input-microphone");
    notices_->show(TDesktopNotices::Kind::Microphone, n);
}

// ---- notices and automatic profiles ----

void TOrnMonMain::showProfileNotice(int profile) {
    if (!settings_.ShowNotices) return;
    // The stored profile as this monitor loaded it; the mouse itself is never asked.
    auto stored = std::make_unique<TMouseProfileInfo>();
    if (!dm_.ReadProfileInfo(*stored, profile)) return;
    TDesktopNotices::Notice n;
    n.summary = tr8(("Profile" + std::to_string(profile + 1)).c_str());
    QStringList plain, marked;
    for (const CpiLevelText& level : ProfileNoticeLevels(stored->ConfigInfo)) {
        const QString text = tr8(("DPI" + std::to_string(level.level + 1)).c_str()) + QLatin1Char(' ') +
                             QString::fromStdString(level.value);
        plain << (level.active ? text + QStringLiteral(" \u25C0") : text);
        marked << (level.active ? QStringLiteral("<b>%1</b>").arg(text.toHtmlEscaped()) : text.toHtmlEscaped());
    }
    n.body = plain.join(QStringLiteral(" \u00B7 "));
    n.markupBody = marked.join(QStringLiteral(" \u00B7 "));
    n.icon = QStringLiteral("input-mouse");
    n.settingsAction = true;
    notices_->show(TDesktopNotices::Kind::Profile, n);
}

void TOrnMonMain::loadSettings() {
    settings_ = LoadMonitorSettings(dm_.Store(), dm_.FOptionsFromConfigFile.ProfileRegFolder);
    auto_->SetRules(settings_.Rules, settings_.AutoProfile);
    updateFocusSource();
}

// A source runs only while a rule can act: without rules the monitor does not follow the focus.
void TOrnMonMain::updateFocusSource() {
    const bool wanted = settings_.AutoProfile && !settings_.Rules.empty();
    if (!wanted) {
        stopFocusSource();
        return;
    }
    if (focus_ || kwin_) return;
    const FocusSourceKind kind = focusChoice_.value_or(ChooseFocusSource(FocusSourceEnvironment::FromProcess()));
    const auto onFocus = [this](const FocusedApplication& app) { auto_->FocusChanged(app); };
    if (kind == FocusSourceKind::X11 || kind == FocusSourceKind::XWayland) {
        focus_ = X11FocusSource::open();
        if (!focus_) return;
        focus_->OnFocus = onFocus;
        focusNotifier_ = new QSocketNotifier(focus_->fd(), QSocketNotifier::Read, this);
        connect(focusNotifier_, &QSocketNotifier::activated, this, [this] {
            if (!focus_->dispatch()) stopFocusSource();  // the display closed
        });
        runningSource_ = kind;
        focus_->reportCurrent();
    } else if (kind == FocusSourceKind::KWin) {
        kwin_ = new KWinFocusSource(QDBusConnection::sessionBus(),
                                    QString::fromStdString((runtimeFolder() / "orn").string()), this);
        kwin_->OnFocus = onFocus;
        runningSource_ = kind;
    }
}

void TOrnMonMain::stopFocusSource() {
    delete focusNotifier_;
    focusNotifier_ = nullptr;
    focus_.reset();
    delete kwin_;
    kwin_ = nullptr;
    runningSource_ = FocusSourceKind::None;
}

// As a profile button does: through the configuration window when it is open (it writes the
// mouse and sends 0x1B7B back), else here.
void TOrnMonMain::switchProfileForApplication(int profile) {
    try {
        if (const auto cfg = findWindow(kConfigClass, "")) {
            endpoint_->send(*cfg, {kMsgMouseProfileSwitched, profile, 0});
            return;
        }
        // Stored and sent as one device transaction: after an apply that runs now, never inside it.
        const DeviceTransaction transaction;
        if (!transaction.held()) return;  // the mouse and the store stay as they are
        dm_.TakeStoredChanges();
        SwitchStoredProfile(dm_, profile);
        // An absent mouse misses this; it gets the profile at the next apply.
        (void)WriteActiveProfileToDevice(*uiHIDData1, profile);
    } catch (const StorageError& e) {
        showStorageError(e);
    }
}

// A registry failure must not end the resident monitor; the user sees it, the loop goes on.
void TOrnMonMain::showStorageError(const std::exception& e) {
    auto* box = new QMessageBox(QMessageBox::Critical, QString(), QString::fromUtf8(e.what()), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

// ---- tray ----

void TOrnMonMain::TrayIcon1Click() { Config1Click(); }

void TOrnMonMain::Config1Click() {
    if (const auto cfg = findWindow("", kConfigCaption)) {
        postMessage(*cfg, {kMsgShowWindow, 1, 0});
        postMessage(*cfg, {kMsgSetForeground, 0, 0});
        return;
    }
    const QString folder = QString::fromStdString(programFolder().string());
    QProcess::startDetached(folder + "/OrnCfg", {}, folder);  // a failed start is not reported
}

void TOrnMonMain::About1Click() {
    show();
    QCoreApplication::processEvents();
    QThread::msleep(50);
    raise();
    activateWindow();
}

void TOrnMonMain::Exit1Click() {
    if (const auto cfg = findWindow("", kConfigCaption)) postMessage(*cfg, {kMsgCloseConfig, 0, 0});
    QCoreApplication::quit();
}

}  // namespace orn
