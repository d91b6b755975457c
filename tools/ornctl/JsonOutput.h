// Output for scripts: "--json" on a command prints one JSON object (one per line for a stream)
// whose first key is "version": 1. The keys are documented in the man page, ornctl(1).
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tools/ornctl/CommandTable.h"

namespace orn::ornctl {

using Json = nlohmann::ordered_json;

inline constexpr int kJsonVersion = 1;

// Removes every "--json" from args; returns whether there was one.
bool takeJsonOption(std::vector<std::string>& args);
// An object that starts with "version": 1.
Json jsonObject();
// One line: the object, compact.
void printJson(Context& ctx, const Json& object);

}  // namespace orn::ornctl
