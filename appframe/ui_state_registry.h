#pragma once

#include <span>
#include <vector>

#include "engine/core/type.h"

namespace Quoriel {

// The classes the UI machine makes its states from, in module and declaration order: screen
// classes and popup classes (each gives a plain UI state of its name) and UIState subclasses
// (each replaces the state of its name). C++ has no reflection, so modules add their classes
// here at start-up, the framework's before the game's.
class UIStateRegistry {
public:
    enum class Kind { Screen, Popup, State };
    struct Entry {
        Kind kind;
        const engine::Type* type;
    };

    void Add(Kind kind, const engine::Type& type) { entries_.push_back({kind, &type}); }
    template <class C>
    void AddScreen() {
        Add(Kind::Screen, C::StaticType());
    }
    template <class C>
    void AddPopup() {
        Add(Kind::Popup, C::StaticType());
    }
    template <class C>
    void AddState() {
        Add(Kind::State, C::StaticType());
    }

    std::span<const Entry> Entries() const { return entries_; }

    // The application's registry, which the UI machine reads by default.
    static UIStateRegistry& Application();

private:
    std::vector<Entry> entries_;
};

}  // namespace Quoriel
