#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/pooled_memory.h"
#include "engine/core/type.h"
#include "entities/node.h"

namespace Quoriel::Application::Entities {

// A scene entity of the game.
class Entity : public Quoriel::Entities::Node {
    FLOSS_OBJECT(Entity, Quoriel::Entities::Node, "Quoriel.Application.Entities.Entity")
};

// The type by which contacts find the game object behind a collider, and whose pools and single
// copies are cleared before every level reset.
class Element : public Entity {
    FLOSS_OBJECT(Element, Entity, "Quoriel.Application.Entities.Element")
};

// The life-cycle phases a marked operation can join. A class's table gives each operation's
// phase, and its name must begin with that phase's name (checked when the table is compiled).
enum class SubscribeSettings : int32_t {
    Init = 0,
    Start = 1,
    Reset = 2,
    Subscribe = 3,
    Unsubscribe = 4,
    OnEnable = 5,
    OnDisable = 6,
    OnDispose = 7,
    Update = 8,
    LateUpdate = 9,
    FixedUpdate = 10,
};
inline constexpr int kSubscribeSettingsCount = 11;

// Phase names in enumeration order.
inline constexpr std::string_view kPhaseNames[kSubscribeSettingsCount] = {
    "Init",      "Start",     "Reset",  "Subscribe",  "Unsubscribe", "OnEnable",
    "OnDisable", "OnDispose", "Update", "LateUpdate", "FixedUpdate",
};

// The phase an operation's name gives: the first, in enumeration order, whose name begins it
// (so `FixedUpdateMovements` is FixedUpdate, not Update); none when no phase name does.
constexpr std::optional<SubscribeSettings> PhaseOfName(std::string_view name) {
    for (int i = 0; i < kSubscribeSettingsCount; ++i) {
        if (name.starts_with(kPhaseNames[i])) {
            return static_cast<SubscribeSettings>(i);
        }
    }
    return std::nullopt;
}

class ElementPartial;

namespace Attributes {

// One marked operation of a class: its name, its phase and how to call it on an entity. The call
// goes through the class's virtual operation, so an override in a subclass is what runs. A class
// lists its own marked operations, in declaration order, in a static PartialMethods():
//   static std::span<const Attributes::SubscribeToMainMethodAttribute> PartialMethods() {
//       static constexpr Attributes::SubscribeToMainMethodAttribute methods[] = {
//           FLOSS_PARTIAL_METHOD(Character, Init, InitCandy),
//       };
//       return methods;
//   }
struct SubscribeToMainMethodAttribute {
    std::string_view name;
    SubscribeSettings phase = SubscribeSettings::Init;
    void (*invoke)(ElementPartial& entity) = nullptr;
};

}  // namespace Attributes

// A table entry for `Class::Method` in `Phase`. A name that does not begin with the phase's name
// (a rename, a phase given wrong) fails to compile here rather than when an entity is made.
#define FLOSS_PARTIAL_METHOD(Class, Phase, Method)                                          \
    [] {                                                                                    \
        namespace entities = ::Quoriel::Application::Entities;                              \
        static_assert(entities::PhaseOfName(#Method) == entities::SubscribeSettings::Phase, \
                      "the name " #Method " does not begin with the phase " #Phase);        \
        return entities::Attributes::SubscribeToMainMethodAttribute{                        \
            #Method, entities::SubscribeSettings::Phase,                                    \
            [](entities::ElementPartial& e) { static_cast<Class&>(e).Method(); }};          \
    }()

// What each class declares for the phase lists, by its type (C++ has no reflection). Declare<C>()
// registers C and its bases; run it for every partial class at start-up, next to its type
// registration.
class PartialDeclarations {
public:
    using Method = Attributes::SubscribeToMainMethodAttribute;

    template <class C>
    static void Declare();
    static void Declare(const engine::Type& type, std::span<const Method> methods);
    // What `type` itself declares; empty when nothing.
    static std::span<const Method> Methods(const engine::Type& type);
};

namespace detail {
template <class C>
concept DeclaresPartialMethods = requires {
    { C::PartialMethods() } -> std::convertible_to<std::span<const PartialDeclarations::Method>>;
};
template <class C>
concept HasSuperClass = requires {
    typename C::Super;
};
}  // namespace detail

template <class C>
void PartialDeclarations::Declare() {
    if constexpr (detail::DeclaresPartialMethods<C>) {
        bool own = true;
        if constexpr (detail::HasSuperClass<C>) {
            if constexpr (detail::DeclaresPartialMethods<typename C::Super>) {
                own = &C::PartialMethods != &C::Super::PartialMethods;
            }
        }
        if (own) {
            Declare(C::StaticType(), C::PartialMethods());
        }
    }
    if constexpr (detail::HasSuperClass<C>) {
        if constexpr (std::is_base_of_v<ElementPartial, typename C::Super>) {
            Declare<typename C::Super>();
        }
    }
}

// Collects an entity's marked operations once, phase by phase, and calls them.
class PartialController {
public:
    static constexpr std::string_view missingPhaseMessage =
        "Partial subscribe match didn't found in method - ";

    // Builds the lists. A table made without FLOSS_PARTIAL_METHOD is checked here instead: an
    // operation whose name does not begin with its phase's name is an error.
    explicit PartialController(ElementPartial& node);
    virtual ~PartialController() = default;
    PartialController(const PartialController&) = delete;
    PartialController& operator=(const PartialController&) = delete;

    // Pooled, as the elements that own them: a level's controllers made again take the memory
    // the last ones left.
    static void* operator new(std::size_t size) { return engine::PooledAllocate(size); }
    static void operator delete(void* memory, std::size_t size) noexcept {
        engine::PooledFree(memory, size);
    }

    virtual void CollectSubscribersData();
    virtual void InvokeMethods(SubscribeSettings phase);

    // The operation names of a phase, in call order.
    std::vector<std::string_view> GetMethodNames(SubscribeSettings phase) const;

    // The phase a marked operation's name gives, or false.
    static bool MatchPhase(std::string_view name, SubscribeSettings& phase);

private:
    engine::Weak<ElementPartial> node;
    std::array<engine::PooledVector<const Attributes::SubscribeToMainMethodAttribute*>,
               kSubscribeSettingsCount>
        methods;
};

// An element whose behaviour is split into groups of marked operations that run per phase.
class ElementPartial : public Element {
    FLOSS_OBJECT(ElementPartial, Element, "Quoriel.Application.Entities.ElementPartial")

public:
    ~ElementPartial() override;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnDispose() override;
    void OnEnabled() override;
    void OnDisabled() override;

    void OnObjectCreated() override;
    void OnFirstFrame() override;
    virtual void OnReset();
    void OnFrame() override;
    void OnLateFrame() override;
    void OnPhysicsStep() override;

    PartialController* GetController() const { return controller.get(); }

protected:
    ElementPartial() = default;
    void Invoke(SubscribeSettings phase) {
        if (controller) {
            controller->InvokeMethods(phase);
        }
    }

    std::unique_ptr<PartialController> controller;
};

}  // namespace Quoriel::Application::Entities
