#include "appframe/base_global_state_machine.h"

namespace Quoriel {

BaseGlobalStateMachine::~BaseGlobalStateMachine() {
    if (instance == this) {
        instance = nullptr;
    }
}

BaseGlobalStateMachine& BaseGlobalStateMachine::GetInstance() {
    if (instance == nullptr) {
        throw Exception("There is no global state machine.");
    }
    return *instance;
}

void BaseGlobalStateMachine::Construct() {
    StateMachine::Construct();
    // A refused machine is destroyed by its maker, which also takes back its subscriptions.
    if (instance != nullptr) {
        throw Exception("There is could be just one global state machine.");
    }
    instance = this;
}

void BaseGlobalStateMachine::Subscribe() {
    StateMachine::Subscribe();
    update_ = Events::Update.Connect({this, &BaseGlobalStateMachine::Update});
}

}  // namespace Quoriel
