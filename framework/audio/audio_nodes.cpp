/*
 * Plays one clip on a pooled node and gives the node back when the sound is over. The full Play
 * overload does the work and the shorter ones fill in its arguments from the Reference. It loads
 * the source, starts it at once or after a delay, and for a non-looping sound sets a timer that
 * disposes the node. Later calls change the live source, and disposal tells the bound owner and
 * drops the clip.
 */
#include "framework/audio/audio_nodes.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "framework/audio/reference.h"
#include "framework/managers/settings_manager.h"
#include "framework/settings/application_settings.h"

namespace Quoriel::Audio {

// Each call with randomPitch makes a new draw, so a caller that needs the value twice must keep
// it.
float Reference::GetTargetPitch() const {
    return randomPitch ? engine::Random::Range(minRandomPitch, maxRandomPitch) : pitch;
}

void Reference::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "clip", clip);
    engine::Field(v, "chance", chance);
    engine::Field(v, "volume", volume);
    engine::Field(v, "pitch", pitch);
    engine::Field(v, "delay", delay);
    engine::Field(v, "spatial", spatial);
    engine::Field(v, "randomPitch", randomPitch);
    engine::Field(v, "minRandomPitch", minRandomPitch);
    engine::Field(v, "maxRandomPitch", maxRandomPitch);
    engine::Field(v, "output", output);
}

}  // namespace Quoriel::Audio

namespace Quoriel::Audio::Entities {

engine::AudioSource* Node::Source() const {
    return Owner().GetComponent<engine::AudioSource>();
}

Node* Node::Play(const Reference& played, float pitch, float volume, bool loop) {
    // The cast only satisfies the weak pointer's type; GetReference hands the reference out as
    // const again.
    reference = engine::Weak<Reference>(const_cast<Reference*>(&played));
    engine::AudioSource* source = Source();
    if (source != nullptr) {
        source->SetClip(played.clip);
        source->SetVolume(volume);
        source->SetPitch(pitch);
        source->SetLoop(loop);
        source->SetSpatialBlend(played.spatial ? 1.0f : 0.0f);
        source->SetOutput(played.output);
    }
    // Without a parent the local position is the world position, so every play starts at the
    // origin and a spatial sound has to be moved by its caller afterwards.
    SetParent(nullptr, false);
    GetTransform().SetLocalPosition(glm::vec3(0.0f));
    // The caller still gets a non-null pointer here, to a node already disposed. The code below
    // relies on this check when it uses the source and its clip.
    if (source == nullptr || source->Clip() == nullptr) {
        Dispose();
        return this;
    }
    // Timers hold the node weakly: a node destroyed with its scene ends them harmlessly.
    const engine::Weak<Node> self(this);
    if (played.delay > 0.0f) {
        Delay(played.delay);
        Finish([self] {
            if (Node* node = self.Get()) {
                if (engine::AudioSource* s = node->Source()) {
                    s->Play();
                }
            }
        });
        Sequence();
    } else {
        source->Play();
    }
    // The wait includes the start delay: a 2 s clip with a 0.5 s delay returns the node after 2.5
    // s.
    if (!loop) {
        // The pitch is not taken into account: the wait is the clip's length at normal speed.
        Delay(source->Clip()->Length() + played.delay);
        Finish([self] {
            if (Node* node = self.Get()) {
                node->Dispose();
            }
        });
        // The name lets SetLoop cancel this timer without touching the one that starts a delayed
        // clip.
        Name(singleLoopTweenName);
        Sequence();
    }
    return this;
}

Node* Node::Play(const Reference& played, float pitch) {
    return Play(played, pitch, played.volume, false);
}

Node* Node::Play(const Reference& played) {
    return Play(played, played.pitch, played.volume, false);
}

void Node::SetVolume(float volume) {
    if (engine::AudioSource* source = Source()) {
        source->SetVolume(volume);
    }
}

void Node::SetPitch(float pitch) {
    if (engine::AudioSource* source = Source()) {
        source->SetPitch(pitch);
    }
}

void Node::SetLoop(bool loop) {
    if (engine::AudioSource* source = Source()) {
        source->SetLoop(loop);
    }
    StopTween(singleLoopTweenName, false);
}

void Node::Stop() {
    Dispose();
}

void Node::Pause() {
    if (engine::AudioSource* source = Source()) {
        source->Pause();
    }
}

void Node::Resume() {
    if (engine::AudioSource* source = Source()) {
        source->UnPause();
    }
}

// The callback runs at once with this node. A delegate bound earlier is replaced without being
// called, and an empty callback simply unbinds.
Node* Node::Bind(BindDelegate callback) {
    currentBindDelegate = std::move(callback);
    if (currentBindDelegate) {
        currentBindDelegate(this);
    }
    return this;
}

void Node::OnDispose() {
    if (currentBindDelegate) {
        // Moved out and cleared before the call, so that a delegate bound from inside the callback
        // is not wiped afterwards.
        const BindDelegate callback = std::move(currentBindDelegate);
        currentBindDelegate = nullptr;
        callback(nullptr);
    }
    if (engine::AudioSource* source = Source()) {
        source->SetClip(nullptr);
    }
}

void SoundSpatial::OnCreate() {
    Sound::OnCreate();
    engine::AudioSource* source = Source();
    // Before the settings are ready the source keeps its own spatial values.
    if (source == nullptr || !Managers::SettingsManager::IsInitialized()) {
        return;
    }
    const auto& spatial = Managers::SettingsManager::GetSettings<Settings::Application::Sound>()
                              ->globalSpatialSettings;
    source->SetCustomRolloff(spatial.volumeRolloff);
    source->SetReverbZoneMix(static_cast<float>(spatial.reverbZoneMix));
    source->SetDopplerLevel(static_cast<float>(spatial.dopplerLevel));
    source->SetSpread(static_cast<float>(spatial.spread));
    source->SetMaxDistance(spatial.maxDistance);
    source->SetRolloffMode(engine::RolloffMode::Custom);
}

}  // namespace Quoriel::Audio::Entities
