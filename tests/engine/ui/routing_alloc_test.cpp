// Counts heap allocations while pointer events are routed. The replaced global operator new
// only counts while `counting` is set, so the rest of the test binary is unaffected.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/ui/pointer_events.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
// The library's temporary buffers come from the nothrow forms; they must meet the same free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    operator delete(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    operator delete(p);
}

namespace engine {
namespace {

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
    auto script = [](int frame) {
        InputEvent e;
        e.position = {500.0f + static_cast<float>(frame % 7), 20.0f + 37.0f * (frame % 40)};
        e.touchId = frame % 2;
        e.kind = static_cast<InputEvent::Kind>(frame % 3);  // down, up, move
        return e;
    };
    for (int frame = 0; frame < 50; ++frame) {
        PointerRouter::Instance().Route(script(frame));
    }
    allocations = 0;
    counting = true;
    for (int frame = 50; frame < 500; ++frame) {
        PointerRouter::Instance().Route(script(frame));
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    int events = 0;
    for (Counter* c : counters) {
        events += c->events;
    }
    EXPECT_GT(events, 500);
}

}  // namespace
}  // namespace engine
