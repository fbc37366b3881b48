#pragma once

#include <optional>
#include <string>

#include "entities/hook.h"

namespace Quoriel {

// The studio's and the publisher's social-network identifiers and service keys. The studio's
// are build settings (see the top-level CMakeLists.txt); the publisher's come from the slots
// its adapter fills.
class Publisher {
public:
    static inline Hook<void()> enableAggressivePromotion{};
    static inline Hook<std::string()> getPublisherTwitterId{};
    static inline Hook<std::string()> getPublisherTwitterName{};
    static inline Hook<std::string()> getPublisherFacebookId{};
    static inline Hook<std::string()> getPublisherInstagramId{};
    static inline Hook<std::string()> getPublisherYoutubeId{};
    static inline Hook<std::string()> getPublisherTenjinId{};
    static inline Hook<std::string()> getPublisherHeyzapId{};
    static inline Hook<std::string()> getPublisherApplovinId{};

    static std::string GetTwitterId();
    static std::string GetTwitterName();
    static std::string GetFacebookId();
    static std::string GetInstagramId();
    static std::string GetYoutubeId();
    static std::string GetTenjinId();
    static std::string GetApplovinId();
    // Not supported: always fails.
    [[noreturn]] static std::string GetHeyzapId();

    // None when the publisher's adapter gives no value.
    static std::optional<std::string> GetPublisherTwitterId();
    static std::optional<std::string> GetPublisherTwitterName();
    static std::optional<std::string> GetPublisherFacebookId();
    static std::optional<std::string> GetPublisherInstagramId();
    static std::optional<std::string> GetPublisherYoutubeId();
    static std::optional<std::string> GetPublisherTenjinId();
    static std::optional<std::string> GetPublisherHeyzapId();
    static std::optional<std::string> GetPublisherApplovinId();

    static void EnableAggressivePromotion();
};

}  // namespace Quoriel
