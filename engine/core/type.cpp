/*
 * Answers ancestry questions by walking base pointers and keeps the process-wide table of types
 * that can be looked up by name. Types are compared by address and the registry stores bare
 * pointers, so a registered type must outlive every lookup.
 */
#include "engine/core/type.h"

#include <algorithm>
#include <unordered_map>

namespace engine {

Type::Type(std::string simpleName, std::string fullName, const Type* base, Factory factory,
           uint32_t frameHooks, Thrower thrower)
    : simpleName_(std::move(simpleName)),
      fullName_(std::move(fullName)),
      base_(base),
      factory_(factory),
      frameHooks_(frameHooks),
      thrower_(thrower) {}

bool Type::IsDerivedFrom(const Type& other) const {
    for (const Type* t = this; t != nullptr; t = t->base_) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

namespace {

struct Registry {
    std::vector<const Type*> all;
    std::unordered_map<std::string, const Type*> byFullName;
    // Simple names that more than one registered type shares map to nullptr.
    std::unordered_map<std::string, const Type*> bySimpleName;
};

Registry& GetRegistry() {
    // Built on the first call, so registration works however early it happens.
    static Registry registry;
    return registry;
}

}  // namespace

void TypeRegistry::Register(const Type& type) {
    Registry& r = GetRegistry();
    auto [it, inserted] = r.byFullName.emplace(type.FullName(), &type);
    if (!inserted) {
        return;  // registering twice is harmless
    }
    r.all.push_back(&type);
    auto [simple, fresh] = r.bySimpleName.emplace(type.SimpleName(), &type);
    if (!fresh && simple->second != &type) {
        // The null entry stays as a marker: after "A.Node" and "B.Node", a third "Node" cannot
        // claim the simple name either.
        simple->second = nullptr;
    }
}

const Type* TypeRegistry::Find(std::string_view name) {
    Registry& r = GetRegistry();
    std::string key(name);
    // A full name wins over an equal simple name. A shared simple name gives null, just as an
    // unknown one does.
    if (auto it = r.byFullName.find(key); it != r.byFullName.end()) {
        return it->second;
    }
    if (auto it = r.bySimpleName.find(key); it != r.bySimpleName.end()) {
        return it->second;
    }
    return nullptr;
}

const std::vector<const Type*>& TypeRegistry::All() {
    return GetRegistry().all;
}

}  // namespace engine
