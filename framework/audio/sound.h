#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "entities/hook.h"
#include "framework/switchable.h"

namespace Quoriel::Audio {
class Reference;
namespace Entities {
class Node;
}
}  // namespace Quoriel::Audio

namespace Quoriel {

// Sound effects: plays pooled sound nodes and owns the user's on/off choice, stored under
// "states.sound" and read when the application has loaded.
class Sound : public Switchable<Sound> {
public:
    using Node = Audio::Entities::Node;
    using Reference = Audio::Reference;
    static constexpr std::string_view storageKey = "states.sound";

    static void Initialize() { InitializeOnce(); }  // reads the state on ApplicationLoaded

    // None when sound is off, the reference has no clip, or the chance draw is lost.
    static Node* Play(const Reference& reference, float pitch, float volume, bool loop);
    static Node* Play(const Reference& reference, float pitch);
    static Node* Play(const Reference& reference, bool loop = false);
    // One reference of the list, drawn uniformly, then as above.
    static Node* Play(std::span<const Reference* const> references, float pitch, float volume,
                      bool loop);
    static Node* Play(std::span<const Reference* const> references, float pitch);
    static Node* Play(std::span<const Reference* const> references, bool loop = false);
    // Stops every playing sound node, spatial ones included.
    static void Stop();

    static void Enable();
    static void Disable();
    static FeatureState ChangeState(FeatureState value);
    static FeatureState ToggleState() { return ChangeState(Opposite()); }
    // Reads the stored state (default from the settings document).
    static void LoadState();
};

// Music: plays pooled music nodes, pauses and resumes them with the application, and owns the
// user's choice, stored under "states.music" (a pause is never stored).
class Music : public Switchable<Music> {
public:
    using Node = Audio::Entities::Node;
    using Reference = Audio::Reference;
    static constexpr std::string_view storageKey = "states.music";

    // Whether the device can play music; replaced by the platform. True until then.
    static inline Hook<bool()> isAvailable{};

    static void Initialize();

    static Node* Play(const Reference& reference, float pitch, float volume, bool loop);
    static Node* Play(const Reference& reference, float pitch);
    static Node* Play(const Reference& reference, bool loop = false);

    static void Enable();
    static void Disable();
    static void Pause();
    static void Resume();
    static void Stop();
    static void PauseSounds();
    static void ResumeSounds();
    static void StopSounds();

    static FeatureState ChangeState(FeatureState value);
    static FeatureState ToggleState();
    static bool IsAvailable();
    static void LoadState();

    static void ResetForTests();
};

}  // namespace Quoriel
