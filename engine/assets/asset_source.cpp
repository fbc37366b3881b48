/*
 * Serves asset files by name from a plain folder or from a zip archive, the kind being picked by
 * the location's extension. A folder is asked again on each call. An archive has its directory
 * parsed once on opening, into a map sorted by name that the lookups and listings then use without
 * touching the disk. Reading from an archive goes from that map to the file's local header, then
 * to its packed bytes, which are inflated if need be and checked against the recorded checksum.
 * Failed reads return false or null with an error text.
 */
#include "engine/assets/asset_source.h"

#include <fmt/format.h>
#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The size test must come first: for a text shorter than `end` the subtraction would wrap and
// compare would throw.
bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether `name` is `folder` itself or lies below it ("" holds everything).
bool Below(const std::string& name, const std::string& folder) {
    // The name must be longer than the folder and have a '/' right after it: with "Prefabs", the
    // name "Prefabs/a" passes, while "Prefabs2/a" and "Prefabs" itself do not.
    return folder.empty() ||
           (name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0 &&
            name[folder.size()] == '/');
}

// Zip numbers are little-endian and may lie at odd addresses, so they are put together byte by
// byte: 0x34 0x12 gives 0x1234. The caller makes sure that the bytes are there.
uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// True only when all `size` bytes were read; a short read counts as a failure.
bool ReadAt(std::ifstream& in, uint64_t offset, char* out, size_t size) {
    // A read that ran into the end leaves the stream in a failed state, in which seekg would do
    // nothing.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(out, static_cast<std::streamsize>(size));
    return static_cast<size_t>(in.gcount()) == size;
}

// Each signature is "PK" and two more bytes, read as a little-endian number.
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
// The sizes of the records' fixed parts; names, extra fields and comments of varying length follow
// them.
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;

// The archive's checksum of a file (CRC-32, the reflected 0xEDB88320 polynomial), computed here
// so that a build without zlib checks it too.
uint32_t Crc32(const std::string& bytes) {
    // Built on the first call. The language makes the initialisation of a local static
    // thread-safe, which reads on several threads rely on.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc = table[(crc ^ static_cast<uint8_t>(byte)) & 0xFFu] ^ (crc >> 8);
    }
    // The all-ones start and this final inversion are both part of the checksum as zip defines it;
    // an empty file gives 0.
    return crc ^ 0xFFFFFFFFu;
}

// Unpacks in a single call into a buffer of exactly the recorded size. After a failure `out` may
// hold part of the data, so Read passes a local string and not its caller's.
bool Inflate(const std::string& packed, uint32_t size, std::string& out, std::string& error) {
#ifdef __EMSCRIPTEN__
    // The page's assets are packed with it; a zip is never its source, and no zlib is built.
    (void)packed;
    (void)size;
    (void)out;
    error = "the browser build reads no compressed entries";
    return false;
#else
    out.assign(size, '\0');
    z_stream stream{};
    // Negative window bits tell zlib to expect raw deflate data, as zip holds it, without zlib's
    // own header and checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        error = "the decompressor cannot start";
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int code = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    // Both the end of the stream and the exact size are needed. With 100 bytes recorded, data that
    // makes 80 ends normally but falls short, and data that makes 120 runs out of room with
    // Z_BUF_ERROR.
    if (code != Z_STREAM_END || produced != size) {
        error = code == Z_BUF_ERROR || code == Z_STREAM_END
                    ? "its compressed data does not make its recorded size"
                    : "its compressed data is damaged";
        return false;
    }
    return true;
#endif
}

}  // namespace

std::unique_ptr<AssetSource> AssetSource::Open(const fs::path& location, std::string& error) {
    std::string extension = location.extension().string();
    // Lower case lets "Data.ZIP" open as an archive too. The lambda takes an unsigned char because
    // tolower is undefined for most negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".zip") {
        return ArchiveSource::Open(location, error);
    }
    return std::make_unique<FolderSource>(location);
}

FolderSource::FolderSource(fs::path folder) : folder_(std::move(folder)) {}

bool FolderSource::IsFile(const std::string& name) const {
    // With an error code the query does not throw: a path that is missing or cannot be examined is
    // simply not a file.
    std::error_code ec;
    return fs::is_regular_file(folder_ / name, ec);
}

bool FolderSource::IsFolder(const std::string& folder) const {
    std::error_code ec;
    return fs::is_directory(folder.empty() ? folder_ : folder_ / folder, ec);
}

// A folder that cannot be opened gives an empty list, and an error on the way ends the walk with
// the files found so far.
std::vector<std::string> FolderSource::List(const std::string& folder) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it =
             fs::recursive_directory_iterator(folder.empty() ? folder_ : folder_ / folder,
                                              fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            // Names are relative to the source's root, not to the listed folder, so they can go
            // straight to Read: listing "Settings" gives "Settings/build.yaml".
            out.push_back(it->path().lexically_relative(folder_).generic_string());
        }
    }
    return out;
}

bool FolderSource::Read(const std::string& name, std::string& bytes, std::string& error) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    if (!in) {
        error = "the file cannot be read";
        return false;
    }
    std::ostringstream buffer;
    // An empty file sets the fail bit of `buffer`, not of `in`, so it is read successfully as an
    // empty string.
    buffer << in.rdbuf();
    if (in.bad()) {
        error = "the file cannot be read";
        return false;
    }
    bytes = std::move(buffer).str();
    return true;
}

std::unique_ptr<std::istream> FolderSource::OpenStream(const std::string& name,
                                                       std::string& error) const {
    auto in = std::make_unique<std::ifstream>(folder_ / name, std::ios::binary);
    if (!*in) {
        error = "the file cannot be read";
        return nullptr;
    }
    return in;
}

// Time and size are two separate queries, and the file may vanish between them; `out` is
// meaningful only when this returns true.
bool FolderSource::Stamp(const std::string& name, FileStamp& out) const {
    std::error_code ec;
    const fs::path file = folder_ / name;
    out.time = fs::last_write_time(file, ec);
    if (ec) {
        return false;
    }
    out.size = fs::file_size(file, ec);
    return !ec;
}

bool AssetSource::Stamp(const std::string&, FileStamp&) const {
    return false;
}

// Goes through the virtual Read, so an archive's file has passed its checksum before the stream
// hands out its first byte.
std::unique_ptr<std::istream> AssetSource::OpenStream(const std::string& name,
                                                      std::string& error) const {
    std::string bytes;
    if (!Read(name, bytes, error)) {
        return nullptr;
    }
    return std::make_unique<std::istringstream>(std::move(bytes));
}

// Finds the end record, loads the directory it points to and indexes the entries under the root.
// One damaged directory entry refuses the whole archive, even if it lies outside the root.
std::unique_ptr<ArchiveSource> ArchiveSource::Open(const fs::path& archive, std::string& error) {
    const std::string shown = archive.string();
    std::ifstream in(archive, std::ios::binary);
    std::error_code ec;
    const uint64_t fileSize = fs::file_size(archive, ec);
    if (!in || ec || fs::is_directory(archive, ec)) {
        error = fmt::format("{}: the archive cannot be read", shown);
        return nullptr;
    }
    // The directory's end record is the last thing in the file, followed by a comment of at
    // most 65535 bytes.
    const uint64_t tail = std::min<uint64_t>(fileSize, kEndSize + 0xffff);
    std::string end(tail, '\0');
    // The length test also keeps `tail - kEndSize` below from wrapping.
    if (tail < kEndSize || !ReadAt(in, fileSize - tail, end.data(), end.size())) {
        error = fmt::format("{}: not a zip archive (too short)", shown);
        return nullptr;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(end.data());
    // One past the last place where the record fits, because the loop decrements before its body
    // runs: a tail of 100 bytes starts at 79 and first looks at 78, where 22 bytes remain.
    size_t at = tail - kEndSize + 1;
    // When the search fails `at` has wrapped below zero, so this flag has to tell the outcome.
    bool found = false;
    while (at-- > 0) {
        // The signature alone could be chance bytes within the comment, so the comment length that
        // follows it must also fit in the tail.
        if (U32(bytes + at) == kEndSignature && at + kEndSize + U16(bytes + at + 20) <= tail) {
            found = true;
            break;
        }
    }
    if (!found) {
        error = fmt::format("{}: not a zip archive (no end of its directory)", shown);
        return nullptr;
    }
    const unsigned char* record = bytes + at;
    const uint16_t count = U16(record + 10);
    const uint32_t directorySize = U32(record + 12);
    const uint32_t directoryOffset = U32(record + 16);
    // These values are zip64's marks that the real numbers are kept in another record.
    if (count == 0xffff || directoryOffset == 0xffffffff) {
        error = fmt::format("{}: a zip64 archive, which is not read", shown);
        return nullptr;
    }
    // The right side is the end record's own position in the file, which the directory may not run
    // past: with the record at 978, a directory at 900 may have 78 bytes but not 79. The sum is
    // made in 64 bits so that it cannot wrap.
    if (static_cast<uint64_t>(directoryOffset) + directorySize > fileSize - tail + at) {
        error = fmt::format("{}: damaged archive (its directory lies outside the file)", shown);
        return nullptr;
    }
    std::string directory(directorySize, '\0');
    if (!ReadAt(in, directoryOffset, directory.data(), directory.size())) {
        error = fmt::format("{}: the archive's directory cannot be read", shown);
        return nullptr;
    }
    // The constructor is private, which rules out make_unique.
    std::unique_ptr<ArchiveSource> source(new ArchiveSource(archive));
    source->archiveSize_ = fileSize;
    const auto* d = reinterpret_cast<const unsigned char*>(directory.data());
    size_t pos = 0;
    const std::string root = kRoot;
    for (uint16_t i = 0; i < count; ++i) {
        if (pos + kCentralSize > directory.size() || U32(d + pos) != kCentralSignature) {
            error = fmt::format("{}: damaged archive (entry {} of its directory)", shown, i + 1);
            return nullptr;
        }
        const unsigned char* h = d + pos;
        const size_t nameLength = U16(h + 28);
        // The extra field and the entry's comment are not used, but their lengths are needed to
        // find the next entry.
        const size_t extra = U16(h + 30) + static_cast<size_t>(U16(h + 32));
        if (pos + kCentralSize + nameLength + extra > directory.size()) {
            error = fmt::format("{}: damaged archive (entry {} of its directory)", shown, i + 1);
            return nullptr;
        }
        std::string name(directory.data() + pos + kCentralSize, nameLength);
        Entry entry;
        entry.flags = U16(h + 8);
        entry.method = U16(h + 10);
        entry.crc = U32(h + 16);
        entry.packedSize = U32(h + 20);
        entry.size = U32(h + 24);
        entry.headerOffset = U32(h + 42);
        pos += kCentralSize + nameLength + extra;
        // Only a lower bound, as the local header's name and extra field are not counted yet; Read
        // checks the exact end.
        if (static_cast<uint64_t>(entry.headerOffset) + kLocalSize + entry.packedSize > fileSize) {
            error = fmt::format("{}: damaged archive ({} lies outside the file)", shown, name);
            return nullptr;
        }
        if (name.compare(0, root.size(), root) != 0 || EndsWith(name, "/")) {
            continue;  // outside the assets, or a folder's own entry
        }
        // Keys lose the root: "assets/Settings/build.yaml" becomes "Settings/build.yaml". If a
        // name occurs twice, emplace keeps the first entry.
        source->entries_.emplace(name.substr(root.size()), entry);
    }
    if (source->entries_.empty()) {
        error = fmt::format("{}: the archive has no files under {}", shown, root);
        return nullptr;
    }
    return source;
}

bool ArchiveSource::IsFile(const std::string& name) const {
    return entries_.count(name) != 0;
}

bool ArchiveSource::IsFolder(const std::string& folder) const {
    if (folder.empty()) {
        return true;
    }
    // Folders exist here only as prefixes of file names, so the first name at or after "folder/"
    // decides.
    const auto it = entries_.lower_bound(folder + '/');
    return it != entries_.end() && Below(it->first, folder);
}

std::vector<std::string> ArchiveSource::List(const std::string& folder) const {
    std::vector<std::string> out;
    // Names below one folder are neighbours in the sorted map, so the walk can stop at the first
    // that is not. The '/' in the start key matters: "Settings-old/a" sorts before "Settings/a",
    // and starting from "Settings" would stop there with nothing.
    for (auto it = folder.empty() ? entries_.begin() : entries_.lower_bound(folder + '/');
         it != entries_.end() && Below(it->first, folder); ++it) {
        out.push_back(it->first);
    }
    return out;
}

// `bytes` is assigned only after every check has passed, so a failed read leaves it as it was.
bool ArchiveSource::Read(const std::string& name, std::string& bytes, std::string& error) const {
    const auto it = entries_.find(name);
    if (it == entries_.end()) {
        error = "the archive has no such file";
        return false;
    }
    const Entry& entry = it->second;
    // Bit 0 of the flags marks an encrypted entry.
    if ((entry.flags & 1) != 0) {
        error = "the archive's file is encrypted";
        return false;
    }
    if (entry.method != kStored && entry.method != kDeflated) {
        error = fmt::format("the archive's file is compressed by method {}, which is not read",
                            entry.method);
        return false;
    }
    // A stream of our own per read: readers on several threads share nothing.
    std::ifstream in(archive_, std::ios::binary);
    std::array<unsigned char, kLocalSize> local{};
    if (!in ||
        !ReadAt(in, entry.headerOffset, reinterpret_cast<char*>(local.data()), local.size()) ||
        U32(local.data()) != kLocalSignature) {
        error = "damaged archive (the file's header is missing)";
        return false;
    }
    // The lengths come from the local header because its extra field may differ from the
    // directory's. A header at 100 with a name of 20 and an extra field of 4 puts the data at 154.
    const uint64_t data = static_cast<uint64_t>(entry.headerOffset) + kLocalSize +
                          U16(local.data() + 26) + U16(local.data() + 28);
    std::string packed(entry.packedSize, '\0');
    if (data + entry.packedSize > archiveSize_ || !ReadAt(in, data, packed.data(), packed.size())) {
        error = "damaged archive (the file is cut short)";
        return false;
    }
    std::string out;
    if (entry.method == kStored) {
        if (entry.packedSize != entry.size) {
            error = "damaged archive (a stored file's sizes differ)";
            return false;
        }
        out = std::move(packed);
    } else if (!Inflate(packed, entry.size, out, error)) {
        error = "damaged archive (" + error + ")";
        return false;
    }
    // The checksum covers the unpacked bytes, so it is compared after inflating.
    if (Crc32(out) != entry.crc) {
        error = "damaged archive (the file's checksum does not match)";
        return false;
    }
    bytes = std::move(out);
    return true;
}

}  // namespace engine
