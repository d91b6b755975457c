// The language component of a window: knows the languages of "ui.local" (or of the form's own
// built-in table), switches the current one and re-translates every window that carries one.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>

#include "common/ui/LanguageData.h"

namespace orn::ui {

// (AComponent, ATextList, AList (visited objects), BaseName, ATranslate)
using TOnCustomTranslate =
    std::function<void(QObject*, QStringList&, QSet<QObject*>&, const QString&, bool)>;
// (AComponent, LanguageShortID, LanguageLongName)
using TOnLanguageChanged = std::function<void(QObject*, const QString&, const QString&)>;

struct TuiLanguageOptions {
    // The language file; empty = "ui.local" of the installation.
    std::filesystem::path languageFile;
    // Data stored with the form, kept when the file does not exist (the monitor's table).
    const LanguageData* builtIn = nullptr;
    bool designTime = false;
};

class TuiLanguage : public QObject {
    Q_OBJECT
public:
    explicit TuiLanguage(QObject* owner, TuiLanguageOptions options = {});
    ~TuiLanguage() override;

    // The user's default language as four upper-case hex digits ("0804").
    static QString GetOSDefaultLang();
    int GetLanguageIndexByShortID(const QString& shortId) const;
    QString GetLanguageShortIDByIndex(int index) const;
    // Native name of the first locale with that language identifier; empty when none.
    static QString GetLanguageLongNameByLangID(int langId);
    static QString GetLanguageLongNameByShortID(const QString& shortId);

    QString Lang() const { return FLanguageName; }
    void setLang(const QString& shortId);
    bool AutoSelect() const { return FAutoSelect; }
    void setAutoSelect(bool on);
    bool Active() const { return FActive; }
    void setActive(bool on) { FActive = on; }  // design-time collection: only stored here
    bool ActiveLoadFromFile() const { return FActiveLoadFromFile; }
    void setActiveLoadFromFile(bool on) { FActiveLoadFromFile = on; }

    QStringList& TranslatePropertyList() { return FTranslatePropertyList; }
    QStringList& SpecialClassName() { return FTranslateSpecialClassList; }
    const QStringList& CustomClassList() const { return FTranslateCustomClassList; }
    void setCustomClassList(const QStringList& list) { FTranslateCustomClassList = list; }

    TOnCustomTranslate OnCustomTranslate;
    TOnLanguageChanged OnLanguageChanged;

    const LanguageData& languages() const { return *data_; }
    // Windows that own a TuiLanguage, and the number of components created on windows.
    static QList<QWidget*> registeredForms();
    static int uiParentFormCount();

    // The walk over one object and what it owns. Returns the source texts met; when apply is
    // set, writes their translations back.
    QStringList translateComponent(QObject* component, bool apply);

    // Texts produced at run time, added to the collected sources by the design-time tools.
    static const QStringList& runtimeTexts();

signals:
    void languageChanged(QObject* component, const QString& shortId, const QString& longName);

private:
    void walk(QObject* component, const QString& baseName, QStringList& texts,
              QSet<QObject*>& visited, bool apply);
    void walkChildren(QObject* component, const QString& baseName, QStringList& texts,
                      QSet<QObject*>& visited, bool apply);
    void translateLeaf(QObject* object, QStringList& texts, bool apply);
    void translateSpecial(QObject* object, QStringList& texts, bool apply);
    bool inList(const QStringList& list, const QObject* object) const;

    bool FActive = false;
    bool FAutoSelect = false;
    QString FLanguageName;
    QStringList FTranslatePropertyList;
    QStringList FTranslateSpecialClassList;
    QStringList FTranslateCustomClassList;
    bool FActiveLoadFromFile = false;

    std::shared_ptr<LanguageData> data_;
    QPointer<QWidget> form_;
    const QWidget* formRaw_ = nullptr;  // for unregistering, never dereferenced
    bool registered_ = false;
    bool designTime_ = false;
};

}  // namespace orn::ui
