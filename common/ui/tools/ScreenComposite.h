// For the screenshot tools: widgets painted where they are on the screen (a window and the
// popups open over it), on a dark ground, as one picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QWidget>

namespace orn::ui {

inline QImage composeOnScreen(const QList<QWidget*>& layers) {
    QRect area;
    for (QWidget* w : layers) area |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    QImage canvas(area.size(), QImage::Format_ARGB32);
    canvas.fill(QColor(0x30, 0x30, 0x30));
    QPainter p(&canvas);
    for (QWidget* w : layers) p.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - area.topLeft(), w->grab());
    return canvas;
}

}  // namespace orn::ui
