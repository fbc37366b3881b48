#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/core/type.h"

namespace engine {

class FieldVisitor;

// Identity of a live engine object: a slot in the object table and the generation the slot had
// when the object took it. A slot is reused only with a new generation, so an id of a destroyed
// object never resolves to whatever lives there now. Slot 0 is never handed out: {0, 0} is null.
struct ObjectId {
    uint32_t slot = 0;
    uint32_t generation = 0;

    bool IsNull() const { return slot == 0; }
    friend bool operator==(ObjectId, ObjectId) = default;
};

// Base of everything the engine tracks by identity: scene objects, components and assets.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects take their memory from the pooled blocks (pooled_memory.h): what a destroyed object
    // leaves serves the next one of its size, so a tree copied again (the next level) takes no
    // fresh memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t alignment) {
        return ::operator new(size, alignment);
    }
    static void operator delete(void* memory, std::size_t, std::align_val_t alignment) noexcept {
        // Unsized: clang 14 has no sized deallocation unless asked for it.
        ::operator delete(memory, alignment);
    }

    static const Type& StaticType();
    virtual const Type& GetType() const { return StaticType(); }

    ObjectId Id() const { return id_; }

    // The one list of stored fields of this class, base class first (see fields.h).
    virtual void VisitFields(FieldVisitor&) {}

    // The live object an id names, or nullptr once it is gone.
    static Object* Resolve(ObjectId id);
    static bool IsAlive(ObjectId id) { return Resolve(id) != nullptr; }
    // Number of live objects, for leak checks in tests.
    static size_t LiveCount();
    // Objects destroyed so far. Code that calls out with objects it looked up needs to look them
    // up again only when this changed.
    static uint64_t DestroyedCount() { return destroyed_; }

private:
    ObjectId id_;
    static inline uint64_t destroyed_ = 0;
};

template <class T>
T* Cast(Object* object) {
    return dynamic_cast<T*>(object);
}

// A reference that does not own its object and reads as null once the object is destroyed.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* object) : id_(object ? object->Id() : ObjectId{}) {}
    Weak(T& object) : id_(object.Id()) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Weak(const Weak<U>& other) : id_(other.Id()) {}

    // Builds a reference from an id that is known to name a T (or nothing).
    static Weak FromId(ObjectId id) {
        Weak w;
        w.id_ = id;
        return w;
    }

    T* Get() const {
        static_assert(std::is_base_of_v<Object, T>, "Weak<T> needs an engine object type");
        return static_cast<T*>(Object::Resolve(id_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

    friend bool operator==(const Weak& a, const Weak& b) { return a.id_ == b.id_; }

private:
    ObjectId id_;
};

}  // namespace engine
