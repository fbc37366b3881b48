#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "appframe/event.h"
#include "appframe/i_event.h"
#include "appframe/item_data.h"

// The framework's events in declaration order: X(member, argument types...). The one list
// declares the members and their registry entries, so a name never drifts from its member.
#define FLOSS_FRAMEWORK_EVENTS(X)                   \
    X(AdEnabled)                                    \
    X(AdDisabled)                                   \
    X(ApplicationLoaded)                            \
    X(ApplicationStarted)                           \
    X(ApplicationFinished)                          \
    X(ApplicationResumed)                           \
    X(ApplicationPaused, bool)                      \
    X(BannerShowed)                                 \
    X(BannerHidden)                                 \
    X(ButtonDown)                                   \
    X(ButtonUp)                                     \
    X(ButtonClicked)                                \
    X(DevelopEnabled)                               \
    X(DevelopDisabled)                              \
    X(DirectorStarted)                              \
    X(GyroscopeEnabled)                             \
    X(GyroscopeDisabled)                            \
    X(GyroscopeStateChanged)                        \
    X(IncentivizedShowed)                           \
    X(IncentivizedHidden)                           \
    X(IncentivizedSucceed)                          \
    X(IncentivizedFailed)                           \
    X(EditorInternetSettingsChanged)                \
    X(InternetEnabled)                              \
    X(InternetDisabled)                             \
    X(InterstitialShowed)                           \
    X(InterstitialHidden)                           \
    X(ItemUnlocked, const ::Quoriel::ItemData&)     \
    X(ItemRejected, const ::Quoriel::ItemData&)     \
    X(ItemSelected, const ::Quoriel::ItemData&)     \
    X(LevelStarted, int)                            \
    X(LevelFinished, int)                           \
    X(LevelFailed, int, int)                        \
    X(LevelSucceed, int, int)                       \
    X(TwitterOpened)                                \
    X(InstagramOpened)                              \
    X(FacebookOpened)                               \
    X(YoutubeOpened)                                \
    X(ReviewOpened)                                 \
    X(EditorMusicSettingsChanged)                   \
    X(MusicEnabled)                                 \
    X(MusicDisabled)                                \
    X(MusicPaused)                                  \
    X(MusicResumed)                                 \
    X(MusicStopped)                                 \
    X(PipelineChanged, int)                         \
    X(PrivacyAccepted)                              \
    X(PrivacyRejected)                              \
    X(PromotionShowed, bool)                        \
    X(PromotionHidden)                              \
    X(PromotionFailed)                              \
    X(PublisherAggressivePromotionEnabled)          \
    X(RemoteParametersReceived, const std::string&) \
    X(PostReset)                                    \
    X(PreReset)                                     \
    X(Reset)                                        \
    X(EditorServicesSettingsChanged)                \
    X(ServicesConnected)                            \
    X(ServicesDisconnected)                         \
    X(ServicesConnectionStateChanged)               \
    X(ShareSucceed)                                 \
    X(ShareFailed)                                  \
    X(ShareCancelled)                               \
    X(SoundEnabled)                                 \
    X(SoundDisabled)                                \
    X(StageStarted, int, int)                       \
    X(StageFailed, int, int)                        \
    X(StageSucceed, int, int)                       \
    X(StageFinished, int, int)                      \
    X(Update)                                       \
    X(LateUpdate)                                   \
    X(EditorVibrationSettingsChanged)               \
    X(VibrationEnabled)                             \
    X(VibrationDisabled)                            \
    X(VibrationStateChanged)

// Declares one event member; its constructor is constexpr, so the member is constant-initialised
// and usable before anything runs.
#define FLOSS_DECLARE_EVENT(member, ...) static inline ::Quoriel::Event<__VA_ARGS__> member{};

// One registry entry for a member of `owner`.
#define FLOSS_EVENT_MEMBER(owner, member) \
    (::Quoriel::EventMember{#member, &owner::member, &owner::member.name})

namespace Quoriel {

// An event member of a registry class as the registry build sees it.
struct EventMember {
    std::string_view name;
    IEvent* event;
    // The member's name field, set when the member is registered.
    std::string* eventName;
};

// The members one registry class declares, in declaration order.
struct EventMemberList {
    // Full dotted name of the declaring class, as reported for duplicates ("Quoriel.Events").
    std::string_view declaringClass;
    std::span<const EventMember> members;
};

using EventMap = std::map<std::string, IEvent*, std::less<>>;

// The framework's registry of events. The game's registry derives from it and adds its own
// members through AddMembers at start-up; both are built together on first use. The "events"
// scene object that receives native messages is Events::Receiver (events_receiver.h), so this
// header stays free of the entity base.
class Events {
public:
    class Receiver;

    static constexpr std::string_view instanceName = "events";

    // Where a prompt's answer goes: the prompt facade installs itself here at start-up, so the
    // frame does not depend on the services above it. Unset, an answer is dropped.
    using PromptResponseHook = void (*)(std::string_view response);
    static inline PromptResponseHook promptResponseHook = nullptr;

    FLOSS_FRAMEWORK_EVENTS(FLOSS_DECLARE_EVENT)

    // Every registered event by name; filled by EnsureBuilt.
    static inline EventMap events;

    // The framework's members, in declaration order.
    static std::span<const EventMember> Members();

    // Adds a registry's members after those already added (the framework's come first). Must be
    // called before the events are built; adding the same list again does nothing.
    static void AddMembers(EventMemberList list);

    // Builds the registry once; the start-up error of a failed build is raised again on every
    // later call.
    static void EnsureBuilt();
    static bool IsBuilt();

    // The event registered under `name`, or nullptr; builds the registry first.
    static IEvent* Find(std::string_view name);

    // Registers `lists` in order into `events`, naming each member. A name already registered
    // is skipped (its member stays unnamed) and logged; after all members, any duplicate fails
    // the build.
    static void Build(EventMap& events, std::span<const EventMemberList> lists);

    // The reset sequence: PreReset, Reset, PostReset.
    static void RequestReset();

    // Native messages from the phone, delivered to the "events" scene object.
    static void OnPrivacy(std::string_view parameters);
    static void OnPromotion(std::string_view parameters);
    static void OnShare(std::string_view parameter);
    static void OnPromptResponse(std::string_view response);

    // Makes the "events" scene object that receives those messages, when the application starts
    // in its first scene (default initialisation).
    static void CreateSceneObject();
    // Delivery of a native message by method name; false for a method it does not know.
    static bool Deliver(std::string_view method, const std::string& argument);
};

}  // namespace Quoriel
