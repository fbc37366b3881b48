#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/player_loop.h"
#include "engine/core/scene.h"
#include "engine/ui/pointer_events.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

std::vector<std::string> journal;

// Notes every event it receives as "object:event".
class Handler : public Component,
                public IPointerDownHandler,
                public IPointerUpHandler,
                public IPointerClickHandler,
                public IPointerEnterHandler,
                public IPointerExitHandler,
                public ISelectHandler,
                public IDeselectHandler,
                public IPointerCancelHandler {
    FLOSS_OBJECT(Handler, Component, "Tests.UI.Handler")

public:
    void Note(const char* what) { journal.push_back(Name() + ":" + what); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
    void OnSelect(PointerEventData&) override { Note("select"); }
    void OnDeselect(PointerEventData&) override { Note("deselect"); }
    void OnPointerCancel(PointerEventData&) override { Note("cancel"); }
};

// Takes only clicks.
class ClickOnly : public Component, public IPointerClickHandler {
    FLOSS_OBJECT(ClickOnly, Component, "Tests.UI.ClickOnly")

public:
    void OnPointerClick(PointerEventData&) override { journal.push_back(Name() + ":click"); }
};

using Lines = std::vector<std::string>;

class PointerRouterTest : public testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        journal.clear();
        canvas = &MakeCanvas();
    }

    // A box with an image and a handler; corner and size in canvas units (= pixels here).
    SceneObject& Button(SceneObject& parent, const std::string& name, glm::vec2 corner,
                        glm::vec2 size) {
        SceneObject& o = MakeBox(parent, name, corner, size);
        o.AddComponent<Handler>();
        return o;
    }
    void Down(glm::vec2 p, int id = 0) { Send(InputEvent::Kind::PointerDown, p, id); }
    void Up(glm::vec2 p, int id = 0) { Send(InputEvent::Kind::PointerUp, p, id); }
    void Move(glm::vec2 p, int id = 0) { Send(InputEvent::Kind::PointerMove, p, id); }
    void Send(InputEvent::Kind kind, glm::vec2 p, int id) {
        InputEvent e;
        e.kind = kind;
        e.position = p;
        e.touchId = id;
        PointerRouter::Instance().Route(e);
    }
    Lines Take() { return std::exchange(journal, {}); }

    SceneObject* canvas = nullptr;
};

TEST_F(PointerRouterTest, TopmostGraphicTakesThePress) {
    // a and b overlap in 50..100; b is the later sibling, so it is on top. c is a's child and
    // draws over a.
    SceneObject& a = Button(*canvas, "a", {0, 0}, {100, 100});
    Button(*canvas, "b", {50, 0}, {100, 100});
    Button(a, "c", {0, 0}, {20, 20});

    struct Case {
        glm::vec2 point;
        const char* expected;
    };
    const Case cases[] = {
        {{75, 50}, "b:down"},  {{25, 50}, "a:down"},   {{10, 10}, "c:down"},
        {{140, 90}, "b:down"}, {{100, 100}, "b:down"},
    };
    for (const Case& c : cases) {
        Down(c.point);
        Lines got = Take();
        ASSERT_FALSE(got.empty()) << c.point.x << "," << c.point.y;
        EXPECT_NE(std::find(got.begin(), got.end(), c.expected), got.end())
            << c.expected << " at " << c.point.x << "," << c.point.y;
        Up(c.point);
        Take();
    }
    // Nothing there: only the selection is dropped.
    Down({500, 500});
    Up({500, 500});
    EXPECT_EQ(Take(), (Lines{"b:deselect"}));
}

TEST_F(PointerRouterTest, WhatThePointerDoesNotFindFallsThrough) {
    SceneObject& a = Button(*canvas, "a", {0, 0}, {100, 100});
    SceneObject& b = Button(*canvas, "b", {0, 0}, {100, 100});
    auto pressOwner = [&]() -> std::string {
        Down({50, 50});
        Up({50, 50});
        Lines got = Take();
        for (const std::string& line : got) {
            if (line.ends_with(":down")) {
                return line.substr(0, line.find(':'));
            }
        }
        return "";
    };
    EXPECT_EQ(pressOwner(), "b");
    b.GetComponent<Image>()->SetRaycastTarget(false);
    EXPECT_EQ(pressOwner(), "a") << "not a raycast target";
    b.GetComponent<Image>()->SetRaycastTarget(true);
    b.GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(pressOwner(), "a") << "graphic disabled";
    b.GetComponent<Image>()->SetEnabled(true);
    b.SetActive(false);
    EXPECT_EQ(pressOwner(), "a") << "object inactive";
    b.SetActive(true);
    auto& group = b.AddComponent<CanvasGroup>();
    group.SetBlocksRaycasts(false);
    EXPECT_EQ(pressOwner(), "a") << "canvas group lets the pointer through";
    // A non-interactable group stops the pointer without acting: a is not reached either.
    group.SetBlocksRaycasts(true);
    group.SetInteractable(false);
    EXPECT_EQ(pressOwner(), "");
    group.SetInteractable(true);
    EXPECT_EQ(pressOwner(), "b");
    // A graphic outside its rect's bounds because of scale 0 is never found.
    b.GetTransform().SetLocalScale({0, 0, 1});
    EXPECT_EQ(pressOwner(), "a");
    (void)a;
}

TEST_F(PointerRouterTest, NearestHandlerOnOrAboveTheGraphicReceives) {
    SceneObject& button = Button(*canvas, "button", {100, 100}, {200, 100});
    // The label covers the button and has no handler of its own; an empty object in between.
    SceneObject& content = ActiveScene().CreateObject("content", &button.GetTransform());
    SceneObject& label = MakeBox(content, "label", {0, 0}, {200, 100});
    (void)label;
    Down({150, 150});
    Up({150, 150});
    EXPECT_EQ(Take(), (Lines{"button:enter", "button:select", "button:down", "button:up",
                             "button:click", "button:exit"}));

    // A handler that only takes clicks: the press goes to it, so the click does too.
    SceneObject& link = MakeBox(*canvas, "link", {500, 500}, {50, 50});
    link.AddComponent<ClickOnly>();
    Down({510, 510});
    Up({520, 520});
    EXPECT_EQ(Take(), (Lines{"button:deselect", "link:click"}));
}

TEST_F(PointerRouterTest, ClickOnlyWhenTheUpIsOverTheObjectThatTookTheDown) {
    Button(*canvas, "a", {0, 0}, {100, 100});
    Button(*canvas, "b", {200, 0}, {100, 100});

    struct Case {
        const char* what;
        std::vector<glm::vec2> path;  // down at the first point, moves, up at the last
        Lines expected;
    };
    const Case cases[] = {
        {"down and up on a",
         {{10, 10}, {20, 20}},
         {"a:enter", "a:select", "a:down", "a:up", "a:click", "a:exit"}},
        {"down on a, up on b",
         {{10, 10}, {210, 10}},
         {"a:enter", "a:down", "a:exit", "b:enter", "a:up", "b:exit"}},
        {"down on a, up on nothing",
         {{10, 10}, {150, 10}},
         {"a:enter", "a:down", "a:exit", "a:up"}},
        {"out and back in before the up",
         {{10, 10}, {150, 10}, {30, 30}},
         {"a:enter", "a:down", "a:exit", "a:enter", "a:up", "a:click", "a:exit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Down(c.path.front());
        for (size_t i = 1; i + 1 < c.path.size(); ++i) {
            Move(c.path[i]);
        }
        if (c.path.size() > 1) {
            Move(c.path.back());
        }
        Up(c.path.back());
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST_F(PointerRouterTest, EnterAndExitFollowTheMovingPointer) {
    PointerRouter::Instance().SetExitOnRelease(false);  // a hovering mouse
    SceneObject& a = Button(*canvas, "a", {0, 0}, {100, 100});
    Button(a, "child", {0, 0}, {50, 50});
    Button(*canvas, "b", {200, 0}, {100, 100});

    Move({500, 500});
    EXPECT_EQ(Take(), Lines{});
    Move({80, 80});
    EXPECT_EQ(Take(), (Lines{"a:enter"}));
    Move({90, 90});
    EXPECT_EQ(Take(), Lines{}) << "still over a";
    // Into a's child: the pointer is still inside a, so only the child is entered.
    Move({10, 10});
    EXPECT_EQ(Take(), (Lines{"child:enter"}));
    Move({80, 80});
    EXPECT_EQ(Take(), (Lines{"child:exit"}));
    Move({10, 10});
    Take();
    // Straight from the child to b: leave the child, then a, then enter b.
    Move({250, 50});
    EXPECT_EQ(Take(), (Lines{"child:exit", "a:exit", "b:enter"}));
    // A mouse stays over b after its button comes up.
    Down({250, 50});
    Up({250, 50});
    EXPECT_EQ(Take(), (Lines{"b:select", "b:down", "b:up", "b:click"}));
    Move({500, 500});
    EXPECT_EQ(Take(), (Lines{"b:exit"}));
}

TEST_F(PointerRouterTest, FocusLossCancelsThePressedHandler) {
    PointerRouter& router = PointerRouter::Instance();
    PlayerLoop::AddSystem(router);
    Button(*canvas, "a", {0, 0}, {100, 100});
    Down({10, 10});
    Take();
    PlayerLoop::NotifyFocus(false);
    EXPECT_EQ(Take(), (Lines{"a:cancel"}));
    // The press is over: its up is neither an up nor a click.
    Up({10, 10});
    EXPECT_EQ(Take(), (Lines{"a:exit"}));
    // Losing focus with nothing pressed sends nothing; the next press works as usual.
    PlayerLoop::NotifyFocus(false);
    PlayerLoop::NotifyFocus(true);
    Down({10, 10});
    Up({10, 10});
    EXPECT_EQ(Take(), (Lines{"a:enter", "a:down", "a:up", "a:click", "a:exit"}));
    PlayerLoop::RemoveSystem(router);
}

TEST_F(PointerRouterTest, SelectionMovesWithPresses) {
    Button(*canvas, "a", {0, 0}, {100, 100});
    Button(*canvas, "b", {200, 0}, {100, 100});
    auto press = [&](glm::vec2 p) {
        Down(p);
        Up(p);
        Lines selection;
        for (const std::string& line : Take()) {
            if (line.ends_with("select")) {
                selection.push_back(line);
            }
        }
        return selection;
    };
    EXPECT_EQ(press({10, 10}), (Lines{"a:select"}));
    EXPECT_EQ(press({20, 20}), Lines{}) << "already selected";
    EXPECT_EQ(press({210, 10}), (Lines{"a:deselect", "b:select"}));
    EXPECT_EQ(press({500, 500}), (Lines{"b:deselect"}));
    EXPECT_EQ(PointerRouter::Instance().Selected(), nullptr);
}

TEST_F(PointerRouterTest, HigherSortingOrderCanvasIsOnTop) {
    SceneObject& overlay = MakeCanvas("overlay", 10);
    Button(overlay, "popup", {0, 0}, {100, 100});
    // Made later, but on a canvas below.
    Button(*canvas, "screen", {0, 0}, {100, 100});
    Down({10, 10});
    Up({10, 10});
    EXPECT_EQ(Take().front(), "popup:enter");
    overlay.GetComponent<UICanvas>()->SetSortingOrder(-10);
    Down({10, 10});
    Up({10, 10});
    EXPECT_EQ(Take().front(), "screen:enter");
}

TEST_F(PointerRouterTest, FingersAreRoutedSeparatelyUnlessMultiTouchIsOff) {
    Button(*canvas, "a", {0, 0}, {100, 100});
    Button(*canvas, "b", {200, 0}, {100, 100});
    Down({10, 10}, 0);
    Down({210, 10}, 1);
    Up({10, 10}, 0);
    Up({210, 10}, 1);
    EXPECT_EQ(Take(), (Lines{"a:enter", "a:select", "a:down", "b:enter", "a:deselect", "b:select",
                             "b:down", "a:up", "a:click", "a:exit", "b:up", "b:click", "b:exit"}));

    Input::SetMultiTouchEnabled(false);
    Down({10, 10}, 0);
    Down({210, 10}, 1);
    Up({210, 10}, 1);
    Up({10, 10}, 0);
    EXPECT_EQ(Take(),
              (Lines{"a:enter", "b:deselect", "a:select", "a:down", "a:up", "a:click", "a:exit"}));
}

// Keeps a copy of what it was handed at the up.
class UpWatcher : public Component, public IPointerDownHandler, public IPointerUpHandler {
    FLOSS_OBJECT(UpWatcher, Component, "Tests.UI.UpWatcher")

public:
    void OnPointerDown(PointerEventData&) override {}
    void OnPointerUp(PointerEventData& data) override { seen = data; }
    PointerEventData seen;
};

TEST_F(PointerRouterTest, HandlersSeeWhereThePointerIsAndWasPressed) {
    SceneObject& a = MakeBox(*canvas, "a", {0, 0}, {100, 100});
    auto& watcher = a.AddComponent<UpWatcher>();
    Down({10, 10}, 3);
    Move({40, 30}, 3);
    Up({250, 60}, 3);
    EXPECT_EQ(watcher.seen.pointerId, 3);
    EXPECT_EQ(watcher.seen.position, glm::vec2(250, 60));
    EXPECT_EQ(watcher.seen.pressPosition, glm::vec2(10, 10));
    EXPECT_EQ(watcher.seen.delta, glm::vec2(210, 30));
    EXPECT_EQ(watcher.seen.pointerPress.Get(), &a);
    EXPECT_EQ(watcher.seen.hit.Get(), nullptr) << "released over nothing";
    EXPECT_EQ(PointerRouter::Instance().Pointer(3), nullptr) << "a lifted touch is forgotten";
}

// Destroys its own object on the down, as a button that closes its popup might.
class SelfDestroying : public Component, public IPointerDownHandler {
    FLOSS_OBJECT(SelfDestroying, Component, "Tests.UI.SelfDestroying")

public:
    void OnPointerDown(PointerEventData&) override {
        journal.push_back("destroying");
        DestroyImmediate(Owner());
    }
};

TEST_F(PointerRouterTest, HandlersMayDestroyWhatThePointerIsOn) {
    SceneObject& parent = Button(*canvas, "parent", {0, 0}, {100, 100});
    SceneObject& child = MakeBox(parent, "child", {0, 0}, {50, 50});
    child.AddComponent<SelfDestroying>();
    Down({10, 10});
    Move({20, 20});
    Up({20, 20});
    // The pressed object is gone, so nothing takes the up or the click; the pointer never left
    // the parent, which is not entered again.
    EXPECT_EQ(Take(), (Lines{"parent:enter", "parent:select", "destroying", "parent:exit"}));
}

// On a down it stops catching the pointer and hands the press to what is under it.
class Leaver : public Component, public IPointerDownHandler, public IPointerCancelHandler {
    FLOSS_OBJECT(Leaver, Component, "Tests.UI.Leaver")

public:
    void OnPointerDown(PointerEventData&) override {
        journal.push_back(Name() + ":down");
        Owner().GetComponent<CanvasGroup>()->SetBlocksRaycasts(false);
        PointerRouter::Instance().HandOverPresses();
        journal.push_back(Name() + ":asked");
    }
    void OnPointerCancel(PointerEventData&) override { journal.push_back(Name() + ":cancel"); }
};

TEST_F(PointerRouterTest, AHeldPressIsHandedToWhatIsUnderItNow) {
    Button(*canvas, "under", {0, 0}, {100, 100});
    SceneObject& top = MakeBox(*canvas, "top", {0, 0}, {100, 100});
    top.AddComponent<CanvasGroup>();
    top.AddComponent<Leaver>();
    // Asked for inside the down, the hand-over waits for that down to be done; then the leaver
    // is cancelled and the one now under the finger takes the down, its up and its click.
    Down({10, 10});
    EXPECT_EQ(Take(), (Lines{"top:down", "top:asked", "top:cancel", "under:enter", "under:select",
                             "under:down"}));
    Up({10, 10});
    EXPECT_EQ(Take(), (Lines{"under:up", "under:click", "under:exit"}));

    // Asked for outside any event: at once. Nobody else under the finger, or the one that
    // already has it: the press stays where it is.
    Down({10, 10});
    Take();
    PointerRouter::Instance().HandOverPresses();
    EXPECT_EQ(Take(), Lines{});
    top.GetComponent<CanvasGroup>()->SetBlocksRaycasts(true);
    top.GetComponent<Leaver>()->SetEnabled(false);
    PointerRouter::Instance().HandOverPresses();
    EXPECT_EQ(Take(), Lines{}) << "top has no handler, so nobody else takes it";
    Up({10, 10});
    EXPECT_EQ(Take(), (Lines{"under:up", "under:exit"})) << "no click: the up was over top";
}

TEST_F(PointerRouterTest, FrameEventsAreRoutedFromThePlayerLoop) {
    PointerRouter& router = PointerRouter::Instance();
    PlayerLoop::AddSystem(router);
    ScriptedInput script;
    script.Press(2, {10, 10}).Release(4, {10, 10});
    PlayerLoop::SetInputSource(&script);
    Button(*canvas, "a", {0, 0}, {100, 100});
    for (int frame = 0; frame < 5; ++frame) {
        PlayerLoop::Tick(1.0f / 60);
        if (frame == 1) {
            EXPECT_EQ(Take(), (Lines{"a:enter", "a:select", "a:down"}));
        }
    }
    EXPECT_EQ(Take(), (Lines{"a:up", "a:click", "a:exit"}));
    PlayerLoop::SetInputSource(nullptr);
    PlayerLoop::RemoveSystem(router);
}

}  // namespace
}  // namespace engine
