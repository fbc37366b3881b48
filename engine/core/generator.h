#pragma once

#include <exception>
#include <iterator>
#include <utility>
#include "engine/core/coroutine.h"

namespace engine {

// A single-pass lazy sequence written as a coroutine with co_yield. Each step runs the body up
// to its next yield; the position is kept between steps and the sequence cannot be restarted.
//
//   Generator<int> Count(int n) { for (int i = 0; i < n; ++i) co_yield i; }
//   for (int i : Count(3)) { ... }
template <class T>
class Generator {
public:
    struct promise_type {
        T* current = nullptr;
        std::exception_ptr error;

        Generator get_return_object() {
            return Generator(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        coro::suspend_always yield_value(T& value) noexcept {
            current = std::addressof(value);
            return {};
        }
        coro::suspend_always yield_value(T&& value) noexcept {
            current = std::addressof(value);
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        template <class U>
        coro::suspend_never await_transform(U&&) = delete;  // yields only
    };
    using Handle = coro::coroutine_handle<promise_type>;

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = T;
        iterator() = default;
        explicit iterator(Handle h) : h_(h) {}
        T& operator*() const { return *h_.promise().current; }
        iterator& operator++() {
            Advance(h_);
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const iterator& it, std::default_sentinel_t) {
            return !it.h_ || it.h_.done();
        }

    private:
        Handle h_;
    };

    Generator(Generator&& other) noexcept : h_(std::exchange(other.h_, {})) {}
    Generator& operator=(Generator&& other) noexcept {
        std::swap(h_, other.h_);
        return *this;
    }
    ~Generator() {
        if (h_) {
            h_.destroy();
        }
    }

    // Starts the walk (or continues it: a second begin() does not rewind).
    iterator begin() {
        if (h_ && !h_.done() && (!started_ || taken_)) {
            Advance(h_);
        }
        started_ = true;
        taken_ = false;
        return iterator(h_);
    }
    std::default_sentinel_t end() { return {}; }

    // The next element, or false at the end.
    bool Next(T& out) {
        if (!h_ || h_.done()) {
            return false;
        }
        // After begin() the current element has not been taken yet.
        if (!started_ || taken_) {
            Advance(h_);
        }
        started_ = true;
        taken_ = true;
        if (h_.done()) {
            return false;
        }
        out = *h_.promise().current;
        return true;
    }

private:
    explicit Generator(Handle h) : h_(h) {}
    static void Advance(Handle h) {
        h.resume();
        if (h.promise().error) {
            std::rethrow_exception(std::exchange(h.promise().error, {}));
        }
    }
    Handle h_;
    bool started_ = false;
    bool taken_ = false;
};

}  // namespace engine
