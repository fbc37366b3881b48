#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_source.h"

namespace engine {

class AssetRefBase;
class TemplateAsset;

// The resource store: loads assets from files under the resource root (a folder or an archive,
// read through its AssetSource) by resource path (the path
// under the root without the extension) and owns them. Each path loads once; later loads return
// the same asset until it is unloaded.
//
// What a file becomes depends on its extension. YAML files (.yaml, .yml) are templates when their
// top level has `template:`, data assets when it has `type:` and `fields:`, text otherwise; .json
// and .txt files are text. Other modules add kinds with RegisterLoader. When files of several
// kinds share a path, the first extension in that order wins, and the store says so in the log.
//
// Main thread only. Problems are logged and answered with nullptr.
class Resources {
public:
    // The game's resource root: ../share/flossrun/assets from the executable where it is
    // installed, else the folder it was built with.
    static std::filesystem::path DefaultRoot();
    // Reads from `location` (a folder, or a zip archive with the files under its "assets/") and
    // unloads everything loaded from the old source. A folder that is not there is said and holds
    // nothing; an archive that cannot be opened is said, naming it and its fault, and gives false
    // (nothing is found until another root is set).
    static bool SetRoot(const std::filesystem::path& location);
    // The same with a source of the caller's (the Android package's assets).
    static void SetSource(std::unique_ptr<AssetSource> source);
    // What the files are read from: the folder or archive of the source.
    static const std::filesystem::path& Root();
    // Every asset file is read through this.
    static const AssetSource& Source();

    // The asset at `path`, or nullptr (logged) when there is none or it is not a T.
    template <class T>
    static T* Load(std::string_view path) {
        return dynamic_cast<T*>(Load(path, T::StaticType()));
    }
    static Asset* Load(std::string_view path, const Type& type);

    // Every asset that is a T in `folder` and below ("" is the root), sorted by path.
    template <class T>
    static std::vector<T*> LoadAll(std::string_view folder) {
        std::vector<T*> out;
        for (Asset* asset : LoadAll(folder, T::StaticType())) {
            if (T* t = dynamic_cast<T*>(asset)) {
                out.push_back(t);
            }
        }
        return out;
    }
    static std::vector<Asset*> LoadAll(std::string_view folder, const Type& type);
    // For a folder whose every file must be a T: one entry per file, sorted by path, null where
    // the file made something else or nothing (said, naming the file), so that positions in the
    // list stay the files' own.
    template <class T>
    static std::vector<T*> LoadEach(std::string_view folder) {
        std::vector<T*> out;
        for (Asset* asset : LoadEach(folder, T::StaticType())) {
            out.push_back(dynamic_cast<T*>(asset));
        }
        return out;
    }
    static std::vector<Asset*> LoadEach(std::string_view folder, const Type& type);
    // Every template in `folder` and below whose root object has a component that is a
    // `componentType` (or a type below it) and, when given, passes `filter`, sorted by path. The
    // file is read first and only a template whose root lists such a component is built, so
    // asking for one kind costs no more than its own (a file not prefetched is read only as far
    // as its root's components); a component another one adds while the object is built does
    // not count.
    static std::vector<TemplateAsset*> LoadTemplatesWithRoot(
        std::string_view folder, const Type& componentType,
        const std::function<bool(const Type&)>& filter = nullptr);

    // Load without logging why not: `error` says it, for callers that report in their own words.
    // Problems inside the file itself are still logged by its loader (and leave `error` empty).
    static Asset* TryLoad(std::string_view path, const Type& type, std::string& error);

    // Whether `path` names a file that can make a T (or names a loaded T), without loading it:
    // `normal` is then the path in its one spelling; otherwise `error` says why not, as TryLoad
    // would.
    static bool Locate(std::string_view path, const Type& type, std::string& normal,
                       std::string& error);

    // The asset a lazy reference names, loaded on its first use and then kept by the reference
    // (until the store is cleared or an asset unloaded): later calls read no files and take no
    // memory. Null for none, or when it cannot be loaded (said once, naming the file).
    static Asset* Resolve(const AssetRefBase& ref, const Type& type);
    // Makes the reference hold `asset` (one made in code too, which has no path) as if loaded.
    static void SetReference(AssetRefBase& ref, Asset* asset);

    // Starts reading and parsing the YAML files of these folders (and below), except those in
    // the folders `except`, on worker threads, so that loading them later mostly builds objects.
    // Assets are still made on the main thread, as they are loaded; a file changed after this is
    // read as it was. Clear drops what was not loaded. Does nothing where there are no threads
    // (the browser).
    static void Prefetch(const std::vector<std::string>& folders,
                         const std::vector<std::string>& except = {});
    // The same for the file a lazy reference names, unless it is loaded already.
    static void PrefetchReference(const AssetRefBase& ref);
    // Waits for the files being read ahead and drops what was not loaded. A program that plays
    // (and so may be reading the next level ahead) calls it before it ends: the parser's own
    // statics may be gone before the workers would otherwise be waited for.
    static void StopPrefetch();

    static bool IsLoaded(std::string_view path);
    // Every asset loaded now, sorted by path.
    static std::vector<Asset*> Loaded();
    // Reads a loaded data asset's file again into the same asset, so that holders of it see the
    // new values. The whole file is checked first: a file that cannot be read or parsed, names
    // another type, or has a value of the wrong kind or out of its range changes nothing, and
    // `error` names the file and what was wrong. Fields the file no longer lists take their
    // defaults.
    static bool Reload(DataAsset& asset, std::string& error);
    // Destroys a loaded asset (a template's objects with it). Pointers to it dangle afterwards,
    // so this is for tests and tools.
    static void Unload(std::string_view path);
    static void Clear();

    // What a loader receives.
    class LoadRequest {
    public:
        LoadRequest(std::string path, std::string sourceFile)
            : path_(std::move(path)), sourceFile_(std::move(sourceFile)) {}

        const std::string& Path() const { return path_; }
        // The file relative to the root, with its extension: its name in the source and in
        // messages.
        const std::string& SourceFile() const { return sourceFile_; }
        // The whole file, read through the source; false (said, naming the file) when it cannot
        // be read.
        bool Read(std::string& bytes) const;

        // Hands a new asset to the store. Do it before filling the asset in, so that references
        // back to it met while filling it in (cycles) find it; then return it from the loader.
        template <class T>
        T& Keep(std::unique_ptr<T> asset) {
            T& ref = *asset;
            KeepAsset(std::unique_ptr<Asset>(std::move(asset)));
            return ref;
        }
        // The asset handed over with Keep, if any.
        Asset* Kept() const { return kept_; }

    private:
        void KeepAsset(std::unique_ptr<Asset> asset);

        std::string path_;
        std::string sourceFile_;
        Asset* kept_ = nullptr;
    };
    // Makes the asset of one file: returns the asset it kept, or nullptr after logging why.
    using Loader = std::function<Asset*(LoadRequest&)>;

    // Files with this extension (no dot) load through `loader` as assets of type `produces` (or
    // types below it; LoadAll skips files that cannot be of the kind asked for). Extensions
    // registered later come after the built-in ones when files share a path.
    static void RegisterLoader(std::string extension, const Type& produces, Loader loader);

private:
    // LoadAll, building only the files not yet loaded for which `wanted` (given the file, when
    // given) is true.
    static std::vector<Asset*> LoadAll(std::string_view folder, const Type& type,
                                       const std::function<bool(const std::string&)>& wanted);
};

}  // namespace engine
