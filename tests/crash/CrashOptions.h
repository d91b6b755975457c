// The profile manager's places inside a test folder, shared by the crash programs.
#pragma once

#include <filesystem>

#include "common/storage/DMUnit.h"

namespace orn::crashtest {

inline TDMOptions optionsFor(const std::filesystem::path& dir) {
    TDMOptions o;
    o.configFile = dir / "config.ini";
    o.registryFile = dir / "registry.sqlite3";
    o.documentsFolder = dir / "docs";
    o.systemLanguageId = "0409";
    o.now = [] { return 46000.5; };  // a fixed time keeps every round's bytes predictable
    return o;
}

}  // namespace orn::crashtest
