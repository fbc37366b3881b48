#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace Quoriel {

class EventHandle;
template <class... Args>
class Delegate;

namespace detail {

using ErasedFunction = void (*)();

// What a delegate stores, the same for every parameter list, so that a handle can carry a
// delegate of any kind and adapters can re-wrap one delegate as another.
struct DelegateData {
    static constexpr std::size_t storageSize = 3 * sizeof(void*);

    // The bound object; for an owned callable, its identity token.
    void* target = nullptr;
    // The invoker of the delegate an adapter wraps; null for everything else.
    ErasedFunction inner = nullptr;
    // The function pointer, member function pointer or owned callable, zero-padded so that
    // equal contents compare equal byte for byte.
    alignas(void*) std::byte storage[storageSize]{};

    constexpr DelegateData() = default;
    DelegateData(const DelegateData& other) noexcept { CopyFrom(other); }
    DelegateData& operator=(const DelegateData& other) noexcept {
        CopyFrom(other);
        return *this;
    }

    friend bool operator==(const DelegateData& a, const DelegateData& b) {
        return a.target == b.target && a.inner == b.inner &&
               std::memcmp(a.storage, b.storage, storageSize) == 0;
    }

private:
    // Word by word: a delegate is mostly copied right after it was made, field by field, and a
    // block copy's wider loads would stall until those narrower stores had retired (the copy
    // into the event's list then cost more than the rest of a subscription together).
    void CopyFrom(const DelegateData& other) noexcept {
        target = other.target;
        inner = other.inner;
        for (std::size_t offset = 0; offset < storageSize; offset += sizeof(std::uintptr_t)) {
            std::uintptr_t word;
            std::memcpy(&word, other.storage + offset, sizeof word);
#if defined(__GNUC__)
            // Keeps the compiler from merging the words back into wider loads.
            asm("" : "+r"(word));
#endif
            std::memcpy(storage + offset, &word, sizeof word);
        }
    }
};

// Owned callables have no object to tell them apart, so each construction draws a token. A
// thread takes tokens from the shared counter a block at a time and hands them out alone, so
// making a delegate costs no atomic operation.
inline constexpr std::uintptr_t identityBlockSize = std::uintptr_t{1} << 12;
inline std::atomic<std::uintptr_t> nextIdentityBlock{1};
inline thread_local std::uintptr_t nextIdentity = 0;
inline thread_local std::uintptr_t identityBlockEnd = 0;

[[gnu::noinline]] inline std::uintptr_t TakeIdentityBlock() {
    const std::uintptr_t first =
        nextIdentityBlock.fetch_add(1, std::memory_order_relaxed) * identityBlockSize;
    nextIdentity = first + 1;
    identityBlockEnd = first + identityBlockSize;
    return first;
}

inline std::uintptr_t NewIdentity() {
    if (nextIdentity == identityBlockEnd) [[unlikely]] {
        return TakeIdentityBlock();
    }
    return nextIdentity++;
}

template <class Member>
struct MemberClass;
template <class R, class C>
struct MemberClass<R C::*> {
    using type = C;
};

// Delegates copy their storage as bytes. Copy and move construction are checked one by one:
// g++ 12 sometimes calls a plain capturing lambda not trivially copyable.
template <class F>
inline constexpr bool fitsDelegate =
    sizeof(F) <= DelegateData::storageSize && alignof(F) <= alignof(void*) &&
    std::conjunction_v<std::is_trivially_copy_constructible<F>,
                       std::is_trivially_move_constructible<F>, std::is_trivially_destructible<F>>;

template <class F, class... Args>
concept FunctionOf = std::is_function_v<F> && std::is_invocable_v<F*, Args...>;

template <class Method, class T, class... Args>
concept MethodOf = std::is_member_function_pointer_v<Method> &&
    std::is_base_of_v<typename MemberClass<Method>::type, T> &&
    std::is_invocable_v<Method, T*, Args...>;

// Anything else callable with the arguments, other than a delegate or a pointer.
template <class F, class Self, class... Args>
inline constexpr bool callableOf =
    std::conjunction_v<std::negation<std::is_same<std::remove_cvref_t<F>, Self>>,
                       std::negation<std::is_pointer<std::decay_t<F>>>,
                       std::is_invocable<const std::decay_t<F>&, Args...>>;

template <class F, class Self, class... Args>
concept CallableOf = callableOf<F, Self, Args...>;

}  // namespace detail

// A handler that allocates nothing: a target and a function, stored in place.
//
// - A free function: no target; equal to any delegate of the same function.
// - A member function bound to an object: equal when both the object and the function match,
//   so `event -= {this, &Foo::OnReset}` removes what `event += {this, &Foo::OnReset}` added.
// - An owned callable (a lambda): stored in place, it must be trivially copyable and small (up to
//   three pointers of captures). Each construction gets a unique identity that its copies share;
//   keep a copy to remove it later.
template <class... Args>
class Delegate {
public:
    using Invoker = void (*)(const detail::DelegateData&, Args...);

    constexpr Delegate() = default;

    template <detail::FunctionOf<Args...> F>
    Delegate(F* function) {
        if (function != nullptr) {
            std::memcpy(data_.storage, &function, sizeof function);
            invoke_ = &InvokeFunction<F*>;
        }
    }

    template <class T, detail::MethodOf<T, Args...> Method>
    Delegate(T* object, Method method) {
        using C = typename detail::MemberClass<Method>::type;
        static_assert(sizeof(Method) <= detail::DelegateData::storageSize);
        // Bind to the subobject the method belongs to, so that a derived pointer and a base
        // pointer to the same object give equal delegates.
        data_.target = const_cast<std::remove_const_t<C>*>(static_cast<const C*>(object));
        std::memcpy(data_.storage, &method, sizeof method);
        invoke_ = &InvokeMember<C, Method>;
    }

    template <detail::CallableOf<Delegate, Args...> F>
    Delegate(F&& callable) {
        using Callable = std::decay_t<F>;
        static_assert(detail::fitsDelegate<Callable>,
                      "a delegate holds small, trivially copyable callables in place; bind a "
                      "member function instead");
        data_.target = reinterpret_cast<void*>(detail::NewIdentity());
        ::new (static_cast<void*>(data_.storage)) Callable(static_cast<F&&>(callable));
        invoke_ = &InvokeOwned<Callable>;
    }

    // A delegate of this kind that runs `action` and ignores the arguments.
    static Delegate IgnoringArguments(const Delegate<>& action) {
        return Adapt(action, &InvokeIgnoring);
    }

    void operator()(Args... args) const { invoke_(data_, args...); }
    explicit operator bool() const { return invoke_ != &InvokeNothing; }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        return a.invoke_ == b.invoke_ && a.data_ == b.data_;
    }

    // Wraps `inner` so that `stub` runs with this delegate's arguments; the stub reaches the
    // inner delegate through Inner(). Used by the events' kind-agnostic subscriptions.
    template <class... InnerArgs>
    static Delegate Adapt(const Delegate<InnerArgs...>& inner, Invoker stub) {
        // One level of wrapping only: the inner slot is what an adapter itself uses.
        assert(inner.data_.inner == nullptr && "an adapter cannot wrap another adapter");
        Delegate adapter;
        if (!inner) {
            return adapter;
        }
        adapter.data_ = inner.data_;
        adapter.data_.inner = reinterpret_cast<detail::ErasedFunction>(inner.invoke_);
        adapter.invoke_ = stub;
        return adapter;
    }

    // The invoker of the delegate an adapter wraps, to be called with the adapter's data.
    template <class... InnerArgs>
    static typename Delegate<InnerArgs...>::Invoker Inner(const detail::DelegateData& data) {
        return reinterpret_cast<typename Delegate<InnerArgs...>::Invoker>(data.inner);
    }

private:
    friend class EventHandle;
    template <class...>
    friend class Delegate;

    Delegate(const detail::DelegateData& data, Invoker invoke) : data_(data), invoke_(invoke) {}

    static void InvokeNothing(const detail::DelegateData&, Args...) {}

    template <class Function>
    static void InvokeFunction(const detail::DelegateData& data, Args... args) {
        Function function;
        std::memcpy(&function, data.storage, sizeof function);
        function(args...);
    }

    template <class C, class Method>
    static void InvokeMember(const detail::DelegateData& data, Args... args) {
        Method method;
        std::memcpy(&method, data.storage, sizeof method);
        (static_cast<C*>(data.target)->*method)(args...);
    }

    // Every invoker copies what it needs out of `data` before it calls into the handler: the
    // handler may add to the list it runs from and so move `data` away.
    template <class Callable>
    static void InvokeOwned(const detail::DelegateData& data, Args... args) {
        const Callable callable = *std::launder(reinterpret_cast<const Callable*>(data.storage));
        callable(args...);
    }

    static void InvokeIgnoring(const detail::DelegateData& data, Args...) { Inner<>(data)(data); }

    detail::DelegateData data_;
    Invoker invoke_ = &InvokeNothing;
};

}  // namespace Quoriel
