/*
 * Stores a control's untranslated name parts as dynamic Qt properties and builds its accessible
 * name from them. The name can then be rebuilt in the current language by walking a window's
 * children.
 */
#include "config/AccessibleNames.h"

#include <QAbstractButton>
#include <QVariant>
#include <QWidget>

#include "common/ui/Translate.h"

namespace orn {

namespace {
constexpr char kSource[] = "_orn_a11ySource";
constexpr char kSuffix[] = "_orn_a11ySuffix";
constexpr char kPrefix[] = "_orn_a11yPrefix";
constexpr char kGroup[] = "_orn_a11yGroup";

void nameFromSource(QWidget* w) {
    // A group property takes precedence over prefix and suffix. Only group and source pass through
    // Translate; prefix and suffix are used as stored.
    if (w->property(kGroup).isValid()) {
        w->setAccessibleName(ui::Translate(w->property(kGroup).toString()) + QLatin1Char(' ') +
                             ui::Translate(w->property(kSource).toString()).trimmed());
        return;
    }
    w->setAccessibleName(w->property(kPrefix).toString() + ui::Translate(w->property(kSource).toString()) +
                         w->property(kSuffix).toString());
}
}  // namespace

void SetAccessibleSource(QWidget* w, const char* source, const QString& suffix, const QString& prefix) {
    w->setProperty(kSource, QString::fromUtf8(source));
    w->setProperty(kSuffix, suffix);
    w->setProperty(kPrefix, prefix);
    nameFromSource(w);
}

void SetAccessibleGroupSource(QWidget* w, const char* group, const char* source) {
    w->setProperty(kSource, QString::fromUtf8(source));
    w->setProperty(kGroup, QString::fromUtf8(group));
    nameFromSource(w);
}

void RetranslateAccessibleNames(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // A control with a kept source is rebuilt from it. A button without one takes its current
        // caption, and a button with an empty caption keeps its old name.
        if (w->property(kSource).isValid()) {
            nameFromSource(w);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
            b->setAccessibleName(b->text());
        }
    }
}

}  // namespace orn
