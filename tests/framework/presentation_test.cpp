/*
 * Checks the timed show and hide phases of a presentation, the press handling of a button, and a
 * text filled from a template. Sheet logs each phase callback before passing it on to the base
 * class, so a test can compare the whole order of events after stepping time. The two fixtures
 * advance the scene and then the tweens in steps of 0.05 seconds and clear the static tween system
 * around each test. The button fixture also subscribes a counter to three shared events and has to
 * remove it again.
 */
#include <gtest/gtest.h>

#include "appframe/base_ui_state_machine.h"
#include "appframe/entity_hooks.h"
#include "appframe/presentation.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_text.h"
#include "entities/button.h"
#include "entities/text.h"
#include "support/scene_fixture.h"

namespace Quoriel {
namespace {

// Written by the Sheet callbacks and by the actions that tests pass to Show and Hide, so both
// appear in one sequence.
std::vector<std::string> journal;

// A presentation that records its phases.
struct Sheet : Presentations::Presentation {
    FLOSS_OBJECT(Sheet, Presentations::Presentation, "Tests.Presentations.Sheet")
public:
    // Tests switch this off to have the next Show refused.
    bool available = true;
    bool IsShowAvailable() const override { return available; }
    // Logs before calling the base, so anything the base sets off in turn is written after this
    // entry. The other three phase callbacks do the same.
    void OnStartShowing() override {
        journal.push_back("start showing");
        Presentation::OnStartShowing();
    }
    void OnFinishShowing() override {
        journal.push_back("finish showing");
        Presentation::OnFinishShowing();
    }
    void OnStartHiding() override {
        journal.push_back("start hiding");
        Presentation::OnStartHiding();
    }
    void OnFinishHiding() override {
        journal.push_back("finish hiding");
        Presentation::OnFinishHiding();
    }
    void OnDispose() override { journal.push_back("dispose"); }
};

// Builds a sheet with a button below it, because the button's interactable state is how the tests
// see the lock that a phase puts on its content.
class PresentationTest : public engine::testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        journal.clear();
        engine::Tweens::Clear();
        engine::Tweens::Init();
    }
    void TearDown() override {
        // The scene is torn down while the tweens still exist, and they are cleared after it.
        SceneTest::TearDown();
        engine::Tweens::Clear();
    }
    // A sheet with a button below it, started hidden as after its first frame.
    Sheet& MakeSheet(float show, float hide) {
        engine::SceneObject& o = ActiveScene().CreateObject("sheet");
        Sheet& s = o.AddComponent<Sheet>();
        // Both times are set before the first frame and before any Show or Hide can read them.
        s.showingAnimationTime = show;
        s.hidingAnimationTime = hide;
        engine::SceneObject& b = ActiveScene().CreateObject("button", &o.GetTransform());
        button = &b.AddComponent<Entities::Button>();
        // One frame lets the new components start; whatever that logs is dropped next, so each
        // test begins with an empty journal.
        Run(0.05f);
        journal.clear();
        return s;
    }
    // The small margin absorbs rounding: ten additions of 0.05f may land just below 0.5, and
    // without it Run(0.5f) could take an eleventh frame.
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
            Frame(0.05f);
            engine::Tweens::Update(0.05f, 0.05f);
        }
    }
    // Set by MakeSheet and null until then.
    Entities::Button* button = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(PresentationTest, ShowAndHideWithPhasesAndActions) {
    Sheet& s = MakeSheet(0.5f, 0.2f);
    EXPECT_FALSE(s.Owner().ActiveSelf()) << "presentations start hidden";
    // Not even the action runs in this case, unlike Show on a shown presentation further down.
    s.Hide([] { journal.push_back("hide action"); });
    EXPECT_TRUE(journal.empty()) << "hiding a hidden presentation does nothing";

    s.Show([] { journal.push_back("show action"); });
    // No frame has passed since Show, so the first phase callback runs inside the call itself.
    EXPECT_EQ(journal, (Lines{"start showing"}));
    EXPECT_FALSE(button->IsInteractable()) << "locked during the show phase";
    Run(0.5f);
    // The action comes after the finishing callback, so it can rely on the phase being over.
    EXPECT_EQ(journal, (Lines{"start showing", "finish showing", "show action"}));
    EXPECT_TRUE(button->IsInteractable());

    journal.clear();
    s.Show([] { journal.push_back("again"); });
    EXPECT_EQ(journal, (Lines{"again"})) << "showing a shown one only runs the action";

    journal.clear();
    s.Hide([] { journal.push_back("hide action"); });
    // Five frames cover the 0.2 second hide with one to spare.
    Run(0.25f);
    // The dispose falls between the end of the hide and its action, so the action meets a
    // presentation that is already disposed.
    EXPECT_EQ(journal, (Lines{"start hiding", "finish hiding", "dispose", "hide action"}));
    EXPECT_FALSE(s.Owner().ActiveSelf());
}

TEST_F(PresentationTest, ShowDuringAHideEndsItAtOnceWithoutItsAction) {
    // Showing is instant and hiding takes half a second, so the second Show below arrives in the
    // middle of a hide.
    Sheet& s = MakeSheet(0.0f, 0.5f);
    s.Show();
    journal.clear();
    s.Hide([] { journal.push_back("hide action"); });
    Run(0.1f);
    bool shownActionRan = false;
    s.Show([&] { shownActionRan = true; });
    EXPECT_TRUE(shownActionRan) << "an instant phase runs the action before Show returns";
    // Runs well past the time when the interrupted hide would have ended; had its end not been
    // cancelled, more entries would follow.
    Run(1.0f);
    // "start hiding" stands twice because Show ends the running hide by going through an instant
    // one from its start. The hide then finishes and disposes, but "hide action" is missing, and
    // the showing phases follow.
    EXPECT_EQ(journal, (Lines{"start hiding", "start hiding", "finish hiding", "dispose",
                              "start showing", "finish showing"}));
    EXPECT_TRUE(s.IsCreated());
    EXPECT_TRUE(s.Owner().ActiveSelf());
}

TEST_F(PresentationTest, HideDuringAShowCancelsItsEndAndUnlocksOnlyWhenDisposed) {
    Sheet& s = MakeSheet(0.5f, 0.3f);
    s.Show();
    Run(0.2f);
    // Comes 0.2 seconds into a 0.5 second show, so the end of that show is still pending.
    s.Hide();
    EXPECT_FALSE(button->IsInteractable());
    // Brings the hide to 0.2 of its 0.3 seconds. The unlock that belongs to the end of the show
    // must not happen in between.
    Run(0.2f);
    EXPECT_FALSE(button->IsInteractable()) << "still locked while hiding";
    // By now 0.9 seconds have passed since Show, so "finish showing" would be in the journal if it
    // had not been cancelled.
    Run(0.5f);
    EXPECT_EQ(journal, (Lines{"start showing", "start hiding", "finish hiding", "dispose"}))
        << "the show phase never finished";
    EXPECT_TRUE(button->IsInteractable());
}

TEST_F(PresentationTest, AnUnavailablePresentationStaysHidden) {
    // With zero times a Show that was let through would finish at once and run its action, so the
    // checks below need no frames.
    Sheet& s = MakeSheet(0.0f, 0.0f);
    s.available = false;
    bool ran = false;
    s.Show([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_FALSE(s.IsCreated());
    EXPECT_TRUE(journal.empty());
}

// Sets up a button with an image as its graphic and counts the down, up and click events together,
// so a test can tell how many of them a gesture raised.
class ButtonTest : public engine::testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        InstallFrameEntityHooks();
        engine::Tweens::Clear();
        engine::Tweens::Init();
        engine::SceneObject& o = ActiveScene().CreateObject("button");
        image = &o.AddComponent<engine::Image>();
        b = &o.AddComponent<Entities::Button>();
        b->targetGraphic = *image;
        b->pressedColor = engine::Color(0, 0, 0, 1);
        // The colour changes at once, so tests can read it right after a press; the cancel test
        // sets a longer fade for itself.
        b->fadeDuration = 0.0f;
        // These events are shared by the whole program and outlive the fixture, so TearDown takes
        // the same subscriber off each of them.
        for (auto* e : {&Events::ButtonDown, &Events::ButtonUp, &Events::ButtonClicked}) {
            *e += record;
        }
        // The counter is static and keeps its value from one test to the next unless it is reset.
        events = 0;
        Frame();
    }
    void TearDown() override {
        for (auto* e : {&Events::ButtonDown, &Events::ButtonUp, &Events::ButtonClicked}) {
            *e -= record;
        }
        SceneTest::TearDown();
        engine::Tweens::Clear();
    }
    // Takes a number of frames, not seconds as in the presentation fixture.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            Frame(0.05f);
            engine::Tweens::Update(0.05f, 0.05f);
        }
    }
    engine::PointerEventData data;
    engine::Image* image = nullptr;
    Entities::Button* b = nullptr;
    // Static because Count, which the subscriber holds as a plain function, has no fixture object
    // to work on.
    static inline int events = 0;
    static void Count() { ++events; }
    Event<>::Subscriber record{&ButtonTest::Count};
};

TEST_F(ButtonTest, ANonInteractableButtonFollowsThePointerButDoesNothing) {
    b->DisableInteractions();
    b->OnPointerDown(data);
    // Active means that the pointer is down on the button, pressed that the button reacts to it;
    // when locked, the first holds without the second.
    EXPECT_TRUE(b->IsActive());
    EXPECT_FALSE(b->IsPressed());
    b->OnPointerUp(data);
    b->OnPointerClick(data);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(image->GetColor(), engine::Color::White());

    b->EnableInteractions();
    b->OnPointerDown(data);
    EXPECT_EQ(image->GetColor(), engine::Color(0, 0, 0, 1));
    int moves = 0;
    b->pointerMove.AddListener([&] { ++moves; });
    Run(2);
    // A held button reports one move per frame even though no pointer event arrives in between.
    EXPECT_EQ(moves, 2);
    // Locked while pressed: still active until the pointer comes up, but no more moves.
    b->DisableInteractions();
    Run(2);
    EXPECT_EQ(moves, 2);
    EXPECT_TRUE(b->IsActive());
    // The one event is the ButtonDown from the second press; locking the button raises none, and
    // the pointer has not come up yet.
    EXPECT_EQ(events, 1);
}

TEST_F(ButtonTest, AnUpScaleAnimationReplacesARunningDownOne) {
    // The pairs are a target scale and a time: up to 2 in one second, and back to 1 in 0.2
    // seconds.
    b->buttonScale.onPointerDown = {2.0f, 1.0f};
    b->buttonScale.onPointerUp = {1.0f, 0.2f};
    b->OnPointerDown(data);
    // Four frames are 0.2 seconds, a fifth of the way through the press animation.
    Run(4);
    const float midway = b->GetScaleX();
    EXPECT_GT(midway, 1.0f);
    EXPECT_LT(midway, 2.0f);
    b->OnPointerUp(data);
    // Half a second is enough for the release to end, and a press animation still running would by
    // then pull the scale away from 1.
    Run(10);
    EXPECT_NEAR(b->GetScaleX(), 1.0f, 1e-4f) << "the down animation did not come back";
    EXPECT_EQ(b->GetTweens().size(), 1u) << "the stopped one is no longer tracked";
}

TEST_F(ButtonTest, LosingTheFocusWhilePressedPutsTheButtonBackToRest) {
    b->buttonScale.onPointerDown = {2.0f, 1.0f};
    b->OnPointerDown(data);
    Run(3);
    b->OnFocusChanged(false);
    EXPECT_FALSE(b->IsPressed());
    // Read without stepping a frame: the scale is put back directly and not animated.
    EXPECT_EQ(b->GetScaleX(), 1.0f);
    EXPECT_EQ(image->GetColor(), engine::Color::White());
    // Five more frames would show a scale above 1 if the press tween were still writing to it.
    Run(5);
    EXPECT_EQ(b->GetScaleX(), 1.0f) << "the press animation was stopped";
}

// A press cut short without the focus going (another element took the pointer) is back at rest
// too: the press animation and the colour fade stop where the press left them.
TEST_F(ButtonTest, ACancelledPressPutsTheButtonBackToRest) {
    b->buttonScale.onPointerDown = {2.0f, 1.0f};
    // A slow fade keeps the colour in motion when the press is cancelled, so there is a running
    // fade to stop as well.
    b->fadeDuration = 1.0f;
    b->OnPointerDown(data);
    Run(3);
    // Makes sure that the press has moved the scale, since otherwise finding it at 1 afterwards
    // would prove nothing.
    ASSERT_GT(b->GetScaleX(), 1.0f);
    b->OnPointerCancel(data);
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(b->GetScaleX(), 1.0f);
    EXPECT_EQ(image->GetColor(), engine::Color::White());
    Run(5);
    EXPECT_EQ(b->GetScaleX(), 1.0f) << "the press animation was stopped";
    EXPECT_EQ(image->GetColor(), engine::Color::White()) << "the colour fade was stopped";
}

// Focus loss cancels the press, and the router and the focus hook reach the button in either
// order: the release path (up callbacks, content back, ButtonUp) runs once per press.
TEST_F(ButtonTest, ACancelledPressRunsTheReleasePathOnce) {
    engine::SceneObject& content = ActiveScene().CreateObject("label", &b->GetTransform());
    // Set before the press, which is when the content is shifted.
    b->contentOffset = glm::vec3(0, -5, 0);
    int ups = 0;
    b->pointerUp.AddListener([&] { ++ups; });
    // Cancel first comes up again after focus first, so a round also starts from what the other
    // order left behind.
    for (bool focusFirst : {false, true, false}) {
        SCOPED_TRACE(focusFirst ? "focus first" : "cancel first");
        events = 0;
        ups = 0;
        b->OnPointerDown(data);
        EXPECT_EQ(content.GetTransform().LocalPosition(), glm::vec3(0, -5, 0));
        if (focusFirst) {
            b->OnFocusChanged(false);
            b->OnPointerCancel(data);
        } else {
            b->OnPointerCancel(data);
            b->OnFocusChanged(false);
        }
        EXPECT_EQ(ups, 1);
        // A second release would make three, and so would a click, which a cancelled press must
        // not raise.
        EXPECT_EQ(events, 2) << "ButtonDown and one ButtonUp";
        EXPECT_FALSE(b->IsPressed());
        EXPECT_FALSE(b->IsActive());
        // Moving the content back twice would leave it at plus 5, so this also catches a release
        // that ran again.
        EXPECT_EQ(content.GetTransform().LocalPosition(), glm::vec3(0.0f))
            << "the content is back where it was";
        // Gives the focus back, because both orders took it away and the next round presses again.
        b->OnFocusChanged(true);
    }
}

TEST(TextTest, SetDataFillsTheTemplateAndKeepsIt) {
    // There is no fixture here, so the test loads a scene itself and clears it at the end.
    engine::Scene::Load("Text", 0);
    auto& o = engine::Scene::Active().CreateObject("counter");
    o.AddComponent<engine::UIText>();
    auto& text = o.AddComponent<Entities::Text>();
    text.SetText("Level {0} of {1}");
    text.SetData(std::vector<int>{7});
    // One value fills {0}; {1} has no value and stays in the text as written.
    EXPECT_EQ(text.GetValue(), "Level 7 of {1}");
    text.SetData(std::vector<std::string>{"8", "9"});
    // The second call fills the kept template and not the shown text. "Level 7 of {1}" no longer
    // has a {0}, so filling that would leave the 7 in place.
    EXPECT_EQ(text.GetValue(), "Level 8 of 9");
    EXPECT_EQ(text.parameter, "Level {0} of {1}");
    engine::Scene::Active().Clear();
}

}  // namespace
}  // namespace Quoriel
