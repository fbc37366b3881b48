// The JSON field reader over a record with a field of every kind, lenient and strict. Whatever
// the text, the reader reports problems as DataError (strict) or logs them (lenient); a value it
// accepts is one the record can hold.

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/json.h"
#include "engine/core/color.h"
#include "engine/core/fields.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Inner {
    float time = 1.0f;
    int32_t count = 3;
    glm::vec3 angles{0.0f};
    std::vector<int64_t> marks;

    void VisitFields(engine::FieldVisitor& v) {
        engine::Field(v, "time", time);
        engine::Field(v, "count", count);
        engine::Field(v, "angles", angles);
        engine::Field(v, "marks", marks);
    }
};

struct Record {
    bool flag = false;
    int32_t small = 0;
    int64_t big = 0;
    float ratio = 0.0f;
    double precise = 0.0;
    std::string text;
    glm::vec2 v2{0.0f};
    glm::vec3 v3{0.0f};
    glm::vec4 v4{0.0f};
    glm::quat q{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Color color = engine::Color::White();
    Inner inner;
    std::vector<Inner> inners;
    std::vector<std::vector<int32_t>> grid;
    std::vector<bool> bits;
    std::vector<std::string> names;

    void VisitFields(engine::FieldVisitor& v) {
        engine::Field(v, "flag", flag);
        engine::Field(v, "small", small);
        engine::Field(v, "big", big);
        engine::Field(v, "ratio", ratio);
        engine::Field(v, "precise", precise);
        engine::Field(v, "text", text);
        engine::Field(v, "v2", v2);
        engine::Field(v, "v3", v3);
        engine::Field(v, "v4", v4);
        engine::Field(v, "q", q);
        engine::Field(v, "color", color);
        engine::Field(v, "inner", inner);
        engine::Field(v, "inners", inners);
        engine::Field(v, "grid", grid);
        engine::Field(v, "bits", bits);
        engine::Field(v, "names", names);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string_view text = fuzz::Text(data, size);
    {
        Record record;
        engine::ReadOptions options;
        options.source = "fuzz input";
        engine::Json::FromJsonOverwrite(text, record, options);
        // Whatever was accepted writes back out and reads again.
        Record again;
        engine::Json::FromJsonOverwrite(engine::Json::ToText(record), again, options);
    }
    {
        Record record;
        engine::ReadOptions options;
        options.source = "fuzz input";
        options.strict = true;
        try {
            engine::Json::FromJsonOverwrite(text, record, options);
        } catch (const engine::DataError&) {
        }
    }
    return 0;
}
