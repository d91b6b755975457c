// Renders the macro manager window in English and Simplified Chinese as PNG files in the folder
// given as argument: a fresh macro, a recording with its live preview, and a macro list with an
// error mark. Used by scripts/screenshots; runs on any Qt platform (xcb under Xvfb, or offscreen).
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

#include "common/input/HookLibrary.h"
#include "common/records/WideText.h"
#include "common/ui/TImageDataBase.h"
#include "common/ui/TuiLanguage.h"
#include "macros/MacroFirstStart.h"
#include "macros/ui/CheckImageButton.h"
#include "macros/ui/FrmMacro.h"

using namespace orn;
using namespace orn::ui;

namespace {

void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

bool save(QWidget* w, const QString& file) {
    settle();
    if (!w->grab().toImage().save(file, "PNG")) {
        std::fprintf(stderr, "orn-macro-shots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

TMACROKEY action(Word type, Word state, Byte v1, Byte v2 = 0) {
    TMACROKEY a{};
    a.nKeyType = type;
    a.nKeyState = state;
    a.VALUE1 = v1;
    a.VALUE2 = v2;
    return a;
}

void key(TFrmMacro& form, QEvent::Type type, int qtKey, quint64 time) {
    QKeyEvent e(type, qtKey, Qt::NoModifier);
    e.setTimestamp(time);
    QApplication::sendEvent(form.BtnMacroStop, &e);
}

bool shootLanguage(const QString& id, const QString& folder) {
    QWidget host;
    TuiLanguage language(&host);
    language.setLang(id);
    SwitchImageDataBaseLanguage(ImageDataBase(), id);
    QTemporaryDir dir;
    TuiMacroSetClass db;
    OpenMacroDatabase(db, (dir.path() + QStringLiteral("/MacroSet.MSDB")).toStdString());
    bool ok = true;
    {
        TFrmMacro form;
        form.AttachMacroSet(db);
        form.show();
        ok &= save(&form, folder + QStringLiteral("/macro-manager-empty-%1.png").arg(id));

        // A recording from the window's own keys (no hook library here), delays on.
        form.BtnAutoDelay->click();
        form.BtnMacroStart->click();
        key(form, QEvent::KeyPress, Qt::Key_Control, 1000);
        key(form, QEvent::KeyPress, Qt::Key_C, 1180);
        key(form, QEvent::KeyRelease, Qt::Key_C, 1260);
        key(form, QEvent::KeyRelease, Qt::Key_Control, 1300);
        key(form, QEvent::KeyPress, Qt::Key_Space, 1750);
        key(form, QEvent::KeyRelease, Qt::Key_Space, 1820);
        ok &= save(&form, folder + QStringLiteral("/macro-manager-recording-%1.png").arg(id));
        form.BtnMacroStop->click();
    }
    {
        // Macro1 holds keys, a click and a delay; "Jump" was stored with errors.
        TuiMacroClass& list = db.CurrentMacroClass();
        list.SetMacroListIndex(0);
        TMACROKEYINFO m = list.GetCurrentMacroKeyItem();
        const TMACROKEY actions[] = {action(4, 1, 'W'), action(6, 0, 120), action(4, 0, 'W'),
                                     action(1, 1, 1),   action(6, 0, 10),  action(1, 0, 1)};
        m.MacroListCount = 6;
        std::copy(std::begin(actions), std::end(actions), m.MacroList);
        list.SaveBackCurrentMacroKeyInfo(m);
        db.CreateNewMacro(u"Jump");
        TMACROKEYINFO bad = list.GetCurrentMacroKeyItem();
        bad.MacroListCount = 1;
        bad.MacroList[0] = action(4, 1, 0x20);
        bad.HaveErrors = 1;
        bad.ErrorCount = 1;
        list.SaveBackCurrentMacroKeyInfo(bad);
        list.SetMacroListIndex(0);
        db.SaveBackCurrentMacroClassDataToCurrentMacroList();
        TFrmMacro form;
        form.AttachMacroSet(db);
        form.show();
        ok &= save(&form, folder + QStringLiteral("/macro-manager-error-mark-%1.png").arg(id));
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: orn-macro-shots <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "orn-macro-shots: cannot create %s\n", argv[1]);
        return 1;
    }
    // The pictures show a recording fed by the window itself, whatever the desktop offers.
    HookLibrary::SetLibraryFile(QDir(folder).filePath(QStringLiteral("no-hook-library.so")).toStdString());
    HookLibrary::SetErrorReporter([](const std::string&, const std::string&) {});
    bool ok = true;
    for (const QString& id : {QStringLiteral("0409"), QStringLiteral("0804")}) ok &= shootLanguage(id, folder);
    return ok ? 0 : 1;
}
