// Collects, from C++ sources, the texts the programs pass to the translation: the literal
// arguments of Translate(...) and of the small wrappers that forward to it (a function whose body
// is `return ...Translate(...)`), including literals wrapped in QStringLiteral, QString::fromUtf8
// and the like, adjacent literals joined, both branches of a `?:`, and named constants defined
// with a literal. Arguments computed at run time are left out. Comments and the contents of other
// literals are never taken for calls.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orn::test {

struct TranslatedText {
    std::string text;
    std::string file;  // as given to the collector
    int line = 0;      // of the call
};

struct SourceFile {
    std::string name;
    std::string content;
};

// The texts of a set of sources; wrappers and constants defined in one file count in all.
std::vector<TranslatedText> collectTranslatedTexts(const std::vector<SourceFile>& sources);

// Every .cpp and .h below the given folders of `root`, named relative to it.
std::vector<SourceFile> readSources(const std::filesystem::path& root, const std::vector<std::string>& folders);

}  // namespace orn::test
