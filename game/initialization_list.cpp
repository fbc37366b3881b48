#include "game/initialization_list.h"

namespace Quoriel::Application {

namespace {
// clang-format off
constexpr Directors::InitializationEntry kEntries[] = {
    {"DependenciesManager"},
};
// clang-format on
}  // namespace

std::span<const Directors::InitializationEntry> InitializationList() {
    return kEntries;
}

}  // namespace Quoriel::Application
