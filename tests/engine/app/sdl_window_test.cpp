// The window backend on SDL's offscreen video driver: events in, input and notifications out.
#include "engine/app/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "engine/app/application.h"
#include "engine/core/time.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "support/gl_window.h"
#include "support/scene_fixture.h"

namespace engine {
namespace {

// Notes the platform notifications it receives.
class Notes : public Component {
    // FLOSS_OBJECT takes the class, its base and a type name; the prefix Tests.Window keeps the
    // name apart from types of other test files.
    FLOSS_OBJECT(Notes, Component, "Tests.Window.Notes")

public:
    std::vector<std::string> seen;
    void OnFocusChanged(bool focused) override { seen.push_back(focused ? "focus" : "blur"); }
    void OnPauseChanged(bool paused) override { seen.push_back(paused ? "pause" : "resume"); }
    void OnQuit() override { seen.push_back("quit"); }
};

class SdlWindowTest : public testing::SceneTest {
protected:
    static void SetUpTestSuite() { window_ = testing::GlWindow(100, 200, &why_); }
    void SetUp() override {
        SceneTest::SetUp();
        if (!window_) {
            GTEST_SKIP() << why_;
        }
        window_->PumpEvents();  // whatever opening the window queued
        std::vector<InputEvent> drop;
        window_->Poll(0, drop);
        Application::ResetQuit();
    }
    void TearDown() override {
        Application::ResetQuit();
        SceneTest::TearDown();
    }
    std::vector<InputEvent> Events() {
        window_->PumpEvents();
        std::vector<InputEvent> out;
        window_->Poll(1, out);
        return out;
    }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT,
                           Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
            e.button.which = which;
        }
        return e;
    }
    static SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        return e;
    }
    static SDL_Event Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return e;
    }

    static SdlWindow* window_;  // never closed, see support/gl_window.h
    static std::string why_;
};

SdlWindow* SdlWindowTest::window_ = nullptr;
std::string SdlWindowTest::why_;

TEST_F(SdlWindowTest, OpensWithAGlRendererAndSetsTheScreenSize) {
    EXPECT_EQ(window_->VideoDriver(), "offscreen");
    EXPECT_EQ(window_->DrawableWidth(), 100);
    EXPECT_EQ(window_->DrawableHeight(), 200);
    EXPECT_EQ(Screen::Width(), 100);
    EXPECT_EQ(Screen::Height(), 200);
    EXPECT_TRUE(RenderSystem::HasGpu());
}

TEST_F(SdlWindowTest, MouseTouchAndKeysBecomeInputFromTheBottomLeft) {
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    Push(Mouse(SDL_MOUSEMOTION, 30, 40));
    Push(Mouse(SDL_MOUSEBUTTONUP, 30, 40));
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT));                    // not the pointer
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));  // made from touch
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // SDL gives finger positions as fractions of the window from the top left: 0.25 * 100 = 25
    // across and (1 - 0.75) * 200 = 50 up from the bottom. Finger 4 is expected as touch 5, while
    // the mouse has touch 0.
    finger.tfinger.fingerId = 4;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.75f;
    Push(finger);
    finger.type = SDL_FINGERUP;
    Push(finger);
    Push(Key(SDL_KEYDOWN, SDLK_SPACE));
    Push(Key(SDL_KEYDOWN, SDLK_SPACE, 1));  // held down: no new press
    Push(Key(SDL_KEYDOWN, SDLK_a));         // not a game key
    Push(Key(SDL_KEYUP, SDLK_SPACE));
    Push(Key(SDL_KEYDOWN, SDLK_ESCAPE));

    using K = InputEvent::Kind;
    struct Expected {
        K kind;
        glm::vec2 position;
        int touch;
        int key;
    };
    // Twelve events go in and eight come out: the right button, the mouse press made from touch,
    // the key repeat and the A key leave nothing. Mouse y is flipped against the height of 200, so
    // 20 becomes 180 and 40 becomes 160.
    const Expected expected[] = {
        {K::PointerDown, {10, 180}, 0, 0},
        {K::PointerMove, {30, 160}, 0, 0},
        {K::PointerUp, {30, 160}, 0, 0},
        {K::PointerDown, {25, 50}, 5, 0},
        {K::PointerUp, {25, 50}, 5, 0},
        {K::KeyDown, {0, 0}, 0, static_cast<int>(Key::Space)},
        {K::KeyUp, {0, 0}, 0, static_cast<int>(Key::Space)},
        {K::KeyDown, {0, 0}, 0, static_cast<int>(Key::Escape)},
    };
    const std::vector<InputEvent> got = Events();
    // This has to be an ASSERT, since the loop below indexes expected by the size of got.
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, expected[i].kind);
        EXPECT_EQ(got[i].position, expected[i].position);
        EXPECT_EQ(got[i].touchId, expected[i].touch);
        EXPECT_EQ(got[i].key, expected[i].key);
    }
    EXPECT_TRUE(Events().empty());  // handed over once
}

TEST_F(SdlWindowTest, WindowEventsBecomeFocusPauseAndQuitNotifications) {
    auto& notes = ActiveScene().CreateObject("notes").AddComponent<Notes>();
    Frame();  // running components get the notifications
    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    Push(Window(SDL_WINDOWEVENT_MINIMIZED));
    Push(Window(SDL_WINDOWEVENT_RESTORED));
    Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(window_->PumpEvents());
    EXPECT_EQ(notes.seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));

    // Closing the window ends the run, with the quit notification.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    const long frames = window_->Run(10, 1.0f / 60.0f);
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(Application::IsQuitRequested());
    EXPECT_EQ(notes.seen.back(), "quit");
}

// Pushes `event` from SDL's timer thread after `ms`, as a window manager would while Run waits.
void PushLater(Uint32 ms, SDL_Event event) {
    // Static because the timer fires on another thread after this function has returned. There is
    // a single slot, so a second call must wait until the first event has been pushed.
    static SDL_Event later;
    later = event;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0) << SDL_GetError();
    ASSERT_NE(SDL_AddTimer(
                  ms,
                  [](Uint32, void*) -> Uint32 {
                      SDL_PushEvent(&later);
                      // Returning 0 stops the timer, so the event is pushed once.
                      return 0;
                  },
                  nullptr),
              0)
        << SDL_GetError();
}

// A window in the background plays no frames, and the time it spent there does not reach the
// frame after it comes back; closing it while away still ends the run.
TEST_F(SdlWindowTest, AWindowWithoutFocusStandsStillUntilItComesBack) {
    auto& notes = ActiveScene().CreateObject("notes").AddComponent<Notes>();
    std::vector<float> deltas;
    const auto start = std::chrono::steady_clock::now();
    const long ran = window_->Run(4, 0.0f, [&](long) {
        deltas.push_back(Time::UnscaledDeltaTime());
        if (deltas.size() == 2) {
            Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
            PushLater(300, Window(SDL_WINDOWEVENT_FOCUS_GAINED));
        }
        return true;
    });
    const float away =
        std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(ran, 4);
    EXPECT_EQ(notes.seen, (std::vector<std::string>{"blur", "focus"}));
    // SDL's timers count whole milliseconds: the focus may come back a little before 0.3 s.
    EXPECT_GE(away, 0.29f) << "it waited for the focus";
    ASSERT_EQ(deltas.size(), 4u);
    EXPECT_LT(deltas[2], 0.2f) << "the time away (0.3 s) is not played";

    Push(Window(SDL_WINDOWEVENT_MINIMIZED));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    PushLater(50, quit);
    EXPECT_EQ(window_->Run(4, 1.0f / 60.0f), 0);
    EXPECT_TRUE(Application::IsQuitRequested());
    EXPECT_EQ(notes.seen.back(), "quit");
    Push(Window(SDL_WINDOWEVENT_RESTORED));
    window_->PumpEvents();
}

// A window that opens behind another shows its first frame at once, then stands still until the
// focus comes.
TEST_F(SdlWindowTest, AWindowOpenedWithoutFocusShowsItsFirstFrameBeforeStandingStill) {
    std::vector<float> shownAt;
    bool firstShown = false;
    window_->onFirstFrameShown = [&] { firstShown = true; };
    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    PushLater(300, Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    const auto start = std::chrono::steady_clock::now();
    const long ran = window_->Run(2, 1.0f / 60.0f, [&](long) {
        shownAt.push_back(
            std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count());
        return true;
    });
    window_->onFirstFrameShown = nullptr;
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(firstShown);
    ASSERT_EQ(shownAt.size(), 2u);
    EXPECT_LT(shownAt[0], 0.2f) << "the first frame does not wait for the focus";
    EXPECT_GE(shownAt[1], 0.29f) << "the second one does";
}

TEST_F(SdlWindowTest, RunPlaysFixedFramesAndCallsBackBeforeEachIsShown) {
    std::vector<long> frames;
    // The frame count goes on across tests, so the expected numbers are relative to its value
    // here.
    const int64_t start = Time::FrameCount();
    // What waits for the first frame runs once it is shown, after its callback.
    window_->onFirstFrameShown = [&] { frames.push_back(-1); };
    const long ran = window_->Run(3, 1.0f / 60.0f, [&](long frame) {
        frames.push_back(frame);
        return true;
    });
    // The window outlives this test, and the callback holds a reference to the local vector, so it
    // must be removed before that vector is gone.
    window_->onFirstFrameShown = nullptr;
    EXPECT_EQ(ran, 3);
    // The -1 marks the first-frame hook: it comes after the callback of frame start + 1 and does
    // not come again for the two later frames.
    EXPECT_EQ(frames, (std::vector<long>{start + 1, -1, start + 2, start + 3}));
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f / 60.0f);
    // The callback can stop the run, and so can the application.
    EXPECT_EQ(window_->Run(5, 1.0f / 60.0f, [](long) { return false; }), 1);
    Application::Quit();
    EXPECT_EQ(window_->Run(5, 1.0f / 60.0f), 0);
}

// A start-up's frames run back to back whatever the frame rate asks, and only some are drawn
// and shown (the first always); a fixed-time run still shows every frame.
TEST_F(SdlWindowTest, LoadingFramesRunUnpacedAndOnlySomeAreShown) {
    const int fps = Application::TargetFrameRate();
    Application::SetTargetFrameRate(20);  // paced, 100 frames would take 5 s
    const int64_t start = Time::FrameCount();
    std::vector<long> shown;
    const auto note = [&](long frame) {
        shown.push_back(frame);
        return true;
    };
    long ran = 0;
    float took = 0.0f;
    {
        const Application::LoadingScope loading;
        EXPECT_TRUE(Application::IsLoading());
        const auto before = std::chrono::steady_clock::now();
        ran = window_->Run(100, 0.0f, note);
        took = std::chrono::duration<float>(std::chrono::steady_clock::now() - before).count();
    }
    EXPECT_FALSE(Application::IsLoading());
    EXPECT_EQ(ran, 100);
    EXPECT_EQ(Time::FrameCount(), start + 100);
    EXPECT_LT(took, 2.5f) << "the frames waited for the frame rate";
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), start + 1) << "the first frame is shown";
    EXPECT_LT(shown.size(), 100u) << "every frame was drawn";

    shown.clear();
    {
        const Application::LoadingScope loading;
        EXPECT_EQ(window_->Run(3, 1.0f / 60.0f, note), 3);
    }
    EXPECT_EQ(shown, (std::vector<long>{start + 101, start + 102, start + 103}));
    Application::SetTargetFrameRate(fps);
}

TEST_F(SdlWindowTest, AResizedWindowResizesTheScreen) {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    ASSERT_NE(w, nullptr);
    SDL_SetWindowSize(w, 120, 90);
    window_->PumpEvents();
    EXPECT_EQ(Screen::Width(), 120);
    EXPECT_EQ(Screen::Height(), 90);
    // Back to the size from SetUpTestSuite, which other tests rely on when they compute positions
    // and check the screen.
    SDL_SetWindowSize(w, 100, 200);
    window_->PumpEvents();
    EXPECT_EQ(Screen::Height(), 200);
}

}  // namespace
}  // namespace engine
