#include "engine/assets/resources.h"

#include "engine/core/field_copy.h"

#include <fmt/format.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cassert>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "engine/assets/template_asset.h"
#include "engine/assets/templates.h"
#include "engine/assets/yaml.h"
#include "engine/assets/yaml_prefetch.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/pooled_memory.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct LoaderEntry {
    std::string extension;
    // The widest type the loader may return; LoadAll uses it to pass over an extension without
    // opening its files.
    const Type* produces;
    Resources::Loader load;
};

// What the start of a template file says about its root: not a template (text, a data asset),
// a shape the template loader would complain about (which counts as a yes, so that the
// complaint is still made when it loads), or the classes its root lists (null for a name no
// class has).
struct RootHeader {
    enum class Shape { NotTemplate, Unsure, Listed } shape = Shape::NotTemplate;
    std::vector<const Type*> types;
};

struct Store {
    std::unique_ptr<AssetSource> source;
    std::vector<LoaderEntry> loaders;  // in the order that decides between files sharing a path
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets;
    std::set<std::string, std::less<>> loading;
    // Moves on whenever assets go away, so lazy references drop what they kept.
    uint64_t generation = 1;
    // What the start of each template file not read ahead says about its root, by file.
    std::map<std::string, RootHeader, std::less<>> rootHeaders;

    Store();
};

// Never destroyed: assets are engine objects, and the object table may already be gone when
// statics are torn down at exit.
Store& GetStore() {
    static Store* store = new Store();
    return *store;
}

// Makes a log sentence of an error text: "resource 'a' not found" becomes "Resource 'a' not
// found". Only a first letter from a to z changes.
std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

// A resource path in its one spelling: segments joined by '/', without empty or "." segments.
// Paths that could leave the root (absolute ones, "..") are refused.
bool Normalise(std::string_view in, std::string& out, std::string& error) {
    if (!in.empty() && (in.front() == '/' || in.front() == '\\')) {
        error = fmt::format("resource path '{}' is absolute; refused", in);
        return false;
    }
    if (in.find('\0') != std::string_view::npos) {
        error = "resource path contains a NUL character; refused";
        return false;
    }
    out.clear();
    size_t start = 0;
    // With <= the part after the last slash is visited too, even when empty. "ui//./menu/" comes
    // out as "ui/menu"; "" and "." give an empty result and true, which the caller must judge.
    while (start <= in.size()) {
        size_t end = in.find('/', start);
        if (end == std::string_view::npos) {
            end = in.size();
        }
        const std::string_view segment = in.substr(start, end - start);
        // Refused wherever it stands, so "a/../b" fails too, although it would stay inside the
        // root.
        if (segment == "..") {
            error = fmt::format("resource path '{}' leaves the resource root; refused", in);
            return false;
        }
        if (!segment.empty() && segment != ".") {
            if (!out.empty()) {
                out += '/';
            }
            out += segment;
        }
        start = end + 1;
    }
    return true;
}

Asset* LoadText(Resources::LoadRequest& request) {
    std::string text;
    if (!request.Read(text)) {
        return nullptr;
    }
    return &request.Keep(std::make_unique<TextAsset>(std::move(text)));
}

// What a YAML file's top level makes.
enum class YamlKind { Unreadable, NotYaml, Template, Data, Text };

// Reads and parses `file` (or takes what the prefetch made of it, when `prefetched` may be used)
// and says what it makes: a template with `template:`, a data asset with `type:` and `fields:`,
// text otherwise. The first load and a reload of an edited file sort it the same way.
YamlKind ReadYaml(const std::string& file, bool prefetched, YamlPrefetch::Parsed& got) {
    if (!prefetched || !YamlPrefetch::Take(file, got)) {
        got = YamlPrefetch::ReadAndParse(file);
    }
    if (!got.read) {
        return YamlKind::Unreadable;
    }
    if (!got.parsed) {
        return YamlKind::NotYaml;
    }
    const YAML::Node& document = got.document;
    if (document.IsMap()) {
        if (document["template"]) {
            return YamlKind::Template;
        }
        if (document["type"] && document["fields"]) {
            return YamlKind::Data;
        }
    }
    return YamlKind::Text;
}

// The data asset type a data document's `type:` names (its full or simple name); null with
// `error` (without the file's name) when it names none that can be made.
const Type* DataTypeOf(const YAML::Node& document, std::string& error) {
    const YAML::Node typeNode = document["type"];
    if (!typeNode.IsScalar()) {
        error = "'type' must name a data asset type";
        return nullptr;
    }
    const std::string& typeName = typeNode.Scalar();
    const Type* type = TypeRegistry::Find(typeName);
    if (type == nullptr) {
        error = fmt::format("unknown type '{}'", typeName);
    } else if (!type->IsDerivedFrom(DataAsset::StaticType())) {
        error = fmt::format("type '{}' is not a data asset type", typeName);
    } else if (type->IsAbstract()) {
        error = fmt::format("type '{}' is abstract", typeName);
    } else {
        return type;
    }
    return nullptr;
}

// Strictly, a problem throws DataError; otherwise it is logged and the field keeps its value.
void ReadDataFields(const YAML::Node& document, DataAsset& asset, const std::string& source,
                    bool strict) {
    ReadOptions options;
    options.source = source;
    options.strict = strict;
    Yaml::Read(document["fields"], asset, options);
}

Asset* LoadDataAsset(Resources::LoadRequest& request, const YAML::Node& document) {
    const std::string& source = request.SourceFile();
    std::string error;
    const Type* type = DataTypeOf(document, error);
    if (type == nullptr) {
        Log::Error("{}: {}", source, error);
        return nullptr;
    }
    std::unique_ptr<DataAsset> made(static_cast<DataAsset*>(type->Create()));
    DataAsset& asset = request.Keep(std::move(made));
    ReadDataFields(document, asset, source, false);
    asset.OnLoaded();
    return &asset;
}

Asset* LoadTemplate(Resources::LoadRequest& request, const YAML::Node& node) {
    if (!node.IsMap()) {
        Log::Error("{}: 'template' must be a map describing the root object", request.SourceFile());
        return nullptr;
    }
    TemplateAsset& asset = request.Keep(std::make_unique<TemplateAsset>());
    ReadOptions options;
    options.source = request.SourceFile();
    // Templates stay: built from fresh blocks, they leave the freed ones to the scene's copies.
    const FreshPooledBlocks fresh;
    SceneObject* root = Templates::Build(node, options, asset.Name());
    if (root == nullptr) {
        return nullptr;
    }
    asset.SetRoot(root);
    return &asset;
}

Asset* LoadYaml(Resources::LoadRequest& request) {
    const std::string& source = request.SourceFile();
    YamlPrefetch::Parsed got;
    switch (ReadYaml(source, true, got)) {
        case YamlKind::Unreadable:
            Log::Error("{}: {}", source, got.error);
            return nullptr;
        case YamlKind::NotYaml:
            // Still a text resource: whoever reads the text reports the details in context.
            Log::Warning("{}: not valid YAML ({}, line {}); loaded as text", source, got.error,
                         got.errorLine);
            break;
        case YamlKind::Template:
            return LoadTemplate(request, got.document["template"]);
        case YamlKind::Data:
            return LoadDataAsset(request, got.document);
        case YamlKind::Text:
            break;
    }
    return &request.Keep(std::make_unique<TextAsset>(std::move(got.text)));
}

Store::Store() {
#ifdef __ANDROID__
    std::string error;
    source = OpenPackageAssets(error);
    if (!source) {
        Log::Error("The game's assets cannot be read: {}", error);
    }
#endif
    if (!source) {
        source = std::make_unique<FolderSource>(Resources::DefaultRoot());
    }
    loaders.push_back({"yaml", &Asset::StaticType(), LoadYaml});
    loaders.push_back({"yml", &Asset::StaticType(), LoadYaml});
    loaders.push_back({"json", &TextAsset::StaticType(), LoadText});
    loaders.push_back({"txt", &TextAsset::StaticType(), LoadText});
}

// The extension comes without its dot and must match in case. The result points into the vector,
// so it holds only until RegisterLoader adds an entry.
const LoaderEntry* FindLoader(const Store& s, std::string_view extension) {
    for (const LoaderEntry& e : s.loaders) {
        if (e.extension == extension) {
            return &e;
        }
    }
    return nullptr;
}

// Whether a loader that makes `produces` can make something of type `wanted`.
bool CanProduce(const Type& produces, const Type& wanted) {
    // Either direction will do. The yaml loader, declared as Asset, may make the TemplateAsset
    // asked for; the txt loader, declared as TextAsset, also serves a request for Asset.
    return produces.IsDerivedFrom(wanted) || wanted.IsDerivedFrom(produces);
}

std::string NotFound(const Store& s, const std::string& path) {
    std::string error = fmt::format("resource '{}' not found", path);
    if (const size_t dot = path.rfind('.'); dot != std::string::npos &&
                                            FindLoader(s, std::string_view(path).substr(dot + 1)) &&
                                            s.source->IsFile(path)) {
        error += " (a resource path has no extension)";
    }
    return error;
}

// The loader that reads `path`: the first whose file is there.
const LoaderEntry* FileLoader(const Store& s, const std::string& path) {
    for (const LoaderEntry& e : s.loaders) {
        if (s.source->IsFile(path + "." + e.extension)) {
            return &e;
        }
    }
    return nullptr;
}

Asset* LoadFile(const std::string& path, std::string& error) {
    Store& s = GetStore();
    if (s.loading.count(path) != 0) {
        error = fmt::format("resource '{}' refers to itself while it loads", path);
        return nullptr;
    }
    std::vector<const LoaderEntry*> found;
    for (const LoaderEntry& e : s.loaders) {
        if (s.source->IsFile(path + "." + e.extension)) {
            found.push_back(&e);
        }
    }
    if (found.empty()) {
        error = NotFound(s, path);
        return nullptr;
    }
    const LoaderEntry& loader = *found.front();
    if (found.size() > 1) {
        std::string names;
        for (const LoaderEntry* e : found) {
            names += fmt::format("{}{}.{}", names.empty() ? "" : ", ", path, e->extension);
        }
        Log::Warning("Resource '{}' has several files ({}); using {}.{}", path, names, path,
                     loader.extension);
    }
    const std::string file = path + "." + loader.extension;
    Resources::LoadRequest request(path, file);
    Asset* asset = nullptr;
    s.loading.insert(path);
    try {
        asset = loader.load(request);
    } catch (const std::exception& e) {
        Log::Error("{}: {}", file, e.what());
        asset = nullptr;
    }
    s.loading.erase(path);
    assert(asset == nullptr || asset == request.Kept());
    if (asset == nullptr && request.Kept() != nullptr) {
        s.assets.erase(path);  // kept, then failed
    }
    return asset;
}

}  // namespace

bool Resources::LoadRequest::Read(std::string& bytes) const {
    std::string error;
    if (!GetStore().source->Read(sourceFile_, bytes, error)) {
        Log::Error("{}: {}", sourceFile_, error);
        return false;
    }
    return true;
}

void Resources::LoadRequest::KeepAsset(std::unique_ptr<Asset> asset) {
    assert(kept_ == nullptr && "a loader keeps one asset");
    asset->SetSource(path_, sourceFile_);
    // Taken before the move empties the unique_ptr. LoadFile reads it to tell whether a failed
    // load left an asset in the map.
    kept_ = asset.get();
    GetStore().assets[path_] = std::move(asset);
}

fs::path Resources::DefaultRoot() {
    // An installed game reads the assets installed beside it, not those of the machine it was
    // built on.
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed =
            (executable.parent_path() / ".." / "share" / "flossrun" / "assets").lexically_normal();
        if (fs::is_directory(installed, ec)) {
            return installed;
        }
    }
    return FLOSS_ASSETS_DIR;
}

bool Resources::SetRoot(const fs::path& location) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(location, ec);
    const fs::path root = ec ? location : absolute.lexically_normal();
    std::string error;
    std::unique_ptr<AssetSource> source = AssetSource::Open(root, error);
    const bool opened = source != nullptr;
    if (!opened) {
        Log::Error("{}", Capitalised(error));
        source = std::make_unique<FolderSource>(root);  // finds nothing
    }
    SetSource(std::move(source));
    if (opened && !Source().IsFolder("")) {
        Log::Warning("The resource root {} is not a folder", root.string());
    }
    return opened;
}

void Resources::SetSource(std::unique_ptr<AssetSource> source) {
    assert(source != nullptr);
    Clear();  // also stops the prefetch, which reads through the old source
    GetStore().source = std::move(source);
}

const fs::path& Resources::Root() {
    return GetStore().source->Location();
}

const AssetSource& Resources::Source() {
    return *GetStore().source;
}

Asset* Resources::TryLoad(std::string_view path, const Type& type, std::string& error) {
    error.clear();
    std::string normal;
    if (!Normalise(path, normal, error)) {
        return nullptr;
    }
    if (normal.empty()) {
        error = "the resource path is empty";
        return nullptr;
    }
    Store& s = GetStore();
    Asset* asset = nullptr;
    if (auto it = s.assets.find(normal); it != s.assets.end()) {
        asset = it->second.get();
    } else {
        asset = LoadFile(normal, error);
    }
    // The type is checked after loading, and a mismatch leaves the asset in the store. Asking for
    // a template where the file is text fails, yet a later request for text gets the asset already
    // made.
    if (asset != nullptr && !asset->GetType().IsDerivedFrom(type)) {
        error = fmt::format("resource '{}' is of type {}, not {}", normal,
                            asset->GetType().FullName(), type.FullName());
        return nullptr;
    }
    return asset;
}

bool Resources::Locate(std::string_view path, const Type& type, std::string& normal,
                       std::string& error) {
    error.clear();
    if (!Normalise(path, normal, error)) {
        return false;
    }
    if (normal.empty()) {
        error = "the resource path is empty";
        return false;
    }
    const Store& s = GetStore();
    if (auto it = s.assets.find(normal); it != s.assets.end()) {
        if (!it->second->GetType().IsDerivedFrom(type)) {
            error = fmt::format("resource '{}' is of type {}, not {}", normal,
                                it->second->GetType().FullName(), type.FullName());
            return false;
        }
        return true;
    }
    const LoaderEntry* loader = FileLoader(s, normal);
    if (loader == nullptr) {
        error = NotFound(s, normal);
        return false;
    }
    if (!CanProduce(*loader->produces, type)) {
        error = fmt::format("resource '{}' is a .{} file, which makes no {}", normal,
                            loader->extension, type.FullName());
        return false;
    }
    return true;
}

Asset* Resources::Resolve(const AssetRefBase& ref, const Type& type) {
    const uint64_t generation = GetStore().generation;
    if (ref.tried_ && ref.generation_ == generation) {
        return ref.asset_;
    }
    ref.asset_ = nullptr;
    if (!ref.path_.empty()) {
        std::string error;
        ref.asset_ = TryLoad(ref.path_, type, error);
        if (ref.asset_ == nullptr && !error.empty()) {
            // Said as a problem of the field that names it, as when it is read eagerly.
            if (ref.origin_.empty()) {
                Log::Error("{}", Capitalised(error));
            } else {
                Log::Error("{}: {}", ref.origin_, error);
            }
        }
    }
    ref.tried_ = true;
    ref.generation_ = generation;
    return ref.asset_;
}

void Resources::SetReference(AssetRefBase& ref, Asset* asset) {
    ref.path_ = asset != nullptr ? asset->Path() : std::string();
    ref.asset_ = asset;
    ref.tried_ = true;
    ref.generation_ = GetStore().generation;
}

Asset* Resources::Load(std::string_view path, const Type& type) {
    std::string error;
    Asset* asset = TryLoad(path, type, error);
    // A null asset with an empty error means that the load has already logged its problem, so it
    // is not reported twice.
    if (asset == nullptr && !error.empty()) {
        Log::Error("{}", Capitalised(error));
    }
    return asset;
}

namespace {

using TypeFilter = std::function<bool(const Type&)>;

bool Wanted(const Type* type, const Type& componentType, const TypeFilter& filter) {
    // An unknown name may be the asked type misspelt: the loader builds the file and says so,
    // naming it, instead of the template going unseen.
    return type == nullptr || (type->IsDerivedFrom(componentType) && (!filter || filter(*type)));
}

// Reads a template file's root components as the parser's events come, and stops once they are
// known: a large template is not parsed, nor read from its source, past its start.
class RootComponents final : public YAML::EventHandler {
public:
    struct Decided {};

    const RootHeader& Header() const { return header_; }

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override { Decide(RootHeader::Shape::NotTemplate); }
    void OnNull(const YAML::Mark&, YAML::anchor_t) override { Leaf(nullptr); }
    void OnAlias(const YAML::Mark&, YAML::anchor_t) override { Alias(); }
    void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t,
                  const std::string& value) override {
        Leaf(&value);
    }
    void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                         YAML::EmitterStyle::value) override {
        Open(false);
    }
    void OnSequenceEnd() override { Close(); }
    void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                    YAML::EmitterStyle::value) override {
        Open(true);
    }
    void OnMapEnd() override { Close(); }

private:
    using Shape = RootHeader::Shape;
    // The document's top map, the template's root object, its component list, one component.
    enum class Role { Top, Template, Components, Component, Other };
    struct Frame {
        Role role;
        bool map;
        bool isKey;         // a container used as a key of its parent
        bool atKey = true;  // a map: the next node is a key
        std::string key;    // a map: the key whose value comes next
    };

    [[noreturn]] void Decide(Shape shape) {
        header_.shape = shape;
        throw Decided{};
    }

    // Maps whose keys the template loader reads, where a merge key could bring them in.
    static bool Watched(Role role) {
        return role == Role::Top || role == Role::Template || role == Role::Component;
    }
    bool Is(const Frame& f, Role role, std::string_view key) const {
        return f.role == role && !f.atKey && f.key == key;
    }
    void ValueDone(Frame& f) {
        if (f.map) {
            f.atKey = true;
        }
    }

    void Leaf(const std::string* value) {
        if (stack_.empty()) {
            Decide(Shape::NotTemplate);  // a scalar document: text
        }
        Frame& f = stack_.back();
        if (f.map && f.atKey) {
            f.key = value != nullptr ? *value : std::string();
            f.atKey = false;
            if (Watched(f.role) && f.key == "<<") {
                Decide(Shape::Unsure);
            }
            return;
        }
        if (Is(f, Role::Top, "template") || Is(f, Role::Template, "components")) {
            Decide(Shape::Unsure);  // not a map, not a list: the loader says so
        }
        if (Is(f, Role::Component, "type") && value != nullptr) {
            header_.types.push_back(TypeRegistry::Find(*value));
        }
        ValueDone(f);
    }

    void Alias() {
        if (stack_.empty()) {
            Decide(Shape::Unsure);
        }
        Frame& f = stack_.back();
        if (f.map && f.atKey) {
            f.key.clear();
            f.atKey = false;
            if (Watched(f.role)) {
                Decide(Shape::Unsure);
            }
            return;
        }
        // Whatever it stands for is not known here: let the loader see.
        if (Is(f, Role::Top, "template") || Is(f, Role::Template, "components") ||
            f.role == Role::Components || Is(f, Role::Component, "type")) {
            Decide(Shape::Unsure);
        }
        ValueDone(f);
    }

    void Open(bool map) {
        if (stack_.empty()) {
            if (!map) {
                Decide(Shape::NotTemplate);  // a list document: text
            }
            stack_.push_back({Role::Top, true, false, true, {}});
            return;
        }
        Frame& f = stack_.back();
        Role role = Role::Other;
        bool isKey = false;
        if (f.map && f.atKey) {
            isKey = true;
            f.key.clear();
            f.atKey = false;
        } else if (Is(f, Role::Top, "template")) {
            if (!map) {
                Decide(Shape::Unsure);
            }
            role = Role::Template;
        } else if (Is(f, Role::Template, "components")) {
            if (map) {
                Decide(Shape::Unsure);
            }
            role = Role::Components;
        } else if (f.role == Role::Components && map) {
            role = Role::Component;
        }
        stack_.push_back({role, map, isKey, true, {}});
    }

    void Close() {
        const Frame closed = std::move(stack_.back());
        stack_.pop_back();
        if (closed.role == Role::Components || closed.role == Role::Template) {
            Decide(Shape::Listed);  // every component seen, or none listed
        }
        if (closed.role == Role::Top) {
            Decide(Shape::NotTemplate);  // no template in it
        }
        if (!stack_.empty() && !closed.isKey) {
            ValueDone(stack_.back());
        }
    }

    std::vector<Frame> stack_;
    RootHeader header_;
};

RootHeader ReadRootHeader(const std::string& file) {
    RootHeader unsure;
    unsure.shape = RootHeader::Shape::Unsure;
    std::string error;
    const std::unique_ptr<std::istream> in = GetStore().source->OpenStream(file, error);
    if (in == nullptr) {
        return unsure;
    }
    RootComponents root;
    try {
        YAML::Parser parser(*in);
        parser.HandleNextDocument(root);
    } catch (const RootComponents::Decided&) {
        return root.Header();
    } catch (const YAML::Exception&) {
        return unsure;
    }
    return root.Header();  // an empty file: text
}

// Whether the template file `file` may have a `componentType` passing `filter` on its root. A
// file the prefetch parsed is looked at whole; another only as far as its root's components,
// read once for every later question.
bool RootMayHave(const std::string& file, const Type& componentType, const TypeFilter& filter) {
    if (!YamlPrefetch::Given(file)) {
        auto& headers = GetStore().rootHeaders;
        auto it = headers.find(file);
        if (it == headers.end()) {
            it = headers.emplace(file, ReadRootHeader(file)).first;
        }
        const RootHeader& header = it->second;
        return header.shape == RootHeader::Shape::Unsure ||
               std::any_of(header.types.begin(), header.types.end(),
                           [&](const Type* type) { return Wanted(type, componentType, filter); });
    }
    const YamlPrefetch::Parsed& got = YamlPrefetch::Peek(file);
    if (!got.read || !got.parsed) {
        return true;
    }
    if (!got.document.IsMap()) {
        return false;  // text
    }
    const YAML::Node root = got.document["template"];
    if (!root) {
        return false;  // a data asset or text
    }
    if (!root.IsMap()) {
        return true;
    }
    const YAML::Node components = root["components"];
    if (!components) {
        return false;
    }
    if (!components.IsSequence()) {
        return true;
    }
    for (const YAML::Node& component : components) {
        if (!component.IsMap()) {
            continue;
        }
        const YAML::Node typeName = component["type"];
        if (!typeName.IsScalar()) {
            continue;
        }
        if (Wanted(TypeRegistry::Find(typeName.Scalar()), componentType, filter)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<TemplateAsset*> Resources::LoadTemplatesWithRoot(
    std::string_view folder, const Type& componentType,
    const std::function<bool(const Type&)>& filter) {
    const std::vector<Asset*> loaded =
        LoadAll(folder, TemplateAsset::StaticType(), [&](const std::string& file) {
            const fs::path extension = fs::path(file).extension();
            // Another kind of file: its loader decides.
            return (extension != ".yaml" && extension != ".yml") ||
                   RootMayHave(file, componentType, filter);
        });
    std::vector<TemplateAsset*> found;
    for (Asset* asset : loaded) {
        auto* templateAsset = static_cast<TemplateAsset*>(asset);
        SceneObject* top = templateAsset->Root();
        const Component* component = top != nullptr ? top->GetComponent(componentType) : nullptr;
        if (component != nullptr && (!filter || filter(component->GetType()))) {
            found.push_back(templateAsset);
        }
    }
    return found;
}

std::vector<Asset*> Resources::LoadAll(std::string_view folder, const Type& type) {
    return LoadAll(folder, type, nullptr);
}

namespace {

// The files under `folder` that one of the loaders `keep` accepts makes, by resource path (sorted);
// where files of several kinds share a path, the one whose loader comes first. False (and said
// unless `quiet`) when the folder is refused or missing.
bool ListFolder(std::string_view folder, const std::function<bool(const LoaderEntry&)>& keep,
                bool quiet, std::map<std::string, std::string>& out) {
    std::string normal;
    std::string error;
    if (!Normalise(folder, normal, error)) {
        Log::Error("{}", Capitalised(error));
        return false;
    }
    Store& s = GetStore();
    if (!s.source->IsFolder(normal)) {
        if (!quiet) {
            Log::Warning("Resource folder '{}' not found", normal);
        }
        return false;
    }
    std::map<std::string, const LoaderEntry*> by;
    for (std::string& file : s.source->List(normal)) {
        std::string extension = fs::path(file).extension().string();
        if (extension.size() < 2) {
            continue;
        }
        extension.erase(0, 1);
        const LoaderEntry* loader = FindLoader(s, extension);
        if (loader == nullptr || !keep(*loader)) {
            continue;
        }
        std::string relative = file.substr(0, file.size() - extension.size() - 1);
        auto [at, added] = by.emplace(relative, loader);
        if (added || loader < at->second) {  // the loaders' order decides, as LoadFile does
            at->second = loader;
            out[std::move(relative)] = std::move(file);
        }
    }
    return true;
}

}  // namespace

std::vector<Asset*> Resources::LoadAll(std::string_view folder, const Type& type,
                                       const std::function<bool(const std::string&)>& wanted) {
    std::vector<Asset*> out;
    std::map<std::string, std::string> files;
    if (!ListFolder(
            folder, [&](const LoaderEntry& e) { return CanProduce(*e.produces, type); }, false,
            files)) {
        return out;
    }
    Store& s = GetStore();
    std::string error;
    for (const auto& [path, file] : files) {
        Asset* asset = nullptr;
        if (auto it = s.assets.find(path); it != s.assets.end()) {
            asset = it->second.get();
        } else if (!wanted || wanted(file)) {
            asset = LoadFile(path, error);
        }
        if (asset != nullptr && asset->GetType().IsDerivedFrom(type)) {
            out.push_back(asset);
        }
    }
    return out;
}

std::vector<Asset*> Resources::LoadEach(std::string_view folder, const Type& type) {
    std::vector<Asset*> out;
    std::map<std::string, std::string> files;
    if (!ListFolder(
            folder, [&](const LoaderEntry& e) { return CanProduce(*e.produces, type); }, false,
            files)) {
        return out;
    }
    for (const auto& [path, file] : files) {
        std::string error;
        Asset* asset = TryLoad(path, type, error);
        if (asset == nullptr) {
            Log::Error(
                "{}: {}", file,
                error.empty() ? fmt::format("cannot be loaded as a {}", type.FullName()) : error);
        }
        out.push_back(asset);
    }
    return out;
}

bool Resources::IsLoaded(std::string_view path) {
    std::string normal;
    std::string error;
    // An asset that is kept but still being filled in counts as loaded; a refused path gives false
    // without a log entry.
    return Normalise(path, normal, error) && GetStore().assets.count(normal) != 0;
}

std::vector<Asset*> Resources::Loaded() {
    std::vector<Asset*> out;
    for (auto& [path, asset] : GetStore().assets) {
        out.push_back(asset.get());
    }
    return out;
}

bool Resources::Reload(DataAsset& asset, std::string& error) {
    error.clear();
    const std::string& source = asset.SourceFile();
    if (source.empty()) {
        error = "the asset was not loaded from a file";
        return false;
    }
    // The file as it is now, not as a prefetch may have read it.
    YamlPrefetch::Parsed got;
    const YamlKind kind = ReadYaml(source, false, got);
    if (kind == YamlKind::Unreadable) {
        error = fmt::format("{}: the file cannot be read", source);
        return false;
    }
    if (kind == YamlKind::NotYaml) {
        error = fmt::format("{}: not valid YAML ({}, line {})", source, got.error, got.errorLine);
        return false;
    }
    const std::string& typeName = asset.GetType().FullName();
    std::string notData;
    if (kind != YamlKind::Data || DataTypeOf(got.document, notData) != &asset.GetType()) {
        error = fmt::format("{}: no longer a {} (it needs type: {} and fields:)", source, typeName,
                            typeName);
        return false;
    }
    // Read into a fresh one first, strictly: the live asset changes only when all of it is good,
    // and then takes every field, so a field taken out of the file goes back to its default.
    std::unique_ptr<DataAsset> fresh(static_cast<DataAsset*>(asset.GetType().Create()));
    try {
        ReadDataFields(got.document, *fresh, source, true);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    CopyFields(*fresh, asset);
    asset.OnLoaded();
    return true;
}

void Resources::Unload(std::string_view path) {
    std::string normal;
    std::string error;
    if (Normalise(path, normal, error)) {
        Store& s = GetStore();
        if (auto it = s.assets.find(normal); it != s.assets.end()) {
            s.assets.erase(it);
            ++s.generation;
        }
    }
}

namespace {

bool IsYaml(const LoaderEntry& e) {
    return e.extension == "yaml" || e.extension == "yml";
}

// Whether the resource path `path` lies in the folder `folder` or below it.
bool IsUnder(const std::string& path, const std::string& folder) {
    return folder.empty() ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            path[folder.size()] == '/');
}

}  // namespace

void Resources::Prefetch(const std::vector<std::string>& folders,
                         const std::vector<std::string>& except) {
    std::vector<std::string> left;
    for (const std::string& folder : except) {
        std::string normal;
        std::string error;
        if (Normalise(folder, normal, error)) {
            left.push_back(std::move(normal));
        }
    }
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        std::map<std::string, std::string> listed;
        ListFolder(folder, IsYaml, true, listed);
        for (auto& entry : listed) {
            const std::string& path = entry.first;
            if (std::none_of(left.begin(), left.end(),
                             [&](const std::string& f) { return IsUnder(path, f); })) {
                files.push_back(std::move(entry.second));
            }
        }
    }
    const unsigned cores = std::thread::hardware_concurrency();
    YamlPrefetch::Start(std::move(files), cores > 2 ? std::min(cores - 1, 4u) : 1u);
}

void Resources::PrefetchReference(const AssetRefBase& ref) {
    const Store& s = GetStore();
    if ((ref.tried_ && ref.generation_ == s.generation) || ref.path_.empty() ||
        s.assets.count(ref.path_) != 0) {
        return;
    }
    if (const LoaderEntry* loader = FileLoader(s, ref.path_);
        loader != nullptr && IsYaml(*loader)) {
        YamlPrefetch::Start({ref.path_ + "." + loader->extension}, 1);
    }
}

void Resources::StopPrefetch() {
    YamlPrefetch::Stop();
}

void Resources::Clear() {
    YamlPrefetch::Stop();
    ++GetStore().generation;
    GetStore().rootHeaders.clear();
    // Move the assets out first: destroying one must not meet a half-cleared map.
    auto assets = std::move(GetStore().assets);
    GetStore().assets.clear();
    assets.clear();
}

void Resources::RegisterLoader(std::string extension, const Type& produces, Loader loader) {
    Store& s = GetStore();
    for (LoaderEntry& e : s.loaders) {
        // Replacing a loader keeps its place in the order: a new "json" loader still comes before
        // "txt". An unknown extension goes to the end.
        if (e.extension == extension) {
            e.produces = &produces;
            e.load = std::move(loader);
            return;
        }
    }
    s.loaders.push_back({std::move(extension), &produces, std::move(loader)});
}

}  // namespace engine
