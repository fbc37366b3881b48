// Counts heap allocations in the main-thread audio update and in mixing. The replaced global
// operator new only counts while `counting` is set, so the rest of the test binary is unaffected.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/audio/audio_mixer_group.h"
#include "tests/engine/audio/audio_fixture.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
// The library's temporary buffers come from the nothrow forms; they must meet the same free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    operator delete(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    operator delete(p);
}

namespace engine {
namespace {

class AudioAllocationTest : public testing::AudioTest {};

TEST_F(AudioAllocationTest, UpdateAndMixAllocateNothingAfterWarmUp) {
    AudioMixerGroup master("master", nullptr, 0.8f);
    AudioMixerGroup effects("effects", &master, 0.5f);
    SceneObject& ears = scene().CreateObject("ears");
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
        audio().Update(1.0f / 60);
        audio().Render(out.data(), 512);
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
    EXPECT_GT(audio().PublishedVoices(), 0u);
}

}  // namespace
}  // namespace engine
