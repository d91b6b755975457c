// The desktop's own dialogs opened over a skinned window keep the desktop's text colour: the
// skin's light text on the desktop's light background could not be read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QMessageBox>

#include "common/ui/SkinPaths.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/WarningDialog.h"

namespace orn::ui {
namespace {

QColor textColour(const QWidget* w) { return w->palette().color(QPalette::Active, QPalette::WindowText); }

TEST(DesktopDialogStyle, StandardDialogsOverASkinnedWindowKeepTheDesktopsTextColour) {
    QWidget window;
    ASSERT_TRUE(applyStyleFile(&window, kMainStyleFile));
    window.show();
    const QColor desktop = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
    const QColor skin(0xe6, 0xe6, 0xe6);
    ASSERT_NE(desktop, skin);

    QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("No permission"), QMessageBox::Ok, &window);
    QColorDialog colour(&window);
    colour.setOption(QColorDialog::DontUseNativeDialog);
    for (QDialog* d : std::initializer_list<QDialog*>{&box, &colour}) {
        d->show();
        QCoreApplication::processEvents();
        const auto labels = d->findChildren<QLabel*>();
        ASSERT_FALSE(labels.isEmpty());
        for (const QLabel* l : labels) EXPECT_EQ(textColour(l), desktop) << qPrintable(l->text());
        d->hide();
    }

    // The skinned dialogs keep the skin.
    TFrmDialog skinned(&window);
    skinned.show();
    QCoreApplication::processEvents();
    EXPECT_NE(textColour(skinned.LabelText), desktop);
}

}  // namespace
}  // namespace orn::ui
