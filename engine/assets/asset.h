#pragma once

#include <string>

#include "engine/core/object.h"

namespace engine {

// Something the resource store loaded from a file under the resource root and owns. Its resource
// path is the file's path under the root without the extension ("Prefabs/Cameras/camera.main");
// its name is the last element of that path. Assets made in code have neither.
class Asset : public Object {
    FLOSS_OBJECT(Asset, Object, "Engine.Asset")

public:
    Asset() = default;

    const std::string& Path() const { return path_; }
    const std::string& Name() const { return name_; }
    // The file it came from, relative to the root with its extension ("Settings/build.yaml"); the
    // name that messages about its contents use.
    const std::string& SourceFile() const { return sourceFile_; }

    // For loaders and tests: gives the asset its place in the store.
    void SetSource(std::string path, std::string sourceFile);

private:
    std::string path_;
    std::string name_;
    std::string sourceFile_;
};

// The raw text of a file.
class TextAsset final : public Asset {
    FLOSS_OBJECT(TextAsset, Asset, "Engine.TextAsset")

public:
    TextAsset() = default;
    explicit TextAsset(std::string text) : text_(std::move(text)) {}

    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Base of the data assets described by their field list (settings assets, level data...). On
// disk one is a YAML file with the registered type and the field values:
//
//   type: Quoriel.Application.Settings.Camera
//   fields:
//     distance: 12
//
// DataAsset types are created by name, so each one must be registered with TypeRegistry.
class DataAsset : public Asset {
    FLOSS_OBJECT(DataAsset, Asset, "Engine.DataAsset")

public:
    DataAsset() = default;

    // Runs once the store has read the fields, every time the asset is loaded or reloaded.
    virtual void OnLoaded() {}
    // Its values were edited while the application runs (its file changed and was read again);
    // the asset tells whoever applies them.
    virtual void OnEdited() {}
};

}  // namespace engine
