// Every text the programs pass to the translation has an entry in each table of ui.local. The
// texts are collected from the sources themselves, so a new window's texts are checked as soon as
// it is written.
#include <gtest/gtest.h>

#include <set>

#include "common/ui/LanguageData.h"
#include "tests/ui/TranslatedTexts.h"

namespace orn::test {
namespace {

std::vector<std::string> textsOf(const std::string& code) {
    std::vector<std::string> out;
    for (auto& t : collectTranslatedTexts({{"a.cpp", code}})) out.push_back(t.text);
    return out;
}

TEST(TranslatedTexts, CallFormsTheCollectorUnderstands) {
    const struct {
        const char* code;
        std::vector<std::string> texts;
    } cases[] = {
        {R"c(x = Translate(QStringLiteral("OK"));)c", {"OK"}},
        {R"c(ui::Translate("Save"); orn::ui::Translate(u"Wide");)c", {"Save", "Wide"}},
        {R"c(Translate(QString::fromUtf8("Joined " "text"));)c", {"Joined text"}},
        {R"c(Translate(std::string("A\"quote\"\n")); Translate(QLatin1String("L"));)c", {"A\"quote\"\n", "L"}},
        {R"c(Translate(on ? QStringLiteral("On") : QStringLiteral("Off"));)c", {"On", "Off"}},
        {R"c(Translate(
               QStringLiteral("Across lines")))c",
         {"Across lines"}},
        {R"c(inline constexpr const char* kTitle = "Warning";
            const char kBody[] = "Body";
            void f() { Translate(kTitle); ui::Translate(orn::kBody); })c",
         {"Warning", "Body"}},
        {R"c(namespace { QString tr8(const char* text) { return ui::Translate(QString::fromUtf8(text)); } }
            void g() { a->setText(tr8("Config")); })c",
         {"Config"}},
        {R"c(QString lang(const QString& s) const { return Translate(s); } void h() { lang("Via member"); })c",
         {"Via member"}},
        // Run-time values, comments, other literals and other classes' members are no texts.
        {R"c(Translate(QString::fromStdString(title)); Translate(item->Caption); Translate(s + "x");)c", {}},
        {R"c(// Translate("In a comment")
            /* Translate("Block") */ log("Translate(\"in a literal\")"); data->Translate("member");)c",
         {}},
        {R"c(auto s = R"x(Translate("raw"))x"; Translate(QStringLiteral("a").arg(1));)c", {}},
        {"#include \"Translate(\\\"x\\\")\"\nint y;", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(textsOf(c.code), c.texts) << c.code;
    const auto where = collectTranslatedTexts({{"w.cpp", "\n\nTranslate(\"Here\");"}});
    ASSERT_EQ(where.size(), 1u);
    EXPECT_EQ(where[0].file, "w.cpp");
    EXPECT_EQ(where[0].line, 3);
}

TEST(TranslationCoverage, EveryTranslatedTextIsInAllThreeTables) {
    std::vector<std::string> warnings;
    const auto data = LanguageData::load(ORN_SOURCE_DIR "/data/share/ui.local", warnings);
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(warnings.empty());
    const auto texts = collectTranslatedTexts(
        readSources(ORN_SOURCE_DIR, {"common", "config", "macros", "monitor", "keytap", "tools"}));
    // A collector that finds nothing would pass vacuously; the monitor alone passes a dozen.
    ASSERT_GE(texts.size(), 12u);
    std::set<std::string> reported;
    for (const char* id : {"0409", "0804", "0404"}) {
        const LanguageTable* table = data->table(id);
        ASSERT_NE(table, nullptr) << id;
        for (const TranslatedText& t : texts)
            if (!table->lines.count(t.text) && reported.insert(std::string(id) + t.text).second)
                ADD_FAILURE() << "\"" << t.text << "\" (" << t.file << ":" << t.line << ") has no entry in table "
                              << id << " of data/share/ui.local (add it to scripts/make-ui-local)";
    }
}

}  // namespace
}  // namespace orn::test
