/*
 * Gives macro tests a way to build records and check raw files. The action builders fill one
 * TMACROKEY each, and macro() copies a list of them, with a UTF-16 name, into a TMACROKEYINFO.
 * TempDir gives every test its own folder that is deleted on destruction. fileBytes and writeBytes
 * move whole files to and from byte vectors, and le16, le32 and utf16At read little-endian fields
 * from those vectors, so tests can assert exact byte layouts.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/records/Records.h"
#include "common/records/WideText.h"
#include "macros/uiActionsClass.h"

namespace orn::test {

inline TMACROKEY key(Byte vk, bool down, Byte extended = 0) {
    TMACROKEY a{};
    a.nKeyType = kActionKey;
    // State 1 means pressed and 0 means released, the same encoding button() uses.
    a.nKeyState = down ? 1 : 0;
    a.nKeyValue = vk;
    a.nKeyExtended = extended;
    return a;
}

inline TMACROKEY button(Byte code, bool down) {
    TMACROKEY a{};
    a.nKeyType = kActionMouseButton;
    a.nKeyState = down ? 1 : 0;
    a.MouseKeyValue = code;
    return a;
}

inline TMACROKEY delay(int ms) {
    TMACROKEY a{};
    a.nKeyType = kActionDelay;
    // The delay is split into low and high bytes, so only 0..65535 round-trips; 1000 ms gives
    // DELAY_L 0xE8 and DELAY_H 0x03.
    a.DELAY_L = static_cast<Byte>(ms & 0xFF);
    a.DELAY_H = static_cast<Byte>(ms >> 8);
    return a;
}

inline bool sameAction(const TMACROKEY& a, const TMACROKEY& b) {
    // Only type, state and the two VALUE fields are compared; every other byte of the record is
    // ignored.
    return a.nKeyType == b.nKeyType && a.nKeyState == b.nKeyState && a.VALUE1 == b.VALUE1 &&
           a.VALUE2 == b.VALUE2;
}

inline TMACROKEYINFO macro(const std::u16string& name, const std::vector<TMACROKEY>& actions) {
    TMACROKEYINFO m{};
    setWide(m.szMacroName, name);
    m.MacroListCount = static_cast<Integer>(actions.size());
    // Actions are copied in order, and callers must keep their count within the size of MacroList.
    for (std::size_t i = 0; i < actions.size(); ++i) m.MacroList[i] = actions[i];
    return m;
}

// A fresh folder below the system temp folder, removed at the end of the test.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        // Two random numbers in the name keep concurrent test runs from sharing a folder.
        path_ = std::filesystem::temp_directory_path() /
                ("orn-macros-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::vector<std::uint8_t> fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A missing or unreadable file gives an empty vector, because the failed stream's iterator
    // already equals end.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t off) {
    // at() throws std::out_of_range past the end; the bytes 0x01 0x00 read as 1.
    return static_cast<std::uint16_t>(b.at(off) | (b.at(off + 1) << 8));
}

inline std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t off) {
    // The top byte is widened before the 24-bit shift, since shifting an int byte of 0x80 or more
    // that far would overflow.
    return b.at(off) | (b.at(off + 1) << 8) | (b.at(off + 2) << 16) |
           (static_cast<std::uint32_t>(b.at(off + 3)) << 24);
}

// UTF-16LE text at `off`, up to a NUL or `units` units.
inline std::u16string utf16At(const std::vector<std::uint8_t>& b, std::size_t off, std::size_t units) {
    std::u16string s;
    for (std::size_t i = 0; i < units; ++i) {
        // Each UTF-16 unit takes two bytes, so unit i starts at off + 2*i.
        const char16_t c = le16(b, off + 2 * i);
        if (c == 0) break;
        s.push_back(c);
    }
    return s;
}

}  // namespace orn::test
