#pragma once

#include <functional>
#include <string_view>

#include "engine/core/object.h"
#include "entities/node.h"

namespace engine {
class AudioSource;
}

namespace Quoriel::Audio {
class Reference;
}

namespace Quoriel::Audio::Entities {

class Node;

// Lets an owner follow a playing node: called with the node when bound, with none when the node
// goes back to its pool.
using BindDelegate = std::function<void(Node*)>;

// A short-lived pooled entity carrying one audio source. Playing hands the source its clip and
// settings, and a non-looping node returns to its pool once the clip (and its delay) is over.
class Node : public Quoriel::Entities::Node,
             public Quoriel::Entities::IPoolable,
             public Quoriel::Entities::IAudioNode {
    FLOSS_OBJECT(Node, Quoriel::Entities::Node, "Quoriel.Audio.Entities.Node")

public:
    static constexpr std::string_view singleLoopTweenName = "audio.singleLoopTween";

    virtual Node* Play(const Reference& reference, float pitch, float volume, bool loop);
    virtual Node* Play(const Reference& reference, float pitch);
    // The fixed pitch and volume of the reference, never the random pitch.
    virtual Node* Play(const Reference& reference);
    virtual void SetVolume(float volume);
    virtual void SetPitch(float pitch);
    // Also cancels the automatic return to the pool: the node plays until Stop().
    virtual void SetLoop(bool loop);
    virtual void Stop();
    // The source only; the node's timers keep running.
    void Pause();
    void Resume();
    Node* Bind(BindDelegate callback);

    void OnDispose() override;

    // The audio source of the node's object, or none.
    engine::AudioSource* Source() const;
    const Reference* GetReference() const { return reference.Get(); }

protected:
    engine::Weak<Reference> reference;
    BindDelegate currentBindDelegate;
};

class Music : public Node {
    FLOSS_OBJECT(Music, Node, "Quoriel.Audio.Entities.Music")

public:
    int GetPoolStartElementsCount() const override { return 5; }
};

class Sound : public Node {
    FLOSS_OBJECT(Sound, Node, "Quoriel.Audio.Entities.Sound")

public:
    int GetPoolStartElementsCount() const override { return 20; }
};

// A 3D sound: the global spatial settings are applied whenever its pool hands it out.
class SoundSpatial : public Sound {
    FLOSS_OBJECT(SoundSpatial, Sound, "Quoriel.Audio.Entities.SoundSpatial")

public:
    int GetPoolStartElementsCount() const override { return 20; }
    void OnCreate() override;
};

}  // namespace Quoriel::Audio::Entities
