/*
 * Answers requests for account names and service keys from two sources. Most of the studio getters
 * return text fixed at compile time by macros, while the GetPublisher getters ask a hook at run
 * time and may come back empty. The last method passes a promotion request to its hook and then
 * announces it on the event bus.
 */
#include "framework/ads/publisher.h"

#include "appframe/events.h"
#include "framework/errors.h"

// The studio's identifiers and keys are set per build (cache variables FLOSS_STUDIO_*).
#ifndef FLOSS_STUDIO_TWITTER_ID
#define FLOSS_STUDIO_TWITTER_ID ""
#endif
#ifndef FLOSS_STUDIO_TWITTER_NAME
// Used only when the build defines no value. A build must pass a quoted literal, since the getter
// turns the macro straight into a std::string.
#define FLOSS_STUDIO_TWITTER_NAME ""
#endif
#ifndef FLOSS_STUDIO_FACEBOOK_ID
#define FLOSS_STUDIO_FACEBOOK_ID ""
#endif
#ifndef FLOSS_STUDIO_INSTAGRAM_ID
#define FLOSS_STUDIO_INSTAGRAM_ID ""
#endif
#ifndef FLOSS_STUDIO_YOUTUBE_ID
#define FLOSS_STUDIO_YOUTUBE_ID ""
#endif
#ifndef FLOSS_STUDIO_TENJIN_KEY
#define FLOSS_STUDIO_TENJIN_KEY ""
#endif
#ifndef FLOSS_STUDIO_APPLOVIN_KEY
#define FLOSS_STUDIO_APPLOVIN_KEY ""
#endif

namespace Quoriel {

std::string Publisher::GetTwitterId() {
    return FLOSS_STUDIO_TWITTER_ID;
}
std::string Publisher::GetTwitterName() {
    return FLOSS_STUDIO_TWITTER_NAME;
}
std::string Publisher::GetFacebookId() {
    return FLOSS_STUDIO_FACEBOOK_ID;
}
std::string Publisher::GetInstagramId() {
    return FLOSS_STUDIO_INSTAGRAM_ID;
}
std::string Publisher::GetYoutubeId() {
    return FLOSS_STUDIO_YOUTUBE_ID;
}
// Reads a macro ending in _KEY, as GetApplovinId does, so a build that sets one ending in _ID
// changes nothing here.
std::string Publisher::GetTenjinId() {
    return FLOSS_STUDIO_TENJIN_KEY;
}
std::string Publisher::GetApplovinId() {
    return FLOSS_STUDIO_APPLOVIN_KEY;
}
std::string Publisher::GetHeyzapId() {
    throw NotImplementedException();
}

// The hook's optional is returned as it is, so callers must test it before use.
std::optional<std::string> Publisher::GetPublisherTwitterId() {
    return getPublisherTwitterId.Call();
}
std::optional<std::string> Publisher::GetPublisherTwitterName() {
    return getPublisherTwitterName.Call();
}
std::optional<std::string> Publisher::GetPublisherFacebookId() {
    return getPublisherFacebookId.Call();
}
std::optional<std::string> Publisher::GetPublisherInstagramId() {
    return getPublisherInstagramId.Call();
}
std::optional<std::string> Publisher::GetPublisherYoutubeId() {
    return getPublisherYoutubeId.Call();
}
std::optional<std::string> Publisher::GetPublisherTenjinId() {
    return getPublisherTenjinId.Call();
}
std::optional<std::string> Publisher::GetPublisherHeyzapId() {
    return getPublisherHeyzapId.Call();
}
std::optional<std::string> Publisher::GetPublisherApplovinId() {
    return getPublisherApplovinId.Call();
}

// The hook runs first, so event listeners act after the adapter's callback. The event is raised on
// every call, whether or not an adapter is present.
void Publisher::EnableAggressivePromotion() {
    enableAggressivePromotion.Call();
    Events::PublisherAggressivePromotionEnabled.Call();
}

}  // namespace Quoriel
