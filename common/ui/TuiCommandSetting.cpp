/*
 * Adds commands with unique default names and runs them all as one broadcast, passing the same
 * buffer and size to each.
 */
#include "common/ui/TuiCommandSetting.h"

#include <algorithm>

namespace orn {

TuiCommand& TuiCommands::Add(std::string name) {
    if (name.empty()) {
        // Tries n = 1, 2, and so on: with "Command1" and "Command3" taken, an empty name gets
        // "Command2".
        for (int n = 1;; ++n) {
            std::string candidate = "Command" + std::to_string(n);
            if (std::none_of(items_.begin(), items_.end(),
                             [&](const auto& c) { return c->Name == candidate; })) {
                name = std::move(candidate);
                break;
            }
        }
    }
    items_.push_back(std::make_unique<TuiCommand>());
    items_.back()->Name = std::move(name);
    return *items_.back();
}

bool TuiCommandSetting::run(TuiGetSet type, void* buffer, std::uint32_t size) {
    // By index: a command may add commands while it runs.
    for (std::size_t i = 0; i < Commands.Count(); ++i) {
        TuiCommand& command = Commands[i];
        if (command.OnExecute) command.OnExecute(type, buffer, size);
    }
    // Always true; a command has no way to report failure.
    return true;
}

bool TuiCommandSetting::SetData(void* buffer, std::uint32_t size) {
    return run(TuiGetSet::uiSet, buffer, size);
}

bool TuiCommandSetting::GetData(void* buffer, std::uint32_t size) {
    return run(TuiGetSet::uiGet, buffer, size);
}

}  // namespace orn
