#pragma once

#include <cstdint>
#include <exception>
#include <utility>
#include "engine/core/coroutine.h"

#include "engine/core/object.h"

namespace engine {

// What a routine waits for when it suspends.
struct NextFrame {};
struct WaitFrames {
    int frames;
};
struct WaitSeconds {  // scaled time
    float seconds;
};
struct WaitSecondsRealtime {  // unscaled time
    float seconds;
};

// A routine: a coroutine that the player loop resumes once per frame, after the frame hooks.
//
//   Routine Blink() {
//       for (;;) { Toggle(); co_await WaitSeconds{0.5f}; }
//   }
//   StartRoutine(Blink());
//
// A routine may also `co_await` another routine: the inner one runs to its end first.
class Routine {
public:
    struct promise_type {
        enum class Wait { None, Frames, Time, Realtime };
        Wait wait = Wait::None;
        int64_t untilFrame = 0;
        double untilTime = 0;
        coro::coroutine_handle<promise_type> child;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        coro::suspend_always await_transform(NextFrame);
        coro::suspend_always await_transform(WaitFrames w);
        coro::suspend_always await_transform(WaitSeconds w);
        coro::suspend_always await_transform(WaitSecondsRealtime w);
        coro::suspend_always await_transform(Routine&& inner);
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    // Gives up ownership of the coroutine frame (to the scheduler).
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// Identifies a started routine; stale handles are ignored.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsNull() const { return generation == 0; }
};

// The per-frame resumption of every running routine.
class Routines {
public:
    // Runs the routine up to its first suspension and keeps it for later frames unless it ended.
    // `owner` (may be null) is the object whose destruction or deactivation stops the routine.
    static RoutineHandle Start(Routine routine, ObjectId owner);
    static void Stop(RoutineHandle handle);
    static void StopAll(ObjectId owner);
    static bool IsRunning(RoutineHandle handle);
    // Resumes every routine whose wait is over. Routines started meanwhile wait for next frame.
    static void ResumeAll();
    static size_t Count();
    static void Clear();
};

}  // namespace engine
