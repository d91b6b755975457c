#include "config/AccessibleNames.h"

#include <QAbstractButton>
#include <QVariant>
#include <QWidget>

#include "common/ui/Translate.h"

namespace orn {

namespace {
constexpr char kSource[] = "_orn_a11ySource";
constexpr char kSuffix[] = "_orn_a11ySuffix";

void nameFromSource(QWidget* w) {
    w->setAccessibleName(ui::Translate(w->property(kSource).toString()) + w->property(kSuffix).toString());
}
}  // namespace

void SetAccessibleSource(QWidget* w, const char* source, const QString& suffix) {
    w->setProperty(kSource, QString::fromUtf8(source));
    w->setProperty(kSuffix, suffix);
    nameFromSource(w);
}

void RetranslateAccessibleNames(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->property(kSource).isValid()) {
            nameFromSource(w);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
            b->setAccessibleName(b->text());
        }
    }
}

}  // namespace orn
