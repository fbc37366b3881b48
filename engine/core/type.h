#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

// Run-time type information for engine objects: C++ has no reflection, so every class that is
// created by name (from templates and data assets) or asked about its type carries one of these.
class Type {
public:
    using Factory = Object* (*)();

    Type(std::string simpleName, std::string fullName, const Type* base, Factory factory);

    const std::string& SimpleName() const { return simpleName_; }
    const std::string& FullName() const { return fullName_; }
    const Type* Base() const { return base_; }
    bool IsAbstract() const { return factory_ == nullptr; }

    // True for this type itself and for every type below `other` in the base chain.
    bool IsDerivedFrom(const Type& other) const;

    // A new default-constructed instance; nullptr for abstract types.
    Object* Create() const { return factory_ ? factory_() : nullptr; }

    template <class C, class B>
    static Type Make(const char* simpleName, const char* fullName);

private:
    std::string simpleName_;
    std::string fullName_;
    const Type* base_;
    Factory factory_;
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
    return Type(simpleName, fullName, base, factory);
}

}  // namespace engine

// Declares the type information of an engine object class. Place it first in the class body:
//   class Player : public Node { FLOSS_OBJECT(Player, Node, "Quoriel.Application.Entities.Player")
//   ... };
#define FLOSS_OBJECT(Class, BaseClassName, FullName)                      \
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
