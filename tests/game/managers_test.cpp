// The managers' subscriptions: Initialize subscribes once however often it runs, and a reset ends
// every subscription it made, so the next Initialize starts from the same lists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appframe/events.h"
#include "framework/managers/canvas_manager.h"
#include "framework/managers/tweens_manager.h"
#include "game/events.h"
#include "game/managers/characters_manager.h"
#include "game/managers/currency_manager.h"
#include "game/managers/elements_manager.h"
#include "game/managers/environment_manager.h"
#include "game/managers/game_scene_manager.h"
#include "game/managers/generation_manager.h"
#include "game/managers/input_manager.h"
#include "game/managers/schemes_manager.h"

namespace Quoriel::Application {
namespace {

namespace M = Managers;
using FrameEvents = Quoriel::Events;

// Checks a table of managers for balanced subscriptions, using nothing but the number of listeners
// on each event. Every row pairs a manager's static Initialize and ResetForTests with the events
// it is expected to subscribe to, and the one parameterized test runs the same sequence of calls
// for each row. All counts are compared with those taken at the start of the run, so listeners
// from elsewhere do no harm. An event that a row does not list is not checked, so a new
// subscription in a manager needs an entry in its row too.
struct ManagerCase {
    std::string name;
    // Static member functions convert to plain function pointers, so a row needs no manager
    // object.
    void (*initialize)();
    void (*reset)();
    // The events it subscribes to.
    std::vector<const IEvent*> events;
};

// GoogleTest prints a failing parameter through this operator; without it the message would show
// the raw bytes of the struct. It is found through the type's own namespace, so it has to stay
// beside ManagerCase.
std::ostream& operator<<(std::ostream& out, const ManagerCase& c) {
    return out << c.name;
}

// Keeps the order of the events: the number at position i belongs to events[i], which the test's
// loop relies on. For the Generation row the result is the count of PreReset followed by that of
// Reset.
std::vector<std::size_t> Counts(const std::vector<const IEvent*>& events) {
    std::vector<std::size_t> counts;
    for (const IEvent* event : events) {
        counts.push_back(event->Count());
    }
    return counts;
}

// Has no set-up of its own, so the managers are initialized without booting a game.
class ManagerSubscriptionsTest : public ::testing::TestWithParam<ManagerCase> {};

TEST_P(ManagerSubscriptionsTest, ResetEndsWhatInitializeSubscribed) {
    const ManagerCase& c = GetParam();
    // Taken rather than assumed to be zero, since the events are shared by the whole process.
    const std::vector<std::size_t> before = Counts(c.events);

    c.initialize();
    const std::vector<std::size_t> subscribed = Counts(c.events);
    for (std::size_t i = 0; i < c.events.size(); ++i) {
        // Asks for more than before, not for exactly one more, so a manager may subscribe to an
        // event several times. The checks after it then hold the exact numbers fixed.
        EXPECT_GT(subscribed[i], before[i]) << c.events[i]->Name() << " (event " << i << ")";
    }
    // Fails for an Initialize that subscribes blindly, as each listener would then be called twice
    // per event.
    c.initialize();
    EXPECT_EQ(Counts(c.events), subscribed) << "a second Initialize subscribes nothing more";

    c.reset();
    EXPECT_EQ(Counts(c.events), before);
    // Catches a reset that removes the subscriptions but still counts the manager as initialized:
    // this call would then do nothing, and the counts would stay at their starting values.
    c.initialize();
    EXPECT_EQ(Counts(c.events), subscribed) << "after a reset Initialize subscribes again";
    // Leaves the lists as they were found for the next row; PreReset, for one, is used by
    // Elements, Generation and Currency alike.
    c.reset();
    EXPECT_EQ(Counts(c.events), before);
}

// The lambda at the end makes the row's name part of the test's name, so names must be unique and
// consist of letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(
    Managers, ManagerSubscriptionsTest,
    ::testing::Values(ManagerCase{"Input",
                                  &M::InputManager::Initialize,
                                  &M::InputManager::ResetForTests,
                                  {&FrameEvents::Update}},
                      ManagerCase{"Elements",
                                  &M::ElementsManager::Initialize,
                                  &M::ElementsManager::ResetForTests,
                                  {&FrameEvents::PreReset}},
                      ManagerCase{"Characters",
                                  &M::CharactersManager::Initialize,
                                  &M::CharactersManager::ResetForTests,
                                  {&FrameEvents::PostReset}},
                      ManagerCase{"Generation",
                                  &M::GenerationManager::Initialize,
                                  &M::GenerationManager::ResetForTests,
                                  {&FrameEvents::PreReset, &FrameEvents::Reset}},
                      ManagerCase{"Currency",
                                  &M::CurrencyManager::Initialize,
                                  &M::CurrencyManager::ResetForTests,
                                  {&FrameEvents::ApplicationLoaded, &FrameEvents::PreReset,
                                   &FrameEvents::LevelFinished}},
                      ManagerCase{"Schemes",
                                  &M::SchemesManager::Initialize,
                                  &M::SchemesManager::ResetForTests,
                                  {&FrameEvents::Reset, &Events::SchemeSettingsChanged}},
                      ManagerCase{"Environment",
                                  &M::EnvironmentManager::Initialize,
                                  &M::EnvironmentManager::ResetForTests,
                                  {&FrameEvents::PostReset, &FrameEvents::Update,
                                   &Events::SettingsChanged, &FrameEvents::ApplicationFinished}},
                      ManagerCase{"Scene",
                                  &M::SceneManager::Initialize,
                                  &M::SceneManager::ResetForTests,
                                  {&FrameEvents::ApplicationStarted}},
                      ManagerCase{"Canvas",
                                  &Quoriel::Managers::CanvasManager::Initialize,
                                  &Quoriel::Managers::CanvasManager::ResetForTests,
                                  {&FrameEvents::DirectorStarted}},
                      ManagerCase{
                          "Tweens",
                          &Quoriel::Managers::TweensManager::Initialize,
                          &Quoriel::Managers::TweensManager::ResetForTests,
                          {&FrameEvents::ApplicationPaused, &FrameEvents::ApplicationResumed}}),
    [](const ::testing::TestParamInfo<ManagerCase>& info) { return info.param.name; });

}  // namespace
}  // namespace Quoriel::Application
