#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Object;
class Component;
class Collider;
struct Collision;

// The per-frame and per-contact hooks a component class overrides. The scene (and the physics
// world, for contacts) calls a hook only on components whose class has it, so the many
// components with nothing to do each frame or contact cost nothing there.
enum FrameHook : uint32_t {
    kHookPhysicsStep = 1u << 0,
    kHookFrame = 1u << 1,
    kHookLateFrame = 1u << 2,
    kHookTrigger = 1u << 3,    // any of OnTriggerEntered, OnTriggerStaying, OnTriggerExited
    kHookCollision = 1u << 4,  // either of OnCollisionEntered, OnCollisionExited
    kAllFrameHooks = kHookPhysicsStep | kHookFrame | kHookLateFrame | kHookTrigger | kHookCollision
};

// Run-time type information for engine objects: C++ has no reflection, so every class that is
// created by name (from templates and data assets) or asked about its type carries one of these.
class Type {
public:
    using Factory = Object* (*)();
    // Throws a null pointer of the class, for Implements.
    using Thrower = void (*)();

    Type(std::string simpleName, std::string fullName, const Type* base, Factory factory,
         uint32_t frameHooks = kAllFrameHooks, Thrower thrower = nullptr);

    const std::string& SimpleName() const { return simpleName_; }
    const std::string& FullName() const { return fullName_; }
    const Type* Base() const { return base_; }
    bool IsAbstract() const { return factory_ == nullptr; }
    // The FrameHook bits this class (or a base below Component) overrides.
    uint32_t FrameHooks() const { return frameHooks_; }

    // True for this type itself and for every type below `other` in the base chain.
    bool IsDerivedFrom(const Type& other) const;
    // Whether the class derives (publicly) from I, which may be an interface outside the base
    // chain: known from the type alone, without making an instance. False for types made
    // without a class (tests).
    template <class I>
    bool Implements() const {
        if (thrower_ == nullptr) {
            return false;
        }
        // A handler for a base's pointer catches a pointer of the class: the language's own
        // test of what derives from what, the only one that needs no object.
        try {
            thrower_();
        } catch (I*) {
            return true;
        } catch (...) {
        }
        return false;
    }

    // A new default-constructed instance; nullptr for abstract types.
    Object* Create() const { return factory_ ? factory_() : nullptr; }

    template <class C, class B>
    static Type Make(const char* simpleName, const char* fullName);
    // The FrameHook bits of class C, found at compile time: a hook C does not override still
    // names Component's own. A hook that cannot be looked at from here counts as overridden.
    template <class C>
    static constexpr uint32_t FrameHooksOf();

private:
    std::string simpleName_;
    std::string fullName_;
    const Type* base_;
    Factory factory_;
    uint32_t frameHooks_;
    Thrower thrower_;
};

// Types that can be created by name. Each module registers its classes explicitly from its
// RegisterTypes() function, so nothing depends on static-initialisation order or on the linker
// keeping an otherwise unused object file.
class TypeRegistry {
public:
    static void Register(const Type& type);
    template <class T>
    static void Register() {
        Register(T::StaticType());
    }
    // Looks a type up by its full dotted name, or by its simple name when that is unambiguous.
    static const Type* Find(std::string_view name);
    static const std::vector<const Type*>& All();
};

template <class C, class B>
Type Type::Make(const char* simpleName, const char* fullName) {
    Factory factory = nullptr;
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) {
        factory = []() -> Object* { return new C(); };
    }
    const Type* base = nullptr;
    if constexpr (!std::is_same_v<B, void>) {
        base = &B::StaticType();
    }
    return Type(simpleName, fullName, base, factory, FrameHooksOf<C>(),
                [] { throw static_cast<C*>(nullptr); });
}

template <class C>
constexpr uint32_t Type::FrameHooksOf() {
    using Hook = void (Component::*)();
    uint32_t hooks = 0;
    if constexpr (!requires { &C::OnPhysicsStep; }) {
        hooks |= kHookPhysicsStep;
    } else if constexpr (!std::is_same_v<decltype(&C::OnPhysicsStep), Hook>) {
        hooks |= kHookPhysicsStep;
    }
    if constexpr (!requires { &C::OnFrame; }) {
        hooks |= kHookFrame;
    } else if constexpr (!std::is_same_v<decltype(&C::OnFrame), Hook>) {
        hooks |= kHookFrame;
    }
    if constexpr (!requires { &C::OnLateFrame; }) {
        hooks |= kHookLateFrame;
    } else if constexpr (!std::is_same_v<decltype(&C::OnLateFrame), Hook>) {
        hooks |= kHookLateFrame;
    }
    using TriggerHook = void (Component::*)(Collider&);
    if constexpr (!requires {
                      &C::OnTriggerEntered;
                      &C::OnTriggerStaying;
                      &C::OnTriggerExited;
                  }) {
        hooks |= kHookTrigger;
    } else if constexpr (!std::is_same_v<decltype(&C::OnTriggerEntered), TriggerHook> ||
                         !std::is_same_v<decltype(&C::OnTriggerStaying), TriggerHook> ||
                         !std::is_same_v<decltype(&C::OnTriggerExited), TriggerHook>) {
        hooks |= kHookTrigger;
    }
    using CollisionHook = void (Component::*)(const Collision&);
    if constexpr (!requires {
                      &C::OnCollisionEntered;
                      &C::OnCollisionExited;
                  }) {
        hooks |= kHookCollision;
    } else if constexpr (!std::is_same_v<decltype(&C::OnCollisionEntered), CollisionHook> ||
                         !std::is_same_v<decltype(&C::OnCollisionExited), CollisionHook>) {
        hooks |= kHookCollision;
    }
    return hooks;
}

}  // namespace engine

// Declares the type information of an engine object class. Place it first in the class body:
//   class Player : public Node { FLOSS_OBJECT(Player, Node, "Quoriel.Application.Entities.Player")
//   ... };
#define FLOSS_OBJECT(Class, BaseClassName, FullName)                      \
    friend class ::engine::Type;                                          \
                                                                          \
public:                                                                   \
    using Super = BaseClassName;                                          \
    static const ::engine::Type& StaticType() {                           \
        static const ::engine::Type type =                                \
            ::engine::Type::Make<Class, BaseClassName>(#Class, FullName); \
        return type;                                                      \
    }                                                                     \
    const ::engine::Type& GetType() const override {                      \
        return StaticType();                                              \
    }                                                                     \
                                                                          \
private:
