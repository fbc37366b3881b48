#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/pending.h"
#include "entities/hook.h"

namespace Quoriel {

// The text prompt: the phone asks the user for a line of text and answers later, through the
// "OnPromptResponse" native message.
class Prompt {
public:
    static inline Hook<engine::Pending<std::string>(
        const std::string& title, const std::string& message, const std::string& placeholder)>
        show{};

    static inline bool responded = false;
    static inline std::string response;

    // Clears the last answer, then asks; none when there is no prompt service.
    static std::optional<engine::Pending<std::string>> Show(const std::string& title,
                                                            const std::string& message,
                                                            const std::string& placeholder);
    static bool IsResponded() { return responded; }
    static void SetResponded(bool value) { responded = value; }
    static const std::string& GetResponse() { return response; }
    // Records `text` as the answer (the native side's answer arrives here).
    static void SetResponse(std::string_view text);
    static void OnResponse(std::string_view text) { SetResponse(text); }
    // Makes the events object's prompt answers reach SetResponse (run once at start-up).
    static void Install();
};

}  // namespace Quoriel
