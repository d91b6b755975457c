// Renders the configuration window's four pages in English and Simplified Chinese, and the DPI
// page during an apply with the progress bar, as PNG files in the folder given as argument.
// Runs against an emulated mouse of its own in a temporary home, so nothing of the user's is
// touched. Used by scripts/screenshots.
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QDir>
#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "common/device/EmuTransport.h"
#include "common/device/emu/EmuServer.h"
#include "common/storage/DMUnit.h"
#include "common/storage/ProfileFiles.h"
#include "common/storage/MonitorSettings.h"
#include "common/ui/TuiLanguage.h"
#include "common/ui/TuiMenuEx.h"
#include "common/ui/tools/ScreenComposite.h"
#include "config/DpiPage.h"
#include "config/ProfileFileDialogs.h"
#include "config/MainPage.h"
#include "config/OrnCfgMain.h"

using namespace orn;

namespace {

void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

bool save(QWidget& w, const QString& file) {
    settle();
    if (!w.grab().save(file, "PNG")) {
        std::fprintf(stderr, "orn-cfg-shots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

// The function menu opened from the fourth slot (Next Track), with "Media" open, painted over
// the window where its popups are on the screen.
bool saveMenuOnSlot(TOrnCfgMain& window, const QString& file) {
    window.ShowPage(0);
    settle();
    QAbstractButton* slot = window.MainPage->BtnSet[3];
    QCursor::setPos(slot->mapToGlobal(slot->rect().center()));
    slot->click();
    settle();
    ui::TuiMenuBox* top = window.uiMenuEx1->Items().Box();
    const QPoint media = top->ItemRect(9).center();
    QMouseEvent move(QEvent::MouseMove, QPointF(media), QPointF(top->mapToGlobal(media)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(top, &move);
    settle();
    QList<QWidget*> layers{&window};
    for (ui::TuiMenuItemsEx* level : {&window.uiMenuEx1->Items(), &window.uiMenuEx1->Items().Items(9)->SubItems()})
        if (level->GetIsMenuOpened()) layers << level->Popup();
    const QImage canvas = ui::composeOnScreen(layers);
    window.uiMenuEx1->CloseAll();
    if (!canvas.save(file, "PNG")) {
        std::fprintf(stderr, "orn-cfg-shots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: orn-cfg-shots FOLDER\n");
        return 2;
    }
    QTemporaryDir home;
    const std::filesystem::path root = home.path().toStdString();
    for (const char* d : {"rt", "config", "docs"}) std::filesystem::create_directories(root / d);
    std::filesystem::permissions(root / "rt", std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (root / "rt").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    const auto emuFolder = root / "rt" / "orn-hidemu";
    std::filesystem::create_directories(emuFolder);
    EmuServer::Options emu;
    emu.folder = emuFolder;
    EmuServer mouse(emu);
    mouse.start();

    bool ok = true;
    TDM dm;
    // A few rules, so that the AUTO page shows its list filled.
    SaveMonitorSettings(dm.Store(), dm.FOptionsFromConfigFile.ProfileRegFolder,
                        {true, true, {{"firefox-esr", 2}, {"steam_app_730", 4}, {"org.kde.krita", 1}}});
    TOrnCfgOptions o;
    o.hidTransport = std::make_shared<EmuTransport>(emuFolder);
    o.presence.emuFolder = emuFolder;
    o.presence.watchUdev = false;
    o.desktop = std::make_shared<RecordingSettingsSink>();
    o.monitorProgram = "-";
    TOrnCfgMain window(dm, o);
    window.show();
    const char* pages[] = {"main", "dpi", "light", "info", "auto"};
    for (const char* lang : {"0409", "0804"}) {
        const int entry = window.PopBoxLanguage->findText(
            ui::TuiLanguage::GetLanguageLongNameByShortID(QString::fromLatin1(lang)));
        if (entry >= 0) window.PopBoxLanguage->setCurrentIndex(entry);
        for (int p = 0; p < 5; ++p) {
            window.ShowPage(p);
            ok &= save(window, out + QStringLiteral("/cfg-%1-%2.png").arg(pages[p], lang));
        }
        ok &= saveMenuOnSlot(window, out + QStringLiteral("/cfg-menu-%1.png").arg(QLatin1String(lang)));
    }
    window.PopBoxLanguage->setCurrentIndex(window.PopBoxLanguage->findText(
        ui::TuiLanguage::GetLanguageLongNameByShortID(QStringLiteral("0409"))));
    // A level switched off: its sliders and Link XY look disabled.
    window.ShowPage(1);
    window.DpiPage->Rows[2].BtnCPI->click();
    ok &= save(window, out + QStringLiteral("/cfg-dpi-level-off-0409.png"));
    window.DpiPage->Rows[2].BtnCPI->click();
    // A macro caption too long for its slot keeps its start.
    window.ShowPage(0);
    const QString caption = window.MainPage->BtnSet[3]->text();
    window.MainPage->BtnSet[3]->setText(QStringLiteral("Macro #4 <A rather long macro name for one slot>"));
    ok &= save(window, out + QStringLiteral("/cfg-long-caption-0409.png"));
    window.MainPage->BtnSet[3]->setText(caption);
    // The desktop's own dialogs opened over the window, in the desktop's style.
    {
        QColorDialog colour(QColor(255, 185, 0), &window);
        colour.setOption(QColorDialog::DontUseNativeDialog);
        colour.show();
        ok &= save(colour, out + QStringLiteral("/std-colour-dialog.png"));
        QFileDialog files(&window, QString(), QDir::homePath(), QString::fromUtf8(kProfileFileDialogFilter));
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptSave);
        files.show();
        ok &= save(files, out + QStringLiteral("/std-save-dialog.png"));
        QMessageBox box(QMessageBox::Warning, QString(), QString::fromUtf8(kNoPermissionToSaveText), QMessageBox::Ok,
                        &window);
        box.show();
        ok &= save(box, out + QStringLiteral("/std-message-box.png"));
    }
    // Mid-apply: the bar half-way, on the DPI page, in English.
    window.ShowPage(1);
    window.BtnApplyClick();
    // Taken as the bar passes its middle: it follows the apply's real steps.
    bool shot = false;
    while (window.applying()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (!shot && window.ProgressBarTime->isVisible() && window.ProgressBarTime->value() >= 40) {
            ok &= save(window, out + QStringLiteral("/cfg-applying-0409.png"));
            shot = true;
        }
    }
    if (!shot) std::fprintf(stderr, "the apply ended before its bar was half-way\n");
    return ok ? 0 : 1;
}
