#pragma once

#include <string_view>

#include "engine/core/type.h"

namespace Quoriel {

class State;

// The machine as its states see it: what a state may ask of the machine that owns it. States are
// named by the simple name of their class; the template forms take the class.
class IStateMachine {
public:
    virtual void Init(const engine::Type& stateClass) = 0;
    virtual void ChangeState(const engine::Type& stateClass) = 0;
    virtual void BackToPreviousState() = 0;
    virtual bool ContainsState(std::string_view stateName) const = 0;
    // The registered state of that name; an error when there is none.
    virtual State& GetState(std::string_view stateName) = 0;

    template <class S>
    void Init() {
        Init(S::StaticType());
    }
    template <class S>
    void ChangeState() {
        ChangeState(S::StaticType());
    }
    template <class S>
    S& GetState() {
        return GetState<S>(S::StaticType().SimpleName());
    }
    // The state registered under `stateName`, as an S (std::bad_cast when it is not one).
    template <class S>
    S& GetState(std::string_view stateName) {
        return dynamic_cast<S&>(GetState(stateName));
    }

protected:
    // Machines are owned and destroyed as what they are, never through this interface.
    ~IStateMachine() = default;
};

}  // namespace Quoriel
