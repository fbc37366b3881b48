#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

// Working storage a call keeps for its next call, with its room: a frame's or a copy's lists do
// not allocate again once they have grown. Each thread keeps one per nesting depth, so a call
// that runs again inside itself (a hook that copies or destroys) takes its own. `Tag` tells
// apart users of the same type. What is taken holds what the last call left: clear it first.
template <class T, class Tag = T>
class Scratch {
public:
    Scratch() {
        Stack& stack = State();
        if (stack.items.size() <= stack.depth) {
            stack.items.push_back(std::make_unique<T>());
        }
        held_ = stack.items[stack.depth++].get();
    }
    ~Scratch() { --State().depth; }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    T& operator*() const { return *held_; }
    T* operator->() const { return held_; }

private:
    struct Stack {
        std::vector<std::unique_ptr<T>> items;
        std::size_t depth = 0;
    };
    // Never destroyed: a call made while the program ends (a scene torn down by a static's
    // destructor, after the thread's own storage) still finds it.
    static Stack& State() {
        thread_local Stack* stack = new Stack;
        return *stack;
    }
    T* held_ = nullptr;
};

}  // namespace engine
