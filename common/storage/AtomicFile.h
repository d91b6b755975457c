// Whole-file reads and crash-safe whole-file writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace orn {

// Replaces `path` atomically: a temporary file in the same folder is written, flushed to disk and
// renamed over the target, so a crash leaves the old file or the new one, never a torn one. The
// folder must exist. Throws StorageError naming the file. Temporaries of the same file that a
// killed writer left behind (untouched for ten minutes) are removed first.
void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// writeFileAtomically unless `path` already holds exactly `bytes` (rewriting it would only cost a
// flush to disk); an unreadable file is replaced.
void writeFileIfChanged(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// While an instance lives on this thread, writeFileAtomically leaves the flush of each folder
// (which makes the rename itself durable) to the instance's end, which flushes every folder once.
// For a batch of files in one folder: the files stay atomic, the batch costs one folder flush.
class FolderSyncBatch {
public:
    FolderSyncBatch();
    ~FolderSyncBatch();
    FolderSyncBatch(const FolderSyncBatch&) = delete;
    FolderSyncBatch& operator=(const FolderSyncBatch&) = delete;

private:
    bool owner_ = false;  // nested batches leave the flush to the outermost one
};

// Opens a stored file for reading without ever blocking on it: a FIFO, a folder, a device or a
// socket is refused with a StorageError that names the file and what it is, as is a file that
// cannot be opened (the system's reason: missing, not permitted ...). The caller closes the fd.
int openRegularFileForReading(const std::filesystem::path& path);
// Names what `path` is when something other than a regular file is there ("\"path\" is a FIFO
// (named pipe), not a regular file"); empty when it is a regular file or nothing is there.
std::string notRegularFileText(const std::filesystem::path& path);
// openRegularFileForReading's check alone.
void checkRegularFileForReading(const std::filesystem::path& path);

// The reads below open the file as openRegularFileForReading does.
// Reads the whole file. Throws StorageError naming the file when it cannot be opened or read.
std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path);
// Reads the start of the file, at most maxBytes: a longer file is not read any further.
std::vector<std::uint8_t> readFilePrefix(const std::filesystem::path& path, std::size_t maxBytes);
// Reads the start of the file into `out`; returns how many bytes it holds (at most out.size()).
std::size_t readFileInto(const std::filesystem::path& path, std::span<std::uint8_t> out);

}  // namespace orn
