/*
 * Keeps a registry that maps event names to event objects, and turns native messages into event
 * calls. Member lists gather in one shared state object until the first EnsureBuilt, which fills
 * the map and fixes the outcome for good. Messages go from the receiver through Deliver to a
 * handler, which picks an event from the text and calls it directly, without the name map.
 */
#include "appframe/events.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "appframe/director.h"
#include "appframe/events_receiver.h"
#include "appframe/exception.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace Quoriel {

namespace {

#define FLOSS_FRAMEWORK_MEMBER(member, ...) FLOSS_EVENT_MEMBER(Events, member),
// Expands the header's list into static storage, because the spans returned by Members and held in
// the registry state point into this array.
const EventMember frameworkMembers[] = {FLOSS_FRAMEWORK_EVENTS(FLOSS_FRAMEWORK_MEMBER)};
#undef FLOSS_FRAMEWORK_MEMBER

constexpr const char* multipleEventsMessage =
    "There are multiple events with same name in this project -_-";

// `built` means a build was attempted, not that it worked; the registry is usable when `built` is
// set and `failed` is not.
struct RegistryState {
    std::vector<EventMemberList> lists{{"Quoriel.Events", frameworkMembers}};
    bool built = false;
    bool failed = false;
};

// Constructed on the first call, so a registry can add its members from a static initialiser in
// another file, whatever order the files start in.
RegistryState& State() {
    static RegistryState state;
    return state;
}

// The token at `index` of `text` split at every '|', as a plain split would give it.
std::optional<std::string_view> Token(std::string_view text, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        const std::size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) {
            return std::nullopt;
        }
        start = bar + 1;
    }
    // For "Showed|True" and index 1, the bar at 6 puts `start` at 7 and the rest, "True", is
    // returned. "Showed|" gives an empty token, "Showed" gives none.
    const std::size_t end = text.find('|', start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts are needed because std::tolower is undefined for negative values, which a
        // plain char can hold.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Spaces are not trimmed, so "TRUE" parses but " true" gives no value.
std::optional<bool> ParseBoolean(std::string_view text) {
    if (EqualsIgnoringCase(text, "true")) {
        return true;
    }
    if (EqualsIgnoringCase(text, "false")) {
        return false;
    }
    return std::nullopt;
}

}  // namespace

std::span<const EventMember> Events::Members() {
    return frameworkMembers;
}

void Events::AddMembers(EventMemberList list) {
    RegistryState& state = State();
    for (const EventMemberList& added : state.lists) {
        // Lists are compared by address and length, not by content. The test precedes the `built`
        // check, so adding a known list again is harmless even after the build.
        if (added.members.data() == list.members.data() &&
            added.members.size() == list.members.size()) {
            return;
        }
    }
    if (state.built) {
        throw Exception("The events of <b>" + std::string(list.declaringClass) +
                        "</b> were added after the events were built");
    }
    // Stores views, so the member array and the class name must outlive the registry.
    state.lists.push_back(list);
}

void Events::EnsureBuilt() {
    RegistryState& state = State();
    if (state.built) {
        if (state.failed) {
            throw Exception(multipleEventsMessage);
        }
        return;
    }
    // Set before building so that a failed build is not run again over a half-filled map, where
    // names from the first try would count as duplicates.
    state.built = true;
    try {
        Build(events, state.lists);
    } catch (...) {
        state.failed = true;
        throw;
    }
}

bool Events::IsBuilt() {
    return State().built && !State().failed;
}

IEvent* Events::Find(std::string_view name) {
    EnsureBuilt();
    const auto found = events.find(name);
    return found == events.end() ? nullptr : found->second;
}

void Events::Build(EventMap& events, std::span<const EventMemberList> lists) {
    // Clashes are counted instead of thrown at once, so one run logs them all: three members
    // sharing a name give two log lines, then one exception.
    int duplicates = 0;
    for (const EventMemberList& list : lists) {
        for (const EventMember& member : list.members) {
            if (events.contains(member.name)) {
                ++duplicates;
                engine::Log::Error("{}", "Event [" + std::string(member.name) +
                                             "] already defined in project but class [" +
                                             std::string(list.declaringClass) +
                                             ".Events] contains it too");
                continue;
            }
            *member.eventName = member.name;
            events.emplace(member.name, member.event);
        }
    }
    if (duplicates > 0) {
        throw Exception(multipleEventsMessage);
    }
}

void Events::RequestReset() {
    PreReset.Call();
    Reset.Call();
    PostReset.Call();
}

void Events::OnPrivacy(std::string_view parameters) {
    // Dereferencing is valid because index 0 always yields a token, an empty one for empty text.
    const std::string_view kind = *Token(parameters, 0);
    if (kind == "Accepted") {
        PrivacyAccepted.Call();
    } else if (kind == "Rejected") {
        PrivacyRejected.Call();
    }
}

void Events::OnPromotion(std::string_view parameters) {
    const std::string_view kind = *Token(parameters, 0);
    if (kind == "Showed") {
        const std::optional<std::string_view> token = Token(parameters, 1);
        // A missing token and an unreadable one both end as no value, so "Showed" and "Showed|1"
        // raise the exception, while an unknown kind is ignored.
        const std::optional<bool> showed = token ? ParseBoolean(*token) : std::nullopt;
        if (!showed) {
            throw Exception("Promotion message <b>" + std::string(parameters) +
                            "</b> needs True or False after Showed");
        }
        PromotionShowed.Call(*showed);
    } else if (kind == "Hidden") {
        PromotionHidden.Call();
    } else if (kind == "Failed") {
        PromotionFailed.Call();
    }
}

// Compares the whole text without splitting it, so "Succeed|x" matches nothing.
void Events::OnShare(std::string_view parameter) {
    if (parameter == "Succeed") {
        ShareSucceed.Call();
    } else if (parameter == "Failed") {
        ShareFailed.Call();
    } else if (parameter == "Cancelled") {
        ShareCancelled.Call();
    }
}

void Events::OnPromptResponse(std::string_view response) {
    if (promptResponseHook != nullptr) {
        promptResponseHook(response);
    }
}

void Events::CreateSceneObject() {
    if (Directors::Director::IsDefaultInitialisationNeeded()) {
        engine::Scene::Active().CreateObject(std::string(instanceName)).AddComponent<Receiver>();
    }
}

bool Events::Receiver::OnMessage(std::string_view method, const std::string& argument) {
    return Deliver(method, argument);
}

// True means the method name is known, even if the argument led to no event.
bool Events::Deliver(std::string_view method, const std::string& argument) {
    if (method == "OnPrivacy") {
        OnPrivacy(argument);
    } else if (method == "OnPromotion") {
        OnPromotion(argument);
    } else if (method == "OnShare") {
        OnShare(argument);
    } else if (method == "OnPromptResponse") {
        OnPromptResponse(argument);
    } else {
        return false;
    }
    return true;
}

}  // namespace Quoriel
