/*
 * Checks the conversion between reflected objects and YAML text in both directions. Writing goes
 * through Yaml::ToText or WriteDataAsset with Emit, and reading goes through Yaml::ReadText, which
 * fills an existing object and leaves alone what the text does not mention. The reading tests
 * therefore start from known values and look at what changed. Failures return false and log a
 * line, or throw a DataError in strict mode. Json::ToJson serves as an independent way to compare
 * whole objects.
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

// The text field holds the word "null", which must come back as text and not as an empty value.
// Writing the result again must give the same text.
TEST_F(YamlTest, RoundTripsEveryKindOfField) {
    Everything e = SampleEverything(Resources::Load<Scheme>("Schemes/scheme.day"));
    const std::string text = Yaml::ToText(e);
    Everything back;
    LogCapture log;
    EXPECT_TRUE(Yaml::ReadText(text, back));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Json::ToJson(back), Json::ToJson(e)) << text;
    EXPECT_EQ(back.text, "null");
    EXPECT_EQ(back.q, e.q);
    EXPECT_EQ(back.precise, e.precise);
    EXPECT_EQ(back.scheme, e.scheme);
    EXPECT_EQ(Yaml::ToText(back), text);
}

TEST_F(YamlTest, WrittenFormIsPlainAndCompact) {
    // 0.1f has to appear as 0.1; widened to double, it would print as 0.10000000149 or so.
    Finish finish{0.1f, 2, {0, 180, 0}};
    EXPECT_EQ(Yaml::ToText(finish),
              "catchTime: 0.1\ncandyTurnsCount: 2\ncandyInHandRotation: [0, 180, 0]\n");

    // Only fogDensity is set here, yet sky and fog are written as well: a data asset lists fields
    // that still have their defaults.
    Scheme scheme;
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
    // Neither the missing fields nor the unknown key counts as a problem here.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(e.flag);
    // Only z is given, so x and y keep the sample's 1.5 and -2. The nested finish below is merged
    // in the same way.
    EXPECT_EQ(e.v3, glm::vec3(1.5f, -2, 9));
    // glm's constructor takes w first, so this is the identity that the text spells with w: 1.
    EXPECT_EQ(e.q, glm::quat(1, 0, 0, 0));
    // Three numbers are enough for a colour; alpha becomes 1.
    EXPECT_EQ(e.color, Color(1, 0, 0, 1));
    EXPECT_EQ(e.text, "") << "an empty value is empty text";
    EXPECT_TRUE(e.numbers.empty()) << "an empty value is an empty list";
    EXPECT_FLOAT_EQ(e.finish.catchTime, 4.0f);
    EXPECT_EQ(e.finish.candyTurnsCount, 2);
    EXPECT_EQ(e.count, -7);
    EXPECT_EQ(e.grid.size(), 3u);
}

TEST_F(YamlTest, ValuesOfTheWrongKindAreReportedAndKeepTheField) {
    struct Case {
        const char* yaml;
        const char* message;
    };
    // Some numbers are well formed but do not fit: 3000000000 is past the 32-bit signed maximum of
    // 2147483647, 9223372036854775808 is 2^63 and one too many for 64 bits, and 1e39 exceeds a
    // float's range of about 3.4e38. They are refused rather than wrapped or rounded.
    const Case cases[] = {
        {"count: 2.5", "doc.yaml: field 'count': expected a whole number, found '2.5'"},
        {"count: 3000000000",
         "doc.yaml: field 'count': expected a whole number, found '3000000000'"},
        {"flag: maybe", "doc.yaml: field 'flag': expected true or false, found 'maybe'"},
        {"big: 9223372036854775808",
         "doc.yaml: field 'big': expected a whole number, found '9223372036854775808'"},
        {"ratio: 1e39", "doc.yaml: field 'ratio': expected a number, found '1e39'"},
        {"ratio: {a: 1}", "doc.yaml: field 'ratio': expected a number, found a map"},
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
        // A snapshot of the whole object, so a change to any serialized field shows up, not just
        // one to the field named in the message.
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
    // The text sets count to 1 before the unclosed list, but the field stays 0: no field is
    // assigned until the whole text has parsed.
    EXPECT_EQ(e.count, 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text.rfind("doc.yaml: not valid YAML: ", 0), 0u)
        << log.Lines()[0].text;
    EXPECT_NE(log.Lines()[0].text.find("(line "), std::string::npos);

    // Strict mode covers both stages, text that does not parse and a value of the wrong kind.
    options.strict = true;
    EXPECT_THROW(Yaml::ReadText("numbers: [1, 2\n", e, options), DataError);
    EXPECT_THROW(Yaml::ReadText("count: x\n", e, options), DataError);
}

}  // namespace
}  // namespace engine
