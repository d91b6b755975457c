/*
 * Builds and wires the monitor's hidden main window. The message endpoint is created first, then
 * the input and the profile writer that needs both, then the language, hook, about page,
 * microphone, notices and automatic profiles. Only after all of that does the constructor apply
 * texts, set up the microphone, load settings and show the tray icon. Mouse codes from
 * MonitorInput and messages from other programs both meet in onDeviceInput. profilesChanged and
 * languageChanged reload from the store, and the automatic profiles and the stored profile id
 * follow. Store failures open a non-modal box and never end the process.
 */
#include "monitor/OrnMonMain.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <algorithm>

#include "common/desktop/qt/TrayWatch.h"
#include "common/input/uiHook.h"
#include "common/storage/DMUnit.h"
#include "common/storage/Paths.h"
#include "common/storage/StorageError.h"
#include "common/ui/HookErrorBox.h"
#include "common/ui/MonitorLanguageTable.h"
#include "common/ui/Translate.h"
#include "common/ui/TuiLanguage.h"
#include "common/ui/messaging/WindowMessages.h"
#include "monitor/AboutPage.h"
#include "monitor/MonitorInput.h"
#include "monitor/MonitorMessages.h"
#include "monitor/MonitorNotices.h"
#include "monitor/MonitorProfileWriter.h"
#include "monitor/core/InputReportHandler.h"

namespace orn {

namespace {
QString tr8(const char* text) { return ui::Translate(QString::fromUtf8(text)); }
}  // namespace

TOrnMonMain::TOrnMonMain(TDM& dm, TOrnMonOptions options)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool), dm_(dm) {
    setObjectName("OrnMonMain");
    setWindowTitle(QString::fromUtf8(kMonitorCaption.data(), kMonitorCaption.size()));
    setFixedSize(504, 400);
    // Centred on the primary screen's available area; without a primary screen the window keeps
    // Qt's default position.
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());

    MonitorMessages::Handlers on;
    on.profilesChanged = [this](std::int64_t slot) { profilesChanged(slot); };
    on.languageChanged = [this] { languageChanged(); };
    on.deviceInput = [this](std::int64_t code) { onDeviceInput(code); };
    on.quit = [this] { Exit1Click(); };
    on.show = [this] { show(); };
    on.setForeground = [this] {
        if (!isVisible()) return;
        raise();
        activateWindow();
    };
    on.storageError = [this](const std::exception& e) { showStorageError(e); };
    // First, because creating the endpoint can throw before any other unit exists, and the writer
    // below needs this endpoint.
    messages_ = new MonitorMessages(std::move(on), this);

    MyPopupMenu = new QMenu(this);
    Config1 = MyPopupMenu->addAction("Config", this, &TOrnMonMain::Config1Click);
    About1 = MyPopupMenu->addAction("About", this, &TOrnMonMain::About1Click);
    // Hidden, so no menu item reaches the about page; About1Click runs only when called directly.
    About1->setVisible(false);
    Exit1 = MyPopupMenu->addAction("Exit", this, &TOrnMonMain::Exit1Click);
    TrayIcon1 = new QSystemTrayIcon(this);
    TrayIcon1->setContextMenu(MyPopupMenu);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Only a plain click opens the configuration; any other activation does nothing here.
        if (r == QSystemTrayIcon::Trigger) TrayIcon1Click();
    });

    // Codes from the mouse take the same path as deviceInput messages from other programs.
    input_ = new MonitorInput({options.hidTransport, options.presence}, this);
    input_->OnCode = [this](int code) { onDeviceInput(code); };
    writer_ = std::make_unique<MonitorProfileWriter>(dm_, input_->reader(), messages_->endpoint());
    writer_->OnStorageError = [this](const std::exception& e) { showStorageError(e); };

    ui::TuiLanguageOptions lang;
    lang.builtIn = &monitorBuiltInLanguages();
    uiLanguage1 = new ui::TuiLanguage(this, lang);
    ui::ShowHookLibraryErrorsInMessageBox();
    uiHook1 = std::make_unique<TuiHook>(loop_, this);  // created with the window, never started

    // OK on the about page only hides the window; the monitor keeps running.
    about_ = new AboutPage(this, [this] { hide(); });
    audio_ = std::make_unique<TMicrophoneMute>(
        [this](std::string_view text) {
            QMessageBox::warning(this, QString(), QString::fromUtf8(text.data(), static_cast<int>(text.size())));
        },
        options.mixer ? std::move(options.mixer) : makeAlsaMicrophoneMixer());

    notices_ = new MonitorNotices(this);
    notices_->OnOpenSettings = [this] { Config1Click(); };
    // Starts from the store's current profile index; a profile the switcher picks goes through
    // writer_, as a profile button does.
    auto_ = new MonitorAutoProfiles([this](int profile) { writer_->switchTo(profile); }, dm_.FProfileIndex,
                                    options.focusSource, this);

    // FormCreate
    ApplyLanguageAndTexts();
    // Texts come first; loadSettings may start a focus source, so it runs once every unit exists.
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
    // A tray present at start needs no watch and no announcement.
    if (QSystemTrayIcon::isSystemTrayAvailable()) return;
    AnnounceNoTray(tr8("ORN Quellrider TZ740 Gaming Mouse Monitor"), tr8(kNoTrayText));
    trayWatch_ = new TrayWatch(this);
    connect(trayWatch_, &TrayWatch::hostAppeared, this, [this, trayAppeared] {
        // Does nothing when Qt can now show the icon by itself or when no handler was given;
        // otherwise it disconnects, so trayAppeared runs at most once.
        if (QSystemTrayIcon::isSystemTrayAvailable() || !trayAppeared) return;
        trayWatch_->disconnect(this);
        trayAppeared();
    });
}

// FormDestroy: no reader may outlive the window, nor a focus source.
TOrnMonMain::~TOrnMonMain() {
    // Deleted here, because Qt would delete these children only in QWidget's destructor, after
    // writer_ and audio_, which their callbacks reach, are already gone.
    delete auto_;
    delete input_;
}

LocalEndpoint& TOrnMonMain::endpoint() { return messages_->endpoint(); }
int TOrnMonMain::rescans() const { return input_->rescans(); }
bool TOrnMonMain::rescanPending() const { return input_->rescanPending(); }

void TOrnMonMain::ApplyLanguageAndTexts() {
    // The language is switched only when the stored index differs from the active one, so repeated
    // calls do not reload it.
    const int wanted = dm_.FAllProfileSettingInfo.CurrentLanguage;
    if (uiLanguage1->GetLanguageIndexByShortID(uiLanguage1->Lang()) != wanted)
        uiLanguage1->setLang(uiLanguage1->GetLanguageShortIDByIndex(wanted));
    Config1->setText(tr8("Config"));
    About1->setText(tr8("About"));
    Exit1->setText(tr8("Exit"));
    TrayIcon1->setToolTip(tr8("ORN Quellrider TZ740 Gaming Mouse Driver"));
    QApplication::setApplicationDisplayName(tr8("ORN Quellrider TZ740 Gaming Mouse Monitor"));
    // Runs after setLang, so currentLanguageId already names the new language.
    about_->retranslate(ui::currentLanguageId());
    notices_->retranslate();
}

// ---- messages ----

void TOrnMonMain::profilesChanged(std::int64_t slot) {
    // The store is reloaded first, so the switcher is told the profile index the store now holds.
    reloadProfiles();
    loadSettings();
    auto_->profileChanged(dm_.FProfileIndex);
    // Outside readers expect a slot; a sender's stray value must not become one.
    if (TDM::IsProfileIndexInRange(static_cast<int>(std::clamp<std::int64_t>(slot, -1, 5))))
        writer_->storeProfileId(static_cast<int>(slot));
}

// Only the language changed: the current profile stays as it is.
void TOrnMonMain::languageChanged() {
    // Reloads the profile info that carries CurrentLanguage, without the SwitchToProfile that
    // reloadProfiles does.
    dm_.LoadAllProfileInfoFromRegistry();
    ApplyLanguageAndTexts();
    loadSettings();
}

void TOrnMonMain::reloadProfiles() {
    dm_.LoadProfileGroupSettingInfoFromRegistry();
    dm_.LoadAllProfileInfoFromRegistry();
    // The stored current game becomes the current profile before that profile's details are
    // loaded.
    dm_.SwitchToProfile(dm_.FAllProfileSettingInfo.CurrentGame);
    dm_.LoadCurrentProfileInfoFromRegistry();
}

void TOrnMonMain::onDeviceInput(std::int64_t code) {
    MouseEventWatchers& watchers = messages_->watchers();
    const DeviceInputAction action = actionForDeviceInput(code, dm_.FCurrentProfileInfo);
    // Only codes from 0 below kProfileCodeBase are published as button presses; the action is
    // still looked up for every code.
    if (code >= 0 && code < kProfileCodeBase) watchers.publish(MouseEventKind::ButtonPressed, code);
    if (action.kind == DeviceInputAction::Kind::ToggleMicrophone) {
        MicrophoneMute();
        watchers.publish(MouseEventKind::MuteToggled, code);
    } else if (action.kind == DeviceInputAction::Kind::SwitchProfile) {
        watchers.publish(MouseEventKind::ProfileChanged, action.profile);
        auto_->profileChanged(action.profile);
        // The stored profile as this monitor loaded it; the mouse itself is never asked.
        auto stored = std::make_unique<TMouseProfileInfo>();
        // The stored profile is read only while notices are on; a failed read shows no notice.
        if (settings_.ShowNotices && dm_.ReadProfileInfo(*stored, action.profile))
            notices_->showProfile(action.profile, *stored);
        try {
            // Caught here so that the configuration window below still hears of the switch when
            // the store fails.
            writer_->storeProfileId(action.profile);
        } catch (const StorageError& e) {
            showStorageError(e);
        }
        // An open configuration window is told of the switch; when none is found, nothing is sent.
        if (const auto cfg = findWindow(kConfigClass, ""))
            messages_->endpoint().send(*cfg, {kMsgMouseProfileSwitched, action.profile, 0});
    }
}

void TOrnMonMain::MicrophoneMute() {
    // An empty result shows no notice.
    const std::optional<bool> muted = audio_->MicrophoneMute();
    if (muted) notices_->showMicrophone(*muted);
}

void TOrnMonMain::loadSettings() {
    // Re-read from the store on each call; notices and automatic profiles then follow the new
    // values.
    settings_ = LoadMonitorSettings(dm_.Store(), dm_.FOptionsFromConfigFile.ProfileRegFolder);
    notices_->setEnabled(settings_.ShowNotices);
    auto_->setSettings(settings_);
}

// A registry failure must not end the resident monitor; the user sees it, the loop goes on.
void TOrnMonMain::showStorageError(const std::exception& e) {
    // Shown without exec, so the handler returns and the loop keeps serving the mouse and
    // messages; each box frees itself once closed.
    auto* box = new QMessageBox(QMessageBox::Critical, QString(), QString::fromUtf8(e.what()), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

// ---- tray ----

void TOrnMonMain::TrayIcon1Click() { Config1Click(); }

void TOrnMonMain::Config1Click() {
    // An open configuration window is shown and raised through posted messages instead of starting
    // a second copy.
    if (const auto cfg = findWindow("", kConfigCaption)) {
        postMessage(*cfg, {kMsgShowWindow, 1, 0});
        postMessage(*cfg, {kMsgSetForeground, 0, 0});
        return;
    }
    // The configuration program is started from the program folder, with that folder as its
    // working directory.
    const QString folder = QString::fromStdString(programFolder().string());
    QProcess::startDetached(folder + "/OrnCfg", {}, folder);  // a failed start is not reported
}

void TOrnMonMain::About1Click() {
    show();
    // Pending events run and there is a 50 ms pause between show and raise, so the window can be
    // mapped before it is raised and activated.
    QCoreApplication::processEvents();
    QThread::msleep(50);
    raise();
    activateWindow();
}

void TOrnMonMain::Exit1Click() {
    // An open configuration window is asked to close before the monitor's event loop is told to
    // quit.
    if (const auto cfg = findWindow("", kConfigCaption)) postMessage(*cfg, {kMsgCloseConfig, 0, 0});
    QCoreApplication::quit();
}

}  // namespace orn
