// The level descriptions' reader: what a designer writes comes out as the blocks and elements
// the level tool assembles, and every mistake is an error naming the file and its line.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/read_options.h"
#include "tools/levels/level_description.h"

namespace Quoriel::Tools {
namespace {

// Stands in for the lookup of scheme assets, so the tests need no files. The reader asks with the
// whole path it builds from the name: "scheme noon" becomes "Schemes/scheme.noon", which is
// refused here.
bool KnownScheme(const std::string& path) {
    return path == "Schemes/scheme.day" || path == "Schemes/scheme.dusk";
}

// The name is only a label for error messages, and nothing is opened under it. Every expected
// message below begins with it.
LevelDescription Parse(const std::string& text) {
    return ParseLevelDescription(text, "level.007.txt", KnownScheme);
}

// Every kind of line, with comments and blank lines between, read into its place and height.
TEST(LevelDescription, ReadsEveryKindOfLineIntoItsPlace) {
    const LevelDescription level = Parse(
        "# a comment\n"
        "scheme dusk   # after words too\n"
        "water\n"
        "\n"
        "start\n"
        "middle\n"
        "  gate strawberry 6\n"
        "  gate mud 28 raised\n"
        "  obstacle low 8\n"
        "  obstacle high 9.5\n"
        "middle\n"
        "  lose low 13\n"
        "  lose high 23 x=0.5\n"
        "  gate lemon 14\n"
        "  topping 22 x=-0.3\n"
        "  toppings 14 seed=7 count=4 area=1.2x6\n"
        "  dirt 12\n"
        "  decor 20\n"
        "  decor 21 x=4 y=1\n"
        "finish\n");
    // The comment after the name on the same line and the spaces before it must not end up in the
    // path.
    EXPECT_EQ(level.scheme, "Schemes/scheme.dusk");
    EXPECT_EQ(level.schemeLine, 2);
    EXPECT_TRUE(level.water);
    // The start, two middles and the finish. The middles, at indexes 1 and 2, are the ones holding
    // elements.
    ASSERT_EQ(level.blocks.size(), 4u);
    EXPECT_EQ(level.blocks[0].kind, BlockKind::Start);
    EXPECT_EQ(level.blocks[3].kind, BlockKind::Finish);
    // The coordinates are in the order z, y, x: distance along the block, height, then offset from
    // the track's middle.
    struct Want {
        const char* element;
        float z, y, x;
        int line;
    };
    // The heights are not written in the description but follow from the words: "raised" lifts a
    // gate from 0 to 2.3, and an obstacle sits at 0.7 when low and 7.3 when high.
    const Want first[] = {{"gate.strawberry", 6, 0, 0, 7},
                          {"gate.mud", 28, 2.3f, 0, 8},
                          {"obstacle.low", 8, 0.7f, 0, 9},
                          {"obstacle.high", 9.5f, 7.3f, 0, 10}};
    // A high lose gate stays at height 0 and differs by its element name, unlike a high obstacle,
    // which also gets another y. Decor without options goes to x = -4.2 at height 0, and x= and y=
    // replace those values. The "toppings" line stays a single "topping" element here, not four.
    const Want second[] = {{"gate.lose", 13, 0, 0, 12},  {"gate.lose.high", 23, 0, 0.5f, 13},
                           {"gate.lemon", 14, 0, 0, 14}, {"topping", 22, 5.7f, -0.3f, 15},
                           {"topping", 14, 5.7f, 0, 16}, {"dirt", 12, 0, 0, 17},
                           {"decor", 20, 0, -4.2f, 18},  {"decor", 21, 1, 4, 19}};
    // Generic because the two lists differ in length, and std::size needs the real array types.
    // ASSERT_EQ leaves only this lambda, which is enough to keep the loop from indexing past a
    // block with too few elements.
    const auto expect = [](const DescribedBlock& block, const auto& wants) {
        ASSERT_EQ(block.elements.size(), std::size(wants));
        for (size_t i = 0; i < std::size(wants); ++i) {
            const PlacedElement& e = block.elements[i];
            // Adds the description's line number to any failure below, which tells the elements
            // apart.
            SCOPED_TRACE(wants[i].line);
            EXPECT_EQ(e.element, wants[i].element);
            EXPECT_FLOAT_EQ(e.z, wants[i].z);
            EXPECT_FLOAT_EQ(e.y, wants[i].y);
            EXPECT_FLOAT_EQ(e.x, wants[i].x);
            EXPECT_EQ(e.line, wants[i].line);
        }
    };
    expect(level.blocks[1], first);
    expect(level.blocks[2], second);
    // Index 4 is the "toppings 14" line. Its count and area are kept as written, to be spread out
    // later from the seed; index 3 is the plain "topping 22".
    const PlacedElement& scatter = level.blocks[2].elements[4];
    EXPECT_TRUE(scatter.scatter);
    EXPECT_EQ(scatter.seed, 7u);
    EXPECT_EQ(scatter.count, 4);
    EXPECT_FLOAT_EQ(scatter.areaWidth, 1.2f);
    EXPECT_FLOAT_EQ(scatter.areaLength, 6.0f);
    EXPECT_FALSE(level.blocks[2].elements[3].scatter) << "a single topping";
}

// A bad description: the message names the file and the line and says what was wrong.
TEST(LevelDescription, AMistakeIsAnErrorNamingTheFileAndTheLine) {
    // A level that plays, with `line` put in as its fourth line (inside the middle block).
    const auto around = [](const std::string& line) {
        return "scheme day\nstart\nmiddle\n" + line + "\n  gate mint 6\n  gate lemon 12\nfinish\n";
    };
    struct Case {
        const char* what;
        std::string text;
        // The start of the expected error, not always all of it: the 'bridge' row leaves out the
        // list of expected words that the first row spells out.
        const char* message;
    };
    const Case cases[] = {
        {"an unknown line", around("  gat mint 3"),
         "level.007.txt: line 4: unknown line 'gat' (expected scheme, water, start, middle, "
         "finish, gate, obstacle, lose, topping, toppings, dirt or decor)"},
        {"an unknown gate kind", around("  gate blue 3"),
         "level.007.txt: line 4: unknown gate kind 'blue' (expected strawberry, mint, lemon, mud, "
         "ash)"},
        {"a gate without a kind", around("  gate"),
         "level.007.txt: line 4: expected the gate's kind (strawberry, mint, lemon, mud, ash)"},
        {"an unknown obstacle height", around("  obstacle middle 3"),
         "level.007.txt: line 4: unknown obstacle kind 'middle' (expected low, high)"},
        {"an unknown lose gate height", around("  lose up 3"),
         "level.007.txt: line 4: unknown lose gate kind 'up' (expected low, high)"},
        {"an unknown block", "scheme day\nstart\nbridge\nfinish\n",
         "level.007.txt: line 3: unknown line 'bridge'"},
        {"a turned block", "scheme day\nstart\nmiddle left\n",
         "level.007.txt: line 3: unexpected 'left' after 'middle'"},
        {"no distance", around("  dirt"),
         "level.007.txt: line 4: expected the distance along the block after 'dirt'"},
        {"a distance that is not a number", around("  decor ten"),
         "level.007.txt: line 4: expected a distance along the block in metres, found 'ten'"},
        {"a distance with a unit", around("  decor 10m"),
         "level.007.txt: line 4: expected a distance along the block in metres, found '10m'"},
        {"a distance off the block", around("  obstacle low 31"),
         "level.007.txt: line 4: the distance 31 is off the block (0 to 30 m)"},
        {"a negative distance", around("  obstacle low -1"),
         "level.007.txt: line 4: the distance -1 is off the block (0 to 30 m)"},
        {"a word where an option goes", around("  gate mint 3 high"),
         "level.007.txt: line 4: unexpected 'high' (options are written key=value)"},
        {"a raised lose gate", around("  lose low 3 raised"),
         "level.007.txt: line 4: unexpected 'raised'"},
        {"an option the element lacks", around("  gate mint 3 seed=4"),
         "level.007.txt: line 4: unknown option 'seed' for 'gate'"},
        {"a bad x", around("  decor 3 x=left"),
         "level.007.txt: line 4: expected x= metres off the track's middle, found 'left'"},
        {"toppings without a seed", around("  toppings 3 count=2"),
         "level.007.txt: line 4: toppings need their scatter seed (seed=N)"},
        {"a seed that is not whole", around("  toppings 3 seed=1.5"),
         "level.007.txt: line 4: expected seed= a whole number, found '1.5'"},
        {"no toppings", around("  toppings 3 seed=1 count=0"),
         "level.007.txt: line 4: expected count= a number of toppings from 1 to 50, found '0'"},
        {"an area without its length", around("  toppings 3 seed=1 area=2"),
         "level.007.txt: line 4: expected area= WIDTHxLENGTH in metres, found '2'"},
        {"an empty area", around("  toppings 3 seed=1 area=0x4"),
         "level.007.txt: line 4: expected area= a width and a length above 0, found '0x4'"},
        {"an element before the first middle block", "scheme day\nstart\n  gate mint 3\n",
         "level.007.txt: line 3: 'gate' outside a middle block"},
        {"an element on the finish", "scheme day\nstart\nmiddle\nfinish\n  decor 3\n",
         "level.007.txt: line 5: 'decor' outside a middle block"},
        {"a level that does not start with the start", "scheme day\nmiddle\n",
         "level.007.txt: line 2: the first block is the start"},
        {"a second start", "scheme day\nstart\nmiddle\nstart\n",
         "level.007.txt: line 4: a second start block"},
        {"a block after the finish", "scheme day\nstart\nfinish\nmiddle\n",
         "level.007.txt: line 4: a block after the finish"},
        {"no finish", "scheme day\nstart\nmiddle\n  gate mint 3\n  gate lemon 9\n",
         "level.007.txt: line 5: the description ends without a finish block"},
        {"no scheme", "start\nmiddle\n  gate mint 3\n  gate lemon 9\nfinish\n",
         "level.007.txt: line 5: no scheme line (scheme NAME)"},
        {"an unknown scheme", "scheme noon\n",
         "level.007.txt: line 1: unknown scheme 'noon' (no Schemes/scheme.noon)"},
        {"a scheme without its name", "scheme\n",
         "level.007.txt: line 1: expected the scheme's name after 'scheme'"},
        {"two schemes", "scheme day\nscheme dusk\n",
         "level.007.txt: line 2: a second scheme (the first is on line 1)"},
        {"water with a word", "water deep\n", "level.007.txt: line 1: unexpected 'deep' after"},
        {"a good gate only first",
         "scheme day\nstart\nmiddle\n  gate mint 3\n  gate mud 9\nfinish\n",
         "level.007.txt: line 6: no good gate after the first gate"},
        {"an empty file", "", "level.007.txt: line 1: no scheme line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Parse(c.text);
            // Reached only when Parse returned, which would otherwise pass unnoticed since its
            // result is not used. An exception of another type is not caught here: it ends the
            // test as a failure and the remaining cases do not run.
            ADD_FAILURE() << "read without an error";
        } catch (const engine::DataError& e) {
            // Searching backwards from position 0 can match only at the very start, so a result of
            // 0 means that the error begins with the message. Anything else gives npos.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace Quoriel::Tools
