// Small field setters shared by the factory defaults and the button catalogue.
#pragma once

#include "common/records/Records.h"

namespace orn {

// 24-bit little-endian mask with only the bit of `position` (0..23) set.
inline void SetButtonMask(TBUTTONFUNCINFO& b, int position) {
    const std::uint32_t bit = (position >= 0 && position < 24) ? (1u << position) : 0u;
    b.ButtonMask[0] = static_cast<Byte>(bit);
    b.ButtonMask[1] = static_cast<Byte>(bit >> 8);
    b.ButtonMask[2] = static_cast<Byte>(bit >> 16);
}

// Consumer-control usage split into the record's low and high words; Ext is always 0.
inline void SetConsumerUsage(TBUTTONFUNCINFO& b, int usage) {
    b.ConsumerUsageLo = static_cast<Word>(usage & 0xFF);
    b.ConsumerUsageHi = static_cast<Word>((usage >> 8) & 0xFF);
    b.ConsumerUsageExt = 0;
}

}  // namespace orn
