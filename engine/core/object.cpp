#include "engine/core/object.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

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

// Free blocks by size class, 16 bytes apart up to 4 KB; larger objects go to the heap. Under
// the address sanitizer every object takes fresh memory, so a use after destruction is caught.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargest = 4096;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};

std::array<FreeBlock*, kLargest / kGranule + 1>& FreeLists() {
    static std::array<FreeBlock*, kLargest / kGranule + 1> lists{};
    return lists;
}

std::size_t SizeClass(std::size_t size) {
    return (std::max<std::size_t>(size, 1) + kGranule - 1) / kGranule;
}

}  // namespace

// Made and destroyed on the main thread like the table, so the lists need no lock either.
void* Object::operator new(std::size_t size) {
    if (!kPooled || size > kLargest) {
        return ::operator new(size);
    }
    const std::size_t cls = SizeClass(size);
    FreeBlock*& head = FreeLists()[cls];
    if (FreeBlock* block = head) {
        head = block->next;
        return block;
    }
    return ::operator new(cls* kGranule);
}

void Object::operator delete(void* memory, std::size_t size) noexcept {
    if (memory == nullptr) {
        return;
    }
    if (!kPooled || size > kLargest) {
        ::operator delete(memory);
        return;
    }
    auto* block = static_cast<FreeBlock*>(memory);
    FreeBlock*& head = FreeLists()[SizeClass(size)];
    block->next = head;
    head = block;
}

const Type& Object::StaticType() {
    static const Type type = Type::Make<Object, void>("Object", "Engine.Object");
    return type;
}

Object::Object() {
    ObjectTable& t = Table();
    uint32_t index;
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
