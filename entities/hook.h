#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Quoriel {

// A callback slot that a platform adapter fills at start-up. Callbacks run in the order added;
// for a slot with a result the last callback's result counts. An empty slot is an absent
// service: Call does nothing and reports no result.
template <class Signature>
class Hook;

template <class R, class... Args>
class Hook<R(Args...)> {
public:
    using Callback = std::function<R(Args...)>;

    void Add(Callback callback) { Writable().push_back(std::move(callback)); }
    // Makes `callback` the only one (availability answers are replaced, not appended).
    void Replace(Callback callback) {
        if (!callbacks_ || callbacks_.use_count() > 1) {
            callbacks_ = std::make_shared<Callbacks>();
        } else {
            callbacks_->clear();
        }
        callbacks_->push_back(std::move(callback));
    }
    void Clear() { callbacks_.reset(); }
    bool Empty() const { return Count() == 0; }
    std::size_t Count() const { return callbacks_ ? callbacks_->size() : 0; }
    explicit operator bool() const { return !Empty(); }

    // Runs the callbacks as they stood when the call began: a callback may change the slot, and
    // the change counts from the next call. The list is shared copy-on-write, so a call holds
    // the list it started with and allocates nothing; a change made during a call copies it.
    auto Call(Args... args) const {
        const std::shared_ptr<const Callbacks> callbacks = callbacks_;
        if constexpr (std::is_void_v<R>) {
            if (callbacks) {
                for (const Callback& callback : *callbacks) {
                    callback(args...);
                }
            }
        } else {
            std::optional<R> result;
            if (callbacks) {
                for (const Callback& callback : *callbacks) {
                    result = callback(args...);
                }
            }
            return result;
        }
    }

private:
    using Callbacks = std::vector<Callback>;

    // The list to change in place: a fresh copy when a call still holds the current one.
    Callbacks& Writable() {
        if (!callbacks_) {
            callbacks_ = std::make_shared<Callbacks>();
        } else if (callbacks_.use_count() > 1) {
            callbacks_ = std::make_shared<Callbacks>(*callbacks_);
        }
        return *callbacks_;
    }

    std::shared_ptr<Callbacks> callbacks_;
};

}  // namespace Quoriel
