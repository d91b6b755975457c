// A private scratch folder for harnesses that must go through files, kept for the whole run.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace orn::fuzz {

inline const std::filesystem::path& scratch() {
    // The folder is made once per process, on the first call. It goes under /dev/shm when that
    // directory exists, otherwise under the system temp directory.
    static const std::filesystem::path dir = [] {
        const std::filesystem::path shm = "/dev/shm";
        std::string t = ((std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
                         "orn-fuzz-XXXXXX")
                            .string();
        // mkdtemp fills in the XXXXXX in place and creates the directory. If that fails, the run
        // aborts, because no harness that uses files could go on.
        if (::mkdtemp(t.data()) == nullptr) std::abort();
        std::filesystem::path p = t;
        // Removal is registered for process exit. Inside the handler, scratch() returns the static
        // that is already built, and the error_code overload keeps a failed removal from throwing.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratch(), ec);
        });
        return p;
    }();
    return dir;
}

inline void writeBytes(const std::filesystem::path& p, const std::uint8_t* data, std::size_t size) {
    // trunc keeps a shorter input from leaving the previous input's tail. The temporary stream
    // closes and flushes at the end of the statement.
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                               static_cast<std::streamsize>(size));
}

}  // namespace orn::fuzz
