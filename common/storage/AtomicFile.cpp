#include "common/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/storage/StorageError.h"

namespace orn {

namespace {
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& p, int err) {
    throw StorageError(what + " \"" + p.string() + "\": " + std::strerror(err));
}

struct Fd {
    int fd = -1;
    ~Fd() { if (fd >= 0) ::close(fd); }
};

void syncFolder(const std::filesystem::path& dir) {
    Fd d;
    d.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d.fd >= 0) ::fsync(d.fd);
}

// A temporary that a killed writer left behind: ".NAME." and mkstemp's six characters, untouched
// for longer than any write takes. A younger one may belong to a writer that is still running.
constexpr std::chrono::minutes kStaleTemporaryAge{10};

bool isTemporaryOf(const std::string& entry, const std::string& name) {
    const std::string prefix = "." + name + ".";
    if (entry.size() != prefix.size() + 6 || !entry.starts_with(prefix)) return false;
    return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

void removeStaleTemporaries(const std::filesystem::path& dir, const std::string& name) {
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!isTemporaryOf(entry, name)) continue;
        std::error_code e;
        if (!it->is_regular_file(e) || it->is_symlink(e)) continue;
        const auto written = it->last_write_time(e);
        if (!e && now - written > kStaleTemporaryAge) std::filesystem::remove(it->path(), e);
    }
}

// Folders whose flush a FolderSyncBatch on this thread has deferred; null when none is active.
thread_local std::vector<std::filesystem::path>* deferredFolders = nullptr;
}  // namespace

FolderSyncBatch::FolderSyncBatch() {
    if (deferredFolders != nullptr) return;
    deferredFolders = new std::vector<std::filesystem::path>();
    owner_ = true;
}

FolderSyncBatch::~FolderSyncBatch() {
    if (!owner_) return;
    for (const auto& dir : *deferredFolders) syncFolder(dir);
    delete deferredFolders;
    deferredFolders = nullptr;
}

void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    removeStaleTemporaries(dir, path.filename().string());
    std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    Fd f;
    f.fd = ::mkstemp(tmpl.data());
    if (f.fd < 0) fail("cannot create a temporary file beside", path, errno);
    const std::filesystem::path tmp = tmpl;
    auto cleanup = [&](const char* what, int err) {
        ::unlink(tmp.c_str());
        fail(what, path, err);
    };
    // mkstemp creates 0600; give the file the usual permissions of a user document.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(f.fd, 0666 & ~mask);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(f.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            cleanup("cannot write", errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(f.fd) != 0) cleanup("cannot flush", errno);
    if (::close(f.fd) != 0) {
        f.fd = -1;
        cleanup("cannot close", errno);
    }
    f.fd = -1;
    if (::rename(tmp.c_str(), path.c_str()) != 0) cleanup("cannot replace", errno);
    // Make the rename itself durable (now, or at the end of the batch).
    if (deferredFolders != nullptr) {
        if (std::find(deferredFolders->begin(), deferredFolders->end(), dir) == deferredFolders->end())
            deferredFolders->push_back(dir);
        return;
    }
    syncFolder(dir);
}

namespace {
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}
std::string kindText(const std::filesystem::path& path, mode_t mode) {
    return "\"" + path.string() + "\" is " + kindOf(mode) + ", not a regular file";
}
}  // namespace

std::string notRegularFileText(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    return kindText(path, st.st_mode);
}

int openRegularFileForReading(const std::filesystem::path& path) {
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    Fd f;
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (f.fd < 0) fail("cannot open", path, errno);
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) fail("cannot look at", path, errno);
    if (!S_ISREG(st.st_mode)) throw StorageError(kindText(path, st.st_mode));
    // Reads of a regular file never wait on a peer; the flag only matters for the kinds refused.
    ::fcntl(f.fd, F_SETFL, ::fcntl(f.fd, F_GETFL) & ~O_NONBLOCK);
    return std::exchange(f.fd, -1);
}

void checkRegularFileForReading(const std::filesystem::path& path) { ::close(openRegularFileForReading(path)); }

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path) {
    return readFilePrefix(path, std::numeric_limits<std::size_t>::max());
}

namespace {
// Reads until `want` bytes are in or the file ends; returns how many came.
std::size_t readUpTo(int fd, const std::filesystem::path& path, std::uint8_t* into, std::size_t want) {
    std::size_t done = 0;
    while (done < want) {
        const ssize_t n = ::read(fd, into + done, want - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot read", path, errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}
}  // namespace

std::vector<std::uint8_t> readFilePrefix(const std::filesystem::path& path, std::size_t maxBytes) {
    Fd f;
    f.fd = openRegularFileForReading(path);
    // Read straight into a buffer of the file's size (one byte more sees its end at once); a file
    // that grows meanwhile is still read to its end or maxBytes.
    struct stat st {};
    std::size_t expected = 0;
    if (::fstat(f.fd, &st) == 0 && st.st_size > 0) expected = static_cast<std::size_t>(st.st_size);
    std::vector<std::uint8_t> out(std::min(expected, maxBytes) + (expected < maxBytes ? 1 : 0));
    std::size_t done = 0;
    for (;;) {
        done += readUpTo(f.fd, path, out.data() + done, out.size() - done);
        if (done < out.size() || done >= maxBytes) break;
        out.resize(std::min(maxBytes, std::max<std::size_t>(done * 2, 65536)));
    }
    out.resize(done);
    return out;
}

std::size_t readFileInto(const std::filesystem::path& path, std::span<std::uint8_t> out) {
    Fd f;
    f.fd = openRegularFileForReading(path);
    return readUpTo(f.fd, path, out.data(), out.size());
}

namespace {
// Whether `path` is a regular file holding exactly `bytes`; false too when it cannot be read.
bool fileHoldsBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    Fd f;
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) != bytes.size())
        return false;
    std::uint8_t buf[16384];
    std::size_t done = 0;
    for (;;) {
        const ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return done == bytes.size();
        const auto got = static_cast<std::size_t>(n);
        if (got > bytes.size() - done || std::memcmp(buf, bytes.data() + done, got) != 0) return false;
        done += got;
    }
}
}  // namespace

void writeFileIfChanged(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    if (!fileHoldsBytes(path, bytes)) writeFileAtomically(path, bytes);
}

}  // namespace orn
