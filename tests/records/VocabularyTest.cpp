/*
 * Checks DeviceVocabulary, the table that maps values to names and names back to values within
 * each kind. Also checks FunctionCatalogue, whose rows carry a function code, an index and a menu
 * item ID. Values and names must be unique only within a kind, so a lookup under the wrong kind
 * finds nothing. MemoryArea entries also point at an area with a start, a size and a number of
 * copies. The copies of all areas together must not overlap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "common/records/DeviceVocabulary.h"
#include "common/records/FunctionCatalogue.h"

namespace orn {
namespace {

using K = VocabularyKind;

TEST(Vocabulary, NoValueOrNameTwiceWithinAKind) {
    std::set<std::pair<K, unsigned>> values;
    std::set<std::pair<K, std::string>> names;
    for (const VocabularyEntry& e : DeviceVocabulary()) {
        EXPECT_TRUE(values.insert({e.kind, e.value}).second) << "value " << e.value << " twice (" << e.name << ")";
        EXPECT_TRUE(names.insert({e.kind, std::string(e.name)}).second) << "name " << e.name << " twice";
        EXPECT_FALSE(e.name.empty());
        // An area pointer is present exactly on MemoryArea entries, and on no other kind.
        EXPECT_EQ(e.area != nullptr, e.kind == K::MemoryArea) << e.name;
    }
}

// Each pair is looked up in both directions, so a row must agree with itself both ways.
TEST(Vocabulary, BothDirectionsFromTheSameRows) {
    const struct {
        K kind;
        unsigned value;
        const char* name;
    } cases[] = {
        {K::FunctionCode, 1, "Click"},          {K::FunctionCode, 4, "Backward"},
        {K::FunctionCode, 5, "Forward"},        {K::FunctionCode, 9, "DPI -"},
        {K::FunctionCode, 10, "DPI +"},         {K::FunctionCode, 13, "Profile Switch"},
        {K::FunctionCode, 14, "Consumer Control"}, {K::FunctionCode, 15, "Combo Key"},
        {K::FunctionCode, 19, "Report to PC"},  {K::FunctionCode, 25, "Fire Key"},
        {K::ActionKind, 4, "Key"},              {K::ActionKind, 6, "Delay"},
        {K::ActionKind, 7, "Loop"},             {K::MemoryArea, 0x0043, "Active Profile"},
        {K::MemoryArea, 0x0090, "Button Block"}, {K::MemoryArea, 0x0500, "Macro Image"},
        {K::Command, 2, "Write"},               {K::Command, 6, "Update State"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VocabularyName(c.kind, c.value), c.name);
        EXPECT_EQ(VocabularyValue(c.kind, c.name), c.value) << c.name;
    }
    // A code with no row gives an empty name rather than an error.
    EXPECT_EQ(VocabularyName(K::FunctionCode, 6), "");
    EXPECT_EQ(VocabularyValue(K::Command, "Click"), std::nullopt);  // names belong to their kind
}

TEST(Vocabulary, MemoryAreasDoNotOverlap) {
    std::vector<std::pair<unsigned, unsigned>> spans;  // [first, end) of every copy
    // at(i) is the start of copy i, and each copy covers the half-open range from there to there
    // plus size.
    for (const VocabularyEntry& e : DeviceVocabulary())
        if (e.area)
            for (int i = 0; i < e.area->copies; ++i) spans.push_back({e.area->at(i), e.area->at(i) + e.area->size});
    // After sorting by start, an overlap can only be with the next span, so comparing each end
    // with the following start is enough.
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].second, spans[i].first) << std::hex << spans[i - 1].first << " and " << spans[i].first;
    EXPECT_EQ(kAreaButtonBlock.at(1), 0x0190);
    // Copy 1 of the button block sits at 0x0190. Macro image copies follow each other every 200,
    // so copy 29 starts at 0x0500 + 5800.
    EXPECT_EQ(kAreaMacroImage.at(29), 0x0500 + 200 * 29);
}

TEST(Catalogue, EveryRowsCodeIsNamedAndMenuIdsAreUnique) {
    std::set<int> ids;
    // The row count is fixed, so adding or removing a row fails here until the number changes.
    ASSERT_EQ(FunctionCatalogue().size(), 37u);
    for (const TFunctionCatalogueRow& r : FunctionCatalogue()) {
        EXPECT_FALSE(VocabularyName(K::FunctionCode, r.Code).empty()) << r.Caption;
        EXPECT_TRUE(ids.insert(r.MenuItemId).second) << r.Caption;
    }
    // Rows the menu reaches by ID.
    EXPECT_EQ(CatalogueRowOfMenuItem(802)->Index, 8);
    EXPECT_EQ(CatalogueRowOfMenuItem(1009)->Code, 14);
    EXPECT_EQ(CatalogueRowOfMenuItem(1008)->Code, 19);
    EXPECT_EQ(CatalogueRowOfMenuItem(1137)->Index, 30);
    EXPECT_EQ(CatalogueRowOfMenuItem(12)->Code, 25);
    EXPECT_EQ(CatalogueRowOfMenuItem(17)->Index, 36);
    EXPECT_EQ(CatalogueRowOfMenuItem(8), nullptr);  // "Basic" opens a sub-menu
}

}  // namespace
}  // namespace orn
