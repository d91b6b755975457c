/*
 * Tests TuiLanguage, which loads language tables from a ui.local file and re-translates the
 * widgets of the window it is created on. Before each test, the fixture writes a small file with
 * three tables into a temporary folder, and options() points a TuiLanguageOptions at it. The tests
 * cover the language list, the walk over a window's widgets and switching back to English, custom
 * classes handed to OnCustomTranslate, and the window registry counted by uiParentFormCount.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWidget>

#include "common/ui/MonitorLanguageTable.h"
#include "common/ui/Translate.h"
#include "common/ui/TuiLanguage.h"

namespace orn::ui {
namespace {

class TranslationTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("ui.local"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The sections appear in the order 0409, 0804, 0404, and the index tests depend on this
        // order. Only 0804 holds the entries the walk test translates. Texts missing from a table
        // must stay unchanged.
        f.write("[0409]\nOK=OK\nCancel=Cancel\nWarning=Warning\n"
                "[0804]\nOK=确定\nCancel=取消\nWarning=警告\nSave As=另存为\nCopy=复制\n"
                "Language=语言\nMAIN=主要设置\nTip=提示\n"
                "[0404]\nOK=確定\nCancel=取消\n");
    }
    TuiLanguageOptions options() const {
        TuiLanguageOptions o;
        o.languageFile = file.toStdString();
        return o;
    }

    QTemporaryDir dir;
    QString file;
};

// With no file, the list is empty and index 0 gives an empty id. Setting that empty id leaves
// captions as they are, and Translate returns its input.
TEST_F(TranslationTest, WithoutTheFileTheListIsEmptyAndTextsStay) {
    QWidget form;
    TuiLanguageOptions o;
    o.languageFile = dir.filePath(QStringLiteral("missing.local")).toStdString();
    TuiLanguage lang(&form, o);
    EXPECT_EQ(lang.languages().size(), 0u);
    EXPECT_EQ(lang.GetLanguageShortIDByIndex(0), QString());
    auto* label = new QLabel(QStringLiteral("OK"), &form);
    lang.setLang(lang.GetLanguageShortIDByIndex(0));
    EXPECT_EQ(label->text(), QStringLiteral("OK"));
    EXPECT_EQ(Translate(QStringLiteral("OK")), QStringLiteral("OK"));
}

TEST_F(TranslationTest, ListPositionsAndLongNames) {
    QWidget form;
    TuiLanguage lang(&form, options());
    EXPECT_EQ(lang.GetLanguageIndexByShortID(QStringLiteral("0804")), 1);
    // An id not in the file gives -1, and an index past the end gives an empty id. The long-name
    // lookups are static and need no loaded file; "CH" has no long name.
    EXPECT_EQ(lang.GetLanguageIndexByShortID(QStringLiteral("0411")), -1);
    EXPECT_EQ(lang.GetLanguageShortIDByIndex(2), QStringLiteral("0404"));
    EXPECT_EQ(lang.GetLanguageShortIDByIndex(3), QString());
    EXPECT_EQ(TuiLanguage::GetLanguageLongNameByShortID(QStringLiteral("0409")), QStringLiteral("English"));
    EXPECT_EQ(TuiLanguage::GetLanguageLongNameByLangID(0x0409), QStringLiteral("English"));
    EXPECT_TRUE(TuiLanguage::GetLanguageLongNameByShortID(QStringLiteral("0804")).contains(QStringLiteral("中文")));
    EXPECT_EQ(TuiLanguage::GetLanguageLongNameByShortID(QStringLiteral("CH")), QString());
    // The OS default is expected to be a four-character id, like the section names.
    EXPECT_EQ(TuiLanguage::GetOSDefaultLang().size(), 4);
}

TEST_F(TranslationTest, WalkTranslatesEveryRegisteredFormAndSwitchesBack) {
    QWidget form;
    form.setWindowTitle(QStringLiteral("Warning"));
    TuiLanguage lang(&form, options());
    auto* page = new QWidget(&form);
    auto* button = new QPushButton(QStringLiteral("Save As"), page);
    button->setToolTip(QStringLiteral("Tip"));
    auto* label = new QLabel(QStringLiteral("Not in any table"), page);
    auto* group = new QGroupBox(QStringLiteral("Language"), &form);
    // A line edit's text is user content, so the walk must leave it alone even though the table
    // has an entry for it.
    auto* edit = new QLineEdit(QStringLiteral("Copy"), group);  // user content: no caption
    auto* combo = new QComboBox(group);
    combo->addItems({QStringLiteral("OK"), QStringLiteral("Cancel")});
    auto* tabs = new QTabWidget(&form);
    auto* tabPage = new QWidget;
    auto* inTab = new QLabel(QStringLiteral("Copy"), tabPage);
    tabs->addTab(tabPage, QStringLiteral("MAIN"));
    // A plain QObject without a caption or hint must not disturb the walk.
    QObject plain(&form);  // neither caption nor hint

    QString changedTo, longName;
    // The callback receives the component itself, the new id and that language's long name.
    lang.OnLanguageChanged = [&](QObject* c, const QString& id, const QString& name) {
        EXPECT_EQ(c, &lang);
        changedTo = id;
        longName = name;
    };
    lang.setLang(QStringLiteral("0804"));
    EXPECT_EQ(changedTo, QStringLiteral("0804"));
    EXPECT_TRUE(longName.contains(QStringLiteral("中文")));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("警告"));
    EXPECT_EQ(button->text(), QStringLiteral("另存为"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("提示"));
    EXPECT_EQ(label->text(), QStringLiteral("Not in any table"));
    EXPECT_EQ(group->title(), QStringLiteral("语言"));
    EXPECT_EQ(edit->text(), QStringLiteral("Copy"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("确定"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("取消"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("主要设置"));
    EXPECT_EQ(inTab->text(), QStringLiteral("复制"));

    // The same language twice gives the same result.
    lang.setLang(QStringLiteral("0804"));
    EXPECT_EQ(button->text(), QStringLiteral("另存为"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("确定"));

    // Back to English translates from the sources, not from the Chinese texts.
    lang.setLang(QStringLiteral("0409"));
    EXPECT_EQ(button->text(), QStringLiteral("Save As"));
    EXPECT_EQ(inTab->text(), QStringLiteral("Copy"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Cancel"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Warning"));

    // A text the program set itself becomes the new source.
    button->setText(QStringLiteral("Copy"));
    lang.setLang(QStringLiteral("0804"));
    EXPECT_EQ(button->text(), QStringLiteral("复制"));
}

TEST_F(TranslationTest, CollectsSourcesAndHandsCustomClassesToTheEvent) {
    QWidget form;
    TuiLanguage lang(&form, options());
    auto* custom = new QGroupBox(QStringLiteral("Language"), &form);
    auto* inside = new QLabel(QStringLiteral("OK"), custom);
    new QLabel(QStringLiteral("Cancel"), &form);
    // Objects of a listed class are handed to OnCustomTranslate instead of being walked.
    // translateComponent with false only collects texts, so apply is false and nothing changes.
    lang.setCustomClassList({QStringLiteral("QGroupBox")});
    QStringList handed;
    lang.OnCustomTranslate = [&](QObject* c, QStringList& texts, QSet<QObject*>& visited, const QString&,
                                 bool apply) {
        handed << c->metaObject()->className();
        EXPECT_TRUE(visited.contains(c));
        EXPECT_FALSE(apply);
        texts << QStringLiteral("from custom");
    };
    const QStringList texts = lang.translateComponent(&form, false);
    EXPECT_EQ(handed, QStringList{QStringLiteral("QGroupBox")});
    EXPECT_TRUE(texts.contains(QStringLiteral("Cancel")));
    EXPECT_TRUE(texts.contains(QStringLiteral("from custom")));
    // The label inside the custom group box is neither collected nor translated, because the walk
    // does not go below a custom class.
    EXPECT_FALSE(texts.contains(QStringLiteral("OK")));  // not walked further
    EXPECT_EQ(inside->text(), QStringLiteral("OK"));
}

TEST_F(TranslationTest, FormsRegisterWhileTheirComponentLives) {
    // Counts are compared with the value taken before, because the registry is static and shared
    // with other tests.
    const int before = TuiLanguage::uiParentFormCount();
    QWidget form;
    {
        TuiLanguage lang(&form, options());
        EXPECT_EQ(TuiLanguage::uiParentFormCount(), before + 1);
        EXPECT_TRUE(TuiLanguage::registeredForms().contains(&form));
        QObject notAForm;
        // A component created on a plain QObject does not register a window.
        TuiLanguage onObject(&notAForm, options());
        EXPECT_EQ(TuiLanguage::uiParentFormCount(), before + 1);
    }
    EXPECT_EQ(TuiLanguage::uiParentFormCount(), before);
    EXPECT_FALSE(TuiLanguage::registeredForms().contains(&form));
}

// A window may carry more than one component (a page with its own): destroying one leaves the
// window registered for the other, which still re-translates it.
TEST_F(TranslationTest, DestroyingOneOfTwoComponentsKeepsTheWindowRegistered) {
    const int before = TuiLanguage::uiParentFormCount();
    QWidget form;
    auto* label = new QLabel(QStringLiteral("OK"), &form);
    auto* first = new TuiLanguage(&form, options());
    auto* second = new TuiLanguage(&form, options());
    // Each component adds its own registration to the count, so the window stays registered until
    // the last one goes.
    EXPECT_EQ(TuiLanguage::uiParentFormCount(), before + 2);
    delete first;
    EXPECT_EQ(TuiLanguage::uiParentFormCount(), before + 1);
    EXPECT_TRUE(TuiLanguage::registeredForms().contains(&form));
    second->setLang(QStringLiteral("0804"));
    EXPECT_EQ(label->text(), QString::fromUtf8("确定"));
    // Switching back to English before deleting restores the global translation, so later tests
    // start from English.
    second->setLang(QStringLiteral("0409"));
    delete second;
    EXPECT_EQ(TuiLanguage::uiParentFormCount(), before);
    EXPECT_FALSE(TuiLanguage::registeredForms().contains(&form));
}

TEST_F(TranslationTest, MonitorKeepsItsBuiltInTableWithoutTheFile) {
    QWidget form;
    TuiLanguageOptions o;
    o.languageFile = dir.filePath(QStringLiteral("missing.local")).toStdString();
    // builtIn gives the monitor's own two languages, used when the file is missing. Index 1 is the
    // one with id "CH".
    o.builtIn = &monitorBuiltInLanguages();
    TuiLanguage lang(&form, o);
    ASSERT_EQ(lang.languages().size(), 2u);
    lang.setLang(lang.GetLanguageShortIDByIndex(1));
    EXPECT_EQ(lang.Lang(), QStringLiteral("CH"));
    EXPECT_EQ(Translate(QStringLiteral("Exit")), QStringLiteral("退出"));
    // With the file, the file's languages replace the built-in ones.
    TuiLanguageOptions withFile = options();
    withFile.builtIn = &monitorBuiltInLanguages();
    // When the file loads, its languages come first, so index 0 is 0409 instead of a built-in id.
    TuiLanguage fromFile(&form, withFile);
    EXPECT_EQ(fromFile.GetLanguageShortIDByIndex(0), QStringLiteral("0409"));
}

}  // namespace
}  // namespace orn::ui
