/*
 * Builds zip archives byte by byte, writes them to a temporary folder and checks what AssetSource
 * and the Resources store make of them. ZipWriter gathers headers and data through Add, then
 * writes the directory from its recorded entries in Finish, so Finish comes last. The listing,
 * stamping and damage tests share the archive from TwoFiles. The damage test patches its bytes at
 * offsets counted from ZipWriter's layout, so a change to that layout must be carried over there.
 * The last test packs the fixture folder and compares what the store loads from both forms.
 */
#include "engine/assets/asset_source.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "asset_test_types.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A zip archive written the plain way: one local header and its data per file, then the
// directory and its end record.
class ZipWriter {
public:
    // `pack` deflates the data; otherwise it is stored.
    void Add(const std::string& name, const std::string& data, bool pack = true) {
        std::string packed = data;
        if (pack) {
            // A single deflate call has to finish the stream, so the buffer is sized up front:
            // zlib's worst-case bound and 16 spare bytes.
            packed.assign(compressBound(static_cast<uLong>(data.size())) + 16, '\0');
            z_stream z{};
            // Negative window bits give a raw deflate stream without zlib's own header and
            // checksum, which is the form a zip entry of method 8 holds.
            deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
            z.avail_in = static_cast<uInt>(data.size());
            z.next_out = reinterpret_cast<Bytef*>(packed.data());
            z.avail_out = static_cast<uInt>(packed.size());
            deflate(&z, Z_FINISH);
            // Drops the unused tail of the buffer, because the entry's packed size is taken from
            // packed.size().
            packed.resize(z.total_out);
            deflateEnd(&z);
        }
        // The checksum covers the data before packing, for deflated and stored entries alike, so a
        // reader checks it after unpacking.
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        // The offset is the archive's length at this moment, so the entry must be made before any
        // header byte is appended. For the first file it is 0.
        Entry entry{name,
                    pack ? uint16_t{8} : uint16_t{0},
                    crc,
                    static_cast<uint32_t>(packed.size()),
                    static_cast<uint32_t>(data.size()),
                    static_cast<uint32_t>(bytes_.size())};
        // The fixed part of a local header is 30 bytes, from this signature to the extra-field
        // length. The damage test steps back 30 from the name to find it.
        U32(0x04034b50);
        U16(20);
        U16(0);
        U16(entry.method);
        U32(0);  // time and date
        U32(entry.crc);
        U32(entry.packed);
        U32(entry.size);
        U16(static_cast<uint16_t>(name.size()));
        // No extra field, so the data starts directly after the name. The damage test counts on
        // this when it looks for the first packed byte.
        U16(0);
        bytes_ += name;
        bytes_ += packed;
        entries_.push_back(entry);
    }

    std::string Finish() {
        // Taken before the loop appends anything: this is where the directory starts, and its size
        // is measured from here. Finish appends to the same bytes as Add, so it is called once for
        // an archive.
        const auto directory = static_cast<uint32_t>(bytes_.size());
        for (const Entry& e : entries_) {
            // The fixed part of a directory entry is 46 bytes, then comes the name. Counted from
            // this signature, the flags are at byte 8, the method at 10 and the unpacked size at
            // 24.
            U32(0x02014b50);
            U16(20);
            U16(20);
            U16(0);
            U16(e.method);
            U32(0);
            U32(e.crc);
            U32(e.packed);
            U32(e.size);
            U16(static_cast<uint16_t>(e.name.size()));
            U16(0);
            U16(0);
            U16(0);
            U16(0);
            U32(0);
            U32(e.offset);
            bytes_ += e.name;
        }
        const auto size = static_cast<uint32_t>(bytes_.size()) - directory;
        // The end record is 22 bytes. The U32 after the signature fills two 16-bit disk numbers,
        // and the entry count is written twice, for this disk and for the whole archive.
        U32(0x06054b50);
        U32(0);
        U16(static_cast<uint16_t>(entries_.size()));
        U16(static_cast<uint16_t>(entries_.size()));
        U32(size);
        U32(directory);
        // The archive comment is empty, so the end record closes the file and the directory's
        // offset begins 6 bytes before the end.
        U16(0);
        return bytes_;
    }

    // Every file of `folder`, under "assets/" as in an Android package.
    static std::string OfFolder(const fs::path& folder) {
        ZipWriter zip;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        // Directory iteration has no fixed order. Sorting makes the archive, and the choice of
        // which files are packed, the same on each run.
        std::sort(files.begin(), files.end());
        bool pack = false;
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::string data((std::istreambuf_iterator<char>(in)), {});
            // The flag flips before it is passed, so the first file is deflated, the second
            // stored, and so on. Names are made relative to the folder and use forward slashes on
            // each platform.
            zip.Add("assets/" + file.lexically_relative(folder).generic_string(), data,
                    pack = !pack);  // both kinds of entry
        }
        return zip.Finish();
    }

private:
    // What the directory has to repeat about a file already written, with the offset of its local
    // header from the start of the archive.
    struct Entry {
        std::string name;
        uint16_t method;
        uint32_t crc, packed, size, offset;
    };
    // Zip numbers are little-endian: 0x1234 is written as 34 12. Shifting gives that order
    // whatever the machine's own is.
    void U16(uint16_t v) {
        bytes_ += static_cast<char>(v & 0xff);
        bytes_ += static_cast<char>(v >> 8);
    }
    // Low half first, so the signature 0x04034b50 comes out as 50 4b 03 04, the letters PK and
    // then 3 and 4.
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v & 0xffff));
        U16(static_cast<uint16_t>(v >> 16));
    }
    std::string bytes_;
    std::vector<Entry> entries_;
};

// With a scene and the store, for the assets the archive holds.
class AssetSourceTest : public testing::AssetsTest {
protected:
    void SetUp() override {
        testing::AssetsTest::SetUp();
        // mkdtemp writes the folder's real name over the X's, so this must be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/floss-archive-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override {
        testing::AssetsTest::TearDown();
        fs::remove_all(dir);
    }

    // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the path is returned. A name used again replaces the earlier file.
    fs::path Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }

    fs::path dir;
};

const std::string kText =
    "speed: 4.5\nname: a runner's settings, long enough to be worth packing\n";

// Holds two asset files, one deflated and one stored, and two entries that must not be listed: a
// file outside assets/ and the entry of the folder itself.
std::string TwoFiles() {
    ZipWriter zip;
    zip.Add("AndroidManifest.xml", "<manifest/>");
    zip.Add("assets/", "", false);
    zip.Add("assets/Settings/settings.yaml", kText);
    // The explicit length of 10 is needed because the data contains a zero byte, where a plain C
    // string would end.
    zip.Add("assets/Sprites/dot.png", std::string("\x89PNG\r\n\x1a\n\0\x01", 10), false);
    return zip.Finish();
}

TEST_F(AssetSourceTest, AnArchiveHoldsTheFilesUnderItsAssetsFolderStoredOrDeflated) {
    std::string error;
    const auto source = AssetSource::Open(Write("game.zip", TwoFiles()), error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_EQ(source->Location(), dir / "game.zip");
    std::vector<std::string> all = source->List("");
    std::sort(all.begin(), all.end());
    // Names come back without the assets/ prefix, and Read, IsFile and IsFolder take them in the
    // same form.
    EXPECT_EQ(all, (std::vector<std::string>{"Settings/settings.yaml", "Sprites/dot.png"}));
    EXPECT_EQ(source->List("Sprites"), std::vector<std::string>{"Sprites/dot.png"});
    EXPECT_TRUE(source->List("Sprite").empty());  // a prefix of a folder is not the folder
    EXPECT_TRUE(source->IsFolder("Settings"));
    EXPECT_FALSE(source->IsFolder("Setting"));
    EXPECT_TRUE(source->IsFile("Settings/settings.yaml"));
    EXPECT_FALSE(source->IsFile("Settings"));
    EXPECT_FALSE(source->IsFile("AndroidManifest.xml"));  // outside the assets

    std::string bytes;
    ASSERT_TRUE(source->Read("Settings/settings.yaml", bytes, error)) << error;
    EXPECT_EQ(bytes, kText);
    ASSERT_TRUE(source->Read("Sprites/dot.png", bytes, error)) << error;
    EXPECT_EQ(bytes, std::string("\x89PNG\r\n\x1a\n\0\x01", 10));
    EXPECT_FALSE(source->Read("Settings/none.yaml", bytes, error));
}

// Live editing stamps a folder's files; an archive's are fixed, stamped or not.
TEST_F(AssetSourceTest, AFolderStampsItsFilesAndAnArchiveSaysItsCannotChange) {
    const std::string packed = TwoFiles();
    const fs::path archive = Write("game.zip", packed);
    // The folder source looks at the temporary folder, so here the archive is just an ordinary
    // file in it.
    FolderSource folder(dir);
    FileStamp stamp;
    EXPECT_TRUE(folder.CanChange());
    ASSERT_TRUE(folder.Stamp("game.zip", stamp));
    EXPECT_EQ(stamp.size, packed.size());
    EXPECT_EQ(stamp.time, fs::last_write_time(archive));
    EXPECT_FALSE(folder.Stamp("gone.zip", stamp));

    std::string error;
    const auto source = AssetSource::Open(archive, error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_FALSE(source->CanChange());
    // Refused even though the archive holds this file: the answer depends on the kind of source,
    // not on the name.
    EXPECT_FALSE(source->Stamp("Settings/settings.yaml", stamp));
}

// Each fault is refused when the archive opens or when the file is read, said in words, never
// read as something else.
TEST_F(AssetSourceTest, DamagedArchivesAreNamedErrors) {
    const std::string good = TwoFiles();
    // The first match of the name is in the local header, since the directory comes later, so this
    // is the offset of the file's first packed byte.
    const size_t data = good.find("assets/Settings/settings.yaml") +
                        std::string("assets/Settings/settings.yaml").size();
    // One kind of damage and the words expected for it. Each make works on its own copy, so damage
    // does not add up from case to case.
    struct Case {
        const char* name;
        std::function<std::string()> make;
        const char* openError;  // empty: it opens, and reading the settings fails with readError
        const char* readError;
    };
    const Case cases[] = {
        {"empty", [] { return std::string(); }, "not a zip archive (too short)", ""},
        {"text", [] { return std::string(100, 'x'); },
         "not a zip archive (no end of its directory)", ""},
        {"cut in its directory", [&] { return good.substr(0, good.size() - 40); },
         "not a zip archive (no end of its directory)", ""},
        {"directory moved past the end",
         [&] {
             // The offset's lowest byte is overwritten while the recorded size stays as it was, so
             // start and size no longer fit the file.
             std::string s = good;
             s[s.size() - 6] = '\x7f';  // the directory's offset
             return s;
         },
         "damaged archive (its directory lies outside the file)", ""},
        {"no assets",
         [] {
             ZipWriter zip;
             zip.Add("res/settings.yaml", kText);
             return zip.Finish();
         },
         "the archive has no files under assets/", ""},
        {"packed data changed",
         [&] {
             std::string s = good;
             // XOR with a non-zero value always changes the byte, whatever the packer wrote there.
             s[data + 3] = static_cast<char>(s[data + 3] ^ 0x55);
             return s;
         },
         "", "damaged archive"},
        {"local header overwritten",
         [&] {
             std::string s = good;
             // Overwrites the P of the local signature. The directory is unharmed, so the archive
             // still opens and the fault shows only on reading.
             const size_t header = s.find("assets/Settings/settings.yaml") - 30;
             s[header] = 'Q';
             return s;
         },
         "", "damaged archive (the file's header is missing)"},
        {"unknown method",
         [&] {
             std::string s = good;
             // The last match of the name is the directory's copy, and 46 bytes back is the start
             // of that entry. The local header keeps method 8, so the error shows that the
             // directory's value is used.
             const size_t central = s.rfind("assets/Settings/settings.yaml") - 46;
             s[central + 10] = 14;
             return s;
         },
         "", "compressed by method 14, which is not read"},
        {"encrypted",
         [&] {
             std::string s = good;
             const size_t central = s.rfind("assets/Settings/settings.yaml") - 46;
             // Bit 0 of the flags marks an entry as encrypted.
             s[central + 8] = 1;
             return s;
         },
         "", "the archive's file is encrypted"},
        {"recorded size too large",
         [&] {
             std::string s = good;
             const size_t central = s.rfind("assets/Settings/settings.yaml") - 46;
             // The recorded size becomes 71 where the text unpacks to 70 bytes.
             s[central + 24] = static_cast<char>(s[central + 24] + 1);
             return s;
         },
         "", "damaged archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = Write("damaged.zip", c.make());
        std::string error;
        const auto source = AssetSource::Open(file, error);
        if (*c.openError != '\0') {
            EXPECT_EQ(source, nullptr);
            // An opening error is compared whole, path included, while a reading error only has to
            // contain the expected words.
            EXPECT_EQ(error, file.string() + ": " + c.openError);
            continue;
        }
        ASSERT_NE(source, nullptr) << error;
        // A marker value: a failed Read must leave the caller's string as it was.
        std::string bytes = "untouched";
        EXPECT_FALSE(source->Read("Settings/settings.yaml", bytes, error));
        EXPECT_NE(error.find(c.readError), std::string::npos) << error;
        EXPECT_EQ(bytes, "untouched");
        // The other file is still whole.
        EXPECT_TRUE(source->Read("Sprites/dot.png", bytes, error)) << error;
    }
}

// The store reads an archive as it reads the folder it was made of: the same assets, found,
// listed and loaded the same way (with the YAML prefetch reading it from its workers).
TEST_F(AssetSourceTest, TheStoreLoadsTheSameAssetsFromAnArchiveAsFromItsFolder) {
    const fs::path folder = FLOSS_TEST_FIXTURES "/assets/root";
    const fs::path archive = Write("root.zip", ZipWriter::OfFolder(folder));
    struct Seen {
        std::vector<std::string> paths;
        std::string notes;
    };
    // Run once for each root. It keeps strings instead of asset pointers, so the two results can
    // be compared after the root has changed.
    auto see = [] {
        Resources::Prefetch({"Levels", "Settings"});
        Seen seen;
        for (const Asset* a : Resources::LoadAll<Asset>("")) {
            seen.paths.push_back(a->Path() + " " + a->GetType().FullName());
        }
        if (const auto* notes = Resources::Load<TextAsset>("Settings/notes")) {
            seen.notes = notes->Text();
        }
        return seen;
    };
    ASSERT_TRUE(Resources::SetRoot(folder));
    const Seen fromFolder = see();
    ASSERT_TRUE(Resources::SetRoot(archive));
    EXPECT_EQ(Resources::Root(), archive);
    const Seen fromArchive = see();
    // Two empty lists would also be equal, so the comparison below means something only if the
    // folder gave assets.
    EXPECT_FALSE(fromFolder.paths.empty());
    // Neither list is sorted first, so the order has to match too.
    EXPECT_EQ(fromArchive.paths, fromFolder.paths);
    EXPECT_EQ(fromArchive.notes, "plain notes\nsecond line\n");

    // A damaged archive is said, naming it, and holds nothing.
    {
        LogCapture log;
        const fs::path damaged = Write("damaged.zip", "not an archive at all, just words");
        EXPECT_FALSE(Resources::SetRoot(damaged));
        EXPECT_TRUE(log.Contains(damaged.string() + ": not a zip archive"));
        EXPECT_EQ(Resources::Load<TextAsset>("Settings/notes"), nullptr);
    }
    // The root is set through a static call and would outlast this test's folder, so it goes back
    // to the fixtures.
    Resources::SetRoot(FLOSS_TEST_FIXTURES "/assets/root");
}

}  // namespace
}  // namespace engine
