#pragma once

// A level as a designer writes it: one text file, one thing per line.
//
//   # comment (also after a line's words)
//   scheme day                 the colour scheme, Schemes/scheme.day
//   water                      the track on posts over water
//   start                      the blocks in order: one start, middle blocks, one finish
//   middle
//     gate strawberry 6        a gate of that kind 6 m into the block, on the track
//     gate mud 28 raised       ...or raised into the held candy's path
//     obstacle low 8           a wall to leap over (held) / obstacle high: a bar to run under
//     lose low 13              a lose gate on the track / lose high: one hung at the leap height
//     topping 22 x=0.3         one topping where the held candy passes, 0.3 m right of the middle
//     toppings 14 seed=7 count=4 area=1.2x6    toppings scattered over an area by a seed
//     dirt 12                  dirt that puffs once passed
//     decor 20                 decoration beside the track
//   finish
//
// Every element line may end in `x=` (metres right of the track's middle) and `y=` (height)
// to move it off its usual place. The track does not turn: the runner only runs straight on.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Quoriel::Tools {

// One element on a block: the template under Prefabs/Elements, where along the block (z), at what
// height (y) and how far off the middle of the track (x).
struct PlacedElement {
    std::string element;
    float z = 0.0f;
    float y = 0.0f;
    float x = 0.0f;
    // Toppings scattered by a spawner over `areaWidth` x `areaLength` around the place, by `seed`.
    bool scatter = false;
    unsigned seed = 0;
    int count = 0;
    float areaWidth = 0.0f;
    float areaLength = 0.0f;
    int line = 0;  // where the description says it
};

enum class BlockKind { Start, Middle, Finish };

struct DescribedBlock {
    BlockKind kind = BlockKind::Middle;
    std::vector<PlacedElement> elements;
    int line = 0;
};

struct LevelDescription {
    std::string scheme;  // the resource path, "Schemes/scheme.day"
    int schemeLine = 0;
    bool water = false;
    std::vector<DescribedBlock> blocks;  // start, middle blocks, finish
};

// The length of a middle block; elements stand from its start (0) to its end.
constexpr float kMiddleBlockLength = 30.0f;

// Reads a description; `source` names it in messages ("tools/levels/descriptions/level.000.txt").
// A line that cannot be read, an unknown block, element or kind, or a level that cannot be
// played (no start or finish, no good gate after the first gate) throws engine::DataError
// naming the file and the line. `schemeExists` answers whether a scheme's resource path names
// a scheme asset.
LevelDescription ParseLevelDescription(
    std::string_view text, const std::string& source,
    const std::function<bool(const std::string& schemePath)>& schemeExists);

}  // namespace Quoriel::Tools
