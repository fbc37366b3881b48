// The Android package's assets, read through SDL's file streams. Built for Android only.
#ifdef __ANDROID__

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <sstream>

#include "engine/assets/asset_source.h"

namespace engine {

namespace {

// Serves the assets packed in an Android app. Opening the source first reads an index asset with
// one name per line, and the names go to an object that sorts them once and answers lookups and
// listings from that list. Only reading an asset's bytes goes back to SDL, through the same
// routine that read the index. That routine hands over bytes only when the whole file arrived, so
// a failed read leaves the caller's buffer as it was.
bool ReadStream(const std::string& name, std::string& bytes, std::string& error) {
    SDL_RWops* stream = SDL_RWFromFile(name.c_str(), "rb");
    if (stream == nullptr) {
        error = fmt::format("the file cannot be read ({})", SDL_GetError());
        return false;
    }
    std::string out;
    const Sint64 size = SDL_RWsize(stream);
    if (size > 0) {
        out.resize(static_cast<size_t>(size));
        size_t got = 0;
        // SDL_RWread may deliver less than was asked for, so reading goes on from where the last
        // call stopped; 0 means the end or an error.
        while (got < out.size()) {
            const size_t read = SDL_RWread(stream, out.data() + got, 1, out.size() - got);
            if (read == 0) {
                break;
            }
            got += read;
        }
        out.resize(got);
        if (got != static_cast<size_t>(size)) {
            SDL_RWclose(stream);
            error = "the file is cut short";
            return false;
        }
    }
    SDL_RWclose(stream);
    bytes = std::move(out);
    return true;
}

// The character after the prefix must be '/', so "Materials" holds "Materials/red" but not
// "Materials2/red". The size test comes first and keeps that index inside the name. The empty
// folder holds every name.
bool Below(const std::string& name, const std::string& folder) {
    return folder.empty() ||
           (name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0 &&
            name[folder.size()] == '/');
}

// Names come from the list the build writes; each read opens the package's asset anew, which
// SDL allows from any thread.
class PackageSource final : public AssetSource {
public:
    explicit PackageSource(std::vector<std::string> files)
        : location_("assets"), files_(std::move(files)) {
        std::sort(files_.begin(), files_.end());
    }

    const std::filesystem::path& Location() const override { return location_; }
    bool IsFile(const std::string& name) const override {
        return std::binary_search(files_.begin(), files_.end(), name);
    }
    bool IsFolder(const std::string& folder) const override {
        // Searching with the slash lands on the first name inside the folder, if there is one.
        // With "a-b/x" and "a/b" listed, "a" alone would stop at "a-b/x", because '-' sorts before
        // '/'.
        const auto it = std::lower_bound(files_.begin(), files_.end(), folder + '/');
        return folder.empty() || (it != files_.end() && Below(*it, folder));
    }
    std::vector<std::string> List(const std::string& folder) const override {
        std::vector<std::string> out;
        for (const std::string& name : files_) {
            if (Below(name, folder)) {
                out.push_back(name);
            }
        }
        return out;
    }
    bool Read(const std::string& name, std::string& bytes, std::string& error) const override {
        if (!IsFile(name)) {
            error = "the package has no such asset";
            return false;
        }
        return ReadStream(name, bytes, error);
    }

private:
    std::filesystem::path location_;
    std::vector<std::string> files_;
};

}  // namespace

std::unique_ptr<AssetSource> OpenPackageAssets(std::string& error) {
    std::string index;
    if (!ReadStream(kPackageAssetIndex, index, error)) {
        error = fmt::format("the package's {}: {}", kPackageAssetIndex, error);
        return nullptr;
    }
    std::vector<std::string> files;
    std::istringstream lines(index);
    std::string line;
    while (std::getline(lines, line)) {
        // std::getline splits at '\n' only; a '\r' left by Windows line ends would become part of
        // the name, and no lookup would match it.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            files.push_back(line);
        }
    }
    return std::make_unique<PackageSource>(std::move(files));
}

}  // namespace engine

#endif  // __ANDROID__
