/*
 * Gives each object an id on construction and takes it back on destruction, through one table of
 * slots. Freed slots form a list linked by index, which the constructor draws from before growing
 * the table. Resolve trusts an id only while its generation matches the slot's.
 */
#include "engine/core/object.h"

#include <cassert>
#include <vector>

#include "engine/core/pooled_memory.h"

namespace engine {

namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};

// Objects are made and destroyed on the main thread only, so the table needs no lock.
struct ObjectTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty: the null id
    uint32_t firstFree = 0;
    size_t live = 0;
};

ObjectTable& Table() {
    static ObjectTable table;
    return table;
}

}  // namespace

void* Object::operator new(std::size_t size) {
    return PooledAllocate(size);
}

void Object::operator delete(void* memory, std::size_t size) noexcept {
    PooledFree(memory, size);
}

const Type& Object::StaticType() {
    static const Type type = Type::Make<Object, void>("Object", "Engine.Object");
    return type;
}

Object::Object() {
    ObjectTable& t = Table();
    uint32_t index;
    // Index 0 ends the free list, which works because slot 0 never enters it.
    if (t.firstFree != 0) {
        index = t.firstFree;
        t.firstFree = t.slots[index].nextFree;
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& slot = t.slots[index];
    slot.object = this;
    slot.nextFree = 0;
    id_ = {index, slot.generation};
    ++t.live;
}

Object::~Object() {
    ObjectTable& t = Table();
    Slot& slot = t.slots[id_.slot];
    assert(slot.object == this);
    slot.object = nullptr;
    // Outdates every id of this object: after {1, 1} dies, slot 1 next hands out {1, 2}, and {1,
    // 1} resolves to null.
    ++slot.generation;
    slot.nextFree = t.firstFree;
    t.firstFree = id_.slot;
    --t.live;
    ++destroyed_;
}

Object* Object::Resolve(ObjectId id) {
    const ObjectTable& t = Table();
    if (id.slot == 0 || id.slot >= t.slots.size()) {
        return nullptr;
    }
    const Slot& slot = t.slots[id.slot];
    return slot.generation == id.generation ? slot.object : nullptr;
}

size_t Object::LiveCount() {
    return Table().live;
}

}  // namespace engine
