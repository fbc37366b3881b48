#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace Quoriel {

// A result that arrives later (a native dialog's answer): pending until completed with a value
// or a failure. Copies share one state.
template <class T>
class Pending {
public:
    Pending() : state_(std::make_shared<State>()) {}

    bool IsCompleted() const { return state_->value.has_value() || state_->error != nullptr; }
    bool IsFaulted() const { return state_->error != nullptr; }
    // The value; throws the failure of a faulted result. Only once completed.
    const T& Result() const {
        if (state_->error) {
            std::rethrow_exception(state_->error);
        }
        return *state_->value;
    }
    std::exception_ptr Error() const { return state_->error; }

    void Complete(T value) {
        if (!IsCompleted()) {
            state_->value = std::move(value);
        }
    }
    void Fail(std::exception_ptr error) {
        if (!IsCompleted()) {
            state_->error = std::move(error);
        }
    }

private:
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
    };
    std::shared_ptr<State> state_;
};

}  // namespace Quoriel
