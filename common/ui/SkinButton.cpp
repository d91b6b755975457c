/*
 * Paints a push button from three state images with its caption on top. With no normal image, it
 * paints through the ordinary style instead, shortening the caption only when it overflows. The
 * image setters store the images and request a repaint. paintEvent chooses the pressed image for
 * down or checked buttons, else the hot image under the mouse, else normal, using normal whenever
 * the chosen one is unset.
 */
#include "common/ui/SkinButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "common/ui/TImageDataBase.h"

namespace orn::ui {

SkinButton::SkinButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    // Hover tracking makes Qt repaint on mouse enter and leave, so the hot image follows the
    // pointer.
    setAttribute(Qt::WA_Hover);
}

void SkinButton::setStateImages(const QImage& normal, const QImage& hot, const QImage& down) {
    normal_ = normal;
    hot_ = hot;
    down_ = down;
    update();
}

void SkinButton::assignStateImages(TImageDataBase& db, const QString& normal, const QString& hot,
                                   const QString& down, const QString& subPath) {
    db.AssignIMAGE(normal_, normal, subPath);
    db.AssignIMAGE(hot_, hot, subPath);
    db.AssignIMAGE(down_, down, subPath);
    update();
}

// A caption too long for the button loses its end, never its start ("Macro #4 <name...").
QString SkinButton::fittedText(int width) const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, width);
}

void SkinButton::paintEvent(QPaintEvent* event) {
    if (normal_.isNull()) {
        QStyleOptionButton option;
        initStyleOption(&option);
        const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
        // A caption that fits is left to QPushButton unchanged. Only an overflowing one is redrawn
        // with the elided text.
        if (fontMetrics().horizontalAdvance(option.text) <= room) {
            QPushButton::paintEvent(event);
            return;
        }
        option.text = fittedText(room);
        QStylePainter(this).drawControl(QStyle::CE_PushButton, option);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage* image = &normal_;
    if ((isDown() || isChecked()) && !down_.isNull()) {
        image = &down_;
    } else if (underMouse() && isEnabled() && !hot_.isNull()) {
        image = &hot_;
    }
    p.drawImage(rect(), *image);
    // The translucent black overlay dims only the image. The text is drawn afterwards in the
    // disabled palette colour.
    if (!isEnabled()) p.fillRect(rect(), QColor(0, 0, 0, 110));
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // Pressed text shifts one pixel down and right. The 8 pixels subtracted from the width leave a
    // 4-pixel margin on each side.
    const QPoint shift = isDown() ? QPoint(1, 1) : QPoint();
    p.drawText(rect().translated(shift), Qt::AlignCenter | Qt::TextSingleLine, fittedText(width() - 8));
}

}  // namespace orn::ui
