// Paints an action list row in the three columns "STATUS", "BUTTON" and "ELAPSED TIME (MS)":
// an arrow (key) or a mouse (button) pointing down or up, the name, the delay.
#pragma once

#include <QStyledItemDelegate>

#include "macros/MacroManagerLogic.h"

namespace orn::ui {

// Item data of the action list rows.
inline constexpr int kActionKindRole = Qt::UserRole + 1;  // TActionItemKind as int
inline constexpr int kActionPreviewRole = Qt::UserRole + 2;

class TActionItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Left edges of the BUTTON and ELAPSED TIME columns, in list pixels.
    TActionItemDelegate(int buttonColumn, int timeColumn, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The rectangle of the ELAPSED TIME column within a row.
    QRect timeRect(const QRect& row) const;

private:
    int buttonColumn_;
    int timeColumn_;
};

}  // namespace orn::ui
