#pragma once

#include <cassert>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "appframe/events.h"
#include "appframe/exception.h"
#include "appframe/i_state_machine.h"
#include "appframe/state.h"
#include "appframe/state_class.h"
#include "appframe/state_declarations.h"
#include "engine/core/object.h"

namespace Quoriel {

// Which notifications a switch fires (bit flags).
enum class SwitchType : int {
    NoEvents = 0,
    FirePrevExitEvent = 1,
    FireNextEnterEvent = 2,
    Regular = 3,
};

constexpr SwitchType operator|(SwitchType a, SwitchType b) {
    return static_cast<SwitchType>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(SwitchType value, SwitchType flag) {
    return (static_cast<int>(value) & static_cast<int>(flag)) != 0;
}

namespace detail {
std::string MissingStateMessage(std::string_view machine, std::string_view state);
std::string TransitionMessage(std::string_view from, std::string_view machine,
                              std::string_view state);
std::string UnregisteredStateMessage(std::string_view machine, std::string_view state);
std::string DuplicateStateMessage(std::string_view machine, std::string_view state);
extern const char* const noPreviousStatesMessage;
extern const char* const genericStateMessage;
}  // namespace detail

// Makes a machine of class M and runs its construction: the pre-reset subscription (and whatever
// M adds), then the collection of its states. Done here rather than in the constructor because
// both steps are virtual and must reach M's overrides.
template <class M, class... A>
std::unique_ptr<M> MakeStateMachine(A&&... args);

// A state machine over states of class T (derived from State): the states are found by class,
// keyed by class name, switched by name with a choice of notifications, and recorded in a short
// history for going back. Every pre-reset event drops the current state without notifying it.
//
// The states are the nested state classes that the machine's class and its bases list in their
// NestedStates() (see StateClass), own class first: a derived machine's state replaces the
// same-named state of its base. Derived machine classes use FLOSS_OBJECT; errors name them by it.
template <class T>
class StateMachine : public engine::Object, public IStateMachine {
    FLOSS_OBJECT(StateMachine, engine::Object, "Quoriel.StateMachine")
    static_assert(std::is_base_of_v<State, T>, "the states of a machine derive from State");

public:
    using StateType = T;

    ~StateMachine() override = default;

    using IStateMachine::ChangeState;
    using IStateMachine::GetState;
    using IStateMachine::Init;

    // Makes the state of that class current and notifies it, without notifying the state that was
    // current; the history then holds exactly that state.
    void Init(const engine::Type& stateClass) override;
    void Init(T& state) { Init(state.GetType()); }

    void ChangeState(const engine::Type& stateClass) override {
        SwitchToState(stateClass.SimpleName());
    }
    void ChangeState(T& state) { ChangeState(state.GetType()); }

    void BackToPreviousState() override { ChangeToPreviousState(); }
    virtual void ChangeToPreviousState();

    bool ContainsState(std::string_view stateName) const override {
        return states.find(stateName) != states.end();
    }
    bool ContainsState(const engine::Type& stateClass) const {
        return ContainsState(stateClass.SimpleName());
    }
    template <class S>
    bool ContainsState() const {
        return ContainsState(S::StaticType().SimpleName());
    }

    T& GetState(std::string_view stateName) override;
    T& GetState(const engine::Type& stateClass) { return GetState(stateClass.SimpleName()); }

    virtual void ClearStatesHistory() { statesHistory.clear(); }
    // Records the current state (possibly none), keeping the newest three records.
    virtual void SaveCurrentStateToHistory();
    // Removes and returns the newest record; an error when there is none.
    virtual T* PopState();

    // Drops the current state without notifying it; its name and the history stay.
    virtual void Reset() { currentState = nullptr; }
    virtual void OnPreReset() { Reset(); }

    virtual void SwitchToState(std::string_view nextStateName) {
        SwitchToState(nextStateName, SwitchType::Regular, true);
    }
    virtual void SwitchToState(std::string_view nextStateName, bool saveCurrentStateToHistory) {
        SwitchToState(nextStateName, SwitchType::Regular, saveCurrentStateToHistory);
    }
    virtual void SwitchToState(std::string_view nextStateName, SwitchType switchType,
                               bool saveCurrentStateToHistory);

    virtual void Update() {
        if (currentState != nullptr) {
            currentState->Update();
        }
    }
    virtual void LateUpdate() {
        if (currentState != nullptr) {
            currentState->LateUpdate();
        }
    }
    virtual void FixedUpdate() {
        if (currentState != nullptr) {
            currentState->FixedUpdate();
        }
    }

    // Whether the current state is an S or of a class derived from S.
    template <class S>
    bool IsState() const {
        return dynamic_cast<const S*>(currentState) != nullptr;
    }
    // Whether the class of the current state is exactly one of `classes`.
    bool IsState(std::initializer_list<const engine::Type*> classes) const;

    virtual std::unique_ptr<T> CreateState(const engine::Type& stateClass);
    // Adds `state` under the simple name of its class unless that name is taken (then the state
    // is dropped).
    virtual void RegisterState(const StateClass& stateClass, std::unique_ptr<T> state);
    // Adds `state` under `stateName`; a taken name is an error.
    virtual void RegisterState(const std::string& stateName, std::unique_ptr<T> state);

    T* GetCurrentState() const { return currentState; }
    const std::string& GetCurrentStateName() const { return currentStateName; }
    std::span<T* const> GetStatesHistory() const { return statesHistory; }
    std::size_t GetStatesCount() const { return states.size(); }
    const engine::Type& GetMachineStateType() const { return *machineStateType; }

protected:
    StateMachine() { statesHistory.reserve(historyCapacity + 1); }

    // Subscribe(), then CollectStates(); run once by MakeStateMachine.
    virtual void Construct() {
        Subscribe();
        CollectStates();
    }
    virtual void Subscribe() {
        preReset_ = Events::PreReset.Connect({this, &StateMachine::OnPreReset});
    }

    // The nested state classes of this machine's class and its bases.
    virtual void CollectStates() {
        CollectFrom(GetNestedStatesTypes(GetType(), includeInheritedStates));
    }
    // The state classes `type` lists and, with `includeInherited`, those its bases list after.
    virtual std::vector<StateClass> GetNestedStatesTypes(const engine::Type& type,
                                                         bool includeInherited);

    // Creates and registers every candidate that qualifies: classes derived from T, abstract
    // ones skipped, generic ones an error.
    void CollectFrom(std::span<const StateClass> candidates);

    // Puts `state` under `stateName`, replacing a state of that name. The replaced state stays
    // alive with the machine: the history, a popup stack or a pending notification may still
    // refer to it.
    T& ReplaceState(const std::string& stateName, std::unique_ptr<T> state);

    static constexpr std::size_t historyCapacity = 3;
    static constexpr bool includeInheritedStates = true;

    std::vector<T*> statesHistory;
    std::string currentStateName;
    T* currentState = nullptr;
    std::map<std::string, std::unique_ptr<T>, std::less<>> states;
    const engine::Type* machineStateType = &T::StaticType();

private:
    template <class M, class... A>
    friend std::unique_ptr<M> MakeStateMachine(A&&... args);

    Connection preReset_;

    std::vector<std::unique_ptr<T>> replacedStates_;
};

template <class M, class... A>
std::unique_ptr<M> MakeStateMachine(A&&... args) {
    StateDeclarations::Declare<M>();
    auto machine = std::make_unique<M>(std::forward<A>(args)...);
    static_cast<StateMachine<typename M::StateType>&>(*machine).Construct();
    return machine;
}

template <class T>
void StateMachine<T>::Init(const engine::Type& stateClass) {
    const auto found = states.find(stateClass.SimpleName());
    if (found == states.end()) {
        throw Exception(
            detail::MissingStateMessage(GetType().SimpleName(), stateClass.SimpleName()));
    }
    currentState = found->second.get();
    currentStateName = found->first;
    currentState->OnEnter(nullptr);
    ClearStatesHistory();
    SaveCurrentStateToHistory();
}

template <class T>
void StateMachine<T>::ChangeToPreviousState() {
    T* previous = PopState();
    if (previous == nullptr) {
        // The record of a switch made while there was no current state (after a reset): there
        // is no state to go back to.
        throw Exception(detail::noPreviousStatesMessage);
    }
    SwitchToState(previous->name, SwitchType::Regular, false);
}

template <class T>
T& StateMachine<T>::GetState(std::string_view stateName) {
    const auto found = states.find(stateName);
    if (found == states.end()) {
        throw Exception(detail::UnregisteredStateMessage(GetType().SimpleName(), stateName));
    }
    return *found->second;
}

template <class T>
void StateMachine<T>::SaveCurrentStateToHistory() {
    statesHistory.push_back(currentState);
    if (statesHistory.size() > historyCapacity) {
        statesHistory.erase(statesHistory.begin());
    }
}

template <class T>
T* StateMachine<T>::PopState() {
    if (statesHistory.empty()) {
        throw Exception(detail::noPreviousStatesMessage);
    }
    T* state = statesHistory.back();
    statesHistory.pop_back();
    return state;
}

template <class T>
void StateMachine<T>::SwitchToState(std::string_view nextStateName, SwitchType switchType,
                                    bool saveCurrentStateToHistory) {
    // Recorded first, also when the switch then fails or changes nothing.
    if (saveCurrentStateToHistory) {
        SaveCurrentStateToHistory();
    }
    const auto found = states.find(nextStateName);
    if (found == states.end()) {
        throw Exception(detail::TransitionMessage(
            currentState != nullptr ? std::string_view(currentState->GetType().SimpleName())
                                    : std::string_view(),
            GetType().SimpleName(), nextStateName));
    }
    T* next = found->second.get();
    T* previous = currentState;
    if (next == currentState) {
        return;
    }
    if (previous != nullptr && HasFlag(switchType, SwitchType::FirePrevExitEvent)) {
        previous->OnExit(next);
    }
    // Set after the exit notification whatever it did: a switch made from an exit callback is
    // overwritten here. The name comes from the map key, which outlives the callbacks.
    currentState = next;
    currentStateName = found->first;
    if (HasFlag(switchType, SwitchType::FireNextEnterEvent)) {
        next->OnEnter(previous);
    }
}

template <class T>
bool StateMachine<T>::IsState(std::initializer_list<const engine::Type*> classes) const {
    if (currentState == nullptr) {
        return false;
    }
    const engine::Type* type = &currentState->GetType();
    for (const engine::Type* candidate : classes) {
        if (candidate == type) {
            return true;
        }
    }
    return false;
}

template <class T>
std::unique_ptr<T> StateMachine<T>::CreateState(const engine::Type& stateClass) {
    std::unique_ptr<engine::Object> object(stateClass.Create());
    T* state = dynamic_cast<T*>(object.get());
    assert(state != nullptr && "a state class makes states of the machine's state class");
    object.release();
    return std::unique_ptr<T>(state);
}

template <class T>
void StateMachine<T>::RegisterState(const StateClass& stateClass, std::unique_ptr<T> state) {
    const std::string& stateName = stateClass.type().SimpleName();
    if (states.find(stateName) == states.end()) {
        states.emplace(stateName, std::move(state));
    }
}

template <class T>
void StateMachine<T>::RegisterState(const std::string& stateName, std::unique_ptr<T> state) {
    if (states.find(stateName) != states.end()) {
        throw Exception(detail::DuplicateStateMessage(GetType().SimpleName(), stateName));
    }
    states.emplace(stateName, std::move(state));
}

template <class T>
std::vector<StateClass> StateMachine<T>::GetNestedStatesTypes(const engine::Type& type,
                                                              bool includeInherited) {
    std::vector<StateClass> classes;
    for (const engine::Type* t = &type; t != nullptr; t = t->Base()) {
        const std::span<const StateClass> declared = StateDeclarations::NestedStates(*t);
        classes.insert(classes.end(), declared.begin(), declared.end());
        if (!includeInherited) {
            break;
        }
    }
    return classes;
}

template <class T>
void StateMachine<T>::CollectFrom(std::span<const StateClass> candidates) {
    for (const StateClass& candidate : candidates) {
        const engine::Type& type = candidate.type();
        if (&type == machineStateType || !type.IsDerivedFrom(*machineStateType)) {
            continue;
        }
        if (type.IsAbstract()) {
            continue;
        }
        if (candidate.isGeneric) {
            throw Exception(detail::genericStateMessage);
        }
        std::unique_ptr<T> state = CreateState(type);
        state->SetName(type.SimpleName());
        state->SetStateMachine(this);
        RegisterState(candidate, std::move(state));
    }
}

template <class T>
T& StateMachine<T>::ReplaceState(const std::string& stateName, std::unique_ptr<T> state) {
    T& placed = *state;
    std::unique_ptr<T>& slot = states[stateName];
    if (slot) {
        replacedStates_.push_back(std::move(slot));
    }
    slot = std::move(state);
    return placed;
}

}  // namespace Quoriel
