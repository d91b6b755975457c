// A list of function items, each with a data block, that a popup menu can hand to its click
// event.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orn {

// (AFunctionID, BufferPointer, Size)
using TuiFunctionItemEvent = std::function<void(std::uint32_t, const void*, std::uint32_t)>;

class TuiFunctionItem {
public:
    explicit TuiFunctionItem(std::uint32_t id) : itemId_(id) {}

    std::string Name, Caption, Hint, Data, Description, ShortDescription;
    TuiFunctionItemEvent OnExecute;

    std::uint32_t ItemID() const { return itemId_; }
    // Keeps an owned copy of the block; a size of 0 keeps the previous block.
    void SetBuffer(const void* buffer, std::uint32_t size);
    // Copies the kept block into out (which must hold GetBufferSize() bytes); false when none.
    bool GetBuffer(void* out) const;
    std::uint32_t GetBufferSize() const { return static_cast<std::uint32_t>(buffer_.size()); }
    // The kept block, nullptr when none; stays the item's.
    const void* BufferPointer() const { return buffer_.empty() ? nullptr : buffer_.data(); }
    void RunIt() const;

private:
    std::uint32_t itemId_;
    std::vector<std::uint8_t> buffer_;
};

class TuiFunctionManager {
public:
    // Appends an item; an empty name becomes "Item<n>" with the lowest free n >= 1, which is also
    // its ItemID.
    TuiFunctionItem& Add(std::string name = {});
    std::size_t Count() const { return items_.size(); }
    TuiFunctionItem* Item(int index);  // nullptr when out of range
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TuiFunctionItem>> items_;
};

}  // namespace orn
