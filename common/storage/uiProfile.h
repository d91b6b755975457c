// TuiProfile: one stored record carried as raw bytes (the profile stream), moved unchanged between
// memory, one binary registry value and one file. It knows nothing of the record it carries; the
// owner copies the record in with Write, out with Read, and supplies factory defaults through
// OnRestoreToDefault.
//
// Refusals (a cancelling before-handler, no root, an empty key, value or folder name, a missing
// value or file) return false and leave the stream unchanged. Errors of the store or the file
// system throw StorageError. Files are replaced atomically.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "common/storage/RegistryStore.h"

namespace orn {

class TuiProfile {
public:
    using Stream = std::vector<std::uint8_t>;
    // Fills the stream with factory defaults, in place.
    using TuiProfileOnRestoreToDefault = std::function<void(Stream& AStream)>;
    // Called before an operation with bContinue = true; setting it false cancels the operation.
    using TuiProfileEvent = std::function<void(Stream& AStream, bool& bContinue)>;
    // Called after a successful operation.
    using TuiProfileEvent2 = std::function<void(const Stream& AStream)>;

    // The store is shared with the owner; without one every registry operation returns false.
    explicit TuiProfile(std::shared_ptr<RegistryStore> store = nullptr);

    void SetStore(std::shared_ptr<RegistryStore> store) { store_ = std::move(store); }
    RegistryStore* Store() const { return store_.get(); }

    RegistryRoot RootKey() const { return FRootKey; }
    void SetRootKey(RegistryRoot v) { if (v != FRootKey) FRootKey = v; }
    const std::string& KeyPath() const { return FKeyPath; }
    void SetKeyPath(const std::string& v) { if (v != FKeyPath) FKeyPath = v; }
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& v) { if (v != FFileName) FFileName = v; }
    // Folder of the file, ending with '/'.
    const std::string& FilePath() const { return FFilePath; }
    // Ignores the current value and a folder that does not exist; appends '/' when missing.
    void SetFilePath(const std::string& v);
    // Size as last set through SetSize or Write (a load changes the stream, not this value).
    std::int64_t Size() const { return FSize; }
    // When different from Size(): resizes the stream (growing with zeros or cutting). A size above
    // kMaxStreamBytes throws StorageError.
    void SetSize(std::int64_t v);
    // Loads from files take at most this many bytes (0: up to kMaxStreamBytes); the owner sets its
    // record's size, since bytes past the record are never used.
    void SetMaxFileLoadSize(std::size_t bytes) { maxFileLoad_ = bytes; }
    // Nothing larger is stored in the registry, so no stream needs to grow beyond it.
    static constexpr std::size_t kMaxStreamBytes = RegistryStore::kMaxValueBytes;

    // The carried bytes. Owner code may write into them in place.
    Stream& MemoryStream() { return FMemoryStream; }
    const Stream& MemoryStream() const { return FMemoryStream; }

    // Overwrites the first `count` bytes (growing the stream when shorter; never shortening it).
    // Returns count.
    int Write(const void* buffer, int count);
    // Copies up to `count` bytes into buffer; returns how many (the rest of buffer is untouched).
    int Read(void* buffer, int count) const;

    template <class T>
    int WriteRecord(const T& record) {
        static_assert(std::is_trivially_copyable_v<T>);
        return Write(&record, static_cast<int>(sizeof(T)));
    }
    // Copies min(stream size, record size) bytes: a short stream leaves the record's tail as it was.
    template <class T>
    int ReadRecord(T& record) const {
        static_assert(std::is_trivially_copyable_v<T>);
        return Read(&record, static_cast<int>(sizeof(T)));
    }

    bool LoadStreamFromRegistry();
    bool SaveStreamToRegistry();
    // Whether the stream differs from what it last loaded from or saved to the registry (true when
    // it never did): a change of this program's own, not yet stored.
    bool ChangedSinceRegistry() const { return !hasStored_ || FMemoryStream != stored_; }
    // Loads from the registry what another program stored meanwhile, unless this program changed
    // the stream since; returns whether it loaded.
    bool ReloadUnlessChanged() { return !ChangedSinceRegistry() && LoadStreamFromRegistry(); }
    // From FilePath + FileName. Appends '/' to FilePath when missing.
    bool LoadStreamFromFile();
    // From an explicit path; FilePath and FileName are not changed.
    bool LoadStreamFromFile(const std::filesystem::path& strFilewithpath);
    // To FilePath + FileName; the folder is not created.
    bool SaveStreamToFile();
    // To an explicit path, creating its folder (one level) when missing.
    bool SaveStreamToFile(const std::filesystem::path& strFileWithPath);
    // Creates the folder (one level) when missing, then sets FilePath and FileName directly.
    bool PreSaveStreamToFile(const std::filesystem::path& strFileWithPath);
    void RestoreToDefault();

    TuiProfileOnRestoreToDefault OnRestoreToDefault;
    TuiProfileEvent OnBeforeSaveToRegistry, OnBeforeSaveToFile, OnBeforeLoadFromRegistry, OnBeforeLoadFromFile;
    TuiProfileEvent2 OnAfterSaveToRegistry, OnAfterSaveToFile, OnAfterLoadFromRegistry, OnAfterLoadFromFile;

private:
    bool proceed(const TuiProfileEvent& before);
    bool registryUsable() const;
    Stream readFile(const std::filesystem::path& p) const;

    std::shared_ptr<RegistryStore> store_;
    Stream FMemoryStream;
    RegistryRoot FRootKey = RegistryRoot::None;
    std::string FKeyPath;
    std::string FFileName;
    std::string FFilePath;
    std::int64_t FSize = 0;
    std::size_t maxFileLoad_ = 0;
    Stream stored_;  // the registry's bytes as last loaded or saved
    bool hasStored_ = false;
};

// Folder part of a path with a trailing '/', and the name part.
std::string folderWithSeparator(const std::filesystem::path& p);
// Creates `folder` when missing (one level: its parent must exist). False when that fails.
bool createFolderOneLevel(const std::filesystem::path& folder);

}  // namespace orn
