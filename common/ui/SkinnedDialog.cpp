/*
 * A fixed-size frameless dialog with a skin background image, a centred title label, and OK and
 * Cancel skin buttons. The buttons end it with kDialogOK or kDialogCancel. centreOn places it over
 * a host window or the primary screen, and dialogHost picks that host. execResult turns every
 * result other than OK into Cancel.
 */
#include "common/ui/SkinnedDialog.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

#include "common/ui/ControlAccessible.h"
#include "common/ui/SkinPaths.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/TImageDataBase.h"
#include "common/ui/Translate.h"

namespace orn::ui {

TSkinnedDialog::TSkinnedDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kDialogWidth, kDialogHeight);
    applyStyleFile(this, kMainStyleFile);
    setStyleName(this, QStringLiteral("dialogback"));

    TImageDataBase& db = ImageDataBase();
    ImageBack = new QLabel(this);
    ImageBack->setObjectName(QStringLiteral("ImageBack"));
    ImageBack->setScaledContents(true);
    // The background image sits 5 pixels inside each edge, so the dialog's own styled back shows
    // as a border.
    ImageBack->setGeometry(5, 5, kDialogWidth - 10, kDialogHeight - 10);
    QPixmap back;
    db.AssignIMAGE(back, QStringLiteral("dlg-back.png"));
    ImageBack->setPixmap(back);

    LabelTitle = new QLabel(this);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->setTextFormat(Qt::PlainText);
    setStyleName(LabelTitle, QStringLiteral("wlabel"));
    QFont font = LabelTitle->font();
    font.setPixelSize(16);
    LabelTitle->setFont(font);
    LabelTitle->setGeometry(50, 12, kDialogWidth - 100, 40);
    LabelTitle->setAlignment(Qt::AlignCenter);

    BTNOK = new SkinButton(Translate(QStringLiteral("OK")), this);
    BTNCANCEL = new SkinButton(Translate(QStringLiteral("Cancel")), this);
    // Centres the two 94-pixel buttons and their 16-pixel gap: the first starts 102 pixels left of
    // centre, the second 8 pixels right of it.
    int x = kDialogWidth / 2 - 94 - 8;
    for (SkinButton* b : {BTNOK, BTNCANCEL}) {
        setStyleName(b, QStringLiteral("MyStateBtn"));
        b->setGeometry(x, kDialogHeight - 34 - 22, 94, 34);
        b->assignStateImages(db, QStringLiteral("ok-n.png"), QStringLiteral("ok-o.png"),
                             QStringLiteral("ok-d.png"));
        // Not auto-default, so a focused button does not become the one Enter presses.
        b->setAutoDefault(false);
        x += 94 + 16;
    }
    BTNOK->setObjectName(QStringLiteral("BTNOK"));
    BTNCANCEL->setObjectName(QStringLiteral("BTNCANCEL"));
    connect(BTNOK, &QPushButton::clicked, this, [this] { done(kDialogOK); });
    connect(BTNCANCEL, &QPushButton::clicked, this, [this] { done(kDialogCancel); });
    InstallDialogAccessibility(this);
}

void TSkinnedDialog::centreOn(QWidget* host) {
    QRect area;
    if (host) {
        area = host->window()->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // Without a host or primary screen the area stays invalid and the dialog keeps its position.
    if (area.isValid()) move(area.center() - QPoint(kDialogWidth / 2, kDialogHeight / 2));
}

// Any other result, such as closing by Escape, counts as Cancel.
int TSkinnedDialog::execResult() { return exec() == kDialogOK ? kDialogOK : kDialogCancel; }

QWidget* dialogHost() {
    // Prefers the active window, else the first visible top-level window that is not a dialog,
    // tooltip, popup or tool window. Returns nullptr when there is none, which centreOn answers
    // with the primary screen.
    if (QWidget* w = QApplication::activeWindow()) return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QDialog*>(w) && w->windowType() != Qt::ToolTip &&
            w->windowType() != Qt::Popup && w->windowType() != Qt::Tool)
            return w;
    return nullptr;
}

}  // namespace orn::ui
