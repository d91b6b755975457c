// UTF-8 <-> the fixed UTF-16 arrays of the stored records.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orn {

// Decodes UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::u16string utf8ToUtf16(std::string_view s);
// Encodes UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view s);

// Reads a NUL-terminated text from a fixed array; an array without NUL is read to its end.
std::u16string wideFieldText(const char16_t* field, std::size_t units);
// Writes text into a fixed array of `units` units: at most units-1 units, then a NUL. A surrogate
// pair that would be split by the cut is dropped whole. Units after the NUL keep their content.
void setWideField(char16_t* field, std::size_t units, std::u16string_view text);

template <std::size_t N>
std::string wideToUtf8(const char16_t (&field)[N]) {
    return utf16ToUtf8(wideFieldText(field, N));
}

template <std::size_t N>
void utf8ToWide(char16_t (&field)[N], std::string_view text) {
    setWideField(field, N, utf8ToUtf16(text));
}

template <std::size_t N>
void setWide(char16_t (&field)[N], std::u16string_view text) {
    setWideField(field, N, text);
}

template <std::size_t N>
std::u16string wideText(const char16_t (&field)[N]) {
    return wideFieldText(field, N);
}

}  // namespace orn
