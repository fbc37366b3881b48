#pragma once

#include <string>

namespace Quoriel {

// An item of a named group, carried by the item events.
struct ItemData {
    std::string groupName;
    std::string itemName;
    int itemIndex = 0;

    friend bool operator==(const ItemData&, const ItemData&) = default;
};

}  // namespace Quoriel
