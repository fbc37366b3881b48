#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "appframe/state_class.h"
#include "appframe/state_machine.h"
#include "engine/core/object.h"

namespace Quoriel {

// Makes a hosted machine of class M for `host`: the plain construction (which finds no host and
// registers nothing), then the host is set and the states are collected.
template <class M, class... A>
std::unique_ptr<M> MakeHostedStateMachine(StateMachineHost& host, A&&... args);

// A state machine owned by a scene entity. Its states are the nested state classes of the
// machine's class and bases, then those of the host's class and its bases (the host's run-time
// class, so a subclass's state replaces the same-named state of its base). Every `host` member
// that a state class (or one of its bases up to T) declares is set to the host.
template <class T>
class HostedStateMachine : public StateMachine<T> {
    FLOSS_OBJECT(HostedStateMachine, StateMachine<T>, "Quoriel.HostedStateMachine")

public:
    static constexpr std::string_view hostFieldName = "host";

    StateMachineHost* GetHost() const { return host.Get(); }

    using StateMachine<T>::RegisterState;
    void RegisterState(const StateClass& stateClass, std::unique_ptr<T> state) override {
        // The host is set first: a state dropped for a taken name is destroyed right away.
        RegisterStateRecursive(stateClass, *state);
        StateMachine<T>::RegisterState(stateClass, std::move(state));
    }

    // For the state's class and each base that derives from or is T: sets the `host` member
    // that class declares.
    virtual void RegisterStateRecursive(const StateClass& stateClass, T& state);

protected:
    HostedStateMachine() = default;

    void CollectStates() override;

    engine::Weak<StateMachineHost> host;

private:
    template <class M, class... A>
    friend std::unique_ptr<M> MakeHostedStateMachine(StateMachineHost& host, A&&... args);

    void AttachHost(StateMachineHost& value) {
        host = &value;
        CollectStates();
    }
};

template <class M, class... A>
std::unique_ptr<M> MakeHostedStateMachine(StateMachineHost& host, A&&... args) {
    std::unique_ptr<M> machine = MakeStateMachine<M>(std::forward<A>(args)...);
    static_cast<HostedStateMachine<typename M::StateType>&>(*machine).AttachHost(host);
    return machine;
}

template <class T>
void HostedStateMachine<T>::CollectStates() {
    StateMachineHost* owner = host.Get();
    if (owner == nullptr) {
        return;
    }
    std::vector<StateClass> candidates =
        this->GetNestedStatesTypes(this->GetType(), this->includeInheritedStates);
    const std::vector<StateClass> hostClasses =
        this->GetNestedStatesTypes(owner->GetType(), this->includeInheritedStates);
    candidates.insert(candidates.end(), hostClasses.begin(), hostClasses.end());
    this->CollectFrom(candidates);
}

template <class T>
void HostedStateMachine<T>::RegisterStateRecursive(const StateClass& stateClass, T& state) {
    StateMachineHost* owner = host.Get();
    for (const engine::Type* type = &stateClass.type();
         type != nullptr && type->IsDerivedFrom(*this->machineStateType); type = type->Base()) {
        for (const StateHostField& field : stateClass.hostFields) {
            if (&field.declaringClass() == type) {
                field.assign(state, owner);
            }
        }
    }
}

}  // namespace Quoriel
