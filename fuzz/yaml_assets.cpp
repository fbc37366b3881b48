// The YAML asset reader: the input is loaded as a resource file, so it becomes a template, a data
// asset of any registered type, or text, as the store decides; it is also read into a plain
// record. Problems are logged with the file named and the load answers nullptr; nothing throws
// and nothing crashes.

#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/resources.h"
#include "engine/assets/templates.h"
#include "engine/assets/yaml.h"
#include "engine/core/fields.h"
#include "engine/core/scene.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_dir.h"

namespace {

struct Record {
    int32_t small = 0;
    int64_t big = 0;
    float ratio = 0.0f;
    std::string text;
    glm::vec3 v3{0.0f};
    std::vector<std::vector<int32_t>> grid;

    void VisitFields(engine::FieldVisitor& v) {
        engine::Field(v, "small", small);
        engine::Field(v, "big", big);
        engine::Field(v, "ratio", ratio);
        engine::Field(v, "text", text);
        engine::Field(v, "v3", v3);
        engine::Field(v, "grid", grid);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    static const bool rooted = [] {
        engine::Resources::SetRoot(fuzz::ScratchDir());
        return true;
    }();
    (void)rooted;
    const std::string_view text = fuzz::Text(data, size);
    fuzz::WriteScratch("input.yaml", text);
    engine::Resources::Unload("input");
    engine::Resources::Load("input", engine::Asset::StaticType());
    engine::Resources::Unload("input");

    // The template reader again, outside the store (which turns any escaping exception into a
    // logged error): only DataError may leave it, and only when reading strictly.
    YAML::Node document;
    engine::ReadOptions options;
    options.source = "fuzz input";
    if (engine::Yaml::Parse(text, document, options) && document.IsMap()) {
        const YAML::Node node = document["template"];
        for (const bool strict : {false, true}) {
            options.strict = strict;
            try {
                if (engine::SceneObject* root = engine::Templates::Build(node, options)) {
                    engine::Scene::TemplateSpace().DestroyImmediate(*root);
                }
            } catch (const engine::DataError&) {
                if (!strict) {
                    fuzz::Fail("a lenient template build threw");
                }
            }
        }
        options.strict = false;
    }

    Record record;
    engine::Yaml::ReadText(text, record, options);
    return 0;
}
