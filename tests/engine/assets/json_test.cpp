/*
 * Checks how objects turn into JSON and back, and how bad input is reported. A typical test fills
 * an object, writes it with ToJson or ToText, or overlays JSON text on it with FromJsonOverwrite,
 * then compares JSON trees or single fields. ReadOptions picks the failure path: a lenient read
 * returns false and logs lines prefixed with the source name, while a strict one throws DataError
 * with the same kind of message. A LogCapture has to be constructed before the call whose lines it
 * checks.
 */
#include "engine/assets/json.h"

#include <gtest/gtest.h>

#include <limits>

#include "asset_test_types.h"
#include "engine/core/log.h"
#include "support/comma_locale.h"

namespace engine {
namespace {

using testing::AppSettings;
using testing::Everything;
using testing::Mover;
using testing::SampleEverything;
using testing::Scheme;
using JsonTest = testing::AssetsTest;

TEST_F(JsonTest, WritesEveryKindOfFieldByName) {
    Everything e = SampleEverything(Resources::Load<Scheme>("Schemes/scheme.day"));
    // ordered_json keeps members in insertion order and compares them in that order, so a field
    // written in a different place fails the comparison even when its value is right.
    const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(R"({
        "flag": true, "count": -7, "big": 9000000000, "ratio": 0.1, "precise": 0.3333333333333333,
        "text": "null", "v2": [1, 2], "v3": [1.5, -2, 3], "v4": [1, 2, 3, 4],
        "q": [0.5, -0.5, 0.5, 0.5], "color": [0.25, 0.5, 0.75, 1], "impact": 1,
        "finish": {"catchTime": 0.5, "candyTurnsCount": 2, "candyInHandRotation": [0, 180, 0]},
        "numbers": [3, 1, 2],
        "finishes": [{"catchTime": 1, "candyTurnsCount": 1, "candyInHandRotation": [1, 1, 1]},
                     {"catchTime": 2, "candyTurnsCount": 2, "candyInHandRotation": [2, 2, 2]}],
        "grid": [[1, 2], [], [3]], "bits": [true, false, true], "scheme": "Schemes/scheme.day"
    })");
    EXPECT_EQ(Json::ToJson(e), expected) << "members in field-list order";
    // Floats are written in their shortest form, not widened to double digits.
    EXPECT_NE(Json::ToText(e).find("\"ratio\":0.1,"), std::string::npos);
}

TEST_F(JsonTest, OverwriteChangesOnlyTheMembersPresent) {
    Everything e = SampleEverything(Resources::Load<Scheme>("Schemes/scheme.day"));
    LogCapture log;
    // The read succeeds although "unknown" matches no field: extra members are skipped without a
    // log line. A null for an asset reference is a valid value that clears it, unlike leaving the
    // member out.
    EXPECT_TRUE(Json::FromJsonOverwrite(R"({
        "count": 5, "finish": {"catchTime": 9}, "numbers": [4], "v3": {"y": 8},
        "finishes": [{"candyTurnsCount": 7}], "unknown": {"deep": [1]}, "scheme": null
    })",
                                        e));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(e.count, 5);
    EXPECT_FLOAT_EQ(e.finish.catchTime, 9.0f);
    EXPECT_EQ(e.finish.candyTurnsCount, 2) << "members a nested object leaves out stay";
    EXPECT_EQ(e.numbers, std::vector<int32_t>{4}) << "a list is replaced as a whole";
    // Just y is given, so x and z keep the sample's 1.5 and 3 while -2 becomes 8.
    EXPECT_EQ(e.v3, glm::vec3(1.5f, 8, 3));
    // The sample holds two finishes and the text one, so the list shrinks instead of being merged
    // element by element.
    ASSERT_EQ(e.finishes.size(), 1u);
    EXPECT_EQ(e.finishes[0].candyTurnsCount, 7);
    EXPECT_EQ(e.scheme, nullptr);
    // Everything not named is as it was.
    EXPECT_TRUE(e.flag);
    EXPECT_EQ(e.big, 9000000000LL);
    EXPECT_EQ(e.text, "null");
    EXPECT_EQ(e.grid.size(), 3u);

    // Remote parameters naming one member of a settings asset.
    AppSettings settings;
    settings.rateLevel = 3;
    settings.finish.catchTime = 0.25f;
    EXPECT_TRUE(Json::FromJsonOverwrite(R"({"rateLevel": 7})", settings));
    EXPECT_EQ(settings.rateLevel, 7);
    EXPECT_FLOAT_EQ(settings.finish.catchTime, 0.25f);
}

TEST_F(JsonTest, ReadsBackWhatItWrites) {
    Everything e = SampleEverything(Resources::Load<Scheme>("Schemes/scheme.day"));
    const nlohmann::ordered_json written = Json::ToJson(e);
    // Starts from defaults, so sample values found here afterwards must have come through the
    // JSON.
    Everything back;
    EXPECT_TRUE(Json::Read(written, back));
    EXPECT_EQ(Json::ToJson(back), written);
    // Direct comparisons catch a loss that writing would repeat on both sides and so hide from the
    // JSON comparison above. They are exact on purpose: the shortest decimal form of a float must
    // read back to the same float.
    EXPECT_EQ(back.q, e.q);
    EXPECT_EQ(back.ratio, e.ratio);
    EXPECT_EQ(back.precise, e.precise);
    // The pointers match because the written path resolves to the instance the resource store
    // already holds.
    EXPECT_EQ(back.scheme, e.scheme);
}

TEST_F(JsonTest, ValuesOfTheWrongKindAreReportedByMemberAndKeepTheField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Several numbers sit just past a limit: 2147483648.0 is one above the largest int32_t,
    // -2147483649.0 one below the smallest, and 9223372036854775808 one above the largest int64_t.
    // 1e300 fits a double but not a float, whose largest value is about 3.4e38; -1e39 fails the
    // same way inside a vector, and there the message describes the whole vector, not the
    // component.
    const Case cases[] = {
        {R"({"count": "seven"})",
         R"(remote: field 'count': expected a whole number, found the text "seven")"},
        {R"({"count": 3000000000})",
         "remote: field 'count': expected a whole number, found 3000000000"},
        {R"({"count": 1.5})", "remote: field 'count': expected a whole number, found 1.5"},
        // Whole numbers written as reals are bounded like integers, for every width.
        {R"({"count": 2147483648.0})",
         "remote: field 'count': expected a whole number, found 2147483648.0"},
        {R"({"count": -2147483649.0})",
         "remote: field 'count': expected a whole number, found -2147483649.0"},
        {R"({"big": 9.3e18})", "remote: field 'big': expected a whole number, found 9.3e+18"},
        {R"({"big": 9223372036854775808})",
         "remote: field 'big': expected a whole number, found 9223372036854775808"},
        {R"({"ratio": 1e300})",
         "remote: field 'ratio': expected a number within the range of a float, found 1e+300"},
        {R"({"v3": [0, -1e39, 0]})",
         "remote: field 'v3': expected [x, y, z] or {\"x\":, \"y\":, \"z\":} "
         "with numbers, found an array"},
        {R"({"flag": 1})", "remote: field 'flag': expected true or false, found 1"},
        {R"({"text": 5})", "remote: field 'text': expected text, found 5"},
        {R"({"finish": {"candyTurnsCount": []}})",
         "remote: field 'finish.candyTurnsCount': expected a whole number, found an array"},
        {R"({"finish": 3})", "remote: field 'finish': expected an object, found 3"},
        {R"({"numbers": {"a": 1}})", "remote: field 'numbers': expected an array, found an object"},
        {R"({"v3": [1, 2]})",
         "remote: field 'v3': expected [x, y, z] or {\"x\":, \"y\":, \"z\":} "
         "with numbers, found an array"},
        {R"({"color": {"r": "red"}})",
         "remote: field 'color': expected [r, g, b, a] or "
         "{\"r\":, \"g\":, \"b\":, \"a\":} with numbers, found "
         "an object"},
        {R"({"scheme": 5})", "remote: field 'scheme': expected a resource path, found 5"},
        {R"({"scheme": "Schemes/none"})",
         "remote: field 'scheme': resource 'Schemes/none' not found"},
        {R"([1, 2])", "remote: expected an object, found an array"},
    };
    // strict is left unset, so problems are logged and reading goes on; source becomes the
    // "remote" prefix of the messages.
    ReadOptions options;
    options.source = "remote";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Everything e = SampleEverything(nullptr);
        // The snapshot lets the check at the end of the loop cover the whole object, so a rejected
        // value may not disturb its own field or a neighbouring one.
        const nlohmann::ordered_json before = Json::ToJson(e);
        // A fresh capture for every case keeps the count of one line from including earlier cases.
        LogCapture log;
        EXPECT_FALSE(Json::FromJsonOverwrite(c.json, e, options));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].text, c.message);
        EXPECT_EQ(Json::ToJson(e), before);
    }

    // In a list, the message names the element; the good elements are read.
    Everything e;
    LogCapture log;
    // Two faults in one text show that a lenient read carries on after the first, since both are
    // expected in the log. Positions in the message count from zero, so "x" is at grid[1][1].
    EXPECT_FALSE(Json::FromJsonOverwrite(
        R"({"grid": [[1], [2, "x"]], "finishes": [{}, {"catchTime": true}]})", e, options));
    EXPECT_TRUE(
        log.Contains(R"(remote: field 'grid[1][1]': expected a number, found the text "x")"));
    EXPECT_TRUE(
        log.Contains("remote: field 'finishes[1].catchTime': expected a number, found true"));
    // The rejected "x" still takes up its place as 0, so the second row keeps its length of two.
    EXPECT_EQ(e.grid, (std::vector<std::vector<float>>{{1}, {2, 0}}));
}

TEST_F(JsonTest, IntegralRealsAtTheLimitsOfEachWidthAreRead) {
    Everything e;
    // The lower limits are inclusive. -9.223372036854775808e18 is exactly -2^63, which a double
    // can hold, so the conversion to int64_t loses nothing.
    EXPECT_TRUE(Json::FromJsonOverwrite(
        R"({"count": -2147483648.0, "big": -9.223372036854775808e18, "precise": 1e300})", e));
    EXPECT_EQ(e.count, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(e.big, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(e.precise, 1e300);
    EXPECT_TRUE(Json::FromJsonOverwrite(R"({"count": 2147483647.0})", e));
    EXPECT_EQ(e.count, std::numeric_limits<int32_t>::max());
}

// Numbers are written and read the same under a comma-decimal C locale.
TEST_F(JsonTest, NumbersAreTheSameUnderACommaDecimalLocale) {
    // Has to be in place before anything is written or read. Code that follows the C locale would
    // print 0.1 as "0,1", or stop reading "0.1" at the point and get 0.
    engine::testing::CommaDecimalLocale locale;
    // The test needs such a locale on the machine, so it is skipped, not failed, where none could
    // be activated.
    if (!locale.Active()) {
        GTEST_SKIP() << engine::testing::CommaDecimalLocale::Missing();
    }
    Everything e = SampleEverything(Resources::Load<Scheme>("Schemes/scheme.day"));
    const nlohmann::ordered_json written = Json::ToJson(e);
    // Compared as a double: a plainly widened 0.1f would be about 0.100000001 and differ, so this
    // also shows that the shortest form is kept in the JSON tree.
    EXPECT_EQ(written["ratio"], 0.1);
    EXPECT_EQ(written["q"], nlohmann::ordered_json::parse("[0.5, -0.5, 0.5, 0.5]"));
    EXPECT_EQ(written["finish"]["catchTime"], 0.5);
    Everything back;
    // Goes through text in both directions, because formatting and parsing digits is where a
    // locale can interfere.
    ASSERT_TRUE(Json::FromJsonOverwrite(Json::ToText(e), back));
    EXPECT_EQ(back.ratio, 0.1f);
}

// A number beyond a double stops the parser with a library error of its own kind; it is a
// problem with the text like any other, never an escaping exception.
TEST_F(JsonTest, ANumberTooLargeForJsonIsAProblemWithTheText) {
    ReadOptions strict;
    strict.source = "remote";
    strict.strict = true;
    Everything e;
    try {
        // 1e400 is well-formed JSON but exceeds the largest double, about 1.8e308.
        Json::FromJsonOverwrite(R"({"count": 1e400})", e, strict);
        FAIL() << "expected a DataError";
    } catch (const DataError& error) {
        // rfind with position 0 tests for a prefix. The rest of the message is left open because
        // it comes from the JSON library.
        EXPECT_EQ(std::string(error.what()).rfind("remote: not valid JSON: ", 0), 0u)
            << error.what();
    }
    ReadOptions lenient;
    lenient.source = "remote";
    LogCapture log;
    EXPECT_FALSE(Json::FromJsonOverwrite(R"({"count": 1e400})", e, lenient));
    EXPECT_TRUE(log.Contains("remote: not valid JSON: "));
    EXPECT_EQ(e.count, 0);
}

TEST_F(JsonTest, StrictReadingThrowsAndBrokenTextChangesNothing) {
    ReadOptions strict;
    strict.source = "remote";
    strict.strict = true;
    Everything e;
    try {
        // The message names the nested member by its dotted path, worded as a lenient read would
        // log it.
        Json::FromJsonOverwrite(R"({"count": 2, "finish": {"catchTime": "soon"}})", e, strict);
        FAIL() << "expected a DataError";
    } catch (const DataError& error) {
        EXPECT_STREQ(
            error.what(),
            R"(remote: field 'finish.catchTime': expected a number, found the text "soon")");
    }
    EXPECT_THROW(Json::FromJsonOverwrite("{\"count\": ", e, strict), DataError);

    Everything untouched;
    LogCapture log;
    ReadOptions lenient;
    lenient.source = "remote";
    // The text breaks off after a complete "count": 4, yet count stays 0: text that does not parse
    // as a whole is not applied in part.
    EXPECT_FALSE(Json::FromJsonOverwrite("{\"count\": 4,", untouched, lenient));
    EXPECT_EQ(untouched.count, 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text.rfind("remote: not valid JSON: ", 0), 0u) << log.Lines()[0].text;
}

TEST_F(JsonTest, SceneReferencesNeedANamerAndAResolver) {
    SceneObject& owner = ActiveScene().CreateObject("Owner");
    SceneObject& target = ActiveScene().CreateObject("Target");
    Mover& mover = owner.AddComponent<Mover>();
    mover.target = target;

    // With no naming function in the options, even a set reference is written as null.
    EXPECT_TRUE(Json::ToJson(mover)["target"].is_null());
    WriteOptions naming;
    // The namer maps an object's id to a number local to the written data; nullopt means the
    // object has no such number. Here the target becomes {"ref": 4}.
    naming.references = [&](ObjectId id) -> std::optional<int64_t> {
        return id == target.Id() ? std::optional<int64_t>(4) : std::nullopt;
    };
    EXPECT_EQ(Json::ToJson(mover, naming)["target"], nlohmann::ordered_json({{"ref", 4}}));

    // Cleared so that the final check can pass only if the reference was really read back.
    mover.target.Reset();
    LogCapture log;
    EXPECT_FALSE(Json::FromJsonOverwrite(R"({"target": {"ref": 4}})", mover));
    EXPECT_TRUE(
        log.Contains("field 'target': a scene reference can only be read inside a template"));
    ReadOptions resolving;
    // The inverse of the namer: local number 4 gives the target's id, and other numbers give an
    // empty ObjectId.
    resolving.references = [&](int64_t localId) { return localId == 4 ? target.Id() : ObjectId{}; };
    EXPECT_TRUE(Json::FromJsonOverwrite(R"({"target": {"ref": 4}})", mover, resolving));
    EXPECT_EQ(mover.target.Get(), &target);
}

}  // namespace
}  // namespace engine
