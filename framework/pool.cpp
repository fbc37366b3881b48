#include "framework/pool.h"

#include <algorithm>
#include <string>

#include "engine/core/instantiate.h"

namespace Quoriel {

using Entities::Node;

Pool::Pool(Node& reference) : reference(&reference) {
    CreateStartElements();
}

void Pool::CreateStartElements() {
    const int start = reference->GetPoolStartElementsCount();
    for (int i = 0; i < start; ++i) {
        CreateElement();
    }
    // Handing out the copies made ahead of time allocates nothing either.
    elements.reserve(static_cast<size_t>(start));
    activeElements.reserve(static_cast<size_t>(start));
}

Node& Pool::CreateElement() {
    Node& copy = engine::Instantiate(*reference);
    copy.SetPoolIndex(capacity);
    copy.Dispose(false);  // not created yet: only deactivates it
    elements.push_back(&copy);
    ++capacity;
    return copy;
}

Node& Pool::Next() {
    ++count;
    ++index;
    if (index >= capacity) {
        CreateElement();
    }
    return *elements[static_cast<size_t>(index)];
}

Node& Pool::Create(const std::function<void(Node&)>& preCreate) {
    return Create<Node>(preCreate);
}

Node& Pool::CreateWithoutEvents() {
    Node& element = Next();
    element.SetPool(this);
    activeElements.push_back(&element);
    return element;
}

void Pool::Dispose(int i) {
    Node& element = Element(i);
    element.SetParent(nullptr, false);
    element.Unsubscribe();
    activeElements.erase(std::remove(activeElements.begin(), activeElements.end(), &element),
                         activeElements.end());
    if (index < 0) {
        return;
    }
    Swap(i, index);
    elements[static_cast<size_t>(i)]->SetPoolIndex(i);
    elements[static_cast<size_t>(index)]->SetPoolIndex(index);
    --count;
    --index;
}

Node& Pool::Element(int i) const {
    if (i < 0 || i >= static_cast<int>(elements.size())) {
        throw IndexOutOfRangeException();
    }
    return *elements[static_cast<size_t>(i)];
}

void Pool::Clear() {
    const std::vector<Node*> active = activeElements;
    for (Node* element : active) {
        element->Dispose(true);
    }
    activeElements.clear();
    count = 0;
}

void Pool::Swap(int i, int j) {
    Element(i);
    Element(j);  // both positions must exist
    std::swap(elements[static_cast<size_t>(i)], elements[static_cast<size_t>(j)]);
}

void Pool::Pause() {
    for (Node* element : activeElements) {
        element->Pause();
    }
}

void Pool::Resume() {
    for (Node* element : activeElements) {
        element->Resume();
    }
}

}  // namespace Quoriel
