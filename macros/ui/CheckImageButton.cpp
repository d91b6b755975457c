/*
 * Paints a check box as one of three skin images with its caption beside it, falling back to the
 * stock check box until a normal image is assigned. The checked image takes precedence over the
 * hot one, and the whole widget, caption included, counts as the click area.
 */
#include "macros/ui/CheckImageButton.h"

#include <QPainter>

#include "common/ui/ControlAccessible.h"
#include "common/ui/TImageDataBase.h"

namespace orn::ui {

TCheckImageButton::TCheckImageButton(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    // Hover tracking makes the widget repaint on entering and leaving, so the hot image follows
    // the mouse.
    setAttribute(Qt::WA_Hover);
    SetAccessibleKind(this, AccessibleKind::CheckBox);  // its Toggle action clicks, as the mouse does
}

void TCheckImageButton::assignStateImages(TImageDataBase& db, const QString& normal,
                                          const QString& hot, const QString& down,
                                          const QString& subPath) {
    db.AssignIMAGE(normal_, normal, subPath);
    db.AssignIMAGE(hot_, hot, subPath);
    db.AssignIMAGE(down_, down, subPath);
    update();
}

// Any point inside the widget toggles it, not just the image box.
bool TCheckImageButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void TCheckImageButton::paintEvent(QPaintEvent* event) {
    if (normal_.isNull()) {
        QCheckBox::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage* image = &normal_;
    if (isChecked() && !down_.isNull()) image = &down_;
    else if (underMouse() && isEnabled() && !hot_.isNull()) image = &hot_;
    // The image box is at most 18 pixels square, 4 less than the height on short buttons, centred
    // vertically; the caption starts 6 pixels past it.
    const int side = std::min(height() - 4, 18);
    const QRect box(0, (height() - side) / 2, side, side);
    p.drawImage(box, *image);
    // The hot picture shows a tick; an unchecked button under the mouse shows it faintly.
    if (image == &hot_ && !isChecked()) p.fillRect(box, QColor(0, 0, 0, 120));
    if (!isEnabled()) p.fillRect(box, QColor(0, 0, 0, 110));
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(rect().adjusted(side + 6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               text());
    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 70, 30), 1, Qt::DotLine));
        p.drawRect(box.adjusted(-1, -1, 0, 0));
    }
}

}  // namespace orn::ui
