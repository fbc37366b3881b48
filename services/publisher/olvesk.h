#pragma once

// The adapter to the publisher's SDK: starts it after the first scene has loaded and forwards
// level starts, wins and losses from the analytics facade.
namespace Quoriel::Dependencies::Olvesk {

class Olvesk {
public:
    static constexpr const char* prefabPath = "Prefabs/Pellamor";

    // Run once after the first scene has loaded (the adapter's AfterSceneLoadLoadInitializeMethod).
    static void InitializeAfterSceneLoad();
    // Copies the SDK's bootstrap template into the scene once; a missing template is an error.
    static void InstantiatePrefabs();
};

// Forwards the analytics facade's level hooks to the SDK. Called _Analytics by the adapter; a
// leading underscore before a capital is reserved in C++.
class AnalyticsForwarding {
public:
    class Internal {
    public:
        static void AddDependenciesMethods();
    };
    static void Internal_RuntimeInitialize();
};

}  // namespace Quoriel::Dependencies::Olvesk
