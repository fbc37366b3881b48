#pragma once

// The adapter to the publisher's SDK: starts it after the first scene has loaded and forwards
// level starts, wins and losses from the analytics facade.
namespace Quoriel::Dependencies::Olvesk {

class Olvesk {
public:
    static constexpr const char* prefabPath = "Prefabs/Pellamor";

    static void AfterSceneLoadLoadInitializeMethod();
    // Copies the SDK's bootstrap template into the scene once; a missing template is an error.
    static void InstantiatePrefabs();
};

class _Analytics {
public:
    class Internal {
    public:
        static void AddDependenciesMethods();
    };
    static void Internal_RuntimeInitialize();
};

}  // namespace Quoriel::Dependencies::Olvesk
