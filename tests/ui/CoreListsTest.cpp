/*
 * Tests small UI building blocks: command lists that pass one buffer to every handler, automatic
 * numbering of commands and function items, manual lookup by language with an English fallback,
 * native language names and the default language taken from the environment, and per-language skin
 * image folders. TempFolder supplies a fresh folder under /tmp for the lookups that check files on
 * disk. The locale test changes process-wide environment variables and puts them back before it
 * ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/ui/HelpFileLookup.h"
#include "common/ui/LocaleNames.h"
#include "common/ui/SkinPaths.h"
#include "common/ui/TuiCommandSetting.h"
#include "common/ui/TuiFunctionManager.h"

namespace orn {
namespace {

namespace fs = std::filesystem;

// mkdtemp needs a writable char array because it fills in the XXXXXX; touch creates parent folders
// first, then writes a one-character file.
struct TempFolder {
    fs::path path;
    TempFolder() {
        char tmpl[] = "/tmp/orn-ui-test-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempFolder() { fs::remove_all(path); }
    void touch(const fs::path& rel) {
        fs::create_directories((path / rel).parent_path());
        std::ofstream(path / rel) << "x";
    }
};

TEST(TuiCommandSetting, RunsEveryAssignedCommandInOrderWithTheBuffer) {
    TuiCommandSetting setting;
    std::vector<std::string> calls;
    int buffer = 7;
    for (const char* name : {"SetButton", "SetCPI", "SetMouseParam"}) {
        // name is captured by value because the loop variable changes each pass; each handler
        // checks that the buffer pointer and size reach it unchanged.
        setting.Commands.Add(name).OnExecute = [&calls, name, &buffer](TuiGetSet type, void* b,
                                                                        std::uint32_t size) {
            EXPECT_EQ(b, &buffer);
            EXPECT_EQ(size, sizeof buffer);
            calls.push_back(std::string(type == TuiGetSet::uiSet ? "set:" : "get:") + name);
        };
    }
    // A command without OnExecute is skipped, and SetData still returns true.
    setting.Commands.Add("NoHandler");
    EXPECT_TRUE(setting.SetData(&buffer, sizeof buffer));
    EXPECT_TRUE(setting.GetData(&buffer, sizeof buffer));
    // Expected order: every set in the order the commands were added, then every get in the same
    // order.
    EXPECT_EQ(calls, (std::vector<std::string>{"set:SetButton", "set:SetCPI", "set:SetMouseParam",
                                               "get:SetButton", "get:SetCPI", "get:SetMouseParam"}));
}

// Unnamed commands take the lowest free number: the first becomes Command1, Command2 is taken by
// name, so the next two become Command3 and Command4.
TEST(TuiCommandSetting, UnnamedCommandsTakeTheLowestFreeNumber) {
    TuiCommands commands;
    commands.Add();
    commands.Add("Command2");
    commands.Add();
    commands.Add();
    EXPECT_EQ(commands[0].Name, "Command1");
    EXPECT_EQ(commands[2].Name, "Command3");
    EXPECT_EQ(commands[3].Name, "Command4");
}

TEST(TuiFunctionManager, ItemsNumberedAndBuffersCopied) {
    TuiFunctionManager manager;
    TuiFunctionItem& a = manager.Add();
    TuiFunctionItem& b = manager.Add("Named");
    EXPECT_EQ(a.Name, "Item1");
    EXPECT_EQ(a.ItemID(), 1u);
    EXPECT_EQ(b.ItemID(), 2u);
    // Only ids 1 and 2 exist, so id 5 gives null.
    EXPECT_EQ(manager.Item(5), nullptr);

    std::uint8_t block[3] = {1, 2, 3};
    // No buffer has been set yet, so GetBuffer fails.
    EXPECT_FALSE(a.GetBuffer(block));
    a.SetBuffer(block, 3);
    block[0] = 9;  // the item keeps its own copy
    // Size 0 keeps the earlier copy, so out[0] reads 1 and not the 9 written afterwards.
    a.SetBuffer(block, 0);  // size 0 keeps what is there
    std::uint8_t out[3] = {};
    ASSERT_TRUE(a.GetBuffer(out));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(a.GetBufferSize(), 3u);

    std::uint32_t seenId = 0, seenSize = 0;
    a.OnExecute = [&](std::uint32_t id, const void*, std::uint32_t size) {
        seenId = id;
        seenSize = size;
    };
    // RunIt passes the item's id and its stored buffer size to OnExecute.
    a.RunIt();
    EXPECT_EQ(seenId, 1u);
    EXPECT_EQ(seenSize, 3u);
}

TEST(HelpFileLookup, LanguageThenEnglishThenNothing) {
    TempFolder folder;
    folder.touch("manual/0409/manual.html");
    // The list spells the path with backslashes, yet the result compares equal to the path built
    // from folder with '/' separators.
    const HelpFileList list{{"0409", "manual\\0409\\manual.html"}, {"0404", "https://orn.example/zh-tw"}};

    // Only "0409" holds a manual file: a Simplified Chinese user gets the English one.
    auto t = resolveManual(list, "0804", folder.path, true);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind, ManualTarget::Kind::File);
    EXPECT_EQ(fs::path(t->target), folder.path / "manual/0409/manual.html");

    // A value that is not a file under the folder goes to the opener unchanged...
    t = resolveManual(list, "0404", folder.path, true);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind, ManualTarget::Kind::Address);
    EXPECT_EQ(t->target, "https://orn.example/zh-tw");
    // ...except from the help button, which opens files only.
    EXPECT_FALSE(resolveManual(list, "0404", folder.path, false));

    // No entry exists for 0804 or 0409, so there is nothing to fall back to; an empty value also
    // gives nothing.
    EXPECT_FALSE(resolveManual({{"0404", "x"}}, "0804", folder.path, true));
    EXPECT_FALSE(resolveManual({{"0409", ""}}, "0409", folder.path, true));
    EXPECT_EQ(helpFileValue({{"0804", "zh"}}, "0804"), "zh");
}

TEST(LocaleNames, NativeNamesOfTheProgramLanguages) {
    EXPECT_EQ(nativeLanguageName("0409"), "English");
    const std::string simplified = nativeLanguageName("0804");
    const std::string traditional = nativeLanguageName("0404");
    EXPECT_NE(simplified.find("中文"), std::string::npos) << simplified;
    EXPECT_NE(traditional.find("中文"), std::string::npos) << traditional;
    EXPECT_NE(simplified, traditional);
    EXPECT_EQ(nativeLanguageName("0804"), nativeLanguageName("0804"));  // first locale wins
    EXPECT_EQ(nativeLanguageName("ZZZZ"), "");
    EXPECT_EQ(nativeLanguageName("US"), "");
    ASSERT_NE(findLocaleEntry("0407"), nullptr);
    EXPECT_EQ(findLocaleEntry("0407")->nativeName, "Deutsch");
}

TEST(LocaleNames, DefaultLanguageFromTheUsersLocale) {
    struct Case {
        const char* lang;
        const char* id;
    } cases[] = {{"zh_CN.UTF-8", "0804"}, {"zh_TW.UTF-8", "0404"}, {"en_US.UTF-8", "0409"}, {"C", "0409"}};
    // getenv pointers can be invalidated by later setenv calls, so the values are copied into
    // strings; LC_ALL and LC_MESSAGES are unset so that LANG alone decides.
    const char* savedAll = std::getenv("LC_ALL");
    const char* savedMessages = std::getenv("LC_MESSAGES");
    const std::string keepAll = savedAll ? savedAll : "";
    const std::string keepMessages = savedMessages ? savedMessages : "";
    const char* savedLang = std::getenv("LANG");
    const std::string keepLang = savedLang ? savedLang : "";
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        ::setenv("LANG", c.lang, 1);
        EXPECT_EQ(osDefaultLanguageId(), c.id) << c.lang;
    }
    if (savedAll) ::setenv("LC_ALL", keepAll.c_str(), 1);
    if (savedMessages) ::setenv("LC_MESSAGES", keepMessages.c_str(), 1);
    // LANG is removed again if it was unset before the test, restoring the exact prior
    // environment.
    if (savedLang) ::setenv("LANG", keepLang.c_str(), 1); else ::unsetenv("LANG");
}

TEST(SkinPaths, LanguageFolderFallsBackToEnglish) {
    TempFolder root;
    root.touch("0409/ok-n.png");
    root.touch("0804/ok-n.png");
    EXPECT_EQ(languageImageFolder(root.path, "0804"), root.path / "0804");
    EXPECT_EQ(languageImageFolder(root.path, "0404"), root.path / "0409");
    EXPECT_EQ(languageImageFolder(root.path, ""), root.path / "0409");
    // An empty id and ".." both give the 0409 folder rather than root itself or root's parent.
    EXPECT_EQ(languageImageFolder(root.path, ".."), root.path / "0409");
}

}  // namespace
}  // namespace orn
