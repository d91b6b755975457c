/*
 * Builds the two warning dialogs on top of the skinned dialog frame and runs them modally.
 * TFrmDialog places a painted warning sign at the left and a word-wrapped plain-text label beside
 * it. TFrmDialog2 shrinks that label and adds a second one below it. Each show function creates a
 * dialog on the stack, sets its texts, centres it on the host and returns the result of execResult
 * once the dialog closes.
 */
#include "common/ui/WarningDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "common/ui/SkinStyle.h"

namespace orn::ui {

namespace {

// The text column starts at x 160 and ends 24 pixels before the dialog's right edge.
constexpr int kWidth = kDialogWidth;

// The warning sign, drawn rather than loaded so that the dialog never lacks it.
class WarningIcon : public QWidget {
public:
    explicit WarningIcon(QWidget* parent) : QWidget(parent) {
        // The sign ignores the mouse, so clicks on it go to the dialog beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // In the 120x120 widget this gives a triangle box from (12,16) to (108,108), 96 wide and
        // 92 high.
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
        // The bar's width is 7% of the triangle's height (6.44 for 92). It runs from 32% to 68% of
        // the height, and the dot at 80% has a radius of 0.65 bar widths.
        const qreal bar = r.height() * 0.07;
        p.drawRoundedRect(QRectF(cx - bar / 2, r.top() + r.height() * 0.32, bar, r.height() * 0.36), 3, 3);
        p.drawEllipse(QPointF(cx, r.top() + r.height() * 0.80), bar * 0.65, bar * 0.65);
    }
};

QLabel* makeLabel(QWidget* parent, const char* name, const char* style, int pixelSize) {
    // The label is parented to the dialog, which owns and deletes it.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // texts such as "Macro #1 <name>" are not markup
    label->setObjectName(QLatin1String(name));
    setStyleName(label, QLatin1String(style));
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

}  // namespace

// The single-text dialog uses 14-pixel text.
TFrmDialog::TFrmDialog(QWidget* parent) : TFrmDialog(14, parent) {}

TFrmDialog::TFrmDialog(int textPixelSize, QWidget* parent) : TSkinnedDialog(parent) {
    setObjectName(QStringLiteral("FrmDialog"));
    // A default title, replaced by the show functions.
    LabelTitle->setText(QStringLiteral("Warning!"));

    Btnimage = new WarningIcon(this);
    Btnimage->setObjectName(QStringLiteral("Btnimage"));
    setStyleName(Btnimage, QStringLiteral("myiconwarning"));
    // The icon column spans x 24..144, leaving a gap before the text column at 160.
    Btnimage->setGeometry(24, 72, 120, 120);

    LabelText = makeLabel(this, "LabelText", "mylabel", textPixelSize);
    LabelText->setGeometry(160, 60, kWidth - 160 - 24, 160);
    LabelText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LabelText->setWordWrap(true);
}

QString TFrmDialog::messageText() const { return LabelText->text(); }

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
    // Other keys get QDialog's own handling.
    QDialog::keyPressEvent(event);
}

TFrmDialog2::TFrmDialog2(QWidget* parent) : TFrmDialog(12, parent) {
    setObjectName(QStringLiteral("FrmDialog2"));
    // The two 12-pixel labels meet around the gap at y 138..146: the first is aligned to its
    // bottom and the second to its top.
    LabelText->setGeometry(160, 62, kWidth - 160 - 24, 76);
    LabelText->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    LabelText2 = makeLabel(this, "LabelText2", "mylabel", 12);
    LabelText2->setGeometry(160, 146, kWidth - 160 - 24, 70);
    LabelText2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelText2->setWordWrap(true);
}

QString TFrmDialog2::messageText() const {
    // The second text is appended on a new line only when it is not empty.
    return LabelText2->text().isEmpty() ? LabelText->text() : LabelText->text() + QLatin1Char('\n') + LabelText2->text();
}

int ShowWarningDialog(const QString& title, const QString& text, const QString& /*third*/,
                      QWidget* host) {
    // The dialog lives on the stack and is destroyed when the function returns.
    if (!host) host = dialogHost();
    TFrmDialog dialog(host);
    dialog.LabelTitle->setText(title);
    dialog.LabelText->setText(text);
    dialog.centreOn(host);
    return dialog.execResult();
}

int ShowWarningDialog2(const QString& title, const QString& text, const QString& second,
                       QWidget* host) {
    if (!host) host = dialogHost();
    TFrmDialog2 dialog(host);
    dialog.LabelTitle->setText(title);
    dialog.LabelText->setText(text);
    // The second text appears in its own label, below the first.
    dialog.LabelText2->setText(second);
    dialog.centreOn(host);
    return dialog.execResult();
}

}  // namespace orn::ui
