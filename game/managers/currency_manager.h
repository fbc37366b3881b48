#pragma once

#include "appframe/connection.h"

#include <cstdint>
#include <string_view>

namespace Quoriel::Application::Managers {

// The stored soft-currency balance. It is loaded when the application has loaded and saved at
// every level end, and by a spender (the shop) at once, so a restart cannot undo a purchase.
class CurrencyManager {
public:
    static constexpr std::string_view currencyStorageKey = "values.currency";

    static void Initialize();  // runs once; later calls do nothing

    static int32_t Get() { return value; }
    static int32_t GetValueDuringLevel() { return valueDuringLevel; }
    static void Add(int32_t amount);
    static void Remove(int32_t amount);
    static void AddDuringLevel(int32_t amount) { valueDuringLevel += amount; }
    // Stores the balance under "values.currency" and flushes the preferences.
    static void Save();

    static void ResetForTests();

private:
    static void OnApplicationLoaded();
    static void OnPreReset() { valueDuringLevel = 0; }
    static void OnLevelFinished(int level);

    static inline bool initialized_ = false;
    static inline StaticConnections connections_;
    static inline int32_t value = 0;
    static inline int32_t valueDuringLevel = 0;
};

}  // namespace Quoriel::Application::Managers
