// Counts heap allocations while pointer events are routed. The replaced global operator new
// only counts while `counting` is set, so the rest of the test binary is unaffected.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/ui/pointer_events.h"
#include "support/allocation_counter.h"
#include "tests/engine/ui/ui_fixture.h"

using engine::testing::allocations;
using engine::testing::counting;

namespace engine {
namespace {

// Each handler adds to the same total, so the test can tell that events were delivered whatever
// their kind. The icons added below carry no handler of their own.
class Counter : public Component,
                public IPointerDownHandler,
                public IPointerUpHandler,
                public IPointerClickHandler,
                public IPointerEnterHandler,
                public IPointerExitHandler,
                public ISelectHandler {
    FLOSS_OBJECT(Counter, Component, "Tests.UI.Counter")

public:
    void OnPointerDown(PointerEventData&) override { ++events; }
    void OnPointerUp(PointerEventData&) override { ++events; }
    void OnPointerClick(PointerEventData&) override { ++events; }
    void OnPointerEnter(PointerEventData&) override { ++events; }
    void OnPointerExit(PointerEventData&) override { ++events; }
    void OnSelect(PointerEventData&) override { ++events; }
    int events = 0;
};

class RoutingAllocationTest : public testing::UITest {};

TEST_F(RoutingAllocationTest, RoutingAllocatesNothingAfterWarmUp) {
    SceneObject& canvas = MakeCanvas();
    std::vector<Counter*> counters;
    for (int i = 0; i < 40; ++i) {
        SceneObject& row = MakeBox(canvas, "row", {0, 40.0f * i}, {1080, 40});
        counters.push_back(&row.AddComponent<Counter>());
        SceneObject& icon = MakeBox(row, "icon", {10, 5}, {30, 30});
        icon.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    }
    // The input depends on the frame number alone. Touch id repeats every 2 frames and kind every
    // 3: touch 0 goes down at frame 0 on row 0 (y 20) and comes up at frame 4 on row 4 (y 168).
    auto script = [](int frame) {
        InputEvent e;
        e.position = {500.0f + static_cast<float>(frame % 7), 20.0f + 37.0f * (frame % 40)};
        e.touchId = frame % 2;
        e.kind = static_cast<InputEvent::Kind>(frame % 3);  // down, up, move
        return e;
    };
    // Fifty frames run through all 40 heights and all pairs of touch and kind before counting
    // starts.
    for (int frame = 0; frame < 50; ++frame) {
        PointerRouter::Instance().Route(script(frame));
    }
    allocations = 0;
    counting = true;
    for (int frame = 50; frame < 500; ++frame) {
        PointerRouter::Instance().Route(script(frame));
    }
    // Counting stops before the first assertion, so that anything GoogleTest allocates stays out
    // of the total.
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    int events = 0;
    for (Counter* c : counters) {
        events += c->events;
    }
    // Guards against an empty success: a router that delivered nothing could pass the allocation
    // check as well. The total includes the warm-up events.
    EXPECT_GT(events, 500);
}

}  // namespace
}  // namespace engine
