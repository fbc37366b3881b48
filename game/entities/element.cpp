/*
 * Runs groups of operations at the life-cycle phases of an entity, chosen from tables registered
 * per class. Declare stores a class's table under its type; when an ElementPartial is created, its
 * PartialController walks the type chain once and sorts the entries into one list per phase. After
 * that, hooks such as OnFrame do the base element's work first and then run their phase's list.
 * Tables must be declared before the entity is created, as later ones don't reach lists already
 * built.
 */
#include "game/entities/element.h"

#include <string>
#include <unordered_map>

#include "appframe/exception.h"
#include "engine/core/scratch.h"

namespace Quoriel::Application::Entities {

namespace {

std::unordered_map<const engine::Type*, std::span<const PartialDeclarations::Method>>&
Declarations() {
    // Built on first use, so a class can register even during static initialisation.
    static std::unordered_map<const engine::Type*, std::span<const PartialDeclarations::Method>>
        declarations;
    return declarations;
}

}  // namespace

// Keyed by the type's address, and the span doesn't own its entries: a table must outlive the
// controllers built from it, since their phase lists hold pointers into it. Declaring a type again
// replaces its table.
void PartialDeclarations::Declare(const engine::Type& type, std::span<const Method> methods) {
    Declarations()[&type] = methods;
}

std::span<const PartialDeclarations::Method> PartialDeclarations::Methods(
    const engine::Type& type) {
    const auto& all = Declarations();
    const auto found = all.find(&type);
    return found == all.end() ? std::span<const Method>() : found->second;
}

PartialController::PartialController(ElementPartial& owner) : node(owner) {
    CollectSubscribersData();
}

bool PartialController::MatchPhase(std::string_view name, SubscribeSettings& phase) {
    const std::optional<SubscribeSettings> found = PhaseOfName(name);
    if (found) {
        phase = *found;
    }
    return found.has_value();
}

void PartialController::CollectSubscribersData() {
    for (auto& list : methods) {
        list.clear();
    }
    ElementPartial* owner = node.Get();
    if (owner == nullptr) {
        return;
    }
    // The entity's own class first, then each base in turn; a name met before is an override
    // already taken with the most derived class.
    const engine::Scratch<std::vector<std::string_view>, PartialController> names;
    std::vector<std::string_view>& visited = *names;
    visited.clear();
    // This order also sets the call order: within a phase, the operations a subclass lists run
    // ahead of those only its bases list.
    for (const engine::Type* type = &owner->GetType(); type != nullptr; type = type->Base()) {
        for (const auto& method : PartialDeclarations::Methods(*type)) {
            bool seen = false;
            for (std::string_view name : visited) {
                seen = seen || name == method.name;
            }
            if (seen) {
                continue;
            }
            visited.push_back(method.name);
            // A name such as LateUpdateCandy listed under Update gives LateUpdate here, and
            // throws.
            if (PhaseOfName(method.name) != method.phase) {
                throw Exception(std::string(missingPhaseMessage) + std::string(method.name));
            }
            methods[static_cast<size_t>(method.phase)].push_back(&method);
        }
    }
}

void PartialController::InvokeMethods(SubscribeSettings phase) {
    ElementPartial* owner = node.Get();
    if (owner == nullptr) {
        return;
    }
    for (const auto* method : methods[static_cast<size_t>(phase)]) {
        method->invoke(*owner);
    }
}

std::vector<std::string_view> PartialController::GetMethodNames(SubscribeSettings phase) const {
    std::vector<std::string_view> names;
    for (const auto* method : methods[static_cast<size_t>(phase)]) {
        names.push_back(method->name);
    }
    return names;
}

ElementPartial::~ElementPartial() = default;

void ElementPartial::OnObjectCreated() {
    Element::OnObjectCreated();
    // Until this exists Invoke does nothing, so a phase reached during the base call above is
    // skipped and Init is the first to run.
    controller = std::make_unique<PartialController>(*this);
    Invoke(SubscribeSettings::Init);
}

void ElementPartial::OnFirstFrame() {
    Element::OnFirstFrame();
    Invoke(SubscribeSettings::Start);
}

void ElementPartial::Subscribe() {
    Element::Subscribe();
    Invoke(SubscribeSettings::Subscribe);
}

void ElementPartial::Unsubscribe() {
    Element::Unsubscribe();
    Invoke(SubscribeSettings::Unsubscribe);
}

void ElementPartial::OnEnabled() {
    Element::OnEnabled();
    // While IsCreated() is false neither list runs; afterwards each enabling runs OnEnable and
    // then Reset, the latter through the virtual OnReset so that a subclass can add to it.
    if (IsCreated()) {
        Invoke(SubscribeSettings::OnEnable);
        OnReset();
    }
}

void ElementPartial::OnReset() {
    Invoke(SubscribeSettings::Reset);
}

void ElementPartial::OnDisabled() {
    Element::OnDisabled();
    Invoke(SubscribeSettings::OnDisable);
}

void ElementPartial::OnDispose() {
    Element::OnDispose();
    Invoke(SubscribeSettings::OnDispose);
}

void ElementPartial::OnFrame() {
    Element::OnFrame();
    Invoke(SubscribeSettings::Update);
}

void ElementPartial::OnLateFrame() {
    Element::OnLateFrame();
    Invoke(SubscribeSettings::LateUpdate);
}

void ElementPartial::OnPhysicsStep() {
    Element::OnPhysicsStep();
    Invoke(SubscribeSettings::FixedUpdate);
}

}  // namespace Quoriel::Application::Entities
