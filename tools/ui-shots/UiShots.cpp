// Renders the skinned message dialogs and the open button function menu (with its "Advanced"
// sub-menu) in English and Simplified Chinese, as PNG files in the folder given as argument.
// Used by scripts/screenshots; runs on any Qt platform (xcb under Xvfb, or offscreen).
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "common/input/HookLibrary.h"
#include "common/ui/HookErrorBox.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/SkinPaths.h"
#include "common/ui/TImageDataBase.h"
#include "common/ui/Translate.h"
#include "common/ui/TuiLanguage.h"
#include "common/ui/TuiMenuEx.h"
#include "common/ui/WarningDialog.h"
#include "common/ui/tools/ScreenComposite.h"
#include "macros/ui/TFrmCombo.h"
#include "macros/ui/TFrmCreat.h"
#include "macros/ui/TFrmFire.h"
#include "macros/ui/TFrmSingleKey.h"

using namespace orn::ui;

namespace {

// Several rounds of event processing let style sheets, layouts and deferred paints finish before a
// grab. A single pass can leave work queued by the previous one.
void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Each written path goes to stdout and each failure to stderr. The false result lets main exit
// with 1.
bool save(const QImage& image, const QString& file) {
    if (!image.save(file, "PNG")) {
        std::fprintf(stderr, "orn-ui-shots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

// The host window stands in for the configuration window: background and one button slot.
struct Host {
    QWidget window;
    QLabel* back;
    QPushButton* slot;
    // The object name and style name pick the main style sheet's rules. The background label
    // covers the whole fixed-size window, and the window is shown so it can be grabbed and
    // composed.
    Host() {
        window.setObjectName(QStringLiteral("TOrnCfgMain"));
        window.setFixedSize(801, 638);
        window.move(40, 40);
        applyStyleFile(&window, orn::kMainStyleFile);
        setStyleName(&window, QStringLiteral("mainback"));
        back = new QLabel(&window);
        back->setGeometry(0, 0, 801, 638);
        back->setScaledContents(true);
        QPixmap picture;
        ImageDataBase().AssignIMAGE(picture, QStringLiteral("main-back.png"), QStringLiteral("design"));
        back->setPixmap(picture);
        slot = new QPushButton(&window);
        slot->setGeometry(60, 150, 128, 20);
        setStyleName(slot, QStringLiteral("MyButtonSetStyle"));
        window.show();
    }
};

// Adds 17 top-level captions. Sub-items hang under indices 7 to 10 (Basic, Advanced, Media,
// Macro), so those indices must follow the order of top.
void buildMenu(TuiMenuEx& menu, const QString& languageId) {
    const char* top[] = {"Click", "Right Click", "Middle Button", "Forward", "Backward", "Single Key",
                         "Combo Key", "Basic", "Advanced", "Media", "Macro", "Fire key...", "DPI Switch",
                         "DPI +", "DPI -", "Profile Switch", "Disable"};
    for (const char* caption : top) menu.Items().Add(QString::fromUtf8(caption));
    auto addAll = [](TuiMenuItemsEx& level, std::initializer_list<const char*> captions) {
        for (const char* c : captions) level.Add(QString::fromUtf8(c));
    };
    addAll(menu.Items().Items(7)->SubItems(), {"Cut", "Copy", "Paste", "Select All", "Find", "New", "Print", "Save"});
    addAll(menu.Items().Items(8)->SubItems(),
           {"Switch Window", "Close Window", "Open Explorer", "Run", "Show Desktop", "Lock PC"});
    addAll(menu.Items().Items(9)->SubItems(), {"Play/Pause", "Stop", "Previous Track", "Next Track", "Volume Up",
                                               "Volume Down", "Mute", "Mute(Microphone)", "Refresh"});
    TuiMenuItemsEx& macro = menu.Items().Items(10)->SubItems();
    macro.Add(QStringLiteral("Macro Manager"));
    // Adds two macro entries, "Macro #1 <Macro1>" and "Macro #2 <Macro2>", with the word Macro
    // translated.
    for (int k = 0; k < 2; ++k)
        macro.Add(Translate(QStringLiteral("Macro")) + QStringLiteral(" #%1 <Macro%1>").arg(k + 1));
    // The menu font family is chosen per language. UseCustomMenuParams makes the menu draw with
    // these parameters.
    menu.Parameters = buttonFunctionMenuParams(menuFontFamilyForLanguage(languageId));
    menu.UseCustomMenuParams = true;
}

// The window with every open popup of the menu painted where it is on the screen.
QImage composeMenuShot(Host& host, TuiMenuEx& menu) {
    // Layers are listed in stacking order: the window first, then the top popup and the Advanced
    // popup (item 8), each only if open.
    QList<QWidget*> layers{&host.window};
    for (TuiMenuItemsEx* level : {&menu.Items(), &menu.Items().Items(8)->SubItems()})
        if (level->GetIsMenuOpened()) layers << level->Popup();
    return composeOnScreen(layers);
}

// Each modal is shot the same way. A 50 ms single-shot timer is armed, then the blocking show call
// starts. The timer fires inside that call's event loop, saves the active modal widget and closes
// it, which lets the call return. Arming the timer after the call would leave nothing to close the
// modal. If no modal of the expected type is active when the timer fires, nothing is saved.
bool shootLanguage(const QString& languageId, const QString& folder) {
    Host host;
    TuiLanguage language(&host.window);
    language.setLang(languageId);
    // The image database switches along with the texts, so language-specific images are loaded.
    SwitchImageDataBaseLanguage(ImageDataBase(), languageId);
    settle();
    bool ok = true;

    // Warning dialog (texts translated by the caller, as the programs do).
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<TFrmDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        settle();
        // ok and folder are captured by reference. That is sound because the lambda runs inside
        // the blocking call, while this frame is alive.
        ok &= save(dialog->grab().toImage(), folder + QStringLiteral("/warning-dialog-%1.png").arg(languageId));
        dialog->BTNOK->click();
    });
    ShowWarningDialog(Translate(QStringLiteral("Warning")),
                      Translate(QStringLiteral("The settings was changed, save the current setting anyway?")), {},
                      &host.window);

    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<TFrmDialog2*>(QApplication::activeModalWidget());
        if (!dialog) return;
        settle();
        ok &= save(dialog->grab().toImage(), folder + QStringLiteral("/warning-dialog2-%1.png").arg(languageId));
        dialog->BTNCANCEL->click();
    });
    ShowWarningDialog2(Translate(QStringLiteral("Reset This Profile")),
                       Translate(QStringLiteral("Are you sure you want to reset this profile ?")),
                       Translate(QStringLiteral("Reset the current profile back to factory setting.")), &host.window);

    // The box a program shows when the hook library is missing.
    orn::HookLibrary::SetLibraryFile((folder + QStringLiteral("/no-such-folder/libkeytap.so")).toStdString());
    // Hook-library errors are routed to a message box before Acquire fails on the missing file.
    // The timer armed next grabs that box and closes it with Ok.
    ShowHookLibraryErrorsInMessageBox();
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        settle();
        ok &= save(box->grab().toImage(), folder + QStringLiteral("/hook-library-error-%1.png").arg(languageId));
        box->done(QMessageBox::Ok);
    });
    // Release is paired only with a successful Acquire.
    if (orn::HookLibrary::Acquire() != nullptr) orn::HookLibrary::Release();
    // Clears the library file set above before the next shots.
    orn::HookLibrary::SetLibraryFile({});

    // The key capture dialogs and the new macro dialog, each with something entered.
    auto shootModal = [&](const QString& name, std::function<void(QWidget*)> fill) {
        // name and fill are copied because shootModal returns before the timer fires. fill runs
        // before settle, so the entered text is painted in the grab.
        QTimer::singleShot(50, [&, name, fill] {
            auto* dialog = qobject_cast<TSkinnedDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            if (fill) fill(dialog);
            settle();
            ok &= save(dialog->grab().toImage(), folder + QStringLiteral("/%1-%2.png").arg(name, languageId));
            dialog->BTNCANCEL->click();
        });
    };
    shootModal(QStringLiteral("single-key-dialog"), nullptr);
    orn::TSINGLEKEYINFO key{0x41, 0};
    // Each show call blocks until its armed timer clicks Cancel, so the dialogs are shot one at a
    // time in this order.
    ShowSingleKeyDialog(key, &host.window);
    shootModal(QStringLiteral("combo-key-dialog"), nullptr);
    orn::TCOMBOKEYINFO combo{'C', 0, 0, 0, 2};
    ShowComboKeyDialog(combo, &host.window);
    shootModal(QStringLiteral("fire-key-dialog"), nullptr);
    orn::TADVANCEDFIREKEYINFO fire{0, 0, 0, {0x20, 0}};
    ShowFireKeyDialog(fire, &host.window);
    shootModal(QStringLiteral("create-macro-dialog"), [](QWidget* d) {
        static_cast<TFrmCreat*>(d)->TextboxMacroName->setText(QStringLiteral("Reload and dash"));
    });
    QString name;
    ShowCreateMacroDialog(QStringLiteral("/tmp"), name, &host.window);

    // The button function menu opened from a slot holding "Close Window", with "Advanced" open.
    TuiMenuEx menu;
    buildMenu(menu, languageId);
    host.slot->setText(Translate(QStringLiteral("Close Window")));
    // The menu opens below the slot that shows the translated "Close Window".
    menu.ShowMainMenu(902, host.slot, vgPlacementBottom);
    settle();
    TuiMenuBox* top = menu.Items().Box();
    // A synthetic mouse move is sent to the centre of item 8 with both local and global positions,
    // so the menu opens the Advanced sub-menu as it would under a real pointer.
    const QPoint advanced = top->ItemRect(8).center();
    QMouseEvent move(QEvent::MouseMove, QPointF(advanced), QPointF(top->mapToGlobal(advanced)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(top, &move);
    settle();
    ok &= save(composeMenuShot(host, menu), folder + QStringLiteral("/function-menu-%1.png").arg(languageId));
    // All popups are closed before menu and host are destroyed at the end of this scope.
    menu.CloseAll();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // QApplication takes argc by reference and removes the Qt options it recognises, so argv[1] is
    // the folder even when an option such as -platform is given.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: orn-ui-shots <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "orn-ui-shots: cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    // &= keeps going after a failed language, so every possible file is still written; any failure
    // ends with status 1.
    for (const QString& id : {QStringLiteral("0409"), QStringLiteral("0804")}) ok &= shootLanguage(id, folder);
    return ok ? 0 : 1;
}
