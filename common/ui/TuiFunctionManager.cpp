/*
 * Function items keep an owned byte copy of a caller's block and pass it, with their ID, to
 * OnExecute through RunIt. The manager gives new items IDs and default names.
 */
#include "common/ui/TuiFunctionManager.h"

#include <algorithm>
#include <cstring>

namespace orn {

void TuiFunctionItem::SetBuffer(const void* buffer, std::uint32_t size) {
    // A null buffer or zero size keeps the previous block, so a block cannot be cleared this way.
    if (size == 0 || buffer == nullptr) return;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    buffer_.assign(bytes, bytes + size);
}

bool TuiFunctionItem::GetBuffer(void* out) const {
    if (buffer_.empty() || out == nullptr) return false;
    // Copies the whole block, so out must hold GetBufferSize() bytes.
    std::memcpy(out, buffer_.data(), buffer_.size());
    return true;
}

void TuiFunctionItem::RunIt() const {
    if (OnExecute) OnExecute(itemId_, BufferPointer(), GetBufferSize());
}

TuiFunctionItem& TuiFunctionManager::Add(std::string name) {
    // n is the lowest k that no item uses as ID or as name "Item<k>". With one item of ID 1 named
    // "Item2", the next item gets 3. A given name still takes such an ID.
    std::uint32_t n = 1;
    auto used = [&](std::uint32_t k) {
        const std::string candidate = "Item" + std::to_string(k);
        return std::any_of(items_.begin(), items_.end(), [&](const auto& item) {
            return item->Name == candidate || item->ItemID() == k;
        });
    };
    while (used(n)) ++n;
    items_.push_back(std::make_unique<TuiFunctionItem>(n));
    items_.back()->Name = name.empty() ? "Item" + std::to_string(n) : std::move(name);
    return *items_.back();
}

TuiFunctionItem* TuiFunctionManager::Item(int index) {
    // Negative and too-large indexes both give nullptr rather than throwing.
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

}  // namespace orn
