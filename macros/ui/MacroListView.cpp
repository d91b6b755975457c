/*
 * Builds the rows of the macro manager's two lists. The macro list gets one row per name, with an
 * error mark that can be updated without a refill. The action list gets one row per action, with
 * the text the delegate draws and a spoken text for accessibility. The error flag is kept in a row
 * role so that updates touch only the rows whose mark changed.
 */
#include "macros/ui/MacroListView.h"

#include <QListWidget>
#include <QPainter>

#include "common/ui/Translate.h"
#include "macros/ui/ActionItemDelegate.h"

namespace orn::ui {

namespace {

// The row's error flag, so that UpdateMacroErrorMarks can recognise rows whose mark already
// matches.
constexpr int kErrorRole = Qt::UserRole + 3;

QString T(const char* text) { return Translate(QString::fromUtf8(text)); }

// The flag, the icon and the accessible description change together, so they always agree.
void setMark(QListWidgetItem* item, bool error) {
    item->setData(kErrorRole, error);
    item->setIcon(error ? QIcon(MacroErrorMark()) : QIcon());
    item->setData(Qt::AccessibleDescriptionRole, error ? T("has errors") : QString());
}

}  // namespace

// Drawn rather than loaded: a 14x14 red disc with a white exclamation mark. Its size matches the
// mark next to REACHED MAX.
QPixmap MacroErrorMark() {
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(230, 30, 10));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(7, 3), QPointF(7, 8));
    p.drawPoint(QPointF(7, 10.5));
    return pm;
}

// When errors is shorter than names, the extra names get no mark.
void FillMacroListItems(QListWidget* list, const std::vector<std::u16string>& names, const std::vector<bool>& errors) {
    list->clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdU16String(names[i]), list);
        setMark(item, i < errors.size() && errors[i]);
    }
}

// Walks only as far as the shorter of the rows and the errors. Rows past the end of errors keep
// their mark, and unchanged rows are not touched.
void UpdateMacroErrorMarks(QListWidget* list, const std::vector<bool>& errors) {
    for (int i = 0; i < list->count() && i < static_cast<int>(errors.size()); ++i) {
        QListWidgetItem* item = list->item(i);
        const bool error = errors[static_cast<std::size_t>(i)];
        if (item->data(kErrorRole).toBool() != error) setMark(item, error);
    }
}

// The shown text depends on the kind. A delay reads 250 and is spoken as "250 ms". A key row reads
// " A" and is spoken as "A Down". Mouse button names are translated, while key names are shown as
// they are.
void FillActionListItems(QListWidget* list, const std::vector<TActionItem>& items) {
    list->clear();
    for (const TActionItem& a : items) {
        QString text;
        QString state;
        switch (a.Kind) {
        case TActionItemKind::Delay: text = QString::number(a.Delay); break;
        case TActionItemKind::KeyDown:
        case TActionItemKind::KeyUp: text = QLatin1Char(' ') + QString::fromStdString(a.Name); break;
        case TActionItemKind::MouseDown:
        case TActionItemKind::MouseUp: text = QLatin1Char(' ') + Translate(QString::fromStdString(a.Name)); break;
        }
        if (a.Kind == TActionItemKind::KeyDown || a.Kind == TActionItemKind::MouseDown) state = T("Down");
        if (a.Kind == TActionItemKind::KeyUp || a.Kind == TActionItemKind::MouseUp) state = T("Up");
        auto* item = new QListWidgetItem(text, list);
        item->setData(kActionKindRole, static_cast<int>(a.Kind));
        item->setData(kActionPreviewRole, a.Preview);
        item->setData(Qt::AccessibleTextRole, a.Kind == TActionItemKind::Delay
                                                  ? text + QLatin1Char(' ') + T("ms")
                                                  : text.trimmed() + QLatin1Char(' ') + state);
    }
}

}  // namespace orn::ui
