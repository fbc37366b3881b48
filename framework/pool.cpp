/*
 * Keeps copies of one template ready and hands them out again instead of making new ones each
 * time. The elements list is split at index: slots up to it are in use, those after it wait. Next
 * moves the split forward and grows the list when nothing waits; Dispose swaps the released
 * element to the split and moves the split back. activeElements lists the handed-out ones
 * separately.
 */
#include "framework/pool.h"

#include <algorithm>
#include <string>

#include "engine/core/instantiate.h"
#include "engine/core/scratch.h"

namespace Quoriel {

using Entities::Node;

Pool::Pool(Node& reference) : reference(reference) {
    CreateStartElements();
}

void Pool::CreateStartElements() {
    // Must not be negative: cast to size_t it would become a huge size and reserve would throw.
    const int start = GetReference().GetPoolStartElementsCount();
    // Making the copies ahead of time and handing them out allocate no lists either.
    elements.reserve(static_cast<size_t>(start));
    activeElements.reserve(static_cast<size_t>(start));
    // Neither count nor index moves here, so these copies all wait to be handed out.
    for (int i = 0; i < start; ++i) {
        CreateElement();
    }
}

Node& Pool::GetReference() const {
    Node* node = reference.Get();
    if (node == nullptr) {
        throw Exception("The pool's template was destroyed.");
    }
    return *node;
}

Node& Pool::Copy(int position) {
    Node& copy = engine::Instantiate(GetReference());
    copy.SetPoolIndex(position);
    copy.Dispose(false);  // not created yet: only deactivates it
    return copy;
}

Node& Pool::CreateElement() {
    Node& copy = Copy(capacity);
    elements.emplace_back(copy);
    ++capacity;
    return copy;
}

Node& Pool::Next() {
    ++count;
    ++index;
    // With capacity 3 and index 2 all are in use: index becomes 3 and a new copy is added at slot
    // 3.
    if (index >= capacity) {
        return CreateElement();
    }
    engine::Weak<Node>& slot = elements[static_cast<size_t>(index)];
    if (Node* node = slot.Get()) {
        return *node;
    }
    // Destroyed while waiting: a new copy takes its place.
    Node& copy = Copy(index);
    slot = engine::Weak<Node>(copy);
    return copy;
}

Node& Pool::Create(const std::function<void(Node&)>& preCreate) {
    return Create<Node>(preCreate);
}

// Leaves calling Create and Subscribe on the element to the caller.
Node& Pool::CreateWithoutEvents() {
    Node& element = Next();
    element.SetPool(this);
    activeElements.emplace_back(element);
    return element;
}

void Pool::Dispose(int i) {
    Node& element = Element(i);
    element.SetParent(nullptr, false);
    element.Unsubscribe();
    const engine::Weak<Node> weak(element);
    activeElements.erase(std::remove(activeElements.begin(), activeElements.end(), weak),
                         activeElements.end());
    // Nothing is handed out, so there is no slot to give back.
    if (index < 0) {
        return;
    }
    // With index 4, releasing slot 1 swaps slots 1 and 4, renumbers both nodes and lowers index to
    // 3; the following Next takes slot 4, the element just released.
    Swap(i, index);
    if (Node* moved = FindElement(static_cast<size_t>(i))) {
        moved->SetPoolIndex(i);
    }
    if (Node* last = FindElement(static_cast<size_t>(index))) {
        last->SetPoolIndex(index);
    }
    --count;
    --index;
}

// Throws for a bad position and for a destroyed element, unlike FindElement, whose null result the
// callers test.
Node& Pool::Element(int i) const {
    if (i < 0 || i >= static_cast<int>(elements.size())) {
        throw IndexOutOfRangeException();
    }
    Node* node = elements[static_cast<size_t>(i)].Get();
    if (node == nullptr) {
        throw Exception("The pool element at " + std::to_string(i) + " was destroyed.");
    }
    return *node;
}

// The result may be shorter than the list, since destroyed nodes are left out.
std::vector<Node*> Pool::Live(const std::vector<engine::Weak<Node>>& list) {
    std::vector<Node*> out;
    out.reserve(list.size());
    for (const engine::Weak<Node>& weak : list) {
        if (Node* node = weak.Get()) {
            out.push_back(node);
        }
    }
    return out;
}

void Pool::Clear() {
    // Disposing changes the list, so it walks a copy, kept with its room for the next reset.
    const engine::Scratch<std::vector<engine::Weak<Node>>, Pool> active;
    active->assign(activeElements.begin(), activeElements.end());
    for (const engine::Weak<Node>& weak : *active) {
        if (Node* element = weak.Get()) {
            element->Dispose(true);
        }
    }
    // Drops what is still listed, such as entries whose element was destroyed outside the pool and
    // so was skipped above.
    activeElements.clear();
    count = 0;
}

void Pool::Swap(int i, int j) {
    if (i < 0 || j < 0 || i >= static_cast<int>(elements.size()) ||
        j >= static_cast<int>(elements.size())) {
        throw IndexOutOfRangeException();  // both positions must exist
    }
    std::swap(elements[static_cast<size_t>(i)], elements[static_cast<size_t>(j)]);
}

void Pool::Pause() {
    for (const engine::Weak<Node>& weak : activeElements) {
        if (Node* element = weak.Get()) {
            element->Pause();
        }
    }
}

void Pool::Resume() {
    for (const engine::Weak<Node>& weak : activeElements) {
        if (Node* element = weak.Get()) {
            element->Resume();
        }
    }
}

}  // namespace Quoriel
