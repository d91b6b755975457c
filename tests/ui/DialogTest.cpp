/*
 * Tests the skinned warning dialogs and the actions that open a manual or an address. Each dialog
 * test arms whenShown and then calls a blocking Show function. The zero-delay timer fires inside
 * the dialog's modal loop, records its size, centre, label texts, skin state and label geometry
 * into Seen, and then clicks a button or closes the dialog. The Show functions return 1 for OK and
 * 2 for Cancel, Escape or a plain close. The InfoPageActions test replaces the URL opener with a
 * recorder and puts back an empty one at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>

#include "common/ui/InfoPageActions.h"
#include "common/ui/SkinButton.h"
#include "common/ui/WarningDialog.h"

namespace orn::ui {
namespace {

// Filled by whenShown while the dialog is open; text and text2 are the geometries of the first and
// second message labels.
struct Seen {
    QSize size;
    QPoint centre;
    QStringList texts;
    bool skinned = false;
    QRect text, text2;
};

// Once the dialog runs, records what it shows and then acts on it.
void whenShown(Seen& seen, std::function<void(TFrmDialog*)> act) {
    // The timer is queued before the blocking Show call, so it runs inside the modal loop once the
    // dialog is up; seen stays valid because Show does not return before the lambda has finished.
    QTimer::singleShot(0, [&seen, act] {
        auto* dialog = qobject_cast<TFrmDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen.size = dialog->size();
        seen.centre = dialog->geometry().center();
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->text().isEmpty()) seen.texts << label->text();
        // True only when both buttons have state images and the background pixmap actually loaded.
        seen.skinned = dialog->BTNOK->hasStateImages() && dialog->BTNCANCEL->hasStateImages() &&
                       !dialog->ImageBack->pixmap().isNull();
        seen.text = dialog->LabelText->geometry();
        if (auto* d2 = qobject_cast<TFrmDialog2*>(dialog)) seen.text2 = d2->LabelText2->geometry();
        act(dialog);
    });
}

class DialogTest : public testing::Test {
protected:
    void SetUp() override {
        // A fixed host geometry lets the test compare the dialog's centre with the host's frame
        // centre.
        host.setGeometry(100, 80, 801, 638);
        host.show();
    }
    QWidget host;
};

TEST_F(DialogTest, OkGivesOneAndCancelTwo) {
    Seen seen;
    whenShown(seen, [](TFrmDialog* d) { d->BTNOK->click(); });
    EXPECT_EQ(ShowWarningDialog(QStringLiteral("Warning"), QStringLiteral("Body"), QStringLiteral("third"), &host),
              1);
    EXPECT_EQ(seen.size, QSize(478, 292));
    // Allows up to 2 pixels of combined horizontal and vertical offset from integer rounding when
    // centring.
    EXPECT_LE((seen.centre - host.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_TRUE(seen.skinned);
    EXPECT_TRUE(seen.texts.contains(QStringLiteral("Warning")));
    EXPECT_TRUE(seen.texts.contains(QStringLiteral("Body")));
    // ShowWarningDialog does not show its third text as any label.
    EXPECT_FALSE(seen.texts.contains(QStringLiteral("third")));

    whenShown(seen, [](TFrmDialog* d) { d->BTNCANCEL->click(); });
    EXPECT_EQ(ShowWarningDialog(QStringLiteral("Warning"), QStringLiteral("Body"), {}, &host), 2);
}

TEST_F(DialogTest, ClosingOtherwiseCountsAsCancel) {
    Seen seen;
    whenShown(seen, [](TFrmDialog* d) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(d, &esc);
    });
    EXPECT_EQ(ShowWarningDialog(QStringLiteral("T"), QStringLiteral("x"), {}, &host), 2);
    whenShown(seen, [](TFrmDialog* d) { d->close(); });
    EXPECT_EQ(ShowWarningDialog2(QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("y"), &host), 2);
}

TEST_F(DialogTest, SecondDialogShowsItsSecondTextBelowTheFirst) {
    Seen seen;
    whenShown(seen, [](TFrmDialog* d) { d->BTNOK->click(); });
    EXPECT_EQ(ShowWarningDialog2(QStringLiteral("Reset This Profile"),
                                 QStringLiteral("Are you sure you want to reset this profile ?"),
                                 QStringLiteral("Reset the current profile back to factory setting."), &host),
              1);
    EXPECT_TRUE(seen.texts.contains(QStringLiteral("Reset the current profile back to factory setting.")));
    // The second text must start at or below the bottom of the first.
    EXPECT_GE(seen.text2.top(), seen.text.bottom());
    EXPECT_EQ(seen.size, QSize(478, 292));
}

TEST(InfoPageActions, ManualFileOrValueGoesToTheOpener) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    std::filesystem::create_directories(folder / "manual/0409");
    std::ofstream(folder / "manual/0409/manual.html") << "<html></html>";
    QList<QUrl> opened;
    // The opener records each URL and reports success; it is reset at the end because it captures
    // the local list.
    setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    const HelpFileList onlyEnglish{{"0409", "manual/0409/manual.html"}};
    EXPECT_TRUE(OpenManual(onlyEnglish, QStringLiteral("0804"), true, folder));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString((folder / "manual/0409/manual.html").string())));

    const HelpFileList web{{"0804", "https://orn.example/manual-zh"}};
    EXPECT_TRUE(OpenManual(web, QStringLiteral("0804"), true, folder));
    EXPECT_EQ(opened.last(), QUrl(QStringLiteral("https://orn.example/manual-zh")));
    EXPECT_FALSE(OpenManual(web, QStringLiteral("0804"), false, folder));  // help button: files only
    EXPECT_FALSE(OpenManual({}, QStringLiteral("0804"), true, folder));
    // The two refused calls did not reach the opener, so the count is still 2.
    EXPECT_EQ(opened.size(), 2);

    EXPECT_TRUE(OpenAddress(QStringLiteral("https://www.orn.example/")));
    EXPECT_EQ(opened.last(), QUrl(QStringLiteral("https://www.orn.example/")));
    // An address of blanks only is refused.
    EXPECT_FALSE(OpenAddress(QStringLiteral("  ")));
    setUrlOpener({});
}

}  // namespace
}  // namespace orn::ui
