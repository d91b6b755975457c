/*
 * Draws each action list row itself rather than leaving it to the style. A selected row gets a red
 * vertical gradient, a shape in the STATUS column shows whether the row is a key or mouse press or
 * release, and the text goes in the name column or, for delays, in the time column. The column
 * edges are fixed at construction. timeRect exposes the time column so the window can lay an
 * editor over a delay row.
 */
#include "macros/ui/ActionItemDelegate.h"

#include <QPainter>
#include <QPainterPath>

namespace orn::ui {

namespace {

void drawArrow(QPainter& p, const QRect& r, bool down, const QColor& colour) {
    const QPointF c = QRectF(r).center();
    // The triangle is 12 pixels wide and 10 high around the rectangle's centre; with down set its
    // tip points below the centre, otherwise above.
    const double w = 6, h = 5;
    QPainterPath path;
    if (down) {
        path.moveTo(c.x() - w, c.y() - h);
        path.lineTo(c.x() + w, c.y() - h);
        path.lineTo(c.x(), c.y() + h);
    } else {
        path.moveTo(c.x() - w, c.y() + h);
        path.lineTo(c.x() + w, c.y() + h);
        path.lineTo(c.x(), c.y() - h);
    }
    path.closeSubpath();
    p.fillPath(path, colour);
}

void drawMouse(QPainter& p, const QRect& r, bool down, const QColor& colour) {
    // The mouse body is a 10 by 14 rounded rectangle left of the column centre, with a 5-pixel
    // line from its top marking the buttons; its arrow sits in a 14-pixel strip starting 2 pixels
    // right of the centre.
    const QRectF body(r.center().x() - 12, r.center().y() - 7, 10, 14);
    p.setPen(QPen(colour, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 4, 4);
    p.drawLine(QPointF(body.center().x(), body.top()), QPointF(body.center().x(), body.top() + 5));
    drawArrow(p, QRect(r.center().x() + 2, r.top(), 14, r.height()), down, colour);
}

}  // namespace

TActionItemDelegate::TActionItemDelegate(int buttonColumn, int timeColumn, QObject* parent)
    : QStyledItemDelegate(parent), buttonColumn_(buttonColumn), timeColumn_(timeColumn) {}

QRect TActionItemDelegate::timeRect(const QRect& row) const {
    // With timeColumn 200 and a row at x 0 that is 300 wide, the result starts at x 200 and is 100
    // wide.
    return QRect(row.left() + timeColumn_, row.top(), row.width() - timeColumn_, row.height());
}

QSize TActionItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Every row is 24 pixels tall; only the width comes from the base class.
    return {QStyledItemDelegate::sizeHint(option, index).width(), 24};
}

void TActionItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    if (option.state & QStyle::State_Selected) {
        QLinearGradient g(option.rect.topLeft(), option.rect.bottomLeft());
        g.setColorAt(0, QColor(200, 30, 10));
        g.setColorAt(1, QColor(110, 6, 0));
        painter->fillRect(option.rect, g);
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Kind and preview flag come from item roles set when the list is filled; preview rows get a
    // warmer text colour than stored ones.
    const auto kind = static_cast<TActionItemKind>(index.data(kActionKindRole).toInt());
    const bool preview = index.data(kActionPreviewRole).toBool();
    const QColor text = preview ? QColor(255, 180, 150) : QColor(235, 235, 235);
    const QRect row = option.rect;
    const QRect status(row.left(), row.top(), buttonColumn_, row.height());
    const QColor downColour(255, 74, 30), upColour(120, 200, 120);
    painter->setFont(option.font);
    switch (kind) {
    case TActionItemKind::KeyDown: drawArrow(*painter, status, true, downColour); break;
    case TActionItemKind::KeyUp: drawArrow(*painter, status, false, upColour); break;
    case TActionItemKind::MouseDown: drawMouse(*painter, status, true, downColour); break;
    case TActionItemKind::MouseUp: drawMouse(*painter, status, false, upColour); break;
    case TActionItemKind::Delay: break;
    }
    painter->setPen(text);
    const QString shown = index.data(Qt::DisplayRole).toString();
    if (kind == TActionItemKind::Delay) {
        painter->drawText(timeRect(row).adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, shown);
    } else {
        // The name runs from the BUTTON edge to the time edge and is cut with an ellipsis; with
        // edges 40 and 200 it gets 160 pixels.
        const QRect name(row.left() + buttonColumn_, row.top(), timeColumn_ - buttonColumn_, row.height());
        painter->drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
                          painter->fontMetrics().elidedText(shown, Qt::ElideRight, name.width()));
    }
    painter->restore();
}

}  // namespace orn::ui
