/*
 * Turns game events into sounds, vibration and a music loop. Subscribe connects the handlers;
 * those that make a sound hand an optional reference to Play, which skips a null one and logs
 * whether a node came back. They share finishing_: the finish line, a win or a loss sets it and
 * OnPostReset clears it, and it picks the loss sound and holds back OnMusicEnabled. StartMusic and
 * StopMusic share musicNode_, whose weak handle tells whether the loop is already running.
 */
#include "game/effects/game_sounds.h"

#include <algorithm>

#include "appframe/events.h"
#include "engine/core/log.h"
#include "framework/audio/sound.h"
#include "framework/device/device.h"
#include "game/events.h"
#include "game/flow/state_machines.h"

namespace Quoriel::Application::Effects {

void GameSounds::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "tap", tap);
    engine::Field(v, "gate", gate);
    engine::Field(v, "layer", layer);
    engine::Field(v, "topping", topping);
    engine::Field(v, "hit", hit);
    engine::Field(v, "finishLine", finishLine);
    engine::Field(v, "win", win);
    engine::Field(v, "lose", lose);
    engine::Field(v, "music", music);
    engine::Field(v, "gatePitchStep", gatePitchStep);
    engine::Field(v, "gatePitchMax", gatePitchMax);
}

void GameSounds::Subscribe() {
    Node::Subscribe();
    // A filled list means the handlers are already connected; connecting them again would play
    // each sound twice.
    if (!connections_.empty()) {
        return;
    }
    connections_.push_back(Events::PointerDown.Connect({this, &GameSounds::OnPointerDown}));
    connections_.push_back(Events::CandyLayerAdded.Connect({this, &GameSounds::OnCandyLayerAdded}));
    connections_.push_back(Events::ToppingStuck.Connect({this, &GameSounds::OnToppingStuck}));
    connections_.push_back(
        Events::PlayerReachedFinishLine.Connect({this, &GameSounds::OnPlayerReachedFinishLine}));
    connections_.push_back(Events::PlayerFinished.Connect({this, &GameSounds::OnPlayerFinished}));
    connections_.push_back(Events::PlayerLosed.Connect({this, &GameSounds::OnPlayerLosed}));
    connections_.push_back(Quoriel::Events::PostReset.Connect({this, &GameSounds::OnPostReset}));
    connections_.push_back(
        Quoriel::Events::MusicEnabled.Connect({this, &GameSounds::OnMusicEnabled}));
}

// Unlike OnDestroyed, this leaves a running music loop alone.
void GameSounds::Unsubscribe() {
    Node::Unsubscribe();
    connections_.clear();
}

void GameSounds::OnDestroyed() {
    Node::OnDestroyed();
    connections_.clear();
    StopMusic();
}

void GameSounds::OnFirstFrame() {
    Node::OnFirstFrame();
    // Made once the application has started: the menu is up, or the first reset brings it.
    if (!Controllers::GlobalStateMachine::IsFinishState()) {
        StartMusic();
    }
}

// One layer or none gives pitch 1. With the default step of 0.06, 3 layers give 1 + 0.06 * 2 =
// 1.12, and 11 layers reach the default cap of 1.6. The upper bound stays at 1 or more, since
// std::clamp needs its low bound no higher than its high one.
float GameSounds::GatePitch(int layers) const {
    return std::clamp(1.0f + gatePitchStep * static_cast<float>(std::max(0, layers - 1)), 0.1f,
                      std::max(1.0f, gatePitchMax));
}

void GameSounds::Play(const char* what, const Audio::Reference* reference) {
    if (reference != nullptr) {
        Said(what, Sound::Play(*reference));
    }
}

void GameSounds::Play(const char* what, const Audio::Reference* reference, float pitch) {
    if (reference != nullptr) {
        Said(what, Sound::Play(*reference, pitch));
    }
}

void GameSounds::Said(const char* what, const Audio::Entities::Node* node) {
    engine::Log::Debug("Sounds: {} {}", what, node != nullptr ? "played" : "silent");
}

void GameSounds::OnPointerDown() {
    Play("tap", tap);
}

void GameSounds::OnCandyLayerAdded(int layers) {
    Play("gate", gate, GatePitch(layers));
    Play("layer", layer);
    Vibration::Vibrate(Vibration::Style::Light);
}

void GameSounds::OnToppingStuck() {
    Play("topping", topping);
}

void GameSounds::OnPlayerReachedFinishLine() {
    finishing_ = true;
    Play("finish line", finishLine);
}

void GameSounds::OnPlayerFinished() {
    finishing_ = true;
    StopMusic();
    Play("win", win);
    Vibration::Vibrate(Vibration::Style::Medium);
}

// Before the finish line a loss is a crash; after it, the girl's verdict.
void GameSounds::OnPlayerLosed() {
    // Read before the flag is set below; otherwise a crash would play lose instead of hit.
    const bool verdict = finishing_;
    finishing_ = true;
    StopMusic();
    Play(verdict ? "lose" : "hit", verdict ? lose : hit);
    Vibration::Vibrate(Vibration::Style::Heavy);
}

// StartMusic returns at once while the loop still plays, so a reset in mid-run does not restart
// it.
void GameSounds::OnPostReset() {
    finishing_ = false;
    StartMusic();
}

// Music switched on between the finish and the next reset stays silent until OnPostReset starts
// it.
void GameSounds::OnMusicEnabled() {
    if (!finishing_) {
        StartMusic();
    }
}

void GameSounds::StartMusic() {
    if (music == nullptr || musicNode_) {
        return;
    }
    Audio::Entities::Node* node = Music::Play(*music, true);
    Said("music", node);
    if (node == nullptr || !node->IsCreated()) {
        return;  // music is off, or the node went straight back to its pool
    }
    musicNode_ = engine::Weak<Audio::Entities::Node>(node);
    // The node tells when it goes back to its pool (stopped, or the music switched off).
    const engine::Weak<GameSounds> self(this);
    // The callback holds a weak handle because the node can outlive this component. Emptying
    // musicNode_ lets a later StartMusic begin a new loop.
    node->Bind([self](Audio::Entities::Node* bound) {
        if (bound == nullptr) {
            if (GameSounds* sounds = self.Get()) {
                sounds->musicNode_.Reset();
            }
        }
    });
}

void GameSounds::StopMusic() {
    if (Audio::Entities::Node* node = musicNode_.Get()) {
        // Cleared first, so the handle is already empty if Stop runs the callback bound in
        // StartMusic.
        musicNode_.Reset();
        node->Stop();
    }
}

}  // namespace Quoriel::Application::Effects
