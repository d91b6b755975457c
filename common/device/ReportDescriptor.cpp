/*
 * Walks a HID report descriptor item by item, keeping the global state with its push/pop stack and
 * the local usages that apply to the next main item. Each input, output or feature item adds size
 * times count bits to a running total per report kind and report ID; inside a top-level collection
 * it also marks that report as used there and, for input, records the field with its bit offset.
 * After the walk each collection gets the byte length of every report it uses, and
 * activeButtonUsages reads the recorded fields back out of a received report.
 */
#include "common/device/ReportDescriptor.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace orn {

namespace {

enum Kind { kInput = 0, kOutput = 1, kFeature = 2 };

// Persists across main items; only push and pop save and restore it.
struct Globals {
    std::uint16_t usagePage = 0;
    std::int32_t logicalMin = 0;
    std::int32_t logicalMax = 0;
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint8_t reportId = 0;
};

struct Locals {
    std::vector<std::uint32_t> usages;
    std::uint32_t usageMin = 0, usageMax = 0;
    bool hasMin = false, hasMax = false;
};

// Caps on the push stack and on the usages gathered for one main item, so a long or malformed
// descriptor cannot grow them without bound.
constexpr std::size_t kMaxGlobalStack = 32;
constexpr std::size_t kMaxLocalUsages = 4096;
// No real report is anywhere near this; it keeps the bit sums far from overflow.
constexpr std::uint64_t kMaxItemBits = 1u << 24;

// Little-endian, as HID item data is: bytes {0x34, 0x12} give 0x1234; zero bytes give 0.
std::uint32_t unsignedData(const std::uint8_t* p, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

// Sign-extends from the item's width: one byte 0xFF gives -1, while two bytes {0xFF, 0x00} give
// 255.
std::int32_t signedData(const std::uint8_t* p, std::size_t n) {
    const std::uint32_t v = unsignedData(p, n);
    switch (n) {
        case 1: return static_cast<std::int8_t>(v);
        case 2: return static_cast<std::int16_t>(v);
        case 4: return static_cast<std::int32_t>(v);
        default: return 0;
    }
}

// A local usage of fewer than 4 bytes takes the current usage page.
std::uint32_t extendUsage(std::uint32_t usage, std::size_t size, std::uint16_t page) {
    // E.g. a 2-byte usage 0x0030 under page 0x0001 becomes 0x00010030; a 4-byte usage already
    // carries its own page.
    return size == 4 ? usage : (usage & 0xFFFF) | (static_cast<std::uint32_t>(page) << 16);
}

}  // namespace

HidDescriptorInfo parseReportDescriptor(std::span<const std::uint8_t> d) {
    HidDescriptorInfo info;
    Globals g;
    std::vector<Globals> stack;
    Locals l;
    int depth = 0;
    int tlc = -1;  // index of the open top-level collection
    bool anyReportId = false;
    // Bits per (kind, report ID) across the descriptor, and which collections use each report.
    std::map<std::pair<int, int>, std::uint64_t> bits;
    // Only the keys matter: a present key means that collection uses that report.
    std::map<std::tuple<int, int, int>, bool> used;  // (tlc, kind, id)

    std::size_t i = 0;
    while (i < d.size()) {
        const std::uint8_t prefix = d[i];
        // Long items carry nothing this parser uses and are skipped whole; a size running past the
        // end stops the walk as incomplete.
        if (prefix == 0xFE) {  // long item: size byte, tag byte, data
            if (i + 2 >= d.size()) { info.complete = false; break; }
            const std::size_t n = d[i + 1];
            if (i + 3 + n > d.size()) { info.complete = false; break; }
            i += 3 + n;
            continue;
        }
        // Short item prefix: bits 0-1 give the data size (3 meaning 4 bytes), bits 2-3 the type,
        // bits 4-7 the tag.
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (i + 1 + size > d.size()) { info.complete = false; break; }
        const std::uint8_t* data = d.data() + i + 1;
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        i += 1 + size;
        const std::uint32_t u = unsignedData(data, size);

        if (type == 1) {  // global
            // Global tags: 0 usage page, 1 and 2 logical minimum and maximum, 7 report size, 8
            // report ID, 9 report count, 10 push, 11 pop; a push beyond the cap or a pop on an
            // empty stack is ignored.
            switch (tag) {
                case 0: g.usagePage = static_cast<std::uint16_t>(u); break;
                case 1: g.logicalMin = signedData(data, size); break;
                case 2: g.logicalMax = signedData(data, size); break;
                case 7: g.reportSize = u; break;
                case 8:
                    g.reportId = static_cast<std::uint8_t>(u);
                    anyReportId = true;
                    break;
                case 9: g.reportCount = u; break;
                case 10:
                    if (stack.size() < kMaxGlobalStack) stack.push_back(g);
                    break;
                case 11:
                    if (!stack.empty()) { g = stack.back(); stack.pop_back(); }
                    break;
                default: break;
            }
        } else if (type == 2) {  // local
            switch (tag) {
                case 0:
                    // Usages beyond the cap are dropped; the last one kept then stands for the
                    // remaining array indices.
                    if (l.usages.size() < kMaxLocalUsages) l.usages.push_back(extendUsage(u, size, g.usagePage));
                    break;
                case 1: l.usageMin = extendUsage(u, size, g.usagePage); l.hasMin = true; break;
                case 2: l.usageMax = extendUsage(u, size, g.usagePage); l.hasMax = true; break;
                default: break;
            }
        } else if (type == 0) {  // main
            if (tag == 10) {  // collection
                // Nested collections only change the depth; a top-level one takes its first
                // explicit usage, else its usage minimum, else usage 0 on the current page.
                if (depth == 0) {
                    HidTopCollection c;
                    const std::uint32_t usage = !l.usages.empty() ? l.usages.front()
                                                : l.hasMin ? l.usageMin
                                                           : static_cast<std::uint32_t>(g.usagePage) << 16;
                    c.usagePage = static_cast<std::uint16_t>(usage >> 16);
                    c.usage = static_cast<std::uint16_t>(usage & 0xFFFF);
                    info.collections.push_back(std::move(c));
                    tlc = static_cast<int>(info.collections.size()) - 1;
                }
                ++depth;
            } else if (tag == 12) {  // end collection
                if (depth > 0 && --depth == 0) tlc = -1;
            } else if (tag == 8 || tag == 9 || tag == 11) {
                const int kind = tag == 8 ? kInput : tag == 9 ? kOutput : kFeature;
                // Capped so that a huge size times count, e.g. 32 × 0xFFFFFFFF, cannot carry the
                // running offset to overflow.
                const std::uint64_t itemBits =
                    std::min<std::uint64_t>(static_cast<std::uint64_t>(g.reportSize) * g.reportCount, kMaxItemBits);
                // Bits are counted per kind and ID across the whole descriptor, items outside any
                // top-level collection included, so a field's offset follows every earlier item of
                // the same report.
                std::uint64_t& offset = bits[{kind, g.reportId}];
                if (tlc >= 0) {
                    used[{tlc, kind, g.reportId}] = true;
                    if (kind == kInput) {
                        HidInputField f;
                        f.reportId = g.reportId;
                        f.bitOffset = static_cast<std::uint32_t>(std::min<std::uint64_t>(offset, kMaxItemBits * 64));
                        f.reportSize = g.reportSize;
                        f.reportCount = static_cast<std::uint32_t>(g.reportSize ? itemBits / g.reportSize : 0);
                        f.usagePage = g.usagePage;
                        // Input item data: bit 0 set means Constant, bit 1 clear means Array.
                        f.isConstant = (u & 1) != 0;
                        f.isArray = (u & 2) == 0;
                        f.logicalMin = g.logicalMin;
                        f.logicalMax = g.logicalMax;
                        f.usages = l.usages;
                        f.hasRange = l.hasMin && l.hasMax;
                        f.usageMin = l.usageMin;
                        f.usageMax = l.usageMax;
                        info.collections[tlc].inputFields.push_back(std::move(f));
                    }
                }
                offset = std::min<std::uint64_t>(offset + itemBits, kMaxItemBits * 64);
            }
            // Locals apply to one main item only, collections included.
            l = Locals{};
        }
    }
    if (depth != 0) info.complete = false;

    for (const auto& [key, on] : used) {
        const auto [c, kind, id] = key;
        const std::uint64_t b = bits[{kind, id}];
        // Data bytes rounded up plus one for the report-ID byte, counted even when no IDs are
        // used: 24 bits give 4, 1 bit gives 2.
        const auto length = static_cast<std::uint32_t>((b + 7) / 8 + 1);
        HidTopCollection& t = info.collections[c];
        std::uint32_t& target = kind == kInput    ? t.inputReportByteLength
                                : kind == kOutput ? t.outputReportByteLength
                                                  : t.featureReportByteLength;
        // A collection keeps the longest of the reports it uses of each kind.
        target = std::max(target, length);
    }
    for (auto& c : info.collections) c.usesReportIds = anyReportId;
    return info;
}

std::uint32_t HidDescriptorInfo::longestInputReport() const {
    std::uint32_t n = 0;
    for (const HidTopCollection& c : collections) n = std::max(n, c.inputReportByteLength);
    return n;
}

bool hasInputReport(const HidTopCollection& c, std::uint8_t reportId) {
    // Without report IDs every report on the node belongs to the collection.
    if (!c.usesReportIds) return true;
    return std::any_of(c.inputFields.begin(), c.inputFields.end(),
                       [&](const HidInputField& f) { return f.reportId == reportId; });
}

std::vector<std::uint32_t> activeButtonUsages(const HidTopCollection& c, std::span<const std::uint8_t> report,
                                              std::size_t maxUsages) {
    std::vector<std::uint32_t> out;
    if (report.empty()) return out;
    // Without report IDs the report is all data, and fields are matched against ID 0.
    const std::uint8_t id = c.usesReportIds ? report[0] : 0;
    const std::span<const std::uint8_t> data = c.usesReportIds ? report.subspan(1) : report;
    const std::uint64_t available = static_cast<std::uint64_t>(data.size()) * 8;

    auto field = [&](std::uint64_t bit, std::uint32_t size) -> std::uint32_t {
        // Reads up to 32 bits starting at bit, least significant first, across byte boundaries;
        // the caller has checked that they lie within data.
        std::uint32_t v = 0;
        for (std::uint32_t k = 0; k < size && k < 32; ++k) {
            const std::uint64_t b = bit + k;
            if ((data[b / 8] >> (b % 8)) & 1) v |= 1u << k;
        }
        return v;
    };
    auto usageAt = [](const HidInputField& f, std::uint64_t index, std::uint32_t& usage) {
        if (f.hasRange) {
            // With a range, index 0 is the minimum: minimum 0x00090001 and index 2 give
            // 0x00090003; past the maximum yields nothing.
            if (f.usageMin + index > f.usageMax) return false;
            usage = static_cast<std::uint32_t>(f.usageMin + index);
            return true;
        }
        if (f.usages.empty()) return false;
        // An index past the explicit list takes its last usage.
        usage = f.usages[std::min<std::uint64_t>(index, f.usages.size() - 1)];
        return true;
    };
    auto add = [&](std::uint32_t usage) {
        // Usage 0 on any page, such as an array's empty slot, is not a button; the list stops
        // growing at maxUsages.
        if ((usage & 0xFFFF) != 0 && out.size() < maxUsages) out.push_back(usage);
    };

    for (const HidInputField& f : c.inputFields) {
        if (f.reportId != id || f.isConstant || f.reportSize == 0) continue;
        // A variable field wider than one bit holds a value, not a button state.
        if (!f.isArray && f.reportSize != 1) continue;  // values, not buttons
        for (std::uint32_t k = 0; k < f.reportCount; ++k) {
            const std::uint64_t bit = f.bitOffset + static_cast<std::uint64_t>(k) * f.reportSize;
            // A field running past a short report stops at its last whole element.
            if (bit + f.reportSize > available) break;
            const std::uint32_t raw = field(bit, f.reportSize);
            std::uint32_t usage = 0;
            if (!f.isArray) {
                if (raw != 0 && usageAt(f, k, usage)) add(usage);
                continue;
            }
            std::int64_t v = raw;
            // Sign-extends when the logical range is negative: 8-bit raw 0xFF with minimum -1
            // gives -1.
            if (f.logicalMin < 0 && f.reportSize < 32 && (raw >> (f.reportSize - 1)) & 1)
                v = static_cast<std::int64_t>(raw) - (std::int64_t{1} << f.reportSize);
            if (v < f.logicalMin || v > f.logicalMax) continue;
            // An array element holds a usage index offset by the logical minimum: minimum 1 and
            // value 3 select the third usage.
            if (usageAt(f, static_cast<std::uint64_t>(v - f.logicalMin), usage)) add(usage);
        }
    }
    return out;
}

}  // namespace orn
