/*
 * Builds the endpoint folder's location and the file names inside it, each made from a window name
 * escaped into a single path component; preparePrivateFolder turns a folder problem reported as
 * text into a MessagingError.
 */
#include "common/ui/messaging/EndpointFolder.h"

#include "common/storage/Paths.h"
#include "common/storage/PrivateFolder.h"
#include "common/ui/messaging/MessagingError.h"

namespace orn {

namespace fs = std::filesystem;

fs::path defaultEndpointFolder() { return runtimeFolder() / "orn"; }

void preparePrivateFolder(const fs::path& folder) {
    // An empty problem text means the folder is usable.
    if (const std::string problem = securePrivateFolder(folder, true); !problem.empty()) throw MessagingError(problem);
}

std::string encodeWindowName(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                           b == '_' || b == '-';
        if (plain) {
            out += c;
        } else {
            out += '%';
            // High nibble, then low: a space (0x20) becomes %20 and '/' becomes %2F, so the result
            // never holds a path separator or a dot.
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

fs::path classSocketPath(const fs::path& folder, std::string_view className) {
    // The suffix keeps the class, caption and lock files of one name apart.
    return folder / (encodeWindowName(className) + ".class");
}

fs::path captionLinkPath(const fs::path& folder, std::string_view caption) {
    return folder / (encodeWindowName(caption) + ".caption");
}

fs::path instanceLockPath(const fs::path& folder, std::string_view className) {
    return folder / (encodeWindowName(className) + ".lock");
}

}  // namespace orn
