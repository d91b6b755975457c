#include "common/ui/WarningDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "common/ui/SkinButton.h"
#include "common/ui/SkinPaths.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/TImageDataBase.h"
#include "common/ui/Translate.h"

namespace orn::ui {

namespace {

constexpr int kWidth = 478;
constexpr int kHeight = 292;

// The warning sign, drawn rather than loaded so that the dialog never lacks it.
class WarningIcon : public QWidget {
public:
    explicit WarningIcon(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(12, 16, -12, -12);
        QPainterPath triangle;
        triangle.moveTo(r.center().x(), r.top());
        triangle.lineTo(r.right(), r.bottom());
        triangle.lineTo(r.left(), r.bottom());
        triangle.closeSubpath();
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, QColor(0xF7, 0x17, 0x03));
        fill.setColorAt(1, QColor(0x8A, 0x00, 0x00));
        p.setPen(QPen(QColor(0xFF, 0x8A, 0x6A), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(fill);
        p.drawPath(triangle);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const qreal cx = r.center().x();
        const qreal bar = r.height() * 0.07;
        p.drawRoundedRect(QRectF(cx - bar / 2, r.top() + r.height() * 0.32, bar, r.height() * 0.36), 3, 3);
        p.drawEllipse(QPointF(cx, r.top() + r.height() * 0.80), bar * 0.65, bar * 0.65);
    }
};

QLabel* makeLabel(QWidget* parent, const char* name, const char* style, int pixelSize) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // texts such as "Macro #1 <name>" are not markup
    label->setObjectName(QLatin1String(name));
    setStyleName(label, QLatin1String(style));
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

QWidget* defaultHost() {
    if (QWidget* w = QApplication::activeWindow()) return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QDialog*>(w) && w->windowType() != Qt::ToolTip &&
            w->windowType() != Qt::Popup && w->windowType() != Qt::Tool)
            return w;
    return nullptr;
}

int resultOf(int code) { return code == kDialogOK ? kDialogOK : kDialogCancel; }

}  // namespace

TFrmDialog::TFrmDialog(QWidget* parent) : TFrmDialog(14, parent) {}

TFrmDialog::TFrmDialog(int textPixelSize, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmDialog"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    applyStyleFile(this, kMainStyleFile);
    setStyleName(this, QStringLiteral("dialogback"));

    TImageDataBase& db = ImageDataBase();
    ImageBack = new QLabel(this);
    ImageBack->setObjectName(QStringLiteral("ImageBack"));
    ImageBack->setScaledContents(true);
    ImageBack->setGeometry(5, 5, kWidth - 10, kHeight - 10);
    QPixmap back;
    db.AssignIMAGE(back, QStringLiteral("dlg-back.png"));
    ImageBack->setPixmap(back);

    LabelTitle = makeLabel(this, "LabelTitle", "wlabel", 16);
    LabelTitle->setGeometry(50, 12, kWidth - 100, 40);
    LabelTitle->setAlignment(Qt::AlignCenter);
    LabelTitle->setText(QStringLiteral("Warning!"));

    Btnimage = new WarningIcon(this);
    Btnimage->setObjectName(QStringLiteral("Btnimage"));
    setStyleName(Btnimage, QStringLiteral("myiconwarning"));
    Btnimage->setGeometry(24, 72, 120, 120);

    LabelText = makeLabel(this, "LabelText", "mylabel", textPixelSize);
    LabelText->setGeometry(160, 60, kWidth - 160 - 24, 160);
    LabelText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LabelText->setWordWrap(true);

    BTNOK = new SkinButton(Translate(QStringLiteral("OK")), this);
    BTNCANCEL = new SkinButton(Translate(QStringLiteral("Cancel")), this);
    int x = kWidth / 2 - 94 - 8;
    for (SkinButton* b : {BTNOK, BTNCANCEL}) {
        setStyleName(b, QStringLiteral("MyStateBtn"));
        b->setGeometry(x, kHeight - 34 - 22, 94, 34);
        b->assignStateImages(db, QStringLiteral("ok-n.png"), QStringLiteral("ok-o.png"),
                             QStringLiteral("ok-d.png"));
        b->setAutoDefault(false);
        x += 94 + 16;
    }
    BTNOK->setObjectName(QStringLiteral("BTNOK"));
    BTNCANCEL->setObjectName(QStringLiteral("BTNCANCEL"));
    connect(BTNOK, &QPushButton::clicked, this, [this] { done(kDialogOK); });
    connect(BTNCANCEL, &QPushButton::clicked, this, [this] { done(kDialogCancel); });
}

void TFrmDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is Cancel; Enter is OK, as on the buttons' faces.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        done(kDialogOK);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        done(kDialogCancel);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmDialog::centreOn(QWidget* host) {
    QRect area;
    if (host) {
        area = host->window()->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid()) move(area.center() - QPoint(kWidth / 2, kHeight / 2));
}

TFrmDialog2::TFrmDialog2(QWidget* parent) : TFrmDialog(12, parent) {
    setObjectName(QStringLiteral("FrmDialog2"));
    LabelText->setGeometry(160, 62, kWidth - 160 - 24, 76);
    LabelText->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    LabelText2 = makeLabel(this, "LabelText2", "mylabel", 12);
    LabelText2->setGeometry(160, 146, kWidth - 160 - 24, 70);
    LabelText2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelText2->setWordWrap(true);
}

int ShowWarningDialog(const QString& title, const QString& text, const QString& /*third*/,
                      QWidget* host) {
    if (!host) host = defaultHost();
    TFrmDialog dialog(host);
    dialog.LabelTitle->setText(title);
    dialog.LabelText->setText(text);
    dialog.centreOn(host);
    return resultOf(dialog.exec());
}

int ShowWarningDialog2(const QString& title, const QString& text, const QString& second,
                       QWidget* host) {
    if (!host) host = defaultHost();
    TFrmDialog2 dialog(host);
    dialog.LabelTitle->setText(title);
    dialog.LabelText->setText(text);
    dialog.LabelText2->setText(second);
    dialog.centreOn(host);
    return resultOf(dialog.exec());
}

}  // namespace orn::ui
