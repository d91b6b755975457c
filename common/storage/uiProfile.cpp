/*
 * Implements TuiProfile, which moves one byte stream (FMemoryStream) between memory, a binary
 * value in the shared RegistryStore, and files. Loads and saves run their before-handler through
 * proceed, which may cancel, then check their location, move the bytes and call the after-handler.
 * Registry loads and saves copy the bytes into stored_, which ChangedSinceRegistry compares
 * against. File loads go through readFile, which bounds how much is read.
 */
#include "common/storage/uiProfile.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "common/storage/AtomicFile.h"
#include "common/storage/StorageError.h"

namespace orn {

namespace fs = std::filesystem;

// Examples: "a/b.bin" gives "a/", and a bare "b.bin" has an empty parent, so it gives "./".
std::string folderWithSeparator(const fs::path& p) {
    std::string folder = p.parent_path().string();
    if (folder.empty()) return std::string("./");
    if (folder.back() != '/') folder.push_back('/');
    return folder;
}

bool createFolderOneLevel(const fs::path& folder) {
    std::error_code ec;
    fs::path f = folder;
    if (f.has_filename() == false) f = f.parent_path();  // "a/b/" -> "a/b"
    if (fs::is_directory(f, ec)) return true;
    // Another program may make it at the same moment: what counts is that it exists afterwards.
    fs::create_directory(f, ec);
    return fs::is_directory(f, ec);
}

TuiProfile::TuiProfile(std::shared_ptr<RegistryStore> store) : store_(std::move(store)) {}

void TuiProfile::SetFilePath(const std::string& v) {
    if (v == FFilePath) return;
    std::error_code ec;
    if (v.empty() || !fs::is_directory(v, ec)) return;
    FFilePath = v;
    if (FFilePath.back() != '/') FFilePath += '/';
}

void TuiProfile::SetSize(std::int64_t v) {
    // Equal or negative sizes are ignored; growing pads the stream with zeros.
    if (v == FSize || v < 0) return;
    if (static_cast<std::uint64_t>(v) > kMaxStreamBytes)
        throw StorageError("a profile stream of " + std::to_string(v) + " bytes is larger than the " +
                           std::to_string(kMaxStreamBytes) + " bytes allowed");
    FSize = v;
    FMemoryStream.resize(static_cast<std::size_t>(v));
}

int TuiProfile::Write(const void* buffer, int count) {
    if (count <= 0) return 0;
    const auto n = static_cast<std::size_t>(count);
    // Bytes go to the front only: a 100-byte stream written with 40 bytes keeps size 100, with
    // bytes 0 to 39 replaced.
    if (FMemoryStream.size() < n) FMemoryStream.resize(n);
    std::memcpy(FMemoryStream.data(), buffer, n);
    FSize = static_cast<std::int64_t>(FMemoryStream.size());
    return count;
}

int TuiProfile::Read(void* buffer, int count) const {
    if (count <= 0) return 0;
    // A 10-byte stream read with count 16 copies 10 bytes and returns 10.
    const std::size_t n = std::min(FMemoryStream.size(), static_cast<std::size_t>(count));
    if (n > 0) std::memcpy(buffer, FMemoryStream.data(), n);
    return static_cast<int>(n);
}

TuiProfile::Stream TuiProfile::readFile(const fs::path& p) const {
    // With a cap set, the file is read through readFilePrefix with that cap, and no size error
    // follows.
    if (maxFileLoad_ > 0) return readFilePrefix(p, maxFileLoad_);
    Stream bytes = readFilePrefix(p, kMaxStreamBytes + 1);  // one byte more tells a longer file
    // With the 16 MiB limit, getting back 16 MiB + 1 bytes proves the file is longer than allowed.
    if (bytes.size() > kMaxStreamBytes)
        throw StorageError("\"" + p.string() + "\" is larger than the " + std::to_string(kMaxStreamBytes) +
                           " bytes a profile stream may hold");
    return bytes;
}

bool TuiProfile::proceed(const TuiProfileEvent& before) {
    // Without a handler the operation goes ahead; a handler may also edit the stream before it
    // runs.
    if (!before) return true;
    bool bContinue = true;
    before(FMemoryStream, bContinue);
    return bContinue;
}

bool TuiProfile::registryUsable() const {
    return store_ && (FRootKey == RegistryRoot::CurrentUser || FRootKey == RegistryRoot::LocalMachine) &&
           !FKeyPath.empty() && !FFileName.empty();
}

bool TuiProfile::LoadStreamFromRegistry() {
    if (!proceed(OnBeforeLoadFromRegistry)) return false;
    if (!registryUsable()) return false;
    // A writable store creates the key when it is missing; a read-only one only checks that it
    // exists.
    if (!store_->openKey(FKeyPath, !store_->readOnly(), FRootKey)) return false;
    // A missing value leaves FMemoryStream as it was, so a failed load keeps the current bytes.
    if (!store_->readBinaryInto(FKeyPath, FFileName, FMemoryStream, FRootKey)) return false;
    // This snapshot is what ChangedSinceRegistry compares against, so ReloadUnlessChanged will not
    // drop unsaved edits.
    stored_ = FMemoryStream;
    hasStored_ = true;
    if (OnAfterLoadFromRegistry) OnAfterLoadFromRegistry(FMemoryStream);
    return true;
}

bool TuiProfile::SaveStreamToRegistry() {
    if (!proceed(OnBeforeSaveToRegistry)) return false;
    if (!registryUsable()) return false;
    // A failing write throws before stored_ is updated, so the stream still counts as changed.
    store_->writeBinary(FKeyPath, FFileName, FMemoryStream, FRootKey);
    stored_ = FMemoryStream;
    hasStored_ = true;
    if (OnAfterSaveToRegistry) OnAfterSaveToRegistry(FMemoryStream);
    return true;
}

bool TuiProfile::LoadStreamFromFile() {
    if (!proceed(OnBeforeLoadFromFile)) return false;
    if (FFilePath.empty()) return false;
    // The added '/' stays in FFilePath, not only in the path built here.
    if (FFilePath.back() != '/') FFilePath += '/';
    const fs::path p = FFilePath + FFileName;
    std::error_code ec;
    if (FFileName.empty() || !fs::is_regular_file(p, ec)) return false;
    FMemoryStream = readFile(p);
    if (OnAfterLoadFromFile) OnAfterLoadFromFile(FMemoryStream);
    return true;
}

bool TuiProfile::LoadStreamFromFile(const fs::path& strFilewithpath) {
    std::error_code ec;
    // The file is checked before the handler runs, so a missing file never reaches
    // OnBeforeLoadFromFile.
    if (!fs::is_regular_file(strFilewithpath, ec)) return false;
    if (!proceed(OnBeforeLoadFromFile)) return false;
    FMemoryStream = readFile(strFilewithpath);
    if (OnAfterLoadFromFile) OnAfterLoadFromFile(FMemoryStream);
    return true;
}

bool TuiProfile::SaveStreamToFile() {
    if (!proceed(OnBeforeSaveToFile)) return false;
    if (FFilePath.empty()) return false;
    if (FFilePath.back() != '/') FFilePath += '/';
    writeFileIfChanged(FFilePath + FFileName, FMemoryStream);
    if (OnAfterSaveToFile) OnAfterSaveToFile(FMemoryStream);
    return true;
}

bool TuiProfile::SaveStreamToFile(const fs::path& strFileWithPath) {
    // The folder is made before the before-handler runs, so a cancelled save can still leave a new
    // folder behind.
    if (!createFolderOneLevel(folderWithSeparator(strFileWithPath))) return false;
    if (!proceed(OnBeforeSaveToFile)) return false;
    writeFileIfChanged(strFileWithPath, FMemoryStream);
    if (OnAfterSaveToFile) OnAfterSaveToFile(FMemoryStream);
    return true;
}

bool TuiProfile::PreSaveStreamToFile(const fs::path& strFileWithPath) {
    const std::string folder = folderWithSeparator(strFileWithPath);
    if (!createFolderOneLevel(folder)) return false;
    // This bypasses SetFilePath's existence check; the folder was made or confirmed just above.
    FFilePath = folder;
    FFileName = strFileWithPath.filename().string();
    return true;
}

void TuiProfile::RestoreToDefault() {
    // Without a handler this does nothing and the stream keeps its bytes.
    if (OnRestoreToDefault) OnRestoreToDefault(FMemoryStream);
}

}  // namespace orn
