/*
 * Provides one scratch directory per process, made on first use, and writes input files into it.
 * Any file system failure here ends the run through Fail.
 */
#include "fuzz/scratch_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"

namespace fuzz {

namespace fs = std::filesystem;

const fs::path& ScratchDir() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "floss-fuzz-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the string must be writable and
        // afterwards holds the real path.
        if (::mkdtemp(pattern.data()) == nullptr) {
            Fail("cannot make a scratch directory");
        }
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(ScratchDir(), ec);
        });
        return fs::path(pattern);
    }();
    return dir;
}

fs::path WriteScratch(std::string_view name, std::string_view bytes) {
    const fs::path file = ScratchDir() / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also catches late write errors.
    out.close();
    if (!out) {
        Fail("cannot write a scratch file");
    }
    return file;
}

}  // namespace fuzz
