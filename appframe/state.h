#pragma once

#include <string>

#include "appframe/i_state_machine.h"
#include "appframe/snapshot_callback_list.h"
#include "engine/core/object.h"

namespace Quoriel {

// Callbacks of a state's notifications; they take no arguments.
using StateCallbacks = SnapshotCallbackList<>;

// One state of a state machine, keyed by the simple name of its class. Other code reacts to it
// without subclassing through its callback lists; subclasses override the notifications.
// States are plain objects owned by their machine, which names them and sets `machine` (and, for
// hosted machines, their `host` members) before it is used.
class State : public engine::Object {
    FLOSS_OBJECT(State, engine::Object, "Quoriel.State")

public:
    State() = default;

    std::string name;
    IStateMachine* machine = nullptr;
    StateCallbacks enter;
    StateCallbacks exit;
    StateCallbacks update;
    StateCallbacks lateUpdate;
    StateCallbacks fixedUpdate;

    // Not called by the machines; for owners that prepare their states themselves.
    virtual void Initialize() {}
    // `previousState` is the state that was current before (none on Init); runs `enter`.
    virtual void OnEnter(State* previousState);
    // `nextState` is the state that comes next (none when a popup closes them all); runs `exit`.
    virtual void OnExit(State* nextState);
    // Logging hooks for subclasses; the machines do not call them.
    virtual void LogEnter(State* /*previousState*/) {}
    virtual void LogExit(State* /*nextState*/) {}

    // Asks the owning machine to change to S.
    template <class S>
    void GoTo() {
        machine->ChangeState(S::StaticType());
    }

    virtual void Update();
    virtual void LateUpdate();
    virtual void FixedUpdate();

    const std::string& GetName() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    IStateMachine* GetStateMachine() const { return machine; }
    void SetStateMachine(IStateMachine* value) { machine = value; }
};

}  // namespace Quoriel
