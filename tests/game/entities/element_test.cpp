// Phase lists of partial elements: the name-prefix rule, overrides, the life-cycle hooks that run
// them, and the lists of the character and the player.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appframe/exception.h"
#include "game/entities/element.h"
#include "game/entities/player.h"
#include "support/scene_fixture.h"

namespace Quoriel::Application::Entities {
namespace {

// Two small entity classes append to this shared journal whenever one of their hooks runs, so the
// order of entries shows the order in which the phases ran. Each class offers a table of hook and
// phase pairs, which PartialDeclarations takes in and a PartialController turns into one name list
// per phase. Some cases read those lists directly, others drive frames, activation or disposal and
// compare the journal. The journal is global, so SetUp empties it before every case, and cases
// clear it again between steps to look at one transition alone.
std::vector<std::string> journal;

// Has a hook for every phase that the name rule knows except Subscribe and Unsubscribe, and two
// for Update, so that the order inside one phase can be checked as well. The hooks are virtual so
// that a subclass can replace one.
class Walker : public ElementPartial {
    FLOSS_OBJECT(Walker, ElementPartial, "Tests.Partial.Walker")

public:
    virtual void InitializeLegs() { journal.push_back("InitializeLegs"); }
    virtual void LateUpdateShadow() { journal.push_back("LateUpdateShadow"); }
    virtual void OnDisableFeet() { journal.push_back("OnDisableFeet"); }
    virtual void OnDisposeShoes() { journal.push_back("OnDisposeShoes"); }
    virtual void FixedUpdateStride() { journal.push_back("FixedUpdateStride"); }
    virtual void UpdatePace() { journal.push_back("Walker.UpdatePace"); }
    // Journals a bare name while the override in Sprinter journals its class too, so an entry
    // tells which of the two bodies ran.
    virtual void UpdateArms() { journal.push_back("UpdateArms"); }
    virtual void ResetPose() { journal.push_back("ResetPose"); }
    virtual void OnEnableEyes() { journal.push_back("OnEnableEyes"); }
    virtual void StartWalk() { journal.push_back("StartWalk"); }

    static std::span<const Attributes::SubscribeToMainMethodAttribute> PartialMethods() {
        // Static storage is required: the returned span owns nothing and would point at a dead
        // array after the return if this were an ordinary local.
        static constexpr Attributes::SubscribeToMainMethodAttribute methods[] = {
            FLOSS_PARTIAL_METHOD(Walker, Init, InitializeLegs),
            FLOSS_PARTIAL_METHOD(Walker, LateUpdate, LateUpdateShadow),
            FLOSS_PARTIAL_METHOD(Walker, OnDisable, OnDisableFeet),
            FLOSS_PARTIAL_METHOD(Walker, OnDispose, OnDisposeShoes),
            FLOSS_PARTIAL_METHOD(Walker, FixedUpdate, FixedUpdateStride),
            FLOSS_PARTIAL_METHOD(Walker, Update, UpdatePace),
            FLOSS_PARTIAL_METHOD(Walker, Update, UpdateArms),
            FLOSS_PARTIAL_METHOD(Walker, Reset, ResetPose),
            FLOSS_PARTIAL_METHOD(Walker, OnEnable, OnEnableEyes),
            FLOSS_PARTIAL_METHOD(Walker, Start, StartWalk),
        };
        return methods;
    }
};

class Sprinter : public Walker {
    FLOSS_OBJECT(Sprinter, Walker, "Tests.Partial.Sprinter")

public:
    void UpdateArms() override { journal.push_back("Sprinter.UpdateArms"); }
    // Lists the override alone. UpdatePace still has to appear in a Sprinter's Update list, so the
    // controller must take in the table of the base class too.
    static std::span<const Attributes::SubscribeToMainMethodAttribute> PartialMethods() {
        static constexpr Attributes::SubscribeToMainMethodAttribute methods[] = {
            FLOSS_PARTIAL_METHOD(Sprinter, Update, UpdateArms),
        };
        return methods;
    }
};

class Plain : public ElementPartial {
    FLOSS_OBJECT(Plain, ElementPartial, "Tests.Partial.Plain")
};

// Its tables are made by hand, as FLOSS_PARTIAL_METHOD would not compile them.
class Misnamed : public ElementPartial {
    FLOSS_OBJECT(Misnamed, ElementPartial, "Tests.Partial.Misnamed")

public:
    // The two ways to break the name rule: Jump starts with no phase name, while UpdateLegs starts
    // with a valid one but is later listed under Init.
    virtual void Jump() {}
    virtual void UpdateLegs() {}
};

std::vector<std::string> Names(const PartialController& controller, SubscribeSettings phase) {
    std::vector<std::string> names;
    for (std::string_view name : controller.GetMethodNames(phase)) {
        // The string constructor from a string_view is explicit, so emplace_back works here where
        // push_back would not compile. The copies let a list be compared with plain string
        // vectors.
        names.emplace_back(name);
    }
    return names;
}

using Names_ = std::vector<std::string>;

class ElementTest : public engine::testing::SceneTest {
protected:
    // Runs once for the whole suite, as declarations are kept per type and not per object. A plain
    // Walker is used later as well, though only its subclass is named here.
    static void SetUpTestSuite() {
        PartialDeclarations::Declare<Sprinter>();
        PartialDeclarations::Declare<Player>();
    }
    void SetUp() override {
        SceneTest::SetUp();
        journal.clear();
    }
};

TEST_F(ElementTest, ANameGoesToTheFirstPhaseInOrderThatPrefixesIt) {
    struct Case {
        const char* name;
        SubscribeSettings phase;
    };
    // Several names hold a second phase name further in: LateUpdateShadow and FixedUpdateMovements
    // contain Update. They would land in the wrong phase if the match looked anywhere but at the
    // start of the name.
    const Case cases[] = {
        {"InitializeLegs", SubscribeSettings::Init},
        {"StartWalk", SubscribeSettings::Start},
        {"ResetPose", SubscribeSettings::Reset},
        {"OnEnableEyes", SubscribeSettings::OnEnable},
        {"OnDisableFeet", SubscribeSettings::OnDisable},
        {"OnDisposeShoes", SubscribeSettings::OnDispose},
        {"UpdateCandy", SubscribeSettings::Update},
        {"LateUpdateShadow", SubscribeSettings::LateUpdate},
        {"FixedUpdateMovements", SubscribeSettings::FixedUpdate},
        {"SubscribeEffects", SubscribeSettings::Subscribe},
        {"UnsubscribeEffects", SubscribeSettings::Unsubscribe},
    };
    for (const Case& c : cases) {
        SubscribeSettings phase{};
        // Stops at a name without a match, since the phase compared on the next line would then
        // mean nothing.
        ASSERT_TRUE(PartialController::MatchPhase(c.name, phase)) << c.name;
        EXPECT_EQ(phase, c.phase) << c.name;
    }
    SubscribeSettings phase{};
    EXPECT_FALSE(PartialController::MatchPhase("Jump", phase));
}

TEST_F(ElementTest, ASubclassOverrideRunsOnceAtTheFrontOfItsPhase) {
    Sprinter& sprinter = ActiveScene().CreateObject("sprinter").AddComponent<Sprinter>();
    const PartialController& controller = *sprinter.GetController();
    // Walker's table has UpdatePace before UpdateArms. The override moves UpdateArms to the front
    // and removes its old place, so the list has two names and not three.
    EXPECT_EQ(Names(controller, SubscribeSettings::Update), (Names_{"UpdateArms", "UpdatePace"}));

    // Drops what adding the component has already journalled, such as InitializeLegs.
    journal.clear();
    Frame();
    Frame();
    // The first frame starts it (and may have no physics step); the second runs every phase.
    EXPECT_EQ(journal, (Names_{"StartWalk", "Sprinter.UpdateArms", "Walker.UpdatePace",
                               "LateUpdateShadow", "FixedUpdateStride", "Sprinter.UpdateArms",
                               "Walker.UpdatePace", "LateUpdateShadow"}));
}

TEST_F(ElementTest, EnablingRunsOnEnableAndResetOnlyForACreatedEntity) {
    engine::SceneObject& object = ActiveScene().CreateObject("walker");
    object.AddComponent<Walker>();
    EXPECT_EQ(journal, (Names_{"InitializeLegs"}));  // made in advance: not created

    journal.clear();
    auto& walker = *object.GetComponent<Walker>();
    walker.Create(true);  // a pool hands it out: already active, so nothing runs again
    object.SetActive(false);
    // The journal was emptied before Create, so this single entry also proves that Create ran no
    // hook on the active object.
    EXPECT_EQ(journal, (Names_{"OnDisableFeet"}));
    journal.clear();
    object.SetActive(true);
    EXPECT_EQ(journal, (Names_{"OnEnableEyes", "ResetPose"}));

    journal.clear();
    walker.Dispose(true);
    // Disposing of an active entity disables it first, so the disable hook comes before the
    // dispose hook.
    EXPECT_EQ(journal, (Names_{"OnDisableFeet", "OnDisposeShoes"}));
}

TEST_F(ElementTest, AClassWithoutMarkedOperationsHasEmptyLists) {
    Plain& plain = ActiveScene().CreateObject("plain").AddComponent<Plain>();
    // Counts through the phases by number, which relies on their values running from 0 to
    // kSubscribeSettingsCount - 1 without gaps.
    for (int i = 0; i < kSubscribeSettingsCount; ++i) {
        EXPECT_TRUE(
            plain.GetController()->GetMethodNames(static_cast<SubscribeSettings>(i)).empty());
    }
    Frame();  // phase calls do nothing
}

TEST_F(ElementTest, AMarkedOperationWhoseNameLacksItsPhaseFailsTheConstruction) {
    using Method = Attributes::SubscribeToMainMethodAttribute;
    // The table's functions take the base class, hence the cast down to Misnamed. They are there
    // to fill the entry; the constructor is expected to throw before a phase could call them.
    const auto jump = [](ElementPartial& e) { static_cast<Misnamed&>(e).Jump(); };
    const auto legs = [](ElementPartial& e) { static_cast<Misnamed&>(e).UpdateLegs(); };
    const Method noPhaseName[] = {{"Jump", SubscribeSettings::Update, jump}};
    const Method otherPhase[] = {{"UpdateLegs", SubscribeSettings::Init, legs}};
    const std::pair<std::span<const Method>, const char*> cases[] = {
        {noPhaseName, "Partial subscribe match didn't found in method - Jump"},
        {otherPhase, "Partial subscribe match didn't found in method - UpdateLegs"},
    };
    for (const auto& [methods, message] : cases) {
        PartialDeclarations::Declare(Misnamed::StaticType(), methods);
        // Built outside the try block: the element itself must construct without an error, and the
        // throw is expected from the controller below.
        Misnamed misnamed;
        try {
            PartialController controller(misnamed);
            // Records the failure without leaving the loop, so the other table is still tried.
            ADD_FAILURE() << "expected an error: " << message;
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
    // Declarations are static and outlast this case, so the bad table is replaced by an empty one
    // for whatever runs later.
    PartialDeclarations::Declare(Misnamed::StaticType(), {});
}

TEST_F(ElementTest, ThePlayersPhaseListsAreTheCharactersWithItsOwnEffectsHook) {
    Player player;
    const PartialController controller(player);
    // Names all eleven phases, including the empty Start, so a hook added to any phase of the
    // player has to be entered here. The order within a list counts too, because vectors are
    // compared element by element.
    const std::pair<SubscribeSettings, Names_> expected[] = {
        {SubscribeSettings::Init,
         {"InitCandy", "InitParts", "InitPath", "InitPhysics", "InitSettings", "InitStates"}},
        {SubscribeSettings::Reset,
         {"ResetAnimations", "ResetCandy", "ResetFinish", "ResetInteractions", "ResetMovement",
          "ResetPhysics", "ResetSpeed", "ResetStates"}},
        {SubscribeSettings::Subscribe, {"SubscribeEffects"}},
        {SubscribeSettings::Unsubscribe, {"UnsubscribeEffects"}},
        {SubscribeSettings::OnEnable, {"OnEnableEffects"}},
        {SubscribeSettings::OnDisable, {"OnDisableEffects"}},
        {SubscribeSettings::OnDispose, {"OnDisposeCandy"}},
        {SubscribeSettings::Update,
         {"UpdateAnimations", "UpdateCandy", "UpdateGround", "UpdateSpeed", "UpdateStates"}},
        {SubscribeSettings::FixedUpdate, {"FixedUpdateMovements"}},
        {SubscribeSettings::Start, {}},
        {SubscribeSettings::LateUpdate, {"LateUpdateCandy"}},
    };
    for (const auto& [phase, names] : expected) {
        // The phase is cast to a number so that a failure message shows which list differed.
        EXPECT_EQ(Names(controller, phase), names) << static_cast<int>(phase);
    }
}

}  // namespace
}  // namespace Quoriel::Application::Entities
