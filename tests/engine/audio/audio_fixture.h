/*
 * Gives audio tests a scene, the shared audio system in a known state, and helpers for making
 * clips, sources and mixed blocks. No device asks for blocks, so a test drives everything itself:
 * Update publishes the sources and moves their time on, and Mix renders what was last published.
 */
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "support/scene_fixture.h"

namespace engine::testing {

// A fresh scene and an audio system without output; clips made here live as long as the test.
class AudioTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        AudioSystem& audio = AudioSystem::Instance();
        // The audio system outlives each test, so what an earlier one left behind is reset before
        // the null backend starts.
        audio.StopBackend();
        audio.SetMasterVolume(1);
        audio.SetOutputRate(AudioSystem::kDefaultOutputRate);
        ASSERT_TRUE(audio.StartBackend(std::make_unique<NullAudioBackend>()));
    }
    void TearDown() override {
        // Sources hold plain pointers to the clips, so the clips are freed last.
        SceneTest::TearDown();
        AudioSystem::Instance().StopBackend();
        clips_.clear();
    }

    AudioSystem& Audio() { return AudioSystem::Instance(); }

    AudioClip& MakeClip(std::vector<float> samples, int channels = 1,
                        int rate = AudioSystem::kDefaultOutputRate) {
        clips_.push_back(AudioClip::FromSamples(std::move(samples), channels, rate));
        return *clips_.back();
    }
    // `seconds` long at `rate`, every sample `value`.
    AudioClip& ConstantClip(float value, float seconds,
                            int rate = AudioSystem::kDefaultOutputRate) {
        return MakeClip(
            std::vector<float>(static_cast<size_t>(seconds * static_cast<float>(rate)), value), 1,
            rate);
    }
    AudioSource& MakeSource(AudioClip& clip, const glm::vec3& position = glm::vec3(0.0f)) {
        SceneObject& o = ActiveScene().CreateObject("source");
        o.GetTransform().SetPosition(position);
        auto& s = o.AddComponent<AudioSource>();
        s.SetClip(&clip);
        return s;
    }
    // Mixes one block and returns it (interleaved stereo).
    std::vector<float> Mix(size_t frames = 64) {
        // The fill value is far from any level the tests expect, so samples that Render leaves
        // unwritten stand out.
        std::vector<float> out(frames * 2, -99.0f);
        Audio().Render(out.data(), frames);
        return out;
    }

private:
    // Held by pointer, so references from MakeClip stay valid when the vector grows.
    std::vector<std::unique_ptr<AudioClip>> clips_;
};

}  // namespace engine::testing
