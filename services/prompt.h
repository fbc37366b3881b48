#pragma once

#include <string>
#include <string_view>

namespace Quoriel {

// The prompt facade: the answer the phone's prompt dialog gave last.
class Prompt {
public:
    static inline bool responded = false;
    static inline std::string response;

    // Records `text` as the answer.
    static void SetResponse(std::string_view text);
    // Makes the events object's prompt answers reach SetResponse (run once at start-up).
    static void Install();
};

}  // namespace Quoriel
