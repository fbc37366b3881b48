#pragma once

#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/fields.h"
#include "entities/hook.h"
#include "framework/switchable.h"

namespace Quoriel {

// Haptic feedback, switchable and stored under "states.vibration"; the device call is a slot
// the platform fills.
class Vibration : public Switchable<Vibration> {
public:
    enum class Style : int { Light = 0, Medium = 1, Heavy = 2, Rigid = 3, Soft = 4 };
    static constexpr std::string_view storageKey = "states.vibration";

    static inline Hook<void(Style)> vibrate{};
    static inline Hook<bool()> isAvailable{};

    static void Initialize();  // runs once: reads the state on ApplicationLoaded
    static void Vibrate(Style style);
    static bool IsAvailable();
    static FeatureState ChangeState(FeatureState value) { return ToggleUnless(value); }
    static FeatureState ToggleState();
    static void LoadState();
};

// The device gyroscope's rotation rate, switchable and stored under "states.gyroscope".
class Gyroscope : public Switchable<Gyroscope> {
public:
    static constexpr std::string_view storageKey = "states.gyroscope";
    static inline Hook<bool()> isAvailable{};

    static void Initialize();
    // Radians per second; (0, 0, 0) while switched off.
    static glm::vec3 GetRotation();
    static bool IsAvailable();
    static FeatureState ChangeState(FeatureState value) { return ToggleUnless(value); }
    static FeatureState ToggleState();
    static void LoadState();
};

// Developer mode: off for good in this game. Writes are stored, reads stay Disabled.
class Develop {
public:
    static constexpr std::string_view storageKey = "states.develop";

    static FeatureState GetState() { return FeatureState::Disabled; }
    static void SetState(FeatureState value);
    static bool IsEnabled() { return false; }
    static void Enable();
    static void Disable();
    static FeatureState ChangeState(FeatureState value);
    static FeatureState ToggleState();
};

// Build information, written by the build as the YAML resource "Settings/build".
class Build {
public:
    struct Info {
        int id = 0;
        int number = 0;
        std::string version;
        std::string commit;
        std::string branch;

        Info() = default;
        Info(int id, int number, std::string version, std::string commit, std::string branch)
            : id(id),
              number(number),
              version(std::move(version)),
              commit(std::move(commit)),
              branch(std::move(branch)) {}
        void VisitFields(engine::FieldVisitor& v) {
            engine::Field(v, "id", id);
            engine::Field(v, "number", number);
            engine::Field(v, "version", version);
            engine::Field(v, "commit", commit);
            engine::Field(v, "branch", branch);
        }
    };

    static constexpr std::string_view dataFileExtension = "yaml";
    static constexpr std::string_view dataFilePath = "Settings/build";
    // Where the build writes the file inside the project (not used at run time).
    static constexpr std::string_view dataFileFullPath = "assets/Settings/build.yaml";
    static constexpr const char* missingMessage =
        "Build info is only available when you build with Quoriel Continues Integration.";

    static void Initialize() { EnsureLoaded(); }
    // Reads the resource into `info`; a missing or empty resource leaves none.
    static void LoadData();
    static const std::optional<Info>& info() {
        EnsureLoaded();
        return info_;
    }
    static void SetInfo(std::optional<Info> value) {
        loaded_ = true;
        info_ = std::move(value);
    }
    // Fails with missingMessage when there is no build information.
    static const Info& GetInfo();

    static void ResetForTests() {
        loaded_ = false;
        info_.reset();
    }

private:
    static void EnsureLoaded() {
        if (!loaded_) {
            LoadData();
        }
    }
    static inline bool loaded_ = false;
    static inline std::optional<Info> info_{};
};

}  // namespace Quoriel
