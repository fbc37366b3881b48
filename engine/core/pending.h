#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine {

// A result that arrives later: a value or an error, set once by the producer. Continuations run
// on the thread that completes it (the main thread for everything the engine completes), in the
// order they were added; one added after completion runs at once. Copies share one state.
//
//   Pending<std::string> answer = Api::Get(...);
//   answer.Then([](const Pending<std::string>& done) { if (!done.Failed()) Use(done.Get()); });
template <class T>
class Pending {
public:
    using Continuation = std::function<void(const Pending&)>;

    Pending() : state_(std::make_shared<State>()) {}

    static Pending FromValue(T value) {
        Pending p;
        p.Resolve(std::move(value));
        return p;
    }
    static Pending FromError(std::exception_ptr error) {
        Pending p;
        p.Fail(std::move(error));
        return p;
    }

    bool IsDone() const { return state_->done; }
    bool Failed() const { return state_->done && state_->error != nullptr; }
    std::exception_ptr Error() const { return state_->error; }

    // The value; rethrows the error of a failed result. Asking before completion is an error.
    const T& Get() const {
        if (!state_->done) {
            throw std::logic_error("The pending result is not complete yet");
        }
        if (state_->error) {
            std::rethrow_exception(state_->error);
        }
        return *state_->value;
    }

    void Then(Continuation continuation) const {
        if (state_->done) {
            Run(continuation);
        } else {
            state_->continuations.push_back(std::move(continuation));
        }
    }

    // Producer side; a second completion is ignored.
    void Resolve(T value) const {
        if (!state_->done) {
            state_->value.emplace(std::move(value));
            Complete();
        }
    }
    void Fail(std::exception_ptr error) const {
        if (!state_->done) {
            state_->error =
                error ? std::move(error) : std::make_exception_ptr(std::logic_error("failed"));
            Complete();
        }
    }

private:
    struct State {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<Continuation> continuations;
    };

    void Complete() const {
        state_->done = true;
        std::vector<Continuation> continuations = std::move(state_->continuations);
        state_->continuations.clear();
        for (const Continuation& c : continuations) {
            Run(c);
        }
    }

    // An error a continuation raises ends that continuation only, like any hook's error.
    void Run(const Continuation& continuation) const {
        try {
            continuation(*this);
        } catch (...) {
            Log::Unhandled("A continuation of a pending result", std::current_exception());
        }
    }

    std::shared_ptr<State> state_;
};

}  // namespace engine
