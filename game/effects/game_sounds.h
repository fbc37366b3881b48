#pragma once

#include <vector>

#include "appframe/connection.h"
#include "engine/core/fields.h"
#include "entities/node.h"
#include "framework/audio/audio_nodes.h"
#include "framework/audio/reference.h"

namespace Quoriel::Application::Effects {

// What the game sounds (and feels) like: listens to the game's events and plays their
// references through the sound and music facades, which keep the player's on/off choices. The
// music loop runs in the menu and while playing; the finish jingles play over silence. A gate,
// a win and a loss also vibrate through the vibration facade, which keeps its own choice.
class GameSounds : public Quoriel::Entities::Node {
    FLOSS_OBJECT(GameSounds, Quoriel::Entities::Node, "Quoriel.Application.Effects.GameSounds")

public:
    Audio::Reference* tap = nullptr;
    Audio::Reference* gate = nullptr;
    Audio::Reference* layer = nullptr;
    Audio::Reference* topping = nullptr;
    Audio::Reference* hit = nullptr;  // an obstacle or a lose gate
    Audio::Reference* finishLine = nullptr;
    Audio::Reference* win = nullptr;
    Audio::Reference* lose = nullptr;
    Audio::Reference* music = nullptr;
    // Each layer on the candy raises the gate's pitch by this much, up to gatePitchMax.
    float gatePitchStep = 0.06f;
    float gatePitchMax = 1.6f;

    void OnFirstFrame() override;
    void Subscribe() override;
    void Unsubscribe() override;
    void OnDestroyed() override;
    void VisitFields(engine::FieldVisitor& v) override;

    // The pitch of the gate's sound with `layers` layers on the candy.
    float GatePitch(int layers) const;
    // The music node this component started, while it plays.
    Audio::Entities::Node* MusicNode() const { return musicNode_.Get(); }

    virtual void OnPointerDown();
    virtual void OnCandyLayerAdded(int layers);
    virtual void OnToppingStuck();
    virtual void OnPlayerReachedFinishLine();
    virtual void OnPlayerFinished();
    virtual void OnPlayerLosed();
    virtual void OnPostReset();
    virtual void OnMusicEnabled();

private:
    static void Play(const char* what, const Audio::Reference* reference);
    static void Play(const char* what, const Audio::Reference* reference, float pitch);
    static void Said(const char* what, const Audio::Entities::Node* node);
    void StartMusic();
    void StopMusic();

    engine::Weak<Audio::Entities::Node> musicNode_;
    bool finishing_ = false;  // from the finish line (or a crash) until the next reset
    std::vector<Connection> connections_;
};

}  // namespace Quoriel::Application::Effects
