// A list of named commands run as a broadcast: one SetData or GetData call runs every command.
// The configuration window refreshes all its pages through one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orn {

enum class TuiGetSet { uiGet, uiSet };

// (AType, Buffer, BufferSize)
using TOnGetAndSetSetting = std::function<void(TuiGetSet, void*, std::uint32_t)>;

struct TuiCommand {
    std::string Name;  // documents the command; commands are never selected by name
    std::string Description;
    TOnGetAndSetSetting OnExecute;
};

class TuiCommands {
public:
    // Appends a command; an empty name becomes "Command<n>" with the lowest n >= 1 not in use.
    TuiCommand& Add(std::string name = {});
    void Clear() { items_.clear(); }
    std::size_t Count() const { return items_.size(); }
    TuiCommand& operator[](std::size_t i) { return *items_.at(i); }
    const TuiCommand& operator[](std::size_t i) const { return *items_.at(i); }

private:
    std::vector<std::unique_ptr<TuiCommand>> items_;  // stable addresses for the callers
};

class TuiCommandSetting {
public:
    TuiCommands Commands;
    // Runs every command with an OnExecute, in collection order, with uiSet. Returns true.
    bool SetData(void* buffer, std::uint32_t size);
    // The same with uiGet.
    bool GetData(void* buffer, std::uint32_t size);

private:
    bool run(TuiGetSet type, void* buffer, std::uint32_t size);
};

}  // namespace orn
