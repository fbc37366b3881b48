#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quoriel::Api {

// Names with one or more values each, names in the order they were first added; adding a value
// under a name already there appends it to that name's values.
class NameValueCollection {
public:
    struct Entry {
        std::string name;
        std::vector<std::string> values;
    };

    void Add(std::string_view name, std::string_view value) {
        for (Entry& e : entries_) {
            if (e.name == name) {
                e.values.emplace_back(value);
                return;
            }
        }
        entries_.push_back({std::string(name), {std::string(value)}});
    }

    // The values under `name`, or null when it has none.
    const std::vector<std::string>* GetValues(std::string_view name) const {
        for (const Entry& e : entries_) {
            if (e.name == name) {
                return &e.values;
            }
        }
        return nullptr;
    }

    size_t Count() const { return entries_.size(); }
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace Quoriel::Api
