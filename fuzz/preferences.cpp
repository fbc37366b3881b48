// The preferences loader: any file opens (a bad key is dropped, a file that is not a store is
// moved aside), and whatever the store then holds, including a float taken from the input, saves
// to a file that opens again without being moved aside.

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/prefs/preferences.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Removes the files the store moved aside; true when there was one.
bool RemoveMovedAside() {
    bool found = false;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fuzz::ScratchDir(), ec)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
            fs::remove(entry.path(), ec);
            found = true;
        }
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    using engine::Preferences;
    const fs::path file = fuzz::WriteScratch("prefs.json", fuzz::Text(data, size));
    Preferences::Open(file.string());
    RemoveMovedAside();

    float value = 0.0f;
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
    }
    Preferences::SetFloat("fuzz.float", value);
    Preferences::SetString("fuzz.text", fuzz::Text(data, size < 16 ? size : 16));
    if (!Preferences::Save()) {
        fuzz::Fail("the store could not be saved");
    }
    Preferences::Open(file.string());
    if (RemoveMovedAside()) {
        fuzz::Fail("a store the preferences saved was moved aside when opened again");
    }
    return 0;
}
