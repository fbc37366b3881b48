/*
 * Checks how sound assets arrive from disk. WAV and OGG files become clips whose data is converted
 * to the mixer's rate, unreadable files give a null clip and a log line naming the file, and mixer
 * groups and a source template find each other by resource path. Tests write their input under a
 * temporary root that the fixture creates and removes, then load it through Resources by a path
 * without extension. The committed music loop comes from FLOSS_ASSETS_DIR, once as a resource and
 * once as raw bytes to be damaged.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/assets/resources.h"
#include "engine/assets/templates.h"
#include "engine/assets/yaml.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/core/instantiate.h"
#include "engine/core/log.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/engine/audio/wav_writer.h"

namespace engine {
namespace {

// A resource root of its own with WAV files and mixer groups, removed afterwards.
class AudioAssetsTest : public testing::AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        RegisterAudioTypes();
        // The process id keeps test processes that run side by side out of each other's files.
        // Tests within one process reuse the path, which works because TearDown removes the whole
        // tree.
        root = std::filesystem::temp_directory_path() /
               ("floss-audio-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Sounds");
        std::filesystem::create_directories(root / "Audio");
        Resources::SetRoot(root);
    }
    void TearDown() override {
        // The scene is torn down before the resources are cleared, since its sources may still
        // refer to clips and groups that came from Resources.
        AudioTest::TearDown();
        Resources::Clear();
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

TEST_F(AudioAssetsTest, WavFilesLoadAsClipsAtTheMixerRate) {
    struct Case {
        const char* name;
        int channels;
        int rate;
        bool asFloat;
        int tenths;  // of a second
    };
    const Case cases[] = {{"mono16", 1, 24000, false, 1},
                          {"stereo-float", 2, 48000, true, 1},
                          {"mono-float-44k", 1, 44100, true, 1},
                          {"long-stereo16-22k", 2, 22050, false, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Multiplying before dividing keeps the integer result exact: 44100 * 1 / 10 is 4410
        // frames and 22050 * 20 / 10 is 44100.
        const size_t frames = static_cast<size_t>(c.rate * c.tenths / 10);
        std::vector<float> samples;
        for (size_t i = 0; i < frames; ++i) {
            for (int ch = 0; ch < c.channels; ++ch) {
                // The channels differ in level and sign, so swapped or averaged channels would
                // fail the checks below.
                samples.push_back(ch == 0 ? 0.5f : -0.25f);
            }
        }
        testing::WriteWav(root / "Sounds" / (std::string(c.name) + ".wav"), samples, c.channels,
                          c.rate, c.asFloat);
        auto* clip = Resources::Load<AudioClip>(std::string("Sounds/") + c.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Channels(), c.channels);
        EXPECT_EQ(clip->Frequency(), c.rate);
        EXPECT_EQ(clip->SampleFrames(), frames);
        EXPECT_NEAR(clip->Length(), 0.1f * static_cast<float>(c.tenths), 1e-6);
        // The clip's own getters describe the file, while its data is already at the mixer's rate:
        // the 2400 frames of mono16 at 24000 become about 4800.
        const ClipData& data = *clip->Data();
        EXPECT_EQ(data.rate, AudioSystem::kDefaultOutputRate);
        EXPECT_NEAR(static_cast<double>(data.frames), 4800.0 * c.tenths, 8);
        // Away from the edges, where the resampler rings, the level is the file's.
        const size_t middle = data.frames / 2 * static_cast<size_t>(c.channels);
        // The frame count is halved before it is multiplied by the channels, so the index lands on
        // the start of a frame and reads channel 0.
        EXPECT_NEAR(data.samples[middle], 0.5f, 1e-3);
        if (c.channels == 2) {
            EXPECT_NEAR(data.samples[middle + 1], -0.25f, 1e-3);
        }
    }
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(root / "Sounds" / "broken.wav") << "not a wav file";
    LogCapture log;
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/broken"), nullptr);
    EXPECT_TRUE(log.Contains("Sounds/broken.wav: not a readable WAV file"));
}

// The game's music loop, as committed: an OGG Vorbis file of four bars at 120 beats a minute.
TEST_F(AudioAssetsTest, TheCommittedMusicLoopDecodes) {
    // This replaces the temporary root. The dot in "music.loop" belongs to the name, so the loader
    // has to add the extension to it rather than replace ".loop".
    Resources::SetRoot(FLOSS_ASSETS_DIR);
    auto* clip = Resources::Load<AudioClip>("Audio/music.loop");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(std::filesystem::path(clip->SourceFile()).extension(), ".ogg");
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->Frequency(), 22050);
    EXPECT_EQ(clip->SampleFrames(), 8u * 22050u) << "exactly 8 s, so the loop meets itself";
    const ClipData& data = *clip->Data();
    EXPECT_EQ(data.rate, AudioSystem::kDefaultOutputRate);
    EXPECT_NEAR(static_cast<double>(data.frames), 8.0 * data.rate, 8);
    double energy = 0;
    float peak = 0;
    for (float v : data.samples) {
        energy += static_cast<double>(v) * v;
        peak = std::max(peak, std::abs(v));
    }
    const double rms = std::sqrt(energy / static_cast<double>(data.samples.size()));
    EXPECT_GT(rms, 0.05) << "not silent";
    EXPECT_LE(peak, 1.0f) << "not clipped";
    // Every second has sound in it: no stretch of the loop decoded as silence.
    for (size_t second = 0; second < 8; ++second) {
        float loudest = 0;
        // Counting 48000 samples as one second holds because the clip is mono and its data is at
        // the mixer's rate. The size check covers data that ends a few frames short of 8 s.
        for (size_t i = second * 48000; i < (second + 1) * 48000 && i < data.samples.size(); ++i) {
            loudest = std::max(loudest, std::abs(data.samples[i]));
        }
        EXPECT_GT(loudest, 0.1f) << "second " << second;
    }
}

TEST_F(AudioAssetsTest, ADamagedOggFileIsAnErrorNamingIt) {
    std::ifstream in(std::filesystem::path(FLOSS_ASSETS_DIR) / "Audio" / "music.loop.ogg",
                     std::ios::binary);
    // The parentheses around the first iterator stop the compiler from reading this line as a
    // function declaration.
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), 8000u);
    // The Vorbis setup header (codebooks) fills the start of the second page.
    const size_t setup = good.find("\x05vorbis");
    ASSERT_NE(setup, std::string::npos);
    std::string badPage = good;
    // An Ogg page starts with the letters "OggS", so changing the first byte leaves no valid page
    // at the start.
    badPage[0] = 'X';
    std::string badSetup = good;
    // The signature is 7 bytes long, a type byte and "vorbis". It stays intact, so the packet is
    // still recognisable and only the 193 bytes after it are overwritten.
    for (size_t i = setup + 7; i < setup + 200; ++i) {
        badSetup[i] = static_cast<char>(0xFF);
    }
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"text", "not an ogg file"},
        {"not-an-ogg-page", badPage},
        {"cut-in-its-headers", good.substr(0, 60)},
        {"damaged-codebooks", badSetup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(root / "Sounds" / (std::string(c.name) + ".ogg"), std::ios::binary)
            << c.bytes;
        LogCapture log;
        EXPECT_EQ(Resources::Load<AudioClip>(std::string("Sounds/") + c.name), nullptr);
        EXPECT_TRUE(
            log.Contains(std::string("Sounds/") + c.name + ".ogg: not a readable OGG Vorbis file"));
    }
    // Bytes thrown into the middle of the sound decode to something or stop with an error,
    // never past the end or forever.
    std::string noisy = good;
    for (size_t i = noisy.size() / 2; i < noisy.size() / 2 + 64; ++i) {
        // The pattern depends only on the index, so every run damages the same 64 bytes in the
        // same way.
        noisy[i] = static_cast<char>(i * 37);
    }
    std::ofstream(root / "Sounds" / "noisy.ogg", std::ios::binary) << noisy;
    LogCapture log;
    // Both outcomes are accepted, but a clip that does load may not be longer than the undamaged
    // loop's 176400 frames.
    if (auto* clip = Resources::Load<AudioClip>("Sounds/noisy")) {
        EXPECT_LE(clip->SampleFrames(), 8u * 22050u);
    } else {
        EXPECT_TRUE(log.Contains("Sounds/noisy.ogg: not a readable OGG Vorbis file"));
    }
}

TEST_F(AudioAssetsTest, SourcesAndGroupsLoadFromTemplatesAndDataAssets) {
    testing::WriteWav(root / "Sounds" / "hum.wav", std::vector<float>(4800, 0.5f), 1, 48000, false);
    std::ofstream(root / "Audio" / "master.yaml")
        << "type: Engine.AudioMixerGroup\nfields: {volume: 0.5}\n";
    // The parent is given by resource path, so loading this group brings in master too. Their
    // volumes multiply: 0.5 * 0.5 gives the 0.25 expected below.
    std::ofstream(root / "Audio" / "music.yaml")
        << "type: Engine.AudioMixerGroup\nfields: {volume: 0.5, parent: Audio/master}\n";
    YAML::Node node;
    ASSERT_TRUE(Yaml::Parse(R"(
name: Music
components:
  - type: Engine.AudioSource
    fields:
      clip: Sounds/hum
      output: Audio/music
      playOnCreation: true
      loop: true
      volume: 0.8
      pitch: 1.5
      spatialBlend: 1
      rolloffMode: 2
      maxDistance: 300
      spread: 360
      customRolloff:
        keys: [{time: 0, value: 1}, {time: 1, value: 0}]
        interpolation: 1
)",
                            node));
    ReadOptions options;
    options.strict = true;
    SceneObject* tree = Templates::Build(node, options);
    ASSERT_NE(tree, nullptr);
    // The checks run on the instantiated copy, which has to be playing already although nothing
    // here calls Play or Update.
    auto& source = *Instantiate(*tree).GetComponent<AudioSource>();
    ASSERT_NE(source.Clip(), nullptr);
    EXPECT_EQ(source.Clip()->Path(), "Sounds/hum");
    ASSERT_NE(source.Output(), nullptr);
    EXPECT_EQ(source.Output()->Name(), "music");
    EXPECT_FLOAT_EQ(source.Output()->EffectiveVolume(), 0.25f);
    EXPECT_TRUE(source.IsPlaying()) << "played on creation";
    EXPECT_TRUE(source.Loop());
    EXPECT_FLOAT_EQ(source.Volume(), 0.8f);
    EXPECT_FLOAT_EQ(source.Pitch(), 1.5f);
    EXPECT_EQ(source.GetRolloffMode(), RolloffMode::Custom);
    // The custom curve is read at distance over maxDistance: 150 / 300 is 0.5, half way between
    // the keys 1 and 0.
    EXPECT_FLOAT_EQ(source.Attenuation(150), 0.5f);
    EXPECT_FLOAT_EQ(source.Spread(), 360);
}

}  // namespace
}  // namespace engine
