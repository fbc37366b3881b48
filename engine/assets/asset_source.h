#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// What tells one version of a file from the next without reading it: its time and size.
struct FileStamp {
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

// Where the resource store's files come from: a folder, a zip archive laid out like an Android
// package (the files under its "assets/"), or the Android package itself. Files are named
// relative to the source's root, '/'-separated, with their extension ("Settings/settings.yaml").
//
// Read may be called from several threads at once (the YAML prefetch reads on workers); the
// rest is for the main thread.
class AssetSource {
public:
    virtual ~AssetSource() = default;

    // What the source reads: the folder or the archive file, for the log and for messages.
    virtual const std::filesystem::path& Location() const = 0;
    virtual bool IsFile(const std::string& name) const = 0;
    // "" is the root.
    virtual bool IsFolder(const std::string& folder) const = 0;
    // Every file in `folder` ("" is the root) and below, in no particular order.
    virtual std::vector<std::string> List(const std::string& folder) const = 0;
    // The whole file; false with `error` saying why (without the file's name).
    virtual bool Read(const std::string& name, std::string& bytes, std::string& error) const = 0;
    // The file as a stream, for readers that may stop early (a template's root components are
    // at its start): a folder's file is read only as far as the stream is; by default the whole
    // file is read first. Null with `error` when it cannot be read.
    virtual std::unique_ptr<std::istream> OpenStream(const std::string& name,
                                                     std::string& error) const;
    // Whether its files can be edited while the game reads them (a folder's can; an archive's
    // and a package's cannot), so that watching them for edits makes sense.
    virtual bool CanChange() const { return false; }
    // The file's stamp now; false when it has none: it is not there (for the moment, perhaps),
    // or the source's files cannot change.
    virtual bool Stamp(const std::string& name, FileStamp& out) const;

    // The source for `location`: an archive for a file whose name ends in ".zip", a folder
    // otherwise (which may not be there: it then holds nothing). Null with `error` (naming the
    // archive) when an archive cannot be opened.
    static std::unique_ptr<AssetSource> Open(const std::filesystem::path& location,
                                             std::string& error);
};

// The files of a folder on disk.
class FolderSource final : public AssetSource {
public:
    explicit FolderSource(std::filesystem::path folder);

    const std::filesystem::path& Location() const override { return folder_; }
    bool IsFile(const std::string& name) const override;
    bool IsFolder(const std::string& folder) const override;
    std::vector<std::string> List(const std::string& folder) const override;
    bool Read(const std::string& name, std::string& bytes, std::string& error) const override;
    std::unique_ptr<std::istream> OpenStream(const std::string& name,
                                             std::string& error) const override;
    bool CanChange() const override { return true; }
    bool Stamp(const std::string& name, FileStamp& out) const override;

private:
    std::filesystem::path folder_;
};

// The files under "assets/" of a zip archive, stored or deflated. The archive's directory is
// read once when it opens; each Read reads its entry from the file again and checks its CRC, so
// an archive damaged after the directory is found out file by file.
class ArchiveSource final : public AssetSource {
public:
    // Null with `error` naming the archive and what is wrong with it.
    static std::unique_ptr<ArchiveSource> Open(const std::filesystem::path& archive,
                                               std::string& error);

    const std::filesystem::path& Location() const override { return archive_; }
    bool IsFile(const std::string& name) const override;
    bool IsFolder(const std::string& folder) const override;
    std::vector<std::string> List(const std::string& folder) const override;
    bool Read(const std::string& name, std::string& bytes, std::string& error) const override;

    // The folder inside the archive that is the root.
    static constexpr const char* kRoot = "assets/";

private:
    struct Entry {
        uint16_t method = 0;
        uint16_t flags = 0;
        uint32_t crc = 0;
        uint32_t packedSize = 0;
        uint32_t size = 0;
        uint32_t headerOffset = 0;
    };

    explicit ArchiveSource(std::filesystem::path archive) : archive_(std::move(archive)) {}

    std::filesystem::path archive_;
    uint64_t archiveSize_ = 0;
    std::map<std::string, Entry, std::less<>> entries_;  // by name under the root
};

#ifdef __ANDROID__
// The assets of the running Android package, through SDL's file streams (which open a relative
// name from the package's assets there). Packages cannot list their folders through them, so
// the build writes the list of files beside them (kPackageAssetIndex, one name a line).
std::unique_ptr<AssetSource> OpenPackageAssets(std::string& error);
inline constexpr const char* kPackageAssetIndex = "assets.index";
#endif

}  // namespace engine
