// What of a candy's layers draws: the bands of a layer's core or fluff shell that lie inside the
// opaque core of another layer are hidden by it and are not drawn; the rest are.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/entities/candy.h"
#include "game/entities/interactables.h"
#include "game/gameplay_fixture.h"

namespace Quoriel::Application::Testing {
namespace {

class CandyLayersTest : public GameplayTest {};

// Per layer, innermost first: C when its core draws whole, c when only a part of it draws, -
// when none; F, f and - for its fluff shell.
std::string Drawn(const Entities::CandyPart& candy) {
    const auto mark = [](Entities::CandyRoll::Drawn drawn, char whole, char part) {
        return drawn.count < 0 ? whole : drawn.count > 0 ? part : '-';
    };
    std::string out;
    for (int i = 0; i < candy.GetRollsCount(); ++i) {
        const Entities::CandyRoll* roll = candy.GetRoll(i);
        out += mark(roll->GetCoreDrawn(), 'C', 'c');
        out += mark(roll->GetFluffDrawn(), 'F', 'f');
        out += ' ';
    }
    if (!out.empty()) {
        out.pop_back();
    }
    return out;
}

TEST_F(CandyLayersTest, OnlyPartsNotHiddenInsideAnotherCoreDraw) {
    engine::SceneObject& gateObject = Place("gate.strawberry", 200);
    Place("gate.lemon", 300);  // lends the start layer its impact
    AddControl();
    auto* gateTrigger = gateObject.GetComponentInChildren<Entities::ResourceTrigger>();
    ASSERT_NE(gateTrigger, nullptr);
    auto& gate = *gateTrigger;
    struct Case {
        const char* what;
        float startGrowth;           // the start layer's size grown by this
        std::vector<float> growths;  // a new layer for each, grown by it
        std::string drawn;
    };
    std::vector<float> many(65, 0.05f);
    const Case cases[] = {
        {"a candy of one layer", 0.0f, {}, "CF"},
        // Inner layers stand a little taller (each one's height loses a step outwards): an inner
        // core hides the ends of the layers around it, an outer core their middles.
        {"three grown layers", 0.0f, {0.3f, 0.3f}, "cf cf CF"},
        {"thin outer layers over a big one", 1.0f, {0.04f, 0.04f}, "CF cf cf"},
        // A flat layer (new, or left behind when the candy moved on) lies within the taller
        // cores inside it, its fluff shell only partly.
        {"a layer still rising over grown ones", 0.0f, {0.3f, 0.3f, 0.01f}, "cf cf CF -f"},
        {"a layer that stopped rising under grown ones", 0.0f, {0.3f, 0.01f, 0.3f}, "cf cf -- CF"},
        // The second layer, 0.05 over the first, lies within the cores on either side of it.
        {"66 layers", 0.0f, many,
         "cf -f "
         "cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf "
         "cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf cf "
         "cF cF cF cF cF cF CF CF cF CF CF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player& player = Spawn();
        CandyPart* candy = player.GetCandy();
        ASSERT_NE(candy, nullptr);
        ASSERT_EQ(candy->GetRollsCount(), 1);
        candy->ChangeRollSize(candy->GetRollSize() + c.startGrowth);
        candy->UpdateRollHeight();
        for (float growth : c.growths) {
            candy->CreateNewRoll(gate);
            candy->ChangeRollSize(candy->GetRollSize() + growth);
            candy->UpdateRollHeight();
        }
        candy->UpdateDrawnRolls();  // as the late frame does where frames are drawn
        EXPECT_EQ(Drawn(*candy), c.drawn);
        player.Dispose();
    }
}

}  // namespace
}  // namespace Quoriel::Application::Testing
