#pragma once

// Internal storage and update logic of the tweening library. Only engine/tween's own sources and
// headers include this file; game code goes through Tweens, Tween and Sequence.

#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/inline_function.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/playable.h"
#include "engine/tween/tween_types.h"

namespace engine::detail {

// Every tweened value is kept as a vec4 in the store: floats in x, vectors in the first
// components, quaternions as (x, y, z, w).
template <class T>
glm::vec4 Pack(const T& value) {
    if constexpr (std::is_same_v<T, float>) {
        return glm::vec4(value, 0.0f, 0.0f, 0.0f);
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        return glm::vec4(value.x, value.y, value.z, value.w);
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        return glm::vec4(value, 0.0f, 0.0f);
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        return glm::vec4(value, 0.0f);
    } else {
        return value;
    }
}

template <class T>
T Unpack(const glm::vec4& v) {
    if constexpr (std::is_same_v<T, float>) {
        return v.x;
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        return glm::quat(v.w, v.x, v.y, v.z);
    } else {
        return T(v);
    }
}

enum class SlotState : uint8_t { Free, Alive, Dead };
enum class ValueKind : uint8_t { Float, Vec2, Vec3, Vec4, Quat };

// Where a tween's start value comes from and how its value reaches the property.
enum class TweenMode : uint8_t {
    Value,  // explicit start and end, setter gets the value
    To,     // start read from the getter when the tween starts
    By,     // setter gets the increment since the last update
    Blend,  // setter gets getter() plus that increment, so several tweens add up
};

enum class IdKind : uint8_t { None, Int, String };

using Callback = InlineFunction<void()>;

using Setter = std::variant<std::monostate, InlineFunction<void(float)>,
                            InlineFunction<void(glm::vec2)>, InlineFunction<void(glm::vec3)>,
                            InlineFunction<void(glm::vec4)>, InlineFunction<void(glm::quat)>>;
using Getter = std::variant<std::monostate, InlineFunction<float()>, InlineFunction<glm::vec2()>,
                            InlineFunction<glm::vec3()>, InlineFunction<glm::vec4()>,
                            InlineFunction<glm::quat()>>;

// Callbacks, one bit each in Core::callbacks.
enum CallbackBit : uint8_t {
    kOnStart = 1,
    kOnUpdate = 2,
    kOnStepComplete = 4,
    kOnComplete = 8,
    kOnKill = 16,
};

// What an update rarely touches: the string id and the callables, at the end of each slot.
struct Extra {
    // Room for a usual name from the start ("audio.singleLoopTween" is past the short-string
    // size): naming a tween during play does not allocate, and a recycled slot keeps the room.
    static constexpr size_t kReservedIdChars = 32;
    Extra() { stringId.reserve(kReservedIdChars); }

    std::string stringId;

    Callback onStart;
    Callback onUpdate;
    Callback onStepComplete;
    Callback onComplete;
    Callback onKill;

    Callback& Get(uint8_t bit) {
        switch (bit) {
            case kOnStart:
                return onStart;
            case kOnUpdate:
                return onUpdate;
            case kOnStepComplete:
                return onStepComplete;
            case kOnComplete:
                return onComplete;
            default:
                return onKill;
        }
    }
};

// State shared by tweens and sequences, read by every update. Times are kept in double so that
// long runs of small frame times do not drift across loop and step boundaries. Slots live in
// chunks that never move, so `extra` may point into the slot itself.
struct Core {
    Core() = default;
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // Read by every update, in the first two cache lines.
    uint32_t generation = 1;
    SlotState state = SlotState::Free;
    Kind kind = Kind::Tween;
    bool nested = false;  // a tween owned by a sequence; the sequence drives it
    bool paused = false;
    bool started = false;
    bool complete = false;
    bool autoKill = true;
    bool ignoreTimeScale = false;
    bool includeStart = true;  // the next step of a sequence includes the point it starts from
    bool running = false;      // its callbacks are on the stack: completes and restarts wait
    bool pendingComplete = false;
    bool pendingKill = false;
    bool pendingRestart = false;
    uint8_t callbacks = 0;  // CallbackBits of the callbacks set
    UpdateType updateType = UpdateType::Normal;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Linear;
    float timeScale = 1.0f;
    int loops = 1;          // -1: endless
    double duration = 0.0;  // one loop; set through SetDuration
    double invDuration = 0.0;
    double position = 0.0;  // time played since the delay ended, all loops
    double delay = 0.0;
    double delayElapsed = 0.0;
    int64_t completedLoops = 0;
    ObjectId target;
    float overshoot = kEaseDefault;
    float period = 0.0f;

    // Read by control operations and lookups.
    uint8_t replaced = 0;  // CallbackBits set again while they ran
    IdKind idKind = IdKind::None;
    uint32_t parent = 0;  // owning sequence of a nested tween
    int64_t intId = 0;
    Extra* extra = nullptr;

    void SetDuration(double seconds) {
        duration = seconds > 0.0 ? seconds : 0.0;
        invDuration = duration > 0.0 ? 1.0 / duration : 0.0;
    }
    void SetCallback(uint8_t bit, Callback callback) {
        extra->Get(bit) = std::move(callback);
        callbacks = static_cast<uint8_t>(extra->Get(bit) ? callbacks | bit : callbacks & ~bit);
        replaced |= bit;
    }
};

struct TweenSlot : Core {
    TweenSlot() {
        kind = Kind::Tween;
        extra = &tail;
    }

    ValueKind valueKind = ValueKind::Float;
    TweenMode mode = TweenMode::Value;
    bool relative = false;
    Setter setter;
    glm::vec4 from{0.0f};
    glm::vec4 change{0.0f};
    glm::vec4 to{0.0f};
    glm::vec4 last{0.0f};  // value of the last update, for By and Blend
    Getter getter;
    Extra tail;
};

enum class StepKind : uint8_t { Tween, Callback };

struct Step {
    StepKind kind = StepKind::Tween;
    uint32_t tween = 0;
    double start = 0.0;
    double span = 0.0;   // delay plus all loops of the nested tween
    double reach = 0.0;  // latest end among this step and those before it
    Callback callback;
};

// What a sequence frame needs while it stays inside one float step, gathered once when such a
// frame is first checked: the position it must stay below and the step's tween's values. Any
// set-up or control operation on the sequence or its tweens drops it (Store::Changed). One cache
// line, read with the first line of the slot and the setter.
struct alignas(64) Express {
    double end = 0.0;     // the sequence position the frame must stay below
    double origin = 0.0;  // the sequence position where the tween's current loop starts
    double invDuration = 0.0;
    const InlineFunction<void(float)>* setter = nullptr;
    float from = 0.0f;
    float change = 0.0f;
    float increment = 0.0f;  // whole changes further on (incremental loops)
    float overshoot = 0.0f;
    float period = 0.0f;
    Ease ease = Ease::Linear;
    bool ready = false;
    bool checkTargets = false;
    bool backward = false;  // the tween is in a yoyo loop running back
};

struct SequenceSlot : Core {
    // Room for the steps of a usual sequence from the start: building one during play does not
    // allocate (a longer one grows its slot once, and the slot keeps it).
    static constexpr size_t kReservedSteps = 8;
    SequenceSlot() {
        kind = Kind::Sequence;
        extra = &tail;
        steps.reserve(kReservedSteps);
    }

    Express express;
    std::vector<Step> steps;  // sorted by start; equal starts keep insertion order
    double lastInsert = 0.0;  // where Join places the next step
    uint32_t cursor = 0;      // the tween step the playhead was last inside, as a hint
    // The stretch of loop time [hotFrom, hotTo) in which step `hotStep` is the only one that
    // moves, worked out once per step rather than every frame; empty when that step is not a
    // tween with a length. hotStep differs from cursor until it is worked out.
    uint32_t hotStep = kNoStep;
    uint32_t hotTween = 0;
    double hotStart = 0.0;
    double hotFrom = 0.0;
    double hotTo = 0.0;
    Extra tail;

    static constexpr uint32_t kNoStep = 0xffffffffu;
};

// One live top-level tween or sequence. Slots never move, so the entry keeps the slot's address
// beside its index: the update reaches the slot without walking the pool's chunks.
struct ActiveEntry {
    Kind kind;
    uint32_t index;
    Core* core;
};

// Fixed-size chunks keep slot addresses stable while the pool grows, so the update can hold a
// reference to a slot across callbacks that create new tweens.
template <class Slot>
class SlotPool {
public:
    static constexpr uint32_t kChunkBits = 6;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;

    Slot& operator[](uint32_t index) {
        return chunks_[index >> kChunkBits][index & (kChunkSize - 1)];
    }
    uint32_t Size() const { return size_; }
    bool HasFree() const { return !free_.empty(); }

    // Adds slots until there are at least `count`.
    void Grow(uint32_t count) {
        if (count <= size_) {
            return;
        }
        const uint32_t chunks = (count + kChunkSize - 1) / kChunkSize;
        const uint32_t oldSize = size_;
        while (chunks_.size() < chunks) {
            chunks_.push_back(std::make_unique<Slot[]>(kChunkSize));
        }
        size_ = static_cast<uint32_t>(chunks_.size()) * kChunkSize;
        free_.reserve(size_);
        // Free slots are taken from the back: the lowest index goes first.
        std::vector<uint32_t> added;
        for (uint32_t i = size_; i > oldSize; --i) {
            added.push_back(i - 1);
        }
        free_.insert(free_.begin(), added.begin(), added.end());
    }

    uint32_t Take() {
        const uint32_t index = free_.back();
        free_.pop_back();
        return index;
    }
    void Release(uint32_t index) { free_.push_back(index); }
    void ResetFreeList() {
        free_.clear();
        for (uint32_t i = size_; i > 0; --i) {
            free_.push_back(i - 1);
        }
    }

private:
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::vector<uint32_t> free_;
    uint32_t size_ = 0;
};

// The one state of the library. Everything runs on the main thread, so nothing is locked.
class Store {
public:
    static Store& Get();

    void EnsureInitialised();
    void Init(const TweensSettings& settings);
    void Reserve(int tweens, int sequences);
    void Clear();

    uint32_t NewTween();
    uint32_t NewSequence();

    Core* Find(Kind kind, uint32_t index, uint32_t generation);
    TweenSlot* FindTween(uint32_t index, uint32_t generation);
    SequenceSlot* FindSequence(uint32_t index, uint32_t generation);
    Core& At(ActiveEntry entry) { return *entry.core; }

    // Control of one tween or sequence; each refuses nested tweens, which their sequence drives.
    void Kill(Core& core, bool complete);
    void Complete(Core& core);
    void Restart(Core& core);
    void Pause(Core& core);
    void Play(Core& core);

    // Sequence building.
    void Append(uint32_t sequence, uint32_t tween, uint32_t tweenGeneration, bool join, double at,
                bool useAt);
    void AppendInterval(uint32_t sequence, double interval);
    void AddCallback(uint32_t sequence, Callback callback, double at, bool useAt);

    // Calls `op` on every live top-level tween and sequence that `match` accepts and returns how
    // many there were. Tweens made meanwhile by callbacks are not visited.
    template <class Match, class Op>
    int ForEach(Match&& match, Op&& op);

    void Update(UpdateType type, float scaledDeltaTime, float unscaledDeltaTime);

    int ActiveCount();
    int PlayingCount();

    bool IsTargetAlive(const Core& core) const {
        return core.target.IsNull() || Object::Resolve(core.target) != nullptr;
    }

    // Called by every set-up and control operation on `core`: what its sequence gathered ahead
    // for its frames may no longer hold.
    void Changed(Core& core) {
        if (core.kind == Kind::Sequence) {
            DropExpress(static_cast<SequenceSlot&>(core));
        } else if (core.nested) {
            DropExpress(sequences[core.parent]);
        }
    }
    // Gathered frames leave the step's tween's position to be worked out from the sequence's:
    // this writes it back and drops what was gathered.
    void DropExpress(SequenceSlot& s) {
        if (s.express.ready) {
            TweenSlot& t = tweens[s.hotTween];
            t.position = ExpressTweenPosition(s, t);
            s.express.ready = false;
        }
    }
    // Time played by `core` since its delay ended, all loops.
    double Position(const Core& core) {
        if (core.nested) {
            SequenceSlot& s = sequences[core.parent];
            if (s.express.ready && &tweens[s.hotTween] == &core) {
                return ExpressTweenPosition(s, tweens[s.hotTween]);
            }
        }
        return core.position;
    }
    // The step's tween's position during gathered frames, worked out as a checked frame would.
    static double ExpressTweenPosition(const SequenceSlot& s, const TweenSlot& t) {
        const double base = s.duration * static_cast<double>(s.completedLoops);
        return ((s.position - base) - s.hotStart) - t.delay;
    }

    void Warn(std::string_view message) const;
    void Error(std::string_view message) const;

    TweensSettings settings;
    float timeScale = 1.0f;
    SlotPool<TweenSlot> tweens;
    SlotPool<SequenceSlot> sequences;

private:
    struct Busy;

    void ResetCore(Core& core, Kind kind);
    void InsertStep(SequenceSlot& sequence, Step step);
    void KillNow(Core& core, bool fireOnKill);
    void Compact();
    void Free(Kind kind, uint32_t index);
    void ReleaseCallables(Core& core);
    void GrowIfFull(Kind kind);

    // Runs `body`, which may call callbacks of `core`: the store stays busy meanwhile, and
    // Shield defers the completes, kills and restarts asked for until it returns and handles
    // what it throws.
    template <class F>
    void Guard(Core& core, F&& body);
    template <class F>
    void Shield(Core& core, F&& body);
    void UpdateOne(Core& core, double dt);
    // The common frame of a running tween, taken without the general path; false: not common.
    bool MoveWithinLoop(TweenSlot& tween, double dt);
    bool MoveWithinStep(SequenceSlot& sequence, double dt);
    bool MoveExpress(SequenceSlot& sequence, double dt);
    void Prepare(SequenceSlot& sequence);
    void Gather(SequenceSlot& sequence, TweenSlot& tween, int64_t increment, double base);
    void RunPending(Core& core);
    void Advance(Core& core, double dt);
    void CompleteNow(Core& core);
    void RestartNow(Core& core);
    void MoveTween(TweenSlot& tween, double target, int64_t loopLimit);
    void MoveSequence(SequenceSlot& sequence, double target, int64_t loopLimit);
    bool Segment(SequenceSlot& sequence, double from, double to, bool includeFrom,
                 int64_t increment);
    bool Visit(SequenceSlot& sequence, Step& step, double from, double to, bool includeFrom,
               int64_t increment, bool forward);
    bool RenderNested(SequenceSlot& sequence, TweenSlot& tween, double local, int64_t increment,
                      bool forward);
    void Rewind(SequenceSlot& sequence, int64_t increment);
    void Finish(Core& core);
    // Runs a callback of `core` if it has one; false once `core` is no longer alive.
    bool Fire(Core& core, uint8_t bit) {
        return (core.callbacks & bit) != 0 ? FireSlow(core, bit) : core.state == SlotState::Alive;
    }
    bool FireSlow(Core& core, uint8_t bit);
    bool OnThrow(Core& core, const char* what);

    std::vector<ActiveEntry> active_;
    int busy_ = 0;
    bool updating_ = false;
    bool initialised_ = false;
    uint32_t dead_ = 0;   // killed since the last compaction
    uint32_t stale_ = 0;  // tweens moved into sequences since the last compaction
};

// Marks library code that may run callbacks: while it is on the stack no slot is freed, so a
// callback that kills and creates tweens never gets a slot that is still being walked.
struct Store::Busy {
    explicit Busy(Store& s) : store(s) { ++store.busy_; }
    ~Busy() { --store.busy_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    Store& store;
};

template <class Match, class Op>
int Store::ForEach(Match&& match, Op&& op) {
    EnsureInitialised();
    Busy busy(*this);
    int count = 0;
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        Core& core = At(active_[i]);
        if (core.state != SlotState::Alive || core.nested || !match(core)) {
            continue;
        }
        ++count;
        Changed(core);
        op(core);
    }
    return count;
}

}  // namespace engine::detail
