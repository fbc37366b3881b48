/*
 * Checks how records with a VisitFields method are written as YAML and read back, with the JSON
 * reader and writer as a second opinion. Text is parsed first, then each named field is converted
 * and assigned, and a refused value leaves its field as it was. Without strict, a problem makes
 * the read return false and logs a line; with strict it throws a DataError. Comparing JSON dumps
 * lets a test check a whole record at once.
 */
#include "engine/assets/yaml.h"

#include <gtest/gtest.h>

#include "asset_test_types.h"
#include "engine/assets/json.h"
#include "engine/core/log.h"

namespace engine {
namespace {

using testing::Everything;
using testing::Finish;
using testing::SampleEverything;
using testing::Scheme;
using YamlTest = testing::AssetsTest;

// A record whose number fields state the values they accept.
struct Limited {
    // The starting values lie within their ranges and differ from the values in the cases below,
    // so an assignment that should not have happened is visible.
    float time = 1.0f;
    int32_t count = 2;
    double share = 0.5;
    glm::vec3 where{1.0f, 2.0f, 3.0f};

    // One visit gives the reader each field's name, storage and accepted range. Both ends of a
    // range are included, and for a vector it applies to each component.
    void VisitFields(FieldVisitor& v) {
        Field(v, "time", time, {0, 60});
        Field(v, "count", count, {1, 10});
        Field(v, "share", share, {0, 1});
        Field(v, "where", where, {-100, 100});
    }
};

TEST_F(YamlTest, NumbersOutsideAFieldsRangeAreRefusedByTheYamlAndJsonReaders) {
    struct Case {
        const char* yaml;
        const char* json;
        const char* message;  // empty: read without a word
    };
    // The last case sits on the limits: 60, 10, 0, -100 and 100 are all accepted. Zero is fine for
    // share but refused for count, whose range starts at 1.
    const Case cases[] = {
        {"{time: 1e30}", R"({"time": 1e30})",
         "src: field 'time': expected a number from 0 to 60, found 1e+30"},
        {"{time: -0.5}", R"({"time": -0.5})",
         "src: field 'time': expected a number from 0 to 60, found -0.5"},
        {"{count: 0}", R"({"count": 0})",
         "src: field 'count': expected a whole number from 1 to 10, found 0"},
        {"{share: 1.5}", R"({"share": 1.5})",
         "src: field 'share': expected a number from 0 to 1, found 1.5"},
        {"{where: [0, 1e38, 0]}", R"({"where": [0, 1e38, 0]})",
         "src: field 'where': expected numbers from -100 to 100, found [0, 1e+38, 0]"},
        {"{where: [-100.5, 0, 0]}", R"({"where": [-100.5, 0, 0]})",
         "src: field 'where': expected numbers from -100 to 100, found [-100.5, 0, 0]"},
        {"{time: 60, count: 10, share: 0, where: [-100, 0, 100]}",
         R"({"time": 60, "count": 10, "share": 0, "where": [-100, 0, 100]})", ""},
    };
    ReadOptions options;
    options.source = "src";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaml);
        Limited fromYaml;
        Limited fromJson;
        LogCapture log;
        // An empty message marks the case that must be read without complaint, and both readers
        // then have to return true.
        const bool clean = *c.message == '\0';
        EXPECT_EQ(Yaml::ReadText(c.yaml, fromYaml, options), clean);
        EXPECT_EQ(Json::FromJsonOverwrite(c.json, fromJson, options), clean);
        if (clean) {
            EXPECT_TRUE(log.Lines().empty());
            EXPECT_EQ(fromYaml.time, 60.0f);
            EXPECT_EQ(fromJson.count, 10);
            continue;
        }
        // One line comes from the YAML reader and one from the JSON reader, in call order, and
        // both must use the same words.
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_EQ(log.Lines()[0].text, c.message);
        EXPECT_EQ(log.Lines()[1].text, c.message);
        for (const Limited* read : {&fromYaml, &fromJson}) {  // refused values change nothing
            EXPECT_EQ(read->time, 1.0f);
            EXPECT_EQ(read->count, 2);
            EXPECT_EQ(read->share, 0.5);
            EXPECT_EQ(read->where, glm::vec3(1.0f, 2.0f, 3.0f));
        }
    }
}

TEST_F(YamlTest, RoundTripsEveryKindOfField) {
    // A loaded Scheme is passed in so that the asset reference is also written as a path and found
    // again.
    Everything e = SampleEverything(Resources::Load<Scheme>("Schemes/scheme.day"));
    const std::string text = Yaml::ToText(e);
    Everything back;
    LogCapture log;
    EXPECT_TRUE(Yaml::ReadText(text, back));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Json::ToJson(back), Json::ToJson(e)) << text;
    // The text is the word null, which unquoted would be read as an empty value. The writer has to
    // mark it as text.
    EXPECT_EQ(back.text, "null");
    EXPECT_EQ(back.q, e.q);
    // Exact equality requires the writer to print enough digits to restore the same double.
    EXPECT_EQ(back.precise, e.precise);
    EXPECT_EQ(back.scheme, e.scheme);
    EXPECT_EQ(Yaml::ToText(back), text);
}

TEST_F(YamlTest, WrittenFormIsPlainAndCompact) {
    // The float nearest 0.1 is not exactly 0.1, yet it must be written as 0.1 and not with
    // trailing noise digits.
    Finish finish{0.1f, 2, {0, 180, 0}};
    EXPECT_EQ(Yaml::ToText(finish),
              "catchTime: 0.1\ncandyTurnsCount: 2\ncandyInHandRotation: [0, 180, 0]\n");

    Scheme scheme;
    // Only this field is changed, but sky and fog appear in the output too, so untouched fields
    // are written as well.
    scheme.fogDensity = 0.5f;
    EXPECT_EQ(Yaml::Emit(Yaml::WriteDataAsset(scheme)), R"(type: Tests.Assets.Scheme
fields:
  sky: [1, 1, 1, 1]
  fog: [0, 0, 0, 1]
  fogDensity: 0.5
)");
}

TEST_F(YamlTest, ReadsTheAlternativeFormsAndLeavesMissingFieldsAlone) {
    Everything e = SampleEverything(nullptr);
    LogCapture log;
    EXPECT_TRUE(Yaml::ReadText(R"(
flag: no
v3: {z: 9}
q: {x: 0, y: 0, z: 0, w: 1}
color: [1, 0, 0]
text:
numbers:
finish: {catchTime: 4}
unknown: [whatever]
)",
                               e));
    // The key unknown matches no field and is passed over without a message or a false result.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(e.flag);
    // Only z was given, so x and y keep 1.5 and -2 from the sample.
    EXPECT_EQ(e.v3, glm::vec3(1.5f, -2, 9));
    // The glm constructor takes w first, while the YAML map names its parts, so both describe the
    // identity rotation.
    EXPECT_EQ(e.q, glm::quat(1, 0, 0, 0));
    // Three numbers are enough for a color; alpha then becomes 1.
    EXPECT_EQ(e.color, Color(1, 0, 0, 1));
    EXPECT_EQ(e.text, "") << "an empty value is empty text";
    EXPECT_TRUE(e.numbers.empty()) << "an empty value is an empty list";
    EXPECT_FLOAT_EQ(e.finish.catchTime, 4.0f);
    // A nested map is read field by field, so the turns count it leaves out keeps its sample
    // value.
    EXPECT_EQ(e.finish.candyTurnsCount, 2);
    EXPECT_EQ(e.count, -7);
    EXPECT_EQ(e.grid.size(), 3u);
}

TEST_F(YamlTest, ValuesOfTheWrongKindAreReportedAndKeepTheField) {
    struct Case {
        const char* yaml;
        const char* message;
    };
    // Some numbers are refused for size: 3000000000 exceeds the signed 32-bit maximum of
    // 2147483647, 9223372036854775808 is one past the signed 64-bit maximum, and 1e39 is beyond a
    // float's roughly 3.4e38. Messages quote a single value as written but name a list or map only
    // by its kind. The last case fails at the top level, so no field is named.
    const Case cases[] = {
        {"count: 2.5", "doc.yaml: field 'count': expected a whole number, found '2.5'"},
        {"count: 3000000000",
         "doc.yaml: field 'count': expected a whole number, found '3000000000'"},
        {"flag: maybe", "doc.yaml: field 'flag': expected true or false, found 'maybe'"},
        {"big: 9223372036854775808",
         "doc.yaml: field 'big': expected a whole number, found '9223372036854775808'"},
        {"ratio: 1e39", "doc.yaml: field 'ratio': expected a number, found '1e39'"},
        {"ratio: {a: 1}", "doc.yaml: field 'ratio': expected a number, found a map"},
        {"ratio: .nan", "doc.yaml: field 'ratio': expected a finite number, found '.nan'"},
        {"ratio: -.inf", "doc.yaml: field 'ratio': expected a finite number, found '-.inf'"},
        {"v3: [1, .NaN, 2]", "doc.yaml: field 'v3': expected finite numbers, found a list"},
        {"v3: {y: .inf}", "doc.yaml: field 'v3': expected finite numbers, found a map"},
        {"text: [a]", "doc.yaml: field 'text': expected text, found a list"},
        {"finish: [1]", "doc.yaml: field 'finish': expected a map, found a list"},
        {"numbers: 3", "doc.yaml: field 'numbers': expected a list, found '3'"},
        {"v2: [1, 2, 3]",
         "doc.yaml: field 'v2': expected [x, y] or {x:, y:} with numbers, found a list"},
        {"finish: {candyInHandRotation: [a, b, c]}",
         "doc.yaml: field 'finish.candyInHandRotation': expected [x, y, z] or {x:, y:, z:} with "
         "numbers, found a list"},
        {"scheme: {path: x}", "doc.yaml: field 'scheme': expected a resource path, found a map"},
        {"- 1", "doc.yaml: expected a map of fields, found a list"},
    };
    ReadOptions options;
    options.source = "doc.yaml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaml);
        Everything e = SampleEverything(nullptr);
        // The dump covers all visited fields, so the comparison at the end also catches a bad
        // value that disturbs a neighbouring field.
        const nlohmann::ordered_json before = Json::ToJson(e);
        LogCapture log;
        EXPECT_FALSE(Yaml::ReadText(c.yaml, e, options));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].text, c.message);
        EXPECT_EQ(Json::ToJson(e), before);
    }
}

TEST_F(YamlTest, BrokenTextIsReportedWithItsPlace) {
    ReadOptions options;
    options.source = "doc.yaml";
    Everything e;
    LogCapture log;
    EXPECT_FALSE(Yaml::ReadText("count: 1\nnumbers: [1, 2\n", e, options));
    // The first line is fine by itself, but the unclosed list makes the whole text invalid before
    // any field is assigned.
    EXPECT_EQ(e.count, 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    // Only the prefix is fixed, since the rest is the parser's own wording; the line number is
    // looked for separately.
    EXPECT_EQ(log.Lines()[0].text.rfind("doc.yaml: not valid YAML: ", 0), 0u)
        << log.Lines()[0].text;
    EXPECT_NE(log.Lines()[0].text.find("(line "), std::string::npos);

    // Broken syntax and a value of the wrong kind both surface as DataError, so a strict caller
    // needs one handler.
    options.strict = true;
    EXPECT_THROW(Yaml::ReadText("numbers: [1, 2\n", e, options), DataError);
    EXPECT_THROW(Yaml::ReadText("count: x\n", e, options), DataError);
}

}  // namespace
}  // namespace engine
