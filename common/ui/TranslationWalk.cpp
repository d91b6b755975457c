// The translation walk over Qt objects.
//
// Every translated property remembers its source text in dynamic properties of the object, so
// that switching from one language to another translates from the source again rather than
// from the previous translation. A text that the program itself changed since the last walk
// becomes the new source.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVariant>

#include "common/ui/Translate.h"
#include "common/ui/TuiLanguage.h"

namespace orn::ui {

namespace {

// The Qt property behind the names of the property list: "Caption" is the text a control shows,
// "Hint" its tool tip; any other name is taken as a Qt property name.
QByteArray qtPropertyFor(const QObject* object, const QString& name) {
    if (name.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
        if (qobject_cast<const QMenu*>(object) || qobject_cast<const QGroupBox*>(object))
            return "title";
        if (qobject_cast<const QLabel*>(object) || qobject_cast<const QAbstractButton*>(object) ||
            qobject_cast<const QAction*>(object))
            return "text";
        const auto* widget = qobject_cast<const QWidget*>(object);
        if (widget && widget->isWindow()) return "windowTitle";
        return {};
    }
    if (name.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0)
        return (object->isWidgetType() || qobject_cast<const QAction*>(object)) ? "toolTip" : "";
    return name.toLatin1();
}

// Source of a remembered text: the stored source unless the shown text changed since it was
// written.
QString sourceOf(const QString& shown, const QVariant& source, const QVariant& written) {
    if (source.isValid() && written.isValid() && written.toString() == shown) return source.toString();
    return shown;
}

// One translatable string held by an object under a key.
template <typename Get, typename Set>
void translateText(QObject* holder, const QByteArray& key, QStringList& texts, bool apply, Get get,
                   Set set) {
    const QString shown = get();
    const QByteArray srcKey = "_orn_src_" + key;
    const QByteArray wrKey = "_orn_tr_" + key;
    const QString source = sourceOf(shown, holder->property(srcKey), holder->property(wrKey));
    texts.append(source);
    if (source.isEmpty()) return;
    const QString translation = Translate(source);
    if (!apply || translation.isEmpty()) return;
    if (translation != shown) set(translation);
    holder->setProperty(srcKey, source);
    holder->setProperty(wrKey, translation);
}

void translateProperty(QObject* object, const QByteArray& name, QStringList& texts, bool apply) {
    if (name.isEmpty()) return;
    const QVariant value = object->property(name.constData());
    if (!value.isValid() || !value.canConvert<QString>()) return;  // no such property: skipped
    translateText(
        object, name, texts, apply, [&] { return value.toString(); },
        [&](const QString& t) { object->setProperty(name.constData(), t); });
}

void translateAction(QAction* action, QStringList& texts, bool apply) {
    translateProperty(action, "text", texts, apply);
    translateProperty(action, "toolTip", texts, apply);
    if (QMenu* sub = action->menu()) {
        translateProperty(sub, "title", texts, apply);
        for (QAction* a : sub->actions()) translateAction(a, texts, apply);
    }
}

void translateTreeItem(QTreeWidget* tree, QTreeWidgetItem* item, const QByteArray& path,
                       QStringList& texts, bool apply) {
    for (int c = 0; c < item->columnCount(); ++c) {
        const QByteArray key = path + "_" + QByteArray::number(c);
        translateText(
            tree, key, texts, apply, [&] { return item->text(c); },
            [&](const QString& t) { item->setText(c, t); });
    }
    for (int i = 0; i < item->childCount(); ++i)
        translateTreeItem(tree, item->child(i), path + "." + QByteArray::number(i), texts, apply);
}

}  // namespace

bool TuiLanguage::inList(const QStringList& list, const QObject* object) const {
    for (const QString& name : list)
        if (object->inherits(name.toLatin1().constData())) return true;
    return false;
}

void TuiLanguage::translateLeaf(QObject* object, QStringList& texts, bool apply) {
    for (const QString& name : FTranslatePropertyList)
        translateProperty(object, qtPropertyFor(object, name), texts, apply);
}

void TuiLanguage::translateSpecial(QObject* object, QStringList& texts, bool apply) {
    // Only visual controls have texts and item lists of their own.
    if (!object->isWidgetType()) return;
    translateLeaf(object, texts, apply);
    if (auto* combo = qobject_cast<QComboBox*>(object)) {
        for (int i = 0; i < combo->count(); ++i)
            translateText(
                combo, "item" + QByteArray::number(i), texts, apply,
                [&] { return combo->itemText(i); }, [&](const QString& t) { combo->setItemText(i, t); });
    } else if (auto* list = qobject_cast<QListWidget*>(object)) {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            translateText(
                list, "item" + QByteArray::number(i), texts, apply, [&] { return item->text(); },
                [&](const QString& t) { item->setText(t); });
            translateText(
                list, "tip" + QByteArray::number(i), texts, apply, [&] { return item->toolTip(); },
                [&](const QString& t) { item->setToolTip(t); });
        }
    } else if (auto* tree = qobject_cast<QTreeWidget*>(object)) {
        if (QTreeWidgetItem* header = tree->headerItem()) translateTreeItem(tree, header, "h", texts, apply);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            translateTreeItem(tree, tree->topLevelItem(i), "t" + QByteArray::number(i), texts, apply);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(object)) {
        for (int i = 0; i < tabs->count(); ++i) {
            translateText(
                tabs, "tab" + QByteArray::number(i), texts, apply, [&] { return tabs->tabText(i); },
                [&](const QString& t) { tabs->setTabText(i, t); });
            translateText(
                tabs, "tabtip" + QByteArray::number(i), texts, apply,
                [&] { return tabs->tabToolTip(i); }, [&](const QString& t) { tabs->setTabToolTip(i, t); });
        }
    } else if (auto* bar = qobject_cast<QTabBar*>(object)) {
        for (int i = 0; i < bar->count(); ++i)
            translateText(
                bar, "tab" + QByteArray::number(i), texts, apply, [&] { return bar->tabText(i); },
                [&](const QString& t) { bar->setTabText(i, t); });
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
        for (QAction* action : menu->actions()) translateAction(action, texts, apply);
    }
}

QStringList TuiLanguage::translateComponent(QObject* component, bool apply) {
    QStringList texts;
    QSet<QObject*> visited;
    if (component) {
        visited.insert(component);
        walk(component, component->objectName(), texts, visited, apply);
    }
    return texts;
}

void TuiLanguage::walk(QObject* component, const QString& baseName, QStringList& texts,
                       QSet<QObject*>& visited, bool apply) {
    translateLeaf(component, texts, apply);
    walkChildren(component, baseName, texts, visited, apply);
}

void TuiLanguage::walkChildren(QObject* component, const QString& baseName, QStringList& texts,
                               QSet<QObject*>& visited, bool apply) {
    for (QObject* child : component->children()) {
        if (visited.contains(child)) continue;
        const auto* childWidget = qobject_cast<QWidget*>(child);
        if (inList(FTranslateSpecialClassList, child)) {
            visited.insert(child);
            translateSpecial(child, texts, apply);
            // Qt widgets own their children (the original design owned every control by its
            // form), so the controls inside a special widget still need the walk; windows of
            // their own are left to their own language component.
            if (childWidget && !childWidget->isWindow())
                walkChildren(child, baseName, texts, visited, apply);
            continue;
        }
        if (inList(FTranslateCustomClassList, child)) {
            visited.insert(child);
            if (OnCustomTranslate) OnCustomTranslate(child, texts, visited, baseName, apply);
            continue;
        }
        if (childWidget && childWidget->isWindow()) continue;  // another form
        visited.insert(child);
        const QString childBase =
            (component->isWidgetType() && static_cast<QWidget*>(component)->isWindow())
                ? baseName
                : baseName + QLatin1Char('.') + component->objectName();
        walk(child, childBase, texts, visited, apply);
    }
}

}  // namespace orn::ui
