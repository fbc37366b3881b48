// Counts heap allocations in the main-thread audio update and in mixing. The replaced global
// operator new only counts while `counting` is set, so the rest of the test binary is unaffected.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/audio/audio_mixer_group.h"
#include "support/allocation_counter.h"
#include "tests/engine/audio/audio_fixture.h"

using engine::testing::allocations;
using engine::testing::counting;

namespace engine {
namespace {

class AudioAllocationTest : public testing::AudioTest {};

TEST_F(AudioAllocationTest, UpdateAndMixAllocateNothingAfterWarmUp) {
    AudioMixerGroup master("master", nullptr, 0.8f);
    AudioMixerGroup effects("effects", &master, 0.5f);
    SceneObject& ears = ActiveScene().CreateObject("ears");
    ears.AddComponent<AudioListener>();
    std::vector<AudioSource*> sources;
    // More sources than voices, so the ones past the limit are skipped every frame too.
    for (int i = 0; i < 80; ++i) {
        AudioSource& s = MakeSource(ConstantClip(0.01f, 0.05f + 0.01f * static_cast<float>(i % 7)),
                                    {static_cast<float>(i), 0, 3});
        s.SetLoop(i % 3 == 0);
        s.SetPitch(0.5f + 0.1f * static_cast<float>(i % 5));
        s.SetSpatialBlend(i % 2 == 0 ? 1.0f : 0.0f);
        s.SetRolloffMode(static_cast<RolloffMode>(i % 3));
        s.SetOutput(i % 4 == 0 ? &effects : nullptr);
        s.Play();
        sources.push_back(&s);
    }
    std::vector<float> out(512 * 2);
    auto frame = [&](int f) {
        ears.GetTransform().SetEulerAngles({0, static_cast<float>(f), 0});
        AudioSource& s = *sources[static_cast<size_t>(f) % sources.size()];
        switch (f % 4) {
            case 0:
                s.Play();
                break;
            case 1:
                s.Pause();
                break;
            case 2:
                s.UnPause();
                break;
            default:
                s.SetTime(0.01f);
                break;
        }
        Audio().Update(1.0f / 60);
        Audio().Render(out.data(), 512);
    };
    for (int f = 0; f < 60; ++f) {
        frame(f);
    }
    allocations = 0;
    counting = true;
    for (int f = 60; f < 400; ++f) {
        frame(f);
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GT(Audio().PublishedVoices(), 0u);
}

}  // namespace
}  // namespace engine
