// The character's rules one at a time, on the game's player template: contact dispatch by kind
// and state, resets from a previous state, grounding and its events, progress, the candy's
// container, the touch control and the pieces that place it.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/template_asset.h"
#include "engine/assets/yaml.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/box_collider.h"
#include "framework/managers/canvas_manager.h"
#include "game/gameplay_fixture.h"
#include "game/managers/game_scene_manager.h"

namespace Quoriel::Application::Testing {
namespace {

using Entities::Character;

using CharacterTest = GameplayTest;

// Each row takes a newly spawned and started runner, hands it one contact and reads the name of
// the state it ends in. The rows with the flag set show which contacts still count after the
// finish line.
TEST_F(CharacterTest, ContactsChangeTheStateByKindAndByTheStateTheRunnerIsIn) {
    struct Case {
        const char* element;
        bool finishRunFirst;  // the runner already crossed the finish line
        const char* expected;
    };
    const Case cases[] = {
        {"obstacle.low", false, "Losed"},  {"gate.lose", false, "Losed"},
        {"gate.lose", true, "Losed"},      {"finish.line", false, "FinishRun"},
        {"finish", false, "Finished"},     {"decor", false, "Run"},
        {"gate.strawberry", false, "Run"}, {"finish", true, "Finished"},
    };
    Place("gate.strawberry", 200);
    Place("gate.mint", 300);
    for (const Case& c : cases) {
        Player& player = Spawn();
        StartGame();
        // Crossing the line is called directly, so the contact below meets a runner that is
        // already in its finish run.
        if (c.finishRunFirst) {
            player.ReachFinishLine();
        }
        engine::SceneObject& element = Place(c.element, 500);
        // The collider is passed in by hand, so the runner need not travel to the element and no
        // physics step decides when the contact comes.
        player.OnInteraction(*element.GetComponent<engine::Collider>());
        ASSERT_NE(player.GetCurrentState(), nullptr);
        EXPECT_EQ(player.GetCurrentState()->GetName(), c.expected) << c.element;
        engine::DestroyImmediate(element);
        Application::Managers::ElementsManager::OnPreReset();
    }
}

TEST_F(CharacterTest, ALostRunnerStaysLostAndItsCollidersAreOff) {
    Place("gate.strawberry", 200);
    Place("gate.mint", 300);
    Player& player = Spawn();
    StartGame();
    engine::SceneObject& wall = Place("obstacle.low", 500);
    int losses = 0;
    // The subscriber and the counter it refers to are locals, while the event outlives the test.
    // It is therefore removed again before they go out of scope.
    Event<>::Subscriber onLosed{[&] { ++losses; }};
    Events::PlayerLosed += onLosed;
    // The same contact comes twice, as when a runner touches a wall with more than one hit. The
    // second finds it already lost and must not raise the event again.
    player.OnInteraction(*wall.GetComponent<engine::Collider>());
    player.OnInteraction(*wall.GetComponent<engine::Collider>());
    Events::PlayerLosed -= onLosed;
    EXPECT_TRUE(player.IsLosedState());
    EXPECT_EQ(losses, 1);  // the same state again changes nothing
    EXPECT_FALSE(player.Owner().GetComponent<engine::Collider>()->Enabled());
    EXPECT_TRUE(player.Owner().GetComponent<engine::Rigidbody>()->IsKinematic());
}

// The height and lean after a reset depend on the state the runner held when it was returned,
// although the reset itself leaves it idle. The test brings it into the roll state, returns it and
// takes it again.
TEST_F(CharacterTest, AResetPlacesTheRunnerForTheStateItIsStillIn) {
    Place("gate.strawberry", 200);
    Place("gate.mint", 300);
    Player& player = Spawn();
    EXPECT_FLOAT_EQ(player.GetPositionY(), settings->baseHeight);  // no state yet
    StartGame();
    // The pressed flag is static and shared by all code that reads the control, so setting it
    // stands for a held finger without a control in the scene.
    Entities::Control::isPointerDown = true;
    Frames(2);
    ASSERT_TRUE(player.IsRollState());

    // Returned straight to its pool (no pre-reset dropping its state) and taken again.
    player.Dispose();
    Player& again = Application::Managers::CharactersManager::CreatePlayer();
    // Getting the same object back proves that the pool reused it; a new runner would have no
    // earlier state to be placed for.
    ASSERT_EQ(&again, &player);
    EXPECT_FLOAT_EQ(again.GetPositionY(), settings->controlledHeight);
    const float lean =
        settings->controllRotation + again.GetCandy()->GetRollSize() * Character::rotate2SizeFactor;
    // Angles may differ by whole turns. Adding 720 keeps the difference positive before the
    // remainder: a rotation of 350 against a lean of -10 gives 1080, which leaves 0.
    EXPECT_NEAR(std::fmod(again.GetRotationZ() - lean + 720.0f, 360.0f), 0.0f, 1e-3f);
    EXPECT_TRUE(again.GetCurrentState()->GetType().IsDerivedFrom(Character::Idle::StaticType()));
}

// The steps run on one runner, so each begins grounded or flying as the last one left it. Landing
// raises its event only in a started level, while the second row counts a flight before the start.
TEST_F(CharacterTest, GroundingFlipsBelowTheThresholdAndTellsTheGameOnlyWhileTheLevelRuns) {
    Place("gate.strawberry", 200);
    Place("gate.mint", 300);
    Player& player = Spawn();
    int grounded = 0, flew = 0;
    Event<>::Subscriber onGrounded{[&] { ++grounded; }};
    Event<>::Subscriber onFlew{[&] { ++flew; }};
    Events::PlayerGrounded += onGrounded;
    Events::PlayerFlew += onFlew;
    // Static, so that the lambda can read it without a capture and each step can change what the
    // level reports.
    static bool started = false;
    Entities::CurrentLevel::isStarted = [] { return started; };
    const float threshold = settings->controlledHeight + 0.5f;
    const struct {
        float y;
        bool levelStarted;
        bool isGrounded;
        // Both numbers are running totals since the subscription, not counts for the single step,
        // so a row without an event repeats the row above.
        int grounded, flew;
    } steps[] = {
        {threshold - 0.01f, false, true, 0, 0},  // lands before the start: no event
        {threshold, false, false, 0, 1},         // exactly at the threshold is in the air
        {threshold - 0.01f, true, true, 1, 1},
        {threshold - 0.2f, true, true, 1, 1},  // no change, no event
        {threshold + 1.0f, true, false, 1, 2},
    };
    for (const auto& s : steps) {
        started = s.levelStarted;
        player.SetPositionY(s.y);
        player.UpdateGroundingState();
        EXPECT_EQ(player.IsGrounded(), s.isGrounded) << s.y;
        EXPECT_EQ(grounded, s.grounded) << s.y;
        EXPECT_EQ(flew, s.flew) << s.y;
    }
    // The hook is shared by the whole program and would otherwise go on answering from this test's
    // flag in later tests.
    Entities::CurrentLevel::isStarted = nullptr;
    Events::PlayerGrounded -= onGrounded;
    Events::PlayerFlew -= onFlew;
}

TEST_F(CharacterTest, ProgressStaysWithinZeroAndOneAndIsOneAtTheFinishLine) {
    Place("gate.strawberry", 20);
    Place("gate.mint", 30);
    Place("finish.line", 40, 3);
    Player& player = Spawn();
    // Measured from where the pool first made the runner, near the spawn point.
    EXPECT_LT(player.GetProgressAlongPath(), 0.05f);
    // Halfway to the line at 40. The bounds are wide because the start of the measure is only near
    // zero.
    player.SetPositionZ(20);
    const float half = player.GetProgressAlongPath();
    EXPECT_GT(half, 0.3f);
    EXPECT_LT(half, 0.7f);
    player.SetPositionZ(80);  // beyond the line
    EXPECT_GE(player.GetProgressAlongPath(), 0.0f);
    EXPECT_LE(player.GetProgressAlongPath(), 1.0f);
    // Back at a quarter of the way, so the full progress below can only come from having reached
    // the line, not from the position.
    player.SetPositionZ(10);
    player.ReachFinishLine();
    EXPECT_FLOAT_EQ(player.GetProgressAlongPath(), 1.0f);
}

// The candy's tuning fields keep the keys the templates store, whatever the members are called:
// each is written under its key and read back from it.
TEST_F(CharacterTest, TheCandysTuningFieldsKeepTheirStoredKeys) {
    Player& player = Spawn();
    Entities::CandyPart* candy = player.GetCandy();
    ASSERT_NE(candy, nullptr);
    EXPECT_FLOAT_EQ(candy->riseSpeedDecreaseFactor, 0.55f) << "the player template's value";

    auto* layerTemplate =
        engine::Resources::Load<engine::TemplateAsset>("Prefabs/Candy/candy.roll");
    ASSERT_NE(layerTemplate, nullptr);
    engine::SceneObject& layerObject = engine::Instantiate(*layerTemplate->Root());
    auto* layer = layerObject.GetComponent<Entities::CandyRoll>();
    ASSERT_NE(layer, nullptr);

    // The functions hide that one row works on the candy and the other on a layer, two different
    // types, so one loop can check both.
    struct Case {
        const char* key;
        std::function<YAML::Node()> write;
        std::function<bool(const std::string&)> read;
        std::function<float()> member;
    };
    const engine::ReadOptions strict{"tuning", true, {}};
    const Case cases[] = {
        {"riseSpeedDecreaceFactor", [&] { return engine::Yaml::Write(*candy); },
         [&](const std::string& text) { return engine::Yaml::ReadText(text, *candy, strict); },
         [&] { return candy->riseSpeedDecreaseFactor; }},
        {"heightDecreacePerSegment", [&] { return engine::Yaml::Write(*layer); },
         [&](const std::string& text) { return engine::Yaml::ReadText(text, *layer, strict); },
         [&] { return layer->heightDecreasePerSegment; }},
    };
    for (const Case& c : cases) {
        const YAML::Node written = c.write();
        // The key has to exist before its value is converted, since converting an undefined node
        // throws.
        ASSERT_TRUE(written[c.key].IsDefined()) << c.key;
        EXPECT_FLOAT_EQ(written[c.key].as<float>(), c.member()) << c.key;
        // The text holds this one key with a new value. If the key were not matched, the member
        // would not become 0.25.
        ASSERT_TRUE(c.read(std::string(c.key) + ": 0.25")) << c.key;
        EXPECT_FLOAT_EQ(c.member(), 0.25f) << c.key;
    }
}

TEST_F(CharacterTest, TheCandysContainerLeavesWithItsPlacementAndComesBackZeroed) {
    Place("gate.strawberry", 20);
    Place("gate.mint", 30);
    Player& player = Spawn();
    Quoriel::Entities::Node* container = player.GetCandyContainer();
    ASSERT_NE(container, nullptr);
    // A place away from the origin, so that a container that lost its world position on leaving
    // its parent would show.
    player.SetPosition(glm::vec3(-4.75f, 2.6f, 7.0f));
    const glm::vec3 where = container->GetPosition();

    EXPECT_EQ(player.UnParentCandy(), container);
    EXPECT_EQ(container->GetParent(), nullptr);
    EXPECT_EQ(container->GetPosition(), where);
    EXPECT_FALSE(player.IsCandyUpdatable());
    EXPECT_EQ(player.UnParentCandy(), container);  // already out: only returned

    // Moved far off first; otherwise a zero local position after the return would not prove that
    // it was set back.
    container->SetPosition(glm::vec3(30, 1, 2));
    player.MoveCandyBackToParent();
    EXPECT_EQ(container->GetParent(), &player);
    EXPECT_EQ(container->GetLocalPosition(), glm::vec3(0.0f));
    EXPECT_TRUE(player.IsCandyUpdatable());
}

// The candy sits where the template puts it against the stick's top, whatever the pose does to
// the stick: in the menu, running, leaping while held and back; once it has left for the girl
// it stays where it is in its container.
TEST_F(CharacterTest, TheCandyKeepsToTheStickTopThroughEveryPose) {
    auto* asset = engine::Resources::Load<engine::TemplateAsset>("Prefabs/Characters/player");
    ASSERT_NE(asset, nullptr);
    engine::Transform& authored = asset->Root()->GetTransform();
    engine::Transform* authoredEnd = authored.FindPath(Character::stickEndPath);
    engine::Transform* authoredCandy = authored.FindPath("CandyContainer/Candy");
    ASSERT_NE(authoredEnd, nullptr);
    ASSERT_NE(authoredCandy, nullptr);
    // Taken from the untouched template in the space of the stick's end, so the same offset can be
    // applied to the live stick however it is turned.
    const glm::vec3 offset = authoredEnd->InverseTransformPoint(authoredCandy->Position());

    Place("gate.strawberry", 200);
    Place("gate.mint", 300);
    Player& player = Spawn();
    engine::Transform* end = player.GetTransform().FindPath(Character::stickEndPath);
    ASSERT_NE(end, nullptr);
    engine::Transform& candy = player.GetCandy()->GetTransform();
    engine::Transform& container = player.GetCandyContainer()->GetTransform();
    float worst = 0.0f;
    glm::vec3 lowest{1e9f}, highest{-1e9f};  // the stick's top in the container
    // Goes one frame at a time and keeps the worst distance of all phases, so a candy that lags
    // only during a change of pose is caught too.
    const auto follow = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            worst = std::max(worst, glm::distance(candy.Position(), end->TransformPoint(offset)));
            // Measured inside the container, so the runner's own travel does not count as movement
            // of the stick.
            const glm::vec3 top = container.InverseTransformPoint(end->Position());
            lowest = glm::min(lowest, top);
            highest = glm::max(highest, top);
        }
    };
    follow(20);
    StartGame();
    follow(60);
    Entities::Control::isPointerDown = true;
    follow(60);
    EXPECT_GT(player.GetRise(), 0.9f) << "leaping";
    Entities::Control::isPointerDown = false;
    follow(60);
    EXPECT_LT(worst, 1e-3f);
    // Without this check a stick that never moved would pass the test of the distance above.
    EXPECT_GT(glm::distance(lowest, highest), 0.2f) << "the pose moved the stick";

    Quoriel::Entities::Node* gone = player.UnParentCandy();
    ASSERT_NE(gone, nullptr);
    const glm::vec3 inContainer = candy.LocalPosition();
    // Holding again changes the pose while the candy is away, which would drag it along if it
    // still followed the stick.
    Entities::Control::isPointerDown = true;
    Frames(30);
    EXPECT_EQ(candy.LocalPosition(), inContainer);
    player.MoveCandyBackToParent();
    Frames(1);
    EXPECT_LT(glm::distance(candy.Position(), end->TransformPoint(offset)), 1e-3f);
}

TEST_F(CharacterTest, DirtStopsPuffingAndToppingsScatterAsFarApartAsAsked) {
    engine::SceneObject& dirt = Place("dirt", 10);
    auto& trigger = *dirt.GetComponent<Entities::DirtEffectTrigger>();
    auto* dust = dirt.GetComponentInChildren<engine::ParticleSystem>();
    // The dust has to be running first, or finding it stopped later would prove nothing.
    ASSERT_TRUE(dust->IsEmitting());
    Place("gate.strawberry", 20);
    Place("gate.mint", 30);
    trigger.OnInteractionWithCharacter(Spawn());
    EXPECT_FALSE(dust->IsEmitting());
    EXPECT_FALSE(dirt.GetComponent<engine::Collider>()->Enabled());

    // A spawner whose indent is wider than its area places one topping and skips the rest.
    engine::SceneObject& area = ActiveScene().CreateObject("area");
    // The area measures 2 by 2, with a diagonal of about 2.83. With an indent of 10 no second
    // topping fits, whatever the number of attempts.
    area.AddComponent<engine::BoxCollider>().SetSize({2, 0.2f, 2});
    auto& spawner = area.AddComponent<Entities::ToppingSpawner>();
    spawner.references = {
        engine::Resources::Load<engine::TemplateAsset>("Prefabs/Elements/topping")};
    spawner.maxItemsCount = 5;
    spawner.maxAttemptsCount = 20;
    spawner.itemsIndent = 10;
    spawner.CreateItems();
    std::vector<Entities::ToppingTrigger*> placed;
    area.GetComponentsInChildren(placed);
    EXPECT_EQ(placed.size(), 1u);
    spawner.itemsIndent = 0.1f;
    spawner.CreateItems();  // clears what was there first
    // The list still points to the topping that the spawner has just cleared, so it is emptied
    // before the new ones are gathered.
    placed.clear();
    area.GetComponentsInChildren(placed);
    EXPECT_EQ(placed.size(), 5u);
}

TEST_F(CharacterTest, TheControlGoesFirstUnderTheCanvasAndATapOnTheFinishGoesToTheMenu) {
    auto& canvas =
        Quoriel::Managers::PrefabsManager::Instantiate<Quoriel::Entities::Canvas>("UI/canvas");
    Quoriel::Managers::CanvasManager::canvas = &canvas;
    // The canvas already has a child when the control is made, so finding the control at index 0
    // shows that it was put ahead, not merely added.
    ActiveScene().CreateObject("screen").GetTransform().SetParent(&canvas.GetTransform());
    Application::Managers::SceneManager::OnApplicationStarted();
    Entities::Control* control = Application::Managers::SceneManager::GetControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(canvas.GetTransform().Child(0), &control->GetTransform());

    flow->Init(Flow::Game::StaticType());
    control->OnPointerDown();
    EXPECT_TRUE(flow->IsState<Flow::Game>());  // no change outside the finish
    control->OnPointerUp();
    // The same press is repeated in the finish state, after a release, so the state alone explains
    // the different outcome.
    flow->ChangeState<Flow::Finish>();
    control->OnPointerDown();
    EXPECT_TRUE(flow->IsState<Flow::Menu>());
    control->OnPointerUp();
    EXPECT_FALSE(Entities::Control::isPointerDown);
    Application::Managers::SceneManager::ResetForTests();
}

}  // namespace
}  // namespace Quoriel::Application::Testing
