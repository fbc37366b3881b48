/*
 * Provides a callable wrapper that erases its target's type through a static table of four
 * functions: invoke, copy, move and destroy. The converting constructor chooses between in-place
 * storage and a heap pointer at compile time, and records the table that matches the target. From
 * then on calls, copies, moves and destruction go through that table without knowing the type. A
 * null table pointer is the empty state, in which the storage holds no live target.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, std::size_t Capacity = 48>
class InlineFunction;

namespace detail {
template <class T>
struct IsNullable : std::bool_constant<std::is_pointer_v<T> || std::is_member_pointer_v<T>> {};
template <class Signature>
struct IsNullable<std::function<Signature>> : std::true_type {};
// Covers a wrapper of another Capacity, which is stored as an ordinary target. Without this,
// wrapping an empty one would give a non-empty callable that throws when called.
template <class Signature, std::size_t Capacity>
struct IsNullable<InlineFunction<Signature, Capacity>> : std::true_type {};
}  // namespace detail

// A copyable callable like std::function, whose target is held in place when it fits in
// `Capacity` bytes: a lambda with a few captures (a this, weak handles, a vector or two) costs no
// heap allocation, where std::function keeps only two pointers' worth in place. A larger target
// goes to the heap. Callbacks made during play (tweens, screens) use it.
template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}

    // The class itself is excluded so that copying a non-const InlineFunction picks the copy
    // constructor instead of wrapping it as a target. The invocability check removes this overload
    // for callables that do not match the signature.
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InlineFunction> &&
                                       std::is_invocable_r_v<R, D&, Args...>>>
    InlineFunction(F&& f) {
        if constexpr (detail::IsNullable<D>::value) {
            if (!f) {
                return;
            }
        }
        if constexpr (kFits<D>) {
            ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
        } else {
            *reinterpret_cast<D**>(storage_) = new D(std::forward<F>(f));
        }
        ops_ = &kOps<D>;
    }

    // A heap target is duplicated, not shared, so each copy owns its own state. Since the table
    // holds a copy function for the target type, move-only callables do not compile.
    InlineFunction(const InlineFunction& other) {
        if (other.ops_ != nullptr) {
            other.ops_->copy(storage_, other.storage_);
            ops_ = other.ops_;
        }
    }
    InlineFunction(InlineFunction&& other) noexcept {
        if (other.ops_ != nullptr) {
            other.ops_->move(storage_, other.storage_);
            ops_ = other.ops_;
            // The move function leaves the source to be destroyed: in place that is a moved-from
            // object, on the heap a pointer already set to null, which delete ignores.
            other.Reset();
        }
    }
    InlineFunction& operator=(const InlineFunction& other) {
        if (this != &other) {
            // Copying can throw, so it happens on a local first. If it does, the current target is
            // still intact; the move that follows cannot throw.
            InlineFunction copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            if (other.ops_ != nullptr) {
                other.ops_->move(storage_, other.storage_);
                ops_ = other.ops_;
                other.Reset();
            }
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    ~InlineFunction() { Reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }
    friend bool operator==(const InlineFunction& f, std::nullptr_t) noexcept { return !f; }

    // Like std::function: calling an empty one throws std::bad_function_call.
    R operator()(Args... args) const {
        if (ops_ == nullptr) {
            throw std::bad_function_call();
        }
        // Constness covers the wrapper, not its target: a mutable lambda may change its captures
        // through a const InlineFunction.
        return ops_->invoke(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...);
    }

private:
    struct Ops {
        R (*invoke)(void*, Args&&...);
        void (*copy)(void* to, const void* from);
        void (*move)(void* to, void* from) noexcept;  // leaves `from` for destroy
        void (*destroy)(void*) noexcept;
    };

    // Whether a target is held in place. With a Capacity of 48, a 48-byte target fits and a
    // 49-byte one goes to the heap. Alignment above that of a pointer also sends it there, as the
    // storage is only pointer-aligned. A move that may throw does too, because the wrapper's own
    // moves are noexcept; on the heap only the pointer changes hands.
    template <class D>
    static constexpr bool kFits =
        sizeof(D) <= Capacity &&
        alignof(D) <= alignof(void*) && std::is_nothrow_move_constructible_v<D>;

    template <class D>
    static D& Target(void* storage) {
        if constexpr (kFits<D>) {
            return *std::launder(reinterpret_cast<D*>(storage));
        } else {
            return **reinterpret_cast<D**>(storage);
        }
    }

    // One constant table per target type. Its entries must agree with the constructor on kFits,
    // since the storage itself does not say whether it holds an object or a pointer.
    template <class D>
    static constexpr Ops kOps = {
        [](void* s, Args&&... args) -> R {
            return std::invoke(Target<D>(s), std::forward<Args>(args)...);
        },
        [](void* to, const void* from) {
            const D& source = Target<D>(const_cast<void*>(from));
            if constexpr (kFits<D>) {
                ::new (to) D(source);
            } else {
                *reinterpret_cast<D**>(to) = new D(source);
            }
        },
        [](void* to, void* from) noexcept {
            if constexpr (kFits<D>) {
                ::new (to) D(std::move(Target<D>(from)));
            } else {
                *reinterpret_cast<D**>(to) = *reinterpret_cast<D**>(from);
                *reinterpret_cast<D**>(from) = nullptr;
            }
        },
        [](void* s) noexcept {
            if constexpr (kFits<D>) {
                Target<D>(s).~D();
            } else {
                delete *reinterpret_cast<D**>(s);
            }
        },
    };

    void Reset() noexcept {
        if (ops_ != nullptr) {
            ops_->destroy(storage_);
            ops_ = nullptr;
        }
    }

    static_assert(Capacity >= sizeof(void*), "room for a pointer to a target on the heap");
    alignas(void*) unsigned char storage_[Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace engine
