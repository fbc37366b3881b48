#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "appframe/delegate.h"

namespace Quoriel {

// An ordered list of callbacks that runs them as they stood when the run began: a callback added
// or removed while the list runs takes effect from the next run, nested runs included. Removal
// takes the last equal callback. This is the snapshot rule of the states' lists and the UI
// announcements; Event, the bus, is the other multicast type: it walks its live list with a
// cursor, so a removal during a call acts at once, and removes the first equal handler.
//
// The list is shared copy-on-write: a run holds a reference to the list it started with, and a
// change made while some run holds it copies the list first. Running therefore allocates
// nothing; only changes made during a run pay for a copy.
template <class... Args>
class SnapshotCallbackList {
public:
    using Callback = Delegate<Args...>;

    SnapshotCallbackList() = default;
    SnapshotCallbackList(const SnapshotCallbackList&) = delete;
    SnapshotCallbackList& operator=(const SnapshotCallbackList&) = delete;

    // Appends; a callback added twice runs twice.
    void Add(const Callback& callback) { Writable().push_back(callback); }

    // Removes the last callback equal to `callback` (same target, same function); nothing when
    // there is none.
    void Remove(const Callback& callback) {
        if (!items_) {
            return;
        }
        const auto found = std::find(items_->rbegin(), items_->rend(), callback);
        if (found == items_->rend()) {
            return;
        }
        const std::ptrdiff_t index = items_->rend() - found - 1;
        Items& items = Writable();
        items.erase(items.begin() + index);
    }

    void Run(Args... args) const {
        if (!items_ || items_->empty()) {
            return;
        }
        const std::shared_ptr<const Items> snapshot = items_;
        for (const Callback& callback : *snapshot) {
            callback(args...);
        }
    }

    std::size_t Count() const { return items_ ? items_->size() : 0; }
    bool Empty() const { return Count() == 0; }
    // How many callbacks equal to `callback` the list holds.
    std::size_t CountOf(const Callback& callback) const {
        return items_
                   ? static_cast<std::size_t>(std::count(items_->begin(), items_->end(), callback))
                   : 0;
    }
    void Clear() { items_.reset(); }

    SnapshotCallbackList& operator+=(const Callback& callback) {
        Add(callback);
        return *this;
    }
    SnapshotCallbackList& operator-=(const Callback& callback) {
        Remove(callback);
        return *this;
    }

private:
    using Items = std::vector<Callback>;

    // The list to change in place: a fresh copy when a run still holds the current one.
    Items& Writable() {
        if (!items_) {
            items_ = std::make_shared<Items>();
        } else if (items_.use_count() > 1) {
            items_ = std::make_shared<Items>(*items_);
        }
        return *items_;
    }

    std::shared_ptr<Items> items_;
};

}  // namespace Quoriel
