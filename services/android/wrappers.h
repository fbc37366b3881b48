#pragma once

#include <cstdint>
#include <string>

#include "engine/core/pending.h"
#include "framework/device/device.h"

namespace engine::android {
class JavaClass;
}

// The Android side of the service facades: each wrapper forwards its facade's hooks to one
// static class of the studio's Android plug-in. The plug-in answers shares and prompts with the
// "OnShare" and "OnPromptResponse" messages to the "events" object.
namespace Quoriel {

class _Alert {
public:
    class Android {
    public:
        static engine::android::JavaClass& Class();
        static void Show(const std::string& title, const std::string& message);
    };
    static void Android_RuntimeInitialize();
    static void AddDependenciesMethods();
};

class _Internal {
public:
    class Android {
    public:
        static engine::android::JavaClass& Class();
        // The store's web page for the package: a link, no call into Java.
        static std::string GetStoreLink();
        static std::string GetBuild();
    };
    static void Android_RuntimeInitialize();
    static void AddDependenciesMethods();
};

class _Media {
public:
    class Android {
    public:
        static engine::android::JavaClass& Class();
        // The ids are not passed on: Android opens pages by package name.
        static void OpenReview(const std::string& id, const std::string& bundle);
        static void OpenStore(const std::string& id, const std::string& bundle);
        static void OpenApplication(const std::string& id, const std::string& bundle);
        static void OpenTwitter(const std::string& id, const std::string& name);
        static void OpenFacebook(const std::string& id);
        static void OpenInstagram(const std::string& id);
        static void OpenYoutube(const std::string& id);
        static void OpenLink(const std::string& link);
        [[noreturn]] static void ChangeIcon(const std::string& id);
        [[noreturn]] static void OpenMail();
    };
    static void Android_RuntimeInitialize();
    static void AddDependenciesMethods();
};

class _Music {
public:
    class Android {
    public:
        static engine::android::JavaClass& Class();
        static bool IsAvailable();
    };
    static void Android_RuntimeInitialize();
    static void AddDependenciesMethods();
};

class _Prompt {
public:
    class Android {
    public:
        static engine::android::JavaClass& Class();
        // Pending until the plug-in's answer arrives; there is no time-out.
        static engine::Pending<std::string> Show(const std::string& title,
                                                 const std::string& message,
                                                 const std::string& placeholder);
    };
    static void Android_RuntimeInitialize();
    static void AddDependenciesMethods();
};

class _Share {
public:
    class Android {
    public:
        static engine::android::JavaClass& Class();
        static void ShareText(const std::string& text);
        static void SharePicture(const std::string& picturePath);
        // The picture is passed with its full path under the data directory.
        static void SharePictureWithText(const std::string& text, const std::string& picturePath);
    };
    static void Android_RuntimeInitialize();
    static void AddDependenciesMethods();
};

class _Vibration {
public:
    class Android {
    public:
        static engine::android::JavaClass& Class();
        // Requests closer than this to the last forwarded one are dropped.
        static constexpr int64_t minimumInterval = 20;  // milliseconds
        static inline int64_t latestVibrationTimeStamp = 0;
        static void Vibrate(Vibration::Style style);
        static bool IsAvailable();
    };
    static void Android_RuntimeInitialize();
    static void AddDependenciesMethods();
};

// Runs the seven wrappers' start-up registrations.
void RegisterAndroidServices();

}  // namespace Quoriel
