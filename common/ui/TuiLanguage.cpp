#include "common/ui/TuiLanguage.h"

#include <QDebug>

#include <algorithm>

#include "common/storage/Paths.h"
#include "common/ui/LocaleNames.h"
#include "common/ui/Translate.h"

namespace orn::ui {

namespace {

// Process-wide: the windows that carry a language component, and the count of such components.
struct Registry {
    QList<QPointer<QWidget>> forms;
    int parentFormCount = 0;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

TuiLanguage::TuiLanguage(QObject* owner, TuiLanguageOptions options)
    : QObject(owner),
      FTranslatePropertyList{QStringLiteral("Caption"), QStringLiteral("Hint")},
      // The Qt classes that hold item lists or tab texts of their own.
      FTranslateSpecialClassList{QStringLiteral("QMenu"),       QStringLiteral("QTabBar"),
                                 QStringLiteral("QTabWidget"),  QStringLiteral("QListWidget"),
                                 QStringLiteral("QTreeWidget"), QStringLiteral("QStatusBar"),
                                 QStringLiteral("QComboBox"),   QStringLiteral("orn::ui::TuiMenuEx")},
      data_(std::make_shared<LanguageData>()),
      designTime_(options.designTime) {
    if (options.builtIn) *data_ = *options.builtIn;
    auto* widget = qobject_cast<QWidget*>(owner);
    if (widget && widget->isWindow()) {
        form_ = widget;
        formRaw_ = widget;
        registered_ = true;
        registry().forms.append(widget);
        ++registry().parentFormCount;
    }
    if (designTime_) return;
    const std::filesystem::path file =
        options.languageFile.empty() ? installationFile("ui.local") : options.languageFile;
    std::vector<std::string> warnings;
    if (auto loaded = LanguageData::load(file, warnings)) *data_ = std::move(*loaded);
    for (const std::string& w : warnings) qWarning("%s", w.c_str());
}

TuiLanguage::~TuiLanguage() {
    if (!registered_) return;
    --registry().parentFormCount;
    // One entry per component: another component of the same window keeps its own. The form may
    // be half destroyed already (this component is one of its children): then its entry is null.
    auto& forms = registry().forms;
    auto it = std::find_if(forms.begin(), forms.end(), [this](const QPointer<QWidget>& p) { return p.data() == formRaw_; });
    if (it == forms.end()) it = std::find_if(forms.begin(), forms.end(), [](const QPointer<QWidget>& p) { return p.isNull(); });
    if (it != forms.end()) forms.erase(it);
}

QString TuiLanguage::GetOSDefaultLang() { return QString::fromStdString(osDefaultLanguageId()); }

int TuiLanguage::GetLanguageIndexByShortID(const QString& shortId) const {
    return data_->indexOf(shortId.toStdString());
}

QString TuiLanguage::GetLanguageShortIDByIndex(int index) const {
    return QString::fromStdString(data_->idAt(index));
}

QString TuiLanguage::GetLanguageLongNameByLangID(int langId) {
    return GetLanguageLongNameByShortID(QStringLiteral("%1").arg(langId & 0xFFFF, 4, 16, QChar('0')));
}

QString TuiLanguage::GetLanguageLongNameByShortID(const QString& shortId) {
    return QString::fromStdString(nativeLanguageName(shortId.toStdString()));
}

void TuiLanguage::setLang(const QString& shortId) {
    setCurrentLanguage(data_, shortId.toStdString());
    FLanguageName = shortId;
    if (!designTime_) {
        for (const QPointer<QWidget>& form : registry().forms)
            if (form) translateComponent(form, true);
    }
    const QString longName = GetLanguageLongNameByShortID(shortId);
    if (OnLanguageChanged) OnLanguageChanged(this, shortId, longName);
    emit languageChanged(this, shortId, longName);
}

void TuiLanguage::setAutoSelect(bool on) {
    FAutoSelect = on;
    // The language list is named by identifiers such as "0409", so the user's locale is matched
    // by its identifier (a two-letter language code would match no table).
    if (on) setLang(GetOSDefaultLang());
}

QList<QWidget*> TuiLanguage::registeredForms() {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& form : registry().forms)
        if (form) out.append(form);
    return out;
}

int TuiLanguage::uiParentFormCount() { return registry().parentFormCount; }

const QStringList& TuiLanguage::runtimeTexts() {
    static const QStringList texts{
        QStringLiteral("Down"),           QStringLiteral("Up"),
        QStringLiteral("ms"),             QStringLiteral("Mouse Click"),
        QStringLiteral("Mouse Right Click"), QStringLiteral("Mouse Middle Click"),
        QStringLiteral("Backward(Mouse)"), QStringLiteral("Forward(Mouse)"),
        QStringLiteral("Wheel up(Mouse)"), QStringLiteral("Wheel Down(Mouse)")};
    return texts;
}

}  // namespace orn::ui
