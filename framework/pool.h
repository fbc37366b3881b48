#pragma once

#include <functional>
#include <vector>

#include "appframe/exception.h"
#include "entities/node.h"

namespace Quoriel {

// Copies of one template, made ahead of time or on demand and reused: the active elements
// occupy positions 0..index of `elements`, the rest wait inactive. The element disposed last is
// the first one handed out again. The pool holds its elements and its template by weak
// reference: an element destroyed behind its back reads as null, is skipped by the operations
// over the active elements and replaced by a new copy when its position is handed out again.
class Pool {
public:
    explicit Pool(Entities::Node& reference);
    virtual ~Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    virtual void CreateStartElements();

    // Hands out the next element: `preCreate` sees it, still inactive, before it is activated.
    Entities::Node& Create(const std::function<void(Entities::Node&)>& preCreate = nullptr);
    template <class T>
    T& Create(const std::function<void(T&)>& preCreate = nullptr);
    // Hands out the next element inactive, not created and not subscribed.
    Entities::Node& CreateWithoutEvents();
    // Takes back the element at `i` (called by Node::Dispose).
    void Dispose(int i);
    // Makes one more inactive copy.
    Entities::Node& CreateElement();

    // The element at `i`; raises for a position outside the pool or a destroyed element.
    Entities::Node& Element() const { return Element(index); }
    Entities::Node& Element(int i) const;
    // The live elements (all, or the active ones in hand-out order), copied.
    std::vector<Entities::Node*> GetElements() const { return Live(elements); }
    std::vector<Entities::Node*> GetActiveElements() const { return Live(activeElements); }
    // The element at position `i`, null once it was destroyed.
    Entities::Node* FindElement(size_t i) const {
        return i < elements.size() ? elements[i].Get() : nullptr;
    }
    size_t ElementCount() const { return elements.size(); }
    // The template the copies are made from; raises once it was destroyed.
    Entities::Node& GetReference() const;
    int Count() const { return count; }
    int Index() const { return index; }
    int Capacity() const { return capacity; }

    void Clear();
    void Swap(int i, int j);
    virtual void Pause();
    virtual void Resume();

    engine::Weak<Entities::Node> parent;  // free for users; no pool operation reads it

private:
    Entities::Node& Next();
    Entities::Node& Copy(int position);
    static std::vector<Entities::Node*> Live(const std::vector<engine::Weak<Entities::Node>>& list);

    engine::Weak<Entities::Node> reference;
    int count = 0;
    int index = -1;
    int capacity = 0;
    std::vector<engine::Weak<Entities::Node>> elements;
    std::vector<engine::Weak<Entities::Node>> activeElements;
};

template <class T>
T& Pool::Create(const std::function<void(T&)>& preCreate) {
    Entities::Node& element = Next();
    if (preCreate) {
        T* typed = dynamic_cast<T*>(&element);
        if (typed == nullptr) {
            --count;
            --index;
            throw Exception("Specified cast is not valid.");
        }
        preCreate(*typed);
    }
    element.Create(true);
    element.SetPool(this);
    activeElements.emplace_back(element);
    element.Subscribe();
    return static_cast<T&>(element);
}

}  // namespace Quoriel
