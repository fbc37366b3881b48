/*
 * Turns the text of a level description into a LevelDescription, or throws engine::DataError with
 * the source and line of the first error. The lines are taken once from top to bottom: the first
 * word of each picks its handler, and an element joins the block opened last, so the order of the
 * lines matters. The Reader's members carry what later lines depend on, such as the blocks so far
 * and the gates met. Rules about a single line or block order are checked on the spot, those about
 * the whole level once the text has run out.
 */
#include "tools/levels/level_description.h"

#include <charconv>
#include <cmath>

#include "engine/assets/read_options.h"
#include "engine/core/line_reader.h"

namespace Quoriel::Tools {

namespace {

// Heights on the track: the gates' windows hang at the height the runner leaps to while held; a
// raised gate catches the candy grown by the end of a level held but no longer released. Walls
// stand on the track (hold to leap over them) and bars hang at the leap height (let go to run
// under them); a low lose gate stands on the track, a high one hangs at the leap height.
constexpr float kRaisedGate = 2.3f;
constexpr float kWall = 0.7f;
constexpr float kBar = 7.3f;
constexpr float kCandyHeld = 5.7f;  // where the held candy passes: toppings float there
constexpr float kDecorX = -4.2f;    // beside the track, on its left

// One word a line may use, with the element it places and its default height, which `raised` or y=
// can replace.
struct Kind {
    const char* word;
    const char* element;
    float y;
    bool good;  // gates only
};

// ReadPlace allows `raised` by the element's name, so a gate added here must start with "gate."
// but not with "gate.lose".
constexpr Kind kGateKinds[] = {
    {"strawberry", "gate.strawberry", 0.0f, true},
    {"mint", "gate.mint", 0.0f, true},
    {"lemon", "gate.lemon", 0.0f, true},
    {"mud", "gate.mud", 0.0f, false},
    {"ash", "gate.ash", 0.0f, false},
};
constexpr Kind kObstacleKinds[] = {{"low", "obstacle.low", kWall, false},
                                   {"high", "obstacle.high", kBar, false}};
// Both heights are 0: low and high differ in the element placed, not in y.
constexpr Kind kLoseKinds[] = {{"low", "gate.lose", 0.0f, false},
                               {"high", "gate.lose.high", 0.0f, false}};

// Joins the words of a table for error messages: kLoseKinds gives "low, high".
template <size_t N>
std::string Words(const Kind (&kinds)[N]) {
    std::string out;
    for (const Kind& k : kinds) {
        out += (out.empty() ? "" : ", ") + std::string(k.word);
    }
    return out;
}

// Serves one text only: nothing resets the level, the line or the gate marks between reads.
class Reader {
public:
    Reader(const std::string& source, const std::function<bool(const std::string&)>& schemeExists)
        : source(source), schemeExists(schemeExists) {}

    LevelDescription Read(std::string_view text) {
        engine::LineReader lines(text, source);
        while (lines.Next()) {
            line = lines.Number();
            ReadLine({lines.Words().begin(), lines.Words().end()});
        }
        // Taken again after the loop, which leaves it at 0 when there was no line to read.
        line = lines.Number();
        Finish();
        return level;
    }

private:
    // An `at` of 0 stands for the current line. Since this never returns, callers go on without an
    // else.
    [[noreturn]] void Fail(const std::string& what, int at = 0) const {
        throw engine::DataError(source + ": line " + std::to_string(at != 0 ? at : line) + ": " +
                                what);
    }

    // The whole word must be a number: "3.5m" stops at the m, and "x=" leaves an empty word, so
    // both fail. from_chars accepts "inf" and "nan", hence the isfinite test.
    float Number(const std::string& word, const char* what) const {
        float value = 0.0f;
        const char* end = word.data() + word.size();
        const auto [ptr, ec] = std::from_chars(word.data(), end, value);
        if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
            Fail(std::string("expected ") + what + ", found '" + word + "'");
        }
        return value;
    }

    void ReadLine(const std::vector<std::string>& words) {
        const std::string& first = words[0];
        if (first == "scheme") {
            ReadScheme(words);
        } else if (first == "water") {
            // May stand anywhere and be repeated, as it only sets a flag.
            NoMoreWords(words, 1);
            level.water = true;
        } else if (first == "start" || first == "middle" || first == "finish") {
            NoMoreWords(words, 1);
            AddBlock(first == "start"    ? BlockKind::Start
                     : first == "middle" ? BlockKind::Middle
                                         : BlockKind::Finish);
        } else if (first == "gate") {
            ReadElement(words, kGateKinds, "gate");
        } else if (first == "obstacle") {
            ReadElement(words, kObstacleKinds, "obstacle");
        } else if (first == "lose") {
            ReadElement(words, kLoseKinds, "lose gate");
        } else if (first == "topping" || first == "toppings" || first == "dirt" ||
                   first == "decor") {
            // Without a table this picks the other overload, where the distance is the second
            // word, not the third.
            ReadElement(words, first);
        } else {
            Fail("unknown line '" + first +
                 "' (expected scheme, water, start, middle, finish, gate, obstacle, lose, topping, "
                 "toppings, dirt or decor)");
        }
    }

    // `used` counts the first word too: "water deep" with 1 fails on 'deep'.
    void NoMoreWords(const std::vector<std::string>& words, size_t used) const {
        if (words.size() > used) {
            Fail("unexpected '" + words[used] + "' after '" + words[0] + "'");
        }
    }

    void ReadScheme(const std::vector<std::string>& words) {
        if (level.schemeLine != 0) {
            Fail("a second scheme (the first is on line " + std::to_string(level.schemeLine) + ")");
        }
        if (words.size() < 2) {
            Fail("expected the scheme's name after 'scheme'");
        }
        NoMoreWords(words, 2);
        // The level keeps this full path, not the bare name: "scheme NAME" stores
        // "Schemes/scheme.NAME".
        const std::string path = "Schemes/scheme." + words[1];
        if (!schemeExists(path)) {
            Fail("unknown scheme '" + words[1] + "' (no " + path + ")");
        }
        level.scheme = path;
        level.schemeLine = line;
    }

    // Together the checks allow one start, then middle blocks, then one finish with nothing after
    // it.
    void AddBlock(BlockKind kind) {
        const bool first = level.blocks.empty();
        if (first && kind != BlockKind::Start) {
            Fail("the first block is the start");
        }
        if (!first && kind == BlockKind::Start) {
            Fail("a second start block");
        }
        if (!first && level.blocks.back().kind == BlockKind::Finish) {
            Fail("a block after the finish");
        }
        level.blocks.push_back({kind, {}, line});
    }

    // Use the reference only within the line being read, since AddBlock may move the blocks.
    DescribedBlock& MiddleBlock(const std::string& what) {
        if (level.blocks.empty() || level.blocks.back().kind != BlockKind::Middle) {
            Fail("'" + what + "' outside a middle block (elements stand on middle blocks)");
        }
        return level.blocks.back();
    }

    // `gate KIND Z ...`, `obstacle KIND Z ...`, `lose KIND Z ...`.
    template <size_t N>
    void ReadElement(const std::vector<std::string>& words, const Kind (&kinds)[N],
                     const char* what) {
        DescribedBlock& block = MiddleBlock(words[0]);
        if (words.size() < 2) {
            Fail(std::string("expected the ") + what + "'s kind (" + Words(kinds) + ")");
        }
        const Kind* kind = nullptr;
        for (const Kind& k : kinds) {
            if (words[1] == k.word) {
                kind = &k;
            }
        }
        if (kind == nullptr) {
            Fail(std::string("unknown ") + what + " kind '" + words[1] + "' (expected " +
                 Words(kinds) + ")");
        }
        PlacedElement e;
        // Element and height are set before ReadPlace, which tests the name for `raised` and lets
        // options replace the height.
        e.element = kind->element;
        e.y = kind->y;
        ReadPlace(words, 2, e);
        if (words[0] == "gate") {
            if (firstGateLine == 0) {
                firstGateLine = e.line;
            } else if (kind->good && goodAfterFirst == 0) {
                goodAfterFirst = e.line;
            }
        }
        block.elements.push_back(e);
    }

    // `topping Z ...`, `toppings Z seed=N ...`, `dirt Z ...`, `decor Z ...`.
    void ReadElement(const std::vector<std::string>& words, const std::string& what) {
        DescribedBlock& block = MiddleBlock(what);
        PlacedElement e;
        e.element = what == "toppings" ? "topping" : what;
        e.y = what == "topping" || what == "toppings" ? kCandyHeld : 0.0f;
        e.x = what == "decor" ? kDecorX : 0.0f;
        e.scatter = what == "toppings";
        // Defaults that count= and area= replace; the seed has none and must be given.
        if (e.scatter) {
            e.count = 3;
            e.areaWidth = 1.0f;
            e.areaLength = 4.0f;
        }
        ReadPlace(words, 1, e);
        if (e.scatter && !hasSeed) {
            Fail("toppings need their scatter seed (seed=N)");
        }
        block.elements.push_back(e);
    }

    // The distance along the block, then words and key=value options.
    void ReadPlace(const std::vector<std::string>& words, size_t at, PlacedElement& e) {
        e.line = line;
        if (words.size() <= at) {
            Fail("expected the distance along the block after '" + words[at - 1] + "'");
        }
        e.z = Number(words[at], "a distance along the block in metres");
        // Both ends are allowed. The 30 m in the message is written out, so keep it in step with
        // kMiddleBlockLength.
        if (e.z < 0.0f || e.z > kMiddleBlockLength) {
            Fail("the distance " + words[at] + " is off the block (0 to 30 m)");
        }
        // Cleared for each element, or the seed of an earlier toppings line would pass for this
        // one's.
        hasSeed = false;
        // Options apply from left to right and the last wins: "raised y=1" gives 1, "y=1 raised"
        // gives 2.3.
        for (size_t i = at + 1; i < words.size(); ++i) {
            const std::string& w = words[i];
            const size_t eq = w.find('=');
            if (eq == std::string::npos) {
                // rfind with position 0 tests the start of the name; lose gates also begin with
                // "gate." and are ruled out by the second test.
                if (w == "raised" && e.element.rfind("gate.", 0) == 0 &&
                    e.element.rfind("gate.lose", 0) != 0) {
                    e.y = kRaisedGate;
                    continue;
                }
                Fail("unexpected '" + w + "' (options are written key=value)");
            }
            const std::string key = w.substr(0, eq);
            const std::string value = w.substr(eq + 1);
            if (key == "x") {
                e.x = Number(value, "x= metres off the track's middle");
            } else if (key == "y") {
                e.y = Number(value, "y= a height in metres");
            } else if (e.scatter && key == "seed") {
                if (!engine::ReadInteger(value, e.seed)) {
                    Fail("expected seed= a whole number, found '" + value + "'");
                }
                hasSeed = true;
            } else if (e.scatter && key == "count") {
                const float count = Number(value, "count= a number of toppings from 1 to 50");
                // Read as a float, so "3.0" passes and "3.5" does not. The range check comes
                // before the cast to int.
                if (count < 1.0f || count > 50.0f || count != std::floor(count)) {
                    Fail("expected count= a number of toppings from 1 to 50, found '" + value +
                         "'");
                }
                e.count = static_cast<int>(count);
            } else if (e.scatter && key == "area") {
                // Splits at the first x: "2x6" is 2 wide and 6 long, while "x6" fails on its empty
                // width.
                const size_t by = value.find('x');
                if (by == std::string::npos) {
                    Fail("expected area= WIDTHxLENGTH in metres, found '" + value + "'");
                }
                e.areaWidth = Number(value.substr(0, by), "area= a width in metres");
                e.areaLength = Number(value.substr(by + 1), "area= a length in metres");
                if (e.areaWidth <= 0.0f || e.areaLength <= 0.0f) {
                    Fail("expected area= a width and a length above 0, found '" + value + "'");
                }
            } else {
                Fail("unknown option '" + key + "' for '" + words[0] + "'");
            }
        }
    }

    void Finish() {
        const int last = std::max(line, 1);
        if (level.schemeLine == 0) {
            Fail("no scheme line (scheme NAME)", last);
        }
        // Looking at the last block is enough: AddBlock lets nothing follow a finish and makes a
        // start come first.
        if (level.blocks.empty() || level.blocks.back().kind != BlockKind::Finish) {
            Fail("the description ends without a finish block", last);
        }
        if (goodAfterFirst == 0) {
            Fail("no good gate after the first gate: the candy's first layer needs one", last);
        }
    }

    // References to the caller's objects, which must outlive the Reader.
    const std::string& source;
    const std::function<bool(const std::string&)>& schemeExists;
    LevelDescription level;
    int line = 0;
    // Set by ReadPlace for the toppings overload of ReadElement to check afterwards.
    bool hasSeed = false;
    // Line numbers, with 0 for none met yet.
    int firstGateLine = 0;
    int goodAfterFirst = 0;
};

}  // namespace

LevelDescription ParseLevelDescription(
    std::string_view text, const std::string& source,
    const std::function<bool(const std::string& schemePath)>& schemeExists) {
    // The temporary Reader lasts until Read has returned the level by value, so its references
    // stay valid throughout.
    return Reader(source, schemeExists).Read(text);
}

}  // namespace Quoriel::Tools
