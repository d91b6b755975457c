// ui.local: parsed, written back and parsed again to the same tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/ui/LanguageData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> warnings;
    const orn::LanguageData d = orn::LanguageData::parse(std::string_view(reinterpret_cast<const char*>(data), size), warnings);
    // Every source line of every table is looked up by its table id, so translate runs on each
    // pair the parser kept.
    for (const auto& t : d.tables())
        for (const auto& [source, text] : t.lines) (void)d.translate(t.id, source);
    std::vector<std::string> again;
    // Round trip: the serialized text must parse to the same number of tables, each with the same
    // id and the same lines. Any difference aborts, so the fuzzer keeps the input. Warnings from
    // this second parse are collected but not checked.
    const orn::LanguageData back = orn::LanguageData::parse(d.serialize(), again);
    if (back.size() != d.size()) std::abort();
    for (std::size_t i = 0; i < d.size(); ++i)
        if (back.tables()[i].id != d.tables()[i].id || back.tables()[i].lines != d.tables()[i].lines) std::abort();
    return 0;
}
