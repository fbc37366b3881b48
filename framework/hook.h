#pragma once

#include <functional>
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

    void Add(Callback callback) { callbacks_.push_back(std::move(callback)); }
    // Makes `callback` the only one (availability answers are replaced, not appended).
    void Replace(Callback callback) {
        callbacks_.clear();
        callbacks_.push_back(std::move(callback));
    }
    void Clear() { callbacks_.clear(); }
    bool Empty() const { return callbacks_.empty(); }
    std::size_t Count() const { return callbacks_.size(); }
    explicit operator bool() const { return !Empty(); }

    // Runs every callback over a copy of the list, so a callback may change the slot.
    auto Call(Args... args) const {
        if constexpr (std::is_void_v<R>) {
            const std::vector<Callback> callbacks = callbacks_;
            for (const Callback& callback : callbacks) {
                callback(args...);
            }
        } else {
            std::optional<R> result;
            const std::vector<Callback> callbacks = callbacks_;
            for (const Callback& callback : callbacks) {
                result = callback(args...);
            }
            return result;
        }
    }

private:
    std::vector<Callback> callbacks_;
};

// The on/off state shared by every switchable feature, stored as its integer value.
enum class FeatureState : int { Enabled = 0, Disabled = 1, Paused = 2 };

}  // namespace Quoriel
