#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/sdl_audio_backend.h"
#include "tests/engine/audio/audio_fixture.h"

namespace engine {
namespace {

class SdlAudioBackendTest : public testing::AudioTest {};

// SDL's disk driver plays into a file, so the whole path from a source on the main thread to
// the device thread's output can be read back.
TEST_F(SdlAudioBackendTest, TheDeviceThreadMixesWhatTheMainThreadPublished) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("floss-audio-disk-" + std::to_string(::getpid()) + ".raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);

    AudioSource& left = MakeSource(ConstantClip(0.5f, 0.5f), {-10, 0, 0});
    left.SetLoop(true);
    left.SetSpatialBlend(1);
    left.SetMinDistance(100);
    left.Play();
    ActiveScene().CreateObject("ears").AddComponent<AudioListener>();
    Audio().Update(0);

    const uint64_t before = Audio().RenderedBlocks();
    ASSERT_TRUE(Audio().StartBackend(std::make_unique<SdlAudioBackend>(256)));
    EXPECT_STREQ(Audio().Backend()->Name(), "sdl");
    // Keep publishing, as frames do, while the device thread mixes a few blocks; the bound
    // only keeps a broken driver from hanging the test.
    for (int i = 0; i < 5000 && Audio().RenderedBlocks() < before + 8; ++i) {
        Audio().Update(0.001f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Audio().StopBackend();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    ::unsetenv("SDL_DISKAUDIODELAY");
    const uint64_t blocks = Audio().RenderedBlocks() - before;
    ASSERT_GE(blocks, 8u);

    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    float s = 0;
    while (in.read(reinterpret_cast<char*>(&s), sizeof(s))) {
        samples.push_back(s);
    }
    std::filesystem::remove(file);
    // SDL plays silence while the device is still paused, before the first block is asked for.
    size_t first = 0;
    while (first + 1 < samples.size() && samples[first] == 0.0f && samples[first + 1] == 0.0f) {
        first += 2;
    }
    ASSERT_GE((samples.size() - first) / 2, blocks * 256);
    // The source is to the listener's left: all of it in the left channel.
    for (size_t i = first; i + 1 < samples.size(); i += 2) {
        ASSERT_FLOAT_EQ(samples[i], 0.5f) << "frame " << i / 2;
        ASSERT_FLOAT_EQ(samples[i + 1], 0.0f) << "frame " << i / 2;
    }
}

TEST_F(SdlAudioBackendTest, WithoutADeviceTheNullBackendTakesOver) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(Audio().StartDevice());
    ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_NE(Audio().Backend(), nullptr);
    EXPECT_STREQ(Audio().Backend()->Name(), "null");
    AudioSource& s = MakeSource(ConstantClip(0.5f, 0.25f));
    s.Play();
    Audio().Update(0.25f);
    EXPECT_FALSE(s.IsPlaying()) << "sources keep time without a device";
}

}  // namespace
}  // namespace engine
