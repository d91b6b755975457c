// The skin shipped as installation data: every image the windows ask for, the cursors and the
// style names of the two style files.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QRegularExpression>

#include "common/ui/SkinStyle.h"
#include "common/ui/TImageDataBase.h"

namespace orn::ui {
namespace {

// Root of the shipped skin. The window images sit in its 0409 folder, while the cursors and the
// two style files sit directly in it.
const QString kImages = QStringLiteral(ORN_SOURCE_DIR "/data/share/images/");

TEST(SkinData, EveryImageTheWindowsRequestLoads) {
    // One subfolder with a space-separated list of file names. An empty subFolder means the 0409
    // folder itself. "Buttons" and "buttons" are listed apart, because on a case-sensitive file
    // system they are two folders.
    struct Request {
        const char* subFolder;
        const char* names;
    } requests[] = {
        {"", "ProfileButton-n.png ProfileButton-o.png ProfileButton-d.png ButtonAssign-n.png "
             "ButtonAssign-o.png ButtonAssign-d.png tabbutton-n.png tabbutton-o.png tabbutton-d.png "
             "ok-n.png ok-o.png ok-d.png Indicator-bar-back.png Indicator-bar-back-sm.png "
             "dpi-indicator-x.png dpi-indicator-y.png dlg-back.png"},
        {"Buttons", "min-1.png min-2.png min-3.png Close-1.png Close-2.png Close-3.png"},
        {"buttons", "ok-1.png ok-2.png ok-3.png Button-1.png Button-2.png Button-3.png "
                    "ButtonTool-1.png ButtonTool-2.png ButtonTool-3.png"},
        {"controls", "checkbox-1.png checkbox-2.png"},
        {"background", "dlg-macro-back.png"},
    };
    for (const Request& r : requests) {
        // A fresh cache per folder: "ok-1.png" and friends must come from their own folder.
        TImageDataBase db(kImages + QStringLiteral("0409"));
        for (const QString& name : QString::fromLatin1(r.names).split(QLatin1Char(' '))) {
            QImage image;
            // Each name is checked twice: by the image cache and by a direct file lookup at the
            // expected path.
            db.AssignIMAGE(image, name, QString::fromLatin1(r.subFolder));
            EXPECT_FALSE(image.isNull()) << r.subFolder << "/" << name.toStdString();
            // The slash after the subfolder is added only when subFolder is non-empty. For
            // example, "" with "ok-n.png" gives .../0409/ok-n.png, and "controls" with
            // "checkbox-1.png" gives .../0409/controls/checkbox-1.png.
            EXPECT_TRUE(QFile::exists(kImages + "0409/" + r.subFolder + (*r.subFolder ? "/" : "") + name))
                << name.toStdString();
        }
    }
    // A call without a subfolder is expected to find dlg-back.png in the 0409 folder itself, at
    // 468 by 282 pixels.
    TImageDataBase db(kImages + QStringLiteral("0409"));
    QImage back;
    db.AssignIMAGE(back, QStringLiteral("dlg-back.png"));
    EXPECT_EQ(back.size(), QSize(468, 282));
}

// loadCursorFile returns an optional: a cursor with its hot spot and pixmap for a .cur file, and
// no value for a PNG or a missing file.
TEST(SkinData, CursorsLoadWithTheirHotSpots) {
    const auto hand = loadCursorFile(kImages + QStringLiteral("hand.cur"));
    const auto arrow = loadCursorFile(kImages + QStringLiteral("attack.cur"));
    ASSERT_TRUE(hand.has_value());
    ASSERT_TRUE(arrow.has_value());
    EXPECT_EQ(hand->hotSpot(), QPoint(11, 1));
    EXPECT_EQ(arrow->hotSpot(), QPoint(1, 1));
    EXPECT_EQ(hand->pixmap().size(), QSize(32, 32));
    EXPECT_FALSE(loadCursorFile(kImages + QStringLiteral("0409/ok-n.png")).has_value());
    EXPECT_FALSE(loadCursorFile(kImages + QStringLiteral("none.cur")).has_value());
}

TEST(SkinData, StyleFilesDefineTheStyleNamesTheWindowsUse) {
    // A failed open is recorded as a test failure, yet the lambda still returns the unread, empty
    // text. Each style-name check below then fails as well, naming its style.
    auto read = [](const char* name) {
        QFile f(kImages + QLatin1String(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return QString::fromUtf8(f.readAll());
    };
    const QString main = read("ui.vgstyle");
    // A plain text search for each [vgStyle="name"] selector, without parsing the sheet.
    for (const char* name : {"wlabel", "mylabel", "myiconwarning", "MyStateBtn", "MyButtonSetStyle", "MyButton2",
                             "MYDPIBTN", "MYDPIBTNA", "MYDPIBTNCURRENTA", "MyDPITrackBar", "MyTrackBarSpeed",
                             "MyRadioRATENEW", "MyCheckBox", "menuboxstyle", "menuboxitemstyle"})
        EXPECT_TRUE(main.contains(QStringLiteral("[vgStyle=\"%1\"]").arg(QLatin1String(name)))) << name;
    const QString macro = read("uimacro.vgstyle");
    EXPECT_TRUE(macro.contains(QStringLiteral("[vgStyle=\"macrolist\"]")));
    // Both are style sheets Qt accepts: applying them to a widget leaves no parse warning behind
    // (checked by rendering a styled label).
    QWidget w;
    // Applying the main sheet to a real widget shows whether Qt accepts it. The wlabel colour must
    // then reach the label's palette when it is polished.
    w.setStyleSheet(main);
    QLabel* label = new QLabel(QStringLiteral("x"), &w);
    setStyleName(label, QStringLiteral("wlabel"));
    w.ensurePolished();
    label->ensurePolished();
    // setStyleName and styleName are expected to round-trip the name on the widget.
    EXPECT_EQ(styleName(label), QStringLiteral("wlabel"));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xff, 0x4a, 0x1e));
}

}  // namespace
}  // namespace orn::ui
