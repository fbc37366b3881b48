/*
 * Runs coroutines as chains: a root whose promise links to the routine it awaits, and so on
 * inwards. An await records its wait condition or child in the promise, and Step later reads that
 * record to decide what to resume. Start runs a chain to its first suspension before giving it a
 * slot; ResumeAll then steps the registered chains in order and frees the stopped ones at its end.
 * Whoever gets false from RunGuarded must see that the chain is destroyed.
 */
#include "engine/core/routine.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

using Promise = Routine::promise_type;

coro::suspend_always Promise::await_transform(NextFrame) {
    wait = Wait::Frames;
    untilFrame = Time::FrameCount() + 1;
    return {};
}

coro::suspend_always Promise::await_transform(WaitFrames w) {
    wait = Wait::Frames;
    // At frame 10, WaitFrames{3} ends at 13, while 0 or a negative count gives 11, the same as
    // NextFrame.
    untilFrame = Time::FrameCount() + (w.frames < 1 ? 1 : w.frames);
    return {};
}

coro::suspend_always Promise::await_transform(WaitSeconds w) {
    wait = Wait::Time;
    untilTime = Time::TimeSinceStart() + static_cast<double>(w.seconds);
    return {};
}

coro::suspend_always Promise::await_transform(WaitSecondsRealtime w) {
    wait = Wait::Realtime;
    untilTime = Time::UnscaledTime() + static_cast<double>(w.seconds);
    return {};
}

// The chain now owns the inner frame: Step destroys it when it finishes, DestroyChain when the
// chain is cut short. An empty inner routine leaves child null, and the parent simply goes on at
// the next ResumeAll.
coro::suspend_always Promise::await_transform(Routine&& inner) {
    wait = Wait::None;
    child = inner.Release();
    return {};
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) {
        handle_.destroy();
    }
}

namespace {

struct Entry {
    Routine::Handle root;
    ObjectId owner;
    bool hasOwner = false;
    bool inUse = false;
    bool stopped = false;
    uint32_t generation = 1;
};

// Slots keep handles stable; `order` keeps the resumption order (start order) deterministic.
struct Scheduler {
    std::vector<Entry> slots;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> order;
};

Scheduler& S() {
    static Scheduler s;
    return s;
}

void DestroyChain(Routine::Handle h) {
    while (h) {
        // Read first, because the promise lives inside the frame that destroy frees.
        Routine::Handle child = h.promise().child;
        h.destroy();
        h = child;
    }
}

bool WaitOver(const Promise& p) {
    switch (p.wait) {
        case Promise::Wait::None:
            return true;
        case Promise::Wait::Frames:
            return Time::FrameCount() >= p.untilFrame;
        case Promise::Wait::Time:
            return Time::TimeSinceStart() >= p.untilTime;
        case Promise::Wait::Realtime:
            return Time::UnscaledTime() >= p.untilTime;
    }
    return true;
}

// Resumes the innermost running routine of a chain; finished children hand control back to their
// parent at once. Returns false when the whole chain has ended (or failed).
bool Step(Routine::Handle root, bool checkWait) {
    for (;;) {
        // Find the innermost routine that has not finished.
        Routine::Handle h = root;
        while (h.promise().child && !h.promise().child.done()) {
            h = h.promise().child;
        }
        if (Routine::Handle c = h.promise().child; c && c.done()) {
            std::exception_ptr error = c.promise().error;
            // Unlink the finished child before its parent resumes, or the parent's next step would
            // find a dead handle.
            c.destroy();
            h.promise().child = {};
            if (error) {
                std::rethrow_exception(error);
            }
        }
        if (checkWait && !WaitOver(h.promise())) {
            return true;
        }
        h.promise().wait = Promise::Wait::None;
        h.resume();
        // An error in an inner routine ends the whole chain; the awaiting parent is not resumed to
        // catch it.
        if (h.promise().error) {
            std::rethrow_exception(h.promise().error);
        }
        if (h.promise().child) {
            checkWait = false;  // a routine was just awaited: run it to its first suspension now
            continue;
        }
        if (!h.done()) {
            return true;
        }
        if (h == root) {
            // The root's frame is left at its final suspension for the caller to destroy.
            return false;
        }
        checkWait = false;  // the inner routine ended: its parent continues in this frame
    }
}

// Runs one chain and reports a failure; returns whether it keeps running.
bool RunGuarded(Routine::Handle root, bool checkWait) {
    try {
        return Step(root, checkWait);
    } catch (...) {
        Log::Unhandled("A routine stopped with an error", std::current_exception());
        return false;
    }
}

}  // namespace

RoutineHandle Routines::Start(Routine routine, ObjectId owner) {
    Routine::Handle h = routine.Release();
    if (!h) {
        return {};
    }
    // The first run happens before registration, so a routine that ends at once yields a null
    // handle, and routines it starts meanwhile come before it in order.
    if (!RunGuarded(h, false)) {
        DestroyChain(h);
        return {};
    }
    Scheduler& s = S();
    uint32_t index;
    if (!s.freeSlots.empty()) {
        index = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(s.slots.size());
        s.slots.emplace_back();
    }
    Entry& e = s.slots[index];
    e.root = h;
    e.owner = owner;
    e.hasOwner = !owner.IsNull();
    e.inUse = true;
    e.stopped = false;
    s.order.push_back(index);
    return {index, e.generation};
}

namespace {
Entry* Find(RoutineHandle handle) {
    Scheduler& s = S();
    if (handle.IsNull() || handle.index >= s.slots.size()) {
        return nullptr;
    }
    Entry& e = s.slots[handle.index];
    return e.inUse && e.generation == handle.generation ? &e : nullptr;
}
}  // namespace

void Routines::Stop(RoutineHandle handle) {
    if (Entry* e = Find(handle)) {
        // Marked rather than destroyed: the routine may be stopping itself, and its frame cannot
        // be destroyed while it executes. ResumeAll frees it.
        e->stopped = true;
    }
}

void Routines::StopAll(ObjectId owner) {
    for (Entry& e : S().slots) {
        if (e.inUse && e.hasOwner && e.owner == owner) {
            e.stopped = true;
        }
    }
}

bool Routines::IsRunning(RoutineHandle handle) {
    Entry* e = Find(handle);
    return e && !e->stopped;
}

void Routines::ResumeAll() {
    Scheduler& s = S();
    // Routines started while this runs are appended to `order` and wait for the next frame.
    const size_t count = s.order.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = s.slots[s.order[i]];
        if (e.stopped) {
            continue;
        }
        if (e.hasOwner && !Object::IsAlive(e.owner)) {
            e.stopped = true;
            continue;
        }
        // Copied out, and the entry indexed anew below, because a routine that starts others can
        // make slots reallocate and leave e dangling.
        Routine::Handle root = e.root;
        if (!RunGuarded(root, true)) {
            s.slots[s.order[i]].stopped = true;
        }
    }
    // Free the frames of stopped routines.
    size_t out = 0;
    for (uint32_t index : s.order) {
        Entry& e = s.slots[index];
        if (e.stopped) {
            DestroyChain(e.root);
            // The raised generation makes old handles fail in Find. With order {4, 7, 2} and 7
            // stopped, order ends as {4, 2} and slot 7 is free.
            e = Entry{nullptr, {}, false, false, false, e.generation + 1};
            s.freeSlots.push_back(index);
        } else {
            s.order[out++] = index;
        }
    }
    s.order.resize(out);
}

size_t Routines::Count() {
    size_t n = 0;
    for (uint32_t index : S().order) {
        n += S().slots[index].stopped ? 0 : 1;
    }
    return n;
}

// Destroys frames at once instead of marking them, so it must not be called from inside a running
// routine.
void Routines::Clear() {
    Scheduler& s = S();
    for (uint32_t index : s.order) {
        DestroyChain(s.slots[index].root);
        s.slots[index] = Entry{nullptr, {}, false, false, false, s.slots[index].generation + 1};
        s.freeSlots.push_back(index);
    }
    s.order.clear();
}

}  // namespace engine
