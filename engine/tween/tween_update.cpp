// The per-frame part of the store: moving tweens and sequences along their timelines. Nothing here
// allocates; callables were stored when the tweens were made.

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <limits>

#include "engine/tween/tween_store.h"

namespace engine::detail {

namespace {

// Positions this close to the end count as the end, so that frame times which do not add up
// exactly (sixty times 1/60) still finish a tween on the frame that reaches it.
constexpr double kEndEpsilon = 1e-6;
// How far short of a boundary gathered sequence frames stop, relative to the position.
constexpr double kExpressMargin = 1e-9;

struct LoopPoint {
    int64_t loop = 0;
    double fraction = 0.0;  // within the loop, before easing and yoyo mirroring
    bool atEnd = false;     // the last loop is over
};

// Where `position` falls in the timeline of `c`: `limit` loops (-1: endless) of its duration.
LoopPoint Locate(const Core& c, double position, int64_t limit) {
    const double duration = c.duration;
    if (duration <= 0.0) {
        return {0, 1.0, true};
    }
    if (limit > 0 && position >= duration * static_cast<double>(limit) - kEndEpsilon) {
        return {limit - 1, 1.0, true};
    }
    // Nearly always still in the loop of the last step: no division needed.
    const double base = duration * static_cast<double>(c.completedLoops);
    if (position >= base) {
        const double f = (position - base) * c.invDuration;
        if (f < 1.0) {
            return {c.completedLoops, f, false};
        }
    }
    const double whole = std::floor(position / duration);
    LoopPoint p{static_cast<int64_t>(whole), (position - whole * duration) / duration, false};
    if (p.fraction < 0.0) {
        p.fraction = 0.0;
    } else if (p.fraction >= 1.0) {
        ++p.loop;
        p.fraction = 0.0;
    }
    return p;
}

int64_t CompletedLoops(const LoopPoint& p) {
    return p.atEnd ? p.loop + 1 : p.loop;
}

int64_t LoopLimit(const Core& c) {
    return c.duration <= 0.0 ? 1 : (c.loops < 0 ? -1 : c.loops);
}

template <class T>
T ReadGetter(const Getter& getter) {
    const auto* get = std::get_if<InlineFunction<T()>>(&getter);
    return get != nullptr && *get ? (*get)() : T{};
}

template <class T>
void CallSetter(const Setter& setter, const T& value) {
    const auto* set = std::get_if<InlineFunction<void(T)>>(&setter);
    if (set != nullptr && *set) {
        (*set)(value);
    }
}

template <class T>
void StartValue(TweenSlot& t) {
    if (t.mode == TweenMode::To) {
        t.from = Pack(ReadGetter<T>(t.getter));
    }
    if (t.relative && (t.mode == TweenMode::To || t.mode == TweenMode::Value)) {
        if constexpr (std::is_same_v<T, glm::quat>) {
            t.to = Pack(Unpack<glm::quat>(t.from) * Unpack<glm::quat>(t.to));
        } else {
            t.to = t.from + t.to;
        }
    }
    t.change = t.to - t.from;
    t.last = t.from;
}

// Writes the tween's value for eased fraction `e` of a loop, `k` whole changes further on
// (incremental loops).
template <class T>
void Apply(TweenSlot& t, float e, float k) {
    if constexpr (std::is_same_v<T, glm::quat>) {
        const glm::quat from = Unpack<glm::quat>(t.from);
        const glm::quat to = Unpack<glm::quat>(t.to);
        glm::quat q = glm::slerp(from, to, e);
        if (k != 0.0f) {
            const glm::quat step = to * glm::inverse(from);
            const float angle = glm::angle(step);
            if (angle > 1e-6f) {
                q = glm::angleAxis(angle * k, glm::axis(step)) * q;
            }
        }
        CallSetter<glm::quat>(t.setter, glm::normalize(q));
    } else {
        const T value = Unpack<T>(t.from) + Unpack<T>(t.change) * (k + e);
        switch (t.mode) {
            case TweenMode::Value:
            case TweenMode::To:
                CallSetter<T>(t.setter, value);
                break;
            case TweenMode::By: {
                const T delta = value - Unpack<T>(t.last);
                t.last = Pack(value);
                CallSetter<T>(t.setter, delta);
                break;
            }
            case TweenMode::Blend: {
                const T delta = value - Unpack<T>(t.last);
                t.last = Pack(value);
                CallSetter<T>(t.setter, ReadGetter<T>(t.getter) + delta);
                break;
            }
        }
    }
}

void StartTween(TweenSlot& t) {
    t.started = true;
    switch (t.valueKind) {
        case ValueKind::Float:
            StartValue<float>(t);
            break;
        case ValueKind::Vec2:
            StartValue<glm::vec2>(t);
            break;
        case ValueKind::Vec3:
            StartValue<glm::vec3>(t);
            break;
        case ValueKind::Vec4:
            StartValue<glm::vec4>(t);
            break;
        case ValueKind::Quat:
            StartValue<glm::quat>(t);
            break;
    }
}

void RenderAny(TweenSlot& t, const LoopPoint& p, int64_t parentIncrement) {
    const bool backward = t.loopType == LoopType::Yoyo && (p.loop & 1) != 0;
    const double u = backward ? 1.0 - p.fraction : p.fraction;
    const float e = Evaluate(t.ease, static_cast<float>(u), t.overshoot, t.period);
    // Relative tweens never snap back: a restart carries on from where the last loop ended.
    const bool adds = t.loopType == LoopType::Incremental ||
                      (t.loopType == LoopType::Restart &&
                       (t.mode == TweenMode::By || t.mode == TweenMode::Blend));
    const auto k = static_cast<float>(parentIncrement + (adds ? p.loop : 0));
    switch (t.valueKind) {
        case ValueKind::Float:
            Apply<float>(t, e, k);
            break;
        case ValueKind::Vec2:
            Apply<glm::vec2>(t, e, k);
            break;
        case ValueKind::Vec3:
            Apply<glm::vec3>(t, e, k);
            break;
        case ValueKind::Vec4:
            Apply<glm::vec4>(t, e, k);
            break;
        case ValueKind::Quat:
            Apply<glm::quat>(t, e, k);
            break;
    }
}

// Most tweens move one float from a start to an end: that case is written here, inline into the
// frame paths, and the rest goes through RenderAny.
[[gnu::always_inline]] inline void Render(TweenSlot& t, const LoopPoint& p,
                                          int64_t parentIncrement) {
    if (t.valueKind != ValueKind::Float ||
        (t.mode != TweenMode::Value && t.mode != TweenMode::To)) {
        RenderAny(t, p, parentIncrement);
        return;
    }
    const bool backward = t.loopType == LoopType::Yoyo && (p.loop & 1) != 0;
    const double u = backward ? 1.0 - p.fraction : p.fraction;
    const float e = Evaluate(t.ease, static_cast<float>(u), t.overshoot, t.period);
    const auto k =
        static_cast<float>(parentIncrement + (t.loopType == LoopType::Incremental ? p.loop : 0));
    CallSetter<float>(t.setter, t.from.x + t.change.x * (k + e));
}

// Playhead of loop `k` of a sequence at linear fraction `f`, after yoyo mirroring and its ease.
double Local(const SequenceSlot& s, int64_t k, double f) {
    const bool backward = s.loopType == LoopType::Yoyo && (k & 1) != 0;
    const double u = backward ? 1.0 - f : f;
    if (s.ease == Ease::Linear) {
        return s.duration * u;
    }
    return s.duration * Evaluate(s.ease, static_cast<float>(u), s.overshoot, s.period);
}

}  // namespace

bool Store::FireSlow(Core& c, uint8_t bit) {
    // Moved out while it runs, so a callback that replaces itself does not destroy the running
    // callable; moving an InlineFunction never allocates.
    Callback& field = c.extra->Get(bit);
    if (!field) {
        return c.state == SlotState::Alive;  // already running further up the stack
    }
    Callback running = std::move(field);
    field = nullptr;
    c.replaced = static_cast<uint8_t>(c.replaced & ~bit);
    running();
    if ((c.replaced & bit) == 0) {
        field = std::move(running);
    }
    return c.state == SlotState::Alive;
}

bool Store::OnThrow(Core& c, const char* what) {
    c.running = false;
    c.pendingComplete = c.pendingKill = c.pendingRestart = false;
    KillNow(c, false);
    if (settings.safeMode) {
        Error(fmt::format("Tweens: a tween was killed because its setter or callback threw: {}",
                          what));
        return false;
    }
    return true;
}

// Inlined: it wraps the body of every frame path, and a call around each would cost more than
// the few stores it does when nothing throws.
template <class F>
[[gnu::always_inline]] inline void Store::Guard(Core& c, F&& body) {
    Busy busy(*this);
    Shield(c, std::forward<F>(body));
}

template <class F>
[[gnu::always_inline]] inline void Store::Shield(Core& c, F&& body) {
    c.running = true;
    try {
        body();
    } catch (const std::exception& e) {
        if (OnThrow(c, e.what())) {
            throw;
        }
        return;
    } catch (...) {
        if (OnThrow(c, "unknown exception")) {
            throw;
        }
        return;
    }
    c.running = false;
    if (c.pendingComplete || c.pendingKill || c.pendingRestart) {
        RunPending(c);
    }
}

void Store::Kill(Core& c, bool complete) {
    Changed(c);
    if (c.nested) {
        Warn("Tweens: a tween inside a sequence is killed with its sequence; Kill ignored");
        return;
    }
    if (c.state != SlotState::Alive) {
        return;
    }
    if (!IsTargetAlive(c)) {
        KillNow(c, false);  // nothing of a destroyed target is called any more
        return;
    }
    if (complete && !c.complete) {
        if (c.running) {
            c.pendingComplete = true;
            c.pendingKill = true;
            return;
        }
        Complete(c);
    }
    if (c.state == SlotState::Alive) {
        if (c.running) {
            // Killing from its own callback: the update sees the dead state and stops.
            KillNow(c, true);
            return;
        }
        Guard(c, [&] { KillNow(c, true); });
    }
}

void Store::Complete(Core& c) {
    Changed(c);
    if (c.nested) {
        Warn("Tweens: a tween inside a sequence completes with its sequence; Complete ignored");
        return;
    }
    if (c.state != SlotState::Alive || c.complete) {
        return;
    }
    if (c.running) {
        c.pendingComplete = true;
        return;
    }
    Guard(c, [&] { CompleteNow(c); });
}

void Store::Restart(Core& c) {
    Changed(c);
    if (c.nested) {
        Warn("Tweens: a tween inside a sequence restarts with its sequence; Restart ignored");
        return;
    }
    if (c.state != SlotState::Alive) {
        return;
    }
    if (c.running) {
        c.pendingRestart = true;
        return;
    }
    Guard(c, [&] { RestartNow(c); });
}

void Store::RunPending(Core& c) {
    const bool complete = c.pendingComplete;
    const bool kill = c.pendingKill;
    const bool restart = c.pendingRestart;
    c.pendingComplete = c.pendingKill = c.pendingRestart = false;
    if (c.state != SlotState::Alive) {
        return;
    }
    if (complete) {
        Complete(c);
    }
    if (kill) {
        Kill(c, false);
    }
    if (restart) {
        Restart(c);
    }
}

void Store::Update(UpdateType type, float scaledDeltaTime, float unscaledDeltaTime) {
    EnsureInitialised();
    if (updating_) {
        Error("Tweens: Update called from inside a tween callback; ignored");
        return;
    }
    struct Updating {
        bool& flag;
        ~Updating() { flag = false; }
    } updating{updating_};
    updating_ = true;
    {
        Busy busy(*this);
        const double scale = timeScale;
        const double scaled = static_cast<double>(scaledDeltaTime) * scale;
        const double unscaled = static_cast<double>(unscaledDeltaTime) * scale;
        // Tweens made by callbacks during this update are appended behind `n` and start with the
        // next update; the list never reallocates under the loop because it is indexed.
        const size_t n = active_.size();
        for (size_t i = 0; i < n; ++i) {
            Core& c = At(active_[i]);
            if (c.state != SlotState::Alive || c.nested || c.updateType != type) {
                continue;
            }
            if (c.paused || c.complete) {
                // Standing still is no reason to outlive the target.
                if (!IsTargetAlive(c)) {
                    KillNow(c, false);
                }
                continue;
            }
            double dt = (c.ignoreTimeScale ? unscaled : scaled) * c.timeScale;
            if (!(dt > 0.0)) {
                dt = 0.0;
            }
            if (c.kind == Kind::Tween) {
                if (MoveWithinLoop(static_cast<TweenSlot&>(c), dt)) {
                    continue;
                }
            } else {
                auto& s = static_cast<SequenceSlot&>(c);
                if (s.express.ready) {
                    if (MoveExpress(s, dt)) {
                        continue;
                    }
                    // Past what was gathered: most often a step ends here, which only the
                    // general path handles.
                    DropExpress(s);
                } else if (MoveWithinStep(s, dt)) {
                    continue;
                }
                UpdateOne(s, dt);
                Prepare(s);
                continue;
            }
            UpdateOne(c, dt);
        }
    }
    if (busy_ == 0 && (dead_ > 0 || stale_ > 0)) {
        Compact();
    }
}

// Most frames of most tweens only move the value: the tween has started, its delay is over, it
// stays inside the loop it is in and no callback is due. Those frames write the value straight
// away; anything else (a start, a loop end, a callback, a target to check) takes UpdateOne. The
// frame paths run only from Update, which keeps the store busy: they need only the shield.
bool Store::MoveWithinLoop(TweenSlot& t, double dt) {
    if (!t.started || t.callbacks != 0 || t.delayElapsed < t.delay || t.loops == 0 ||
        !(t.duration > 0.0) || !IsTargetAlive(t)) {
        return false;
    }
    const double position = t.position + dt;
    const double f =
        (position - t.duration * static_cast<double>(t.completedLoops)) * t.invDuration;
    if (!(f >= 0.0 && f < 1.0) ||
        (t.loops > 0 && position >= t.duration * static_cast<double>(t.loops) - kEndEpsilon)) {
        return false;
    }
    t.position = position;
    const LoopPoint p{t.completedLoops, f, false};
    Shield(t, [&] { Render(t, p, 0); });
    return true;
}

namespace {

// Where only the step under the cursor moves: after the latest end of the steps before it and
// before the start of the next one, inside its own span.
void FindHotWindow(SequenceSlot& s) {
    const uint32_t j = s.cursor;
    s.hotStep = j;
    s.hotFrom = 0.0;
    s.hotTo = -1.0;  // empty: the playhead is never below zero
    if (j >= s.steps.size()) {
        return;
    }
    const Step& step = s.steps[j];
    if (step.kind != StepKind::Tween || !(step.span > 0.0)) {
        return;
    }
    double from = step.start;
    double to = step.start + step.span;
    if (j > 0) {
        from = std::max(from, s.steps[j - 1].reach);
    }
    if (j + 1 < s.steps.size()) {
        to = std::min(to, s.steps[j + 1].start);
    }
    s.hotTween = step.tween;
    s.hotStart = step.start;
    s.hotFrom = from;
    s.hotTo = to;
}

}  // namespace

// The same for a sequence: a frame that stays inside one loop (no yoyo, no ease of its own) and
// inside the one tween step it was in, with no other step starting or ending on the way, only
// moves that step's tween.
bool Store::MoveWithinStep(SequenceSlot& s, double dt) {
    if (!s.started || s.callbacks != 0 || s.includeStart || s.delayElapsed < s.delay ||
        s.loops == 0 || !(s.duration > 0.0) || s.ease != Ease::Linear ||
        s.loopType == LoopType::Yoyo || !(dt > 0.0)) {
        return false;
    }
    if (s.hotStep != s.cursor) {
        FindHotWindow(s);
    }
    const double base = s.duration * static_cast<double>(s.completedLoops);
    const double position = s.position + dt;
    const double a = s.position - base;
    const double b = position - base;
    if (!(a >= s.hotFrom && b < s.hotTo && b < s.duration) ||
        (s.loops > 0 && position >= s.duration * static_cast<double>(s.loops) - kEndEpsilon) ||
        !IsTargetAlive(s)) {
        return false;
    }
    s.position = position;
    const int64_t increment = s.loopType == LoopType::Incremental ? s.completedLoops : 0;
    TweenSlot& t = tweens[s.hotTween];
    const double local = b - s.hotStart;
    Shield(s, [&] {
        // The step's tween itself mostly stays inside its loop too: then only its value moves.
        const double x = local - t.delay;
        const double f =
            t.duration > 0.0
                ? (x - t.duration * static_cast<double>(t.completedLoops)) * t.invDuration
                : -1.0;
        if (t.started && t.callbacks == 0 && t.loops != 0 && f >= 0.0 && f < 1.0 &&
            !(t.loops > 0 && x >= t.duration * static_cast<double>(t.loops) - kEndEpsilon) &&
            IsTargetAlive(t)) {
            t.position = x;
            t.complete = false;
            // Gathered first, so that a setter which changes the sequence drops it again.
            Gather(s, t, increment, base);
            Render(t, LoopPoint{t.completedLoops, f, false}, increment);
            return;
        }
        RenderNested(s, t, local, increment, true);
    });
    return true;
}

// Gathers what the following frames of this step need, once the checks above have held: they
// stay valid until the position reaches `end`, the first point where one of them could fail, or
// until an operation on the sequence or its tweens drops them.
void Store::Gather(SequenceSlot& s, TweenSlot& t, int64_t increment, double base) {
    Express& x = s.express;
    const auto* setter = std::get_if<InlineFunction<void(float)>>(&t.setter);
    if (t.valueKind != ValueKind::Float ||
        (t.mode != TweenMode::Value && t.mode != TweenMode::To) || setter == nullptr || !*setter ||
        s.state != SlotState::Alive) {
        return;
    }
    const double tweenStart = base + s.hotStart + t.delay;
    const double loopStart = t.duration * static_cast<double>(t.completedLoops);
    double end = std::min(base + s.hotTo, base + s.duration);
    end = std::min(end, tweenStart + loopStart + t.duration);
    if (s.loops > 0) {
        end = std::min(end, s.duration * static_cast<double>(s.loops) - kEndEpsilon);
    }
    if (t.loops > 0) {
        end = std::min(end, tweenStart + t.duration * static_cast<double>(t.loops) - kEndEpsilon);
    }
    // Frames within rounding distance of `end` take the checked path, which decides exactly.
    x.end = end - kExpressMargin * std::max(1.0, std::abs(end));
    x.origin = tweenStart + loopStart;
    x.invDuration = t.invDuration;
    x.setter = setter;
    x.from = t.from.x;
    x.change = t.change.x;
    x.increment = static_cast<float>(increment +
                                     (t.loopType == LoopType::Incremental ? t.completedLoops : 0));
    x.overshoot = t.overshoot;
    x.period = t.period;
    x.ease = t.ease;
    x.checkTargets = !s.target.IsNull() || !t.target.IsNull();
    x.backward = t.loopType == LoopType::Yoyo && (t.completedLoops & 1) != 0;
    x.ready = true;
}

// After a general frame: when the sequence now stands inside one float step that nothing else
// touches, gathers what its next frames need, so that they skip the checks too.
void Store::Prepare(SequenceSlot& s) {
    if (s.state != SlotState::Alive || s.paused || s.complete || s.running || !s.started ||
        s.callbacks != 0 || s.includeStart || s.delayElapsed < s.delay || s.loops == 0 ||
        !(s.duration > 0.0) || s.ease != Ease::Linear || s.loopType == LoopType::Yoyo) {
        return;
    }
    if (s.hotStep != s.cursor) {
        FindHotWindow(s);
    }
    const double base = s.duration * static_cast<double>(s.completedLoops);
    const double a = s.position - base;
    if (!(a >= s.hotFrom && a < s.hotTo)) {
        return;
    }
    TweenSlot& t = tweens[s.hotTween];
    if (!t.started || t.complete || t.callbacks != 0 || t.loops == 0 || !(t.duration > 0.0) ||
        !((a - s.hotStart) - t.delay >= t.duration * static_cast<double>(t.completedLoops)) ||
        !IsTargetAlive(s) || !IsTargetAlive(t)) {
        return;
    }
    Gather(s, t, s.loopType == LoopType::Incremental ? s.completedLoops : 0, base);
}

// A frame inside a gathered step: what MoveWithinStep would do, without its checks. The tween's
// own position is left to Position and DropExpress.
[[gnu::always_inline]] inline bool Store::MoveExpress(SequenceSlot& s, double dt) {
    const Express& x = s.express;
    const double position = s.position + dt;
    if (!(dt > 0.0) || !(position < x.end)) {
        return false;
    }
    if (x.checkTargets && !(IsTargetAlive(s) && IsTargetAlive(tweens[s.hotTween]))) {
        return false;
    }
    s.position = position;
    const double f = (position - x.origin) * x.invDuration;
    const double u = x.backward ? 1.0 - f : f;
    const float e = Evaluate(x.ease, static_cast<float>(u), x.overshoot, x.period);
    const float value = x.from + x.change * (x.increment + e);
    const InlineFunction<void(float)>& setter = *x.setter;
    Shield(s, [&] { setter(value); });
    return true;
}

void Store::UpdateOne(Core& c, double dt) {
    if (!IsTargetAlive(c)) {
        KillNow(c, false);
        return;
    }
    Guard(c, [&] { Advance(c, dt); });
}

void Store::Advance(Core& c, double dt) {
    if (c.delayElapsed < c.delay) {
        c.delayElapsed += dt;
        if (c.delayElapsed < c.delay) {
            return;
        }
        dt = c.delayElapsed - c.delay;
        c.delayElapsed = c.delay;
    }
    if (c.kind == Kind::Tween) {
        MoveTween(static_cast<TweenSlot&>(c), c.position + dt, LoopLimit(c));
    } else {
        MoveSequence(static_cast<SequenceSlot&>(c), c.position + dt, LoopLimit(c));
    }
}

void Store::CompleteNow(Core& c) {
    if (!IsTargetAlive(c)) {
        KillNow(c, false);
        return;
    }
    c.delayElapsed = c.delay;
    int64_t limit = LoopLimit(c);
    if (limit < 0) {
        // An endless tween completes at the end of the loop it is in.
        limit = Locate(c, c.position, -1).loop + 1;
    }
    const double end = c.duration * static_cast<double>(limit);
    if (c.kind == Kind::Tween) {
        MoveTween(static_cast<TweenSlot&>(c), end, limit);
    } else {
        MoveSequence(static_cast<SequenceSlot&>(c), end, limit);
    }
}

void Store::RestartNow(Core& c) {
    c.paused = false;
    c.complete = false;
    c.delayElapsed = 0.0;
    c.completedLoops = 0;
    c.includeStart = true;
    c.position = 0.0;
    if (!c.started) {
        return;
    }
    if (c.kind == Kind::Tween) {
        Render(static_cast<TweenSlot&>(c), LoopPoint{}, 0);
    } else {
        Rewind(static_cast<SequenceSlot&>(c), 0);
    }
}

void Store::Finish(Core& c) {
    c.complete = true;
    if (!Fire(c, kOnComplete)) {
        return;
    }
    if (c.autoKill) {
        KillNow(c, true);
    }
}

void Store::MoveTween(TweenSlot& t, double target, int64_t limit) {
    if (!t.started) {
        StartTween(t);
        if (!Fire(t, kOnStart)) {
            return;
        }
    }
    const LoopPoint p = Locate(t, target, limit);
    t.position = p.atEnd ? t.duration * static_cast<double>(limit) : target;
    Render(t, p, 0);
    if (!Fire(t, kOnUpdate)) {
        return;
    }
    const int64_t done = CompletedLoops(p);
    while (t.completedLoops < done) {
        ++t.completedLoops;
        if (!Fire(t, kOnStepComplete)) {
            return;
        }
    }
    if (p.atEnd) {
        Finish(t);
    }
}

void Store::MoveSequence(SequenceSlot& s, double target, int64_t limit) {
    if (!s.started) {
        s.started = true;
        if (!Fire(s, kOnStart)) {
            return;
        }
    }
    bool includeFrom = s.includeStart;
    s.includeStart = false;
    const LoopPoint from = Locate(s, s.position, limit);
    const LoopPoint to = Locate(s, target, limit);
    s.position = to.atEnd ? s.duration * static_cast<double>(limit) : target;
    for (int64_t k = from.loop; k <= to.loop; ++k) {
        const int64_t increment = s.loopType == LoopType::Incremental ? k : 0;
        if (k > from.loop && s.loopType != LoopType::Yoyo) {
            Rewind(s, increment);
            if (s.state != SlotState::Alive) {
                return;
            }
            includeFrom = true;
        }
        const double fa = k == from.loop ? from.fraction : 0.0;
        const double fb = k == to.loop ? to.fraction : 1.0;
        if (!Segment(s, Local(s, k, fa), Local(s, k, fb), includeFrom, increment)) {
            return;
        }
        includeFrom = false;
        if (k < to.loop || to.atEnd) {
            ++s.completedLoops;
            if (!Fire(s, kOnStepComplete)) {
                return;
            }
        }
    }
    if (!Fire(s, kOnUpdate)) {
        return;
    }
    if (to.atEnd) {
        Finish(s);
    }
}

bool Store::Segment(SequenceSlot& s, double a, double b, bool includeFrom, int64_t increment) {
    if (a == b && !includeFrom) {
        return true;
    }
    if (b >= a) {
        // Steps are sorted by start: skip those that ended before `a`, stop at the first that
        // starts after `b`. Playing forwards, the first is nearly always the step the playhead
        // was in; the search runs only when it is not.
        const size_t n = s.steps.size();
        size_t first = s.cursor;
        if (!(first < n && s.steps[first].reach >= a &&
              (first == 0 || s.steps[first - 1].reach < a))) {
            first = static_cast<size_t>(
                std::lower_bound(s.steps.begin(), s.steps.end(), a,
                                 [](const Step& step, double t) { return step.reach < t; }) -
                s.steps.begin());
        }
        for (size_t j = first; j < n; ++j) {
            Step& step = s.steps[j];
            if (step.start > b) {
                break;
            }
            if (!Visit(s, step, a, b, includeFrom, increment, true)) {
                return false;
            }
            if (step.kind == StepKind::Tween && step.span > 0.0) {
                s.cursor = static_cast<uint32_t>(j);
            }
        }
        return true;
    }
    // Backwards: from the last step that starts at or before `a`, down to where every earlier
    // step ended before `b`.
    auto it = std::upper_bound(s.steps.begin(), s.steps.end(), a,
                               [](double t, const Step& step) { return t < step.start; });
    for (size_t j = static_cast<size_t>(it - s.steps.begin()); j > 0; --j) {
        Step& step = s.steps[j - 1];
        if (step.reach < b) {
            break;
        }
        if (!Visit(s, step, a, b, includeFrom, increment, false)) {
            return false;
        }
    }
    return true;
}

bool Store::Visit(SequenceSlot& s, Step& step, double a, double b, bool includeFrom,
                  int64_t increment, bool forward) {
    const double p = step.start;
    if (step.kind == StepKind::Callback || step.span <= 0.0) {
        // A point on the timeline: passed when the playhead crosses it, the starting point
        // counting only at the start of a loop.
        const bool hit = forward ? ((includeFrom ? p >= a : p > a) && p <= b)
                                 : ((includeFrom ? p <= a : p < a) && p >= b);
        if (!hit) {
            return true;
        }
        if (step.kind == StepKind::Callback) {
            if (step.callback) {
                step.callback();
            }
            return s.state == SlotState::Alive;
        }
        return RenderNested(s, tweens[step.tween], 0.0, increment, forward);
    }
    const double e = p + step.span;
    const bool hit = forward ? (b >= p && a < e) : (a > p && b <= e);
    if (!hit) {
        return true;
    }
    return RenderNested(s, tweens[step.tween], std::clamp(b - p, 0.0, step.span), increment,
                        forward);
}

bool Store::RenderNested(SequenceSlot& s, TweenSlot& t, double local, int64_t increment,
                         bool forward) {
    if (!IsTargetAlive(t)) {
        // Its object is gone: the tween stops quietly (no callbacks, no longer active) and the
        // rest of the sequence plays on. Its slot is freed with the sequence.
        KillNow(t, false);
        return true;
    }
    if (local < t.delay) {
        if (t.started) {
            // Back inside its delay (a yoyo or a rewind): show the start value again.
            t.position = 0.0;
            t.complete = false;
            t.completedLoops = 0;
            Render(t, LoopPoint{}, increment);
        }
        return s.state == SlotState::Alive;
    }
    if (!t.started) {
        StartTween(t);
        if (!Fire(t, kOnStart)) {
            return false;
        }
    }
    const int64_t limit = LoopLimit(t);
    const LoopPoint p = Locate(t, local - t.delay, limit);
    t.position = p.atEnd ? t.duration * static_cast<double>(limit) : local - t.delay;
    Render(t, p, increment);
    if (!Fire(t, kOnUpdate)) {
        return false;
    }
    const int64_t done = CompletedLoops(p);
    if (forward) {
        while (t.completedLoops < done) {
            ++t.completedLoops;
            if (!Fire(t, kOnStepComplete)) {
                return false;
            }
        }
    } else {
        t.completedLoops = done;
    }
    if (!p.atEnd) {
        t.complete = false;
    } else if (!t.complete) {
        t.complete = true;
        if (!Fire(t, kOnComplete)) {
            return false;
        }
    }
    return s.state == SlotState::Alive;
}

void Store::Rewind(SequenceSlot& s, int64_t increment) {
    // Latest first, so where two steps drive one property the earliest start value wins.
    for (size_t j = s.steps.size(); j > 0; --j) {
        const Step& step = s.steps[j - 1];
        if (step.kind != StepKind::Tween) {
            continue;
        }
        TweenSlot& t = tweens[step.tween];
        if (!t.started || !IsTargetAlive(t)) {
            continue;
        }
        t.position = 0.0;
        t.complete = false;
        t.completedLoops = 0;
        Render(t, LoopPoint{}, increment);
        if (s.state != SlotState::Alive) {
            return;
        }
    }
}

}  // namespace engine::detail
