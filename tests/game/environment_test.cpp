// Colour schemes applied to the renderer's global state at every reset, the fog centre that
// follows the camera, and the undo of every change to shared assets when the application ends.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/asset_watcher.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/shadows.h"
#include "entities/text.h"
#include "framework/managers/camera_manager.h"
#include "game/effects/shader_names.h"
#include "game/managers/effect_manager.h"
#include "game/managers/schemes_manager.h"
#include "game/settings/graphics_settings.h"
#include "game_fixture.h"

namespace Quoriel::Application {
namespace {

using engine::Color;
using engine::Shader;
using Managers::EnvironmentManager;
using Managers::SchemesManager;
using Settings::Scheme;

// Applies colour schemes to a small set of fixture assets and reads the result back from the
// camera, the render settings, the shader globals and the materials. A scheme arrives by a reset
// onto a level, by the settings event, or by an edited file that the asset watcher notices.
// Materials are shared assets, so their colours from before the first change are captured and
// written back when the application finishes. The fixture registers a camera and then initialises
// the managers before a scheme is applied. The cases at the end need no scene, but they change
// static shader and graphics settings and therefore reset them.
class EnvironmentTest : public testing::GameTest {
protected:
    // Virtual so that the live edit cases can point the same set-up at a private copy of the
    // folder.
    std::filesystem::path AssetsRoot() const override {
        return std::filesystem::path(FLOSS_TEST_FIXTURES) / "game";
    }
    void SetUp() override {
        GameTest::SetUp();
        engine::SceneObject& object = engine::Scene::Active().CreateObject("camera");
        object.AddComponent<engine::Camera>();
        // The camera manager holds the game's camera wrapper, while the member set below is the
        // engine camera on the same object, whose clear flags and background the cases read.
        Quoriel::Managers::CameraManager::camera =
            &object.AddComponent<Quoriel::Entities::Camera>();
        camera = object.GetComponent<engine::Camera>();
        Quoriel::Managers::MaterialsManager::Initialize();
        Managers::LevelsManager::Initialize();
        SchemesManager::Initialize();
        EnvironmentManager::Initialize();
    }
    void TearDown() override {
        // The static pointer refers to a component in the scene, so it is cleared before the base
        // class takes its own set-up down.
        Quoriel::Managers::CameraManager::camera = nullptr;
        GameTest::TearDown();
    }
    static engine::Material& Material(const char* name) {
        return *Quoriel::Managers::MaterialsManager::GetMaterialByName(name);
    }
    // Loading a name again is expected to give the same object, as the cases compare the current
    // scheme with this result by address.
    static Scheme* LoadScheme(const char* name) {
        return engine::Resources::Load<Scheme>(std::string("Schemes/") + name);
    }
    // Makes `name` current as a live edit does and applies it.
    static void Apply(const char* name) { Events::SchemeSettingsChanged.Call(LoadScheme(name)); }
    // A reset onto the level of that number.
    static void ResetTo(int level) {
        // The index comes first, because the reset looks up the scheme of whichever level is
        // current at that moment.
        Managers::LevelsManager::SetCurrentLevelIndex(level);
        Events::RequestReset();
    }

    engine::Camera* camera = nullptr;
};

TEST_F(EnvironmentTest, TheResetAppliesTheLevelsSchemeToLightCameraFogAndMaterials) {
    EXPECT_EQ(SchemesManager::GetCurrentScheme(), nullptr) << "none before the first reset";
    ResetTo(1);
    const Scheme& plain = *LoadScheme("plain");
    // Compares addresses, so a copy of the scheme with equal colours would not pass.
    ASSERT_EQ(SchemesManager::GetCurrentScheme(), &plain);
    EXPECT_EQ(engine::RenderSettings::AmbientSkyColor(), plain.ambientSkyColor);
    EXPECT_EQ(engine::RenderSettings::AmbientEquatorColor(), plain.ambientEquatorColor);
    EXPECT_EQ(engine::RenderSettings::AmbientGroundColor(), plain.ambientGroundColor);
    EXPECT_EQ(camera->ClearFlags(), engine::CameraClearFlags::SolidColor);
    EXPECT_EQ(camera->BackgroundColor(), plain.fogColor);
    EXPECT_TRUE(Shader::IsKeywordEnabled("QUORIEL_LINEAR_FOG"));
    EXPECT_TRUE(Shader::IsKeywordEnabled("QUORIEL_LINEAR_FOG_GLOBAL"));
    EXPECT_EQ(Shader::GetGlobalVector("_GlobalLinearFogStart"), glm::vec4(0, 0, 40, 0));
    EXPECT_EQ(Shader::GetGlobalVector("_GlobalLinearFogExtend"), glm::vec4(0, 0, 20, 0));
    EXPECT_EQ(Shader::GetGlobalVector("_GlobalLinearFogColor"), glm::vec4(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(Material("track").GetColor("_Color"), Color(1, 0, 0, 1));
    EXPECT_EQ(Material("candy").GetColor("_Color"), Color(0, 1, 0, 1));

    // The fog centre follows the camera every frame, with the scheme's offset.
    Quoriel::Managers::CameraManager::camera->SetPosition(3, 2, 10);
    Events::Update.Call();
    // The scheme's offset is (0, 1, 5): a camera at (3, 2, 10) gives a centre of (3, 3, 15), and
    // one at z = 30 gives z = 35.
    EXPECT_EQ(Shader::GetGlobalVector("_GlobalLinearFogCenter"), glm::vec4(3, 3, 15, 0));
    Quoriel::Managers::CameraManager::camera->SetPosition(3, 2, 30);
    Events::Update.Call();
    EXPECT_EQ(Shader::GetGlobalVector("_GlobalLinearFogCenter"), glm::vec4(3, 3, 35, 0));
    // The start distance stays as the scheme set it; moving the camera shifts the centre alone.
    EXPECT_EQ(Shader::GetGlobalVector("_GlobalLinearFogStart"), glm::vec4(0, 0, 40, 0));
}

TEST_F(EnvironmentTest, QuitRestoresTheColoursAndTheFirstSkyboxAsTheyWereBeforeTheRun) {
    // References to both skyboxes are kept from the start, because at the end each must be checked
    // by itself, whichever of them is current.
    engine::Material& one = Material("sky.one");
    engine::Material& two = Material("sky.two");
    ResetTo(1);  // plain: track and candy tinted
    ResetTo(2);  // sky.one: track again, and a skybox
    EXPECT_EQ(Material("track").GetColor("_Color"), Color(0, 0, 1, 1));
    EXPECT_EQ(engine::RenderSettings::Skybox(), &one);
    EXPECT_FLOAT_EQ(one.GetFloat("_Exposure"), 0.8f);
    EXPECT_FLOAT_EQ(one.GetFloat("_Rotation"), 90.0f);
    EXPECT_EQ(camera->ClearFlags(), engine::CameraClearFlags::Skybox);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_FogPower"), 3.0f);
    ResetTo(3);  // sky.two: another skybox; only the first one's values were captured
    EXPECT_EQ(engine::RenderSettings::Skybox(), &two);
    ResetTo(1);  // plain again: the restore point stays the colours from before the run
    ASSERT_TRUE(EnvironmentManager::GetDefaultMaterialSettings().has_value());
    // The two entries are track and candy, named by the first scheme. The later schemes tinted
    // track again without adding an entry or replacing the captured colour.
    EXPECT_EQ(EnvironmentManager::GetDefaultMaterialSettings()->size(), 2u);
    // No skybox in plain: the camera clears to the fog colour, the sky state stays.
    EXPECT_EQ(camera->ClearFlags(), engine::CameraClearFlags::SolidColor);
    EXPECT_TRUE(Shader::IsKeywordEnabled("FOG_SKYBOX_SPHERE"));
    // The power was 3 after the second level and is 4 after the third. Going back to plain does
    // not touch it, as plain has no skybox.
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_FogPower"), 4.0f);
    EXPECT_EQ(engine::RenderSettings::Skybox(), &two);

    // Quitting is what triggers the restore: until this call the materials keep the tints of the
    // last scheme that named them.
    Events::ApplicationFinished.Call();
    EXPECT_EQ(Material("track").GetColor("_Color"), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Material("candy").GetColor("_Color"), Color(0.5f, 0.5f, 0.5f, 1));
    // sky.one's values from before the run, written onto the skybox current at the end.
    EXPECT_FLOAT_EQ(two.GetFloat("_Exposure"), 1.5f);
    // Both values belong to sky.one: its rotation was 30 before the run and 90 while its scheme
    // was applied. The captured 30 is written to sky.two because that is the skybox in use when
    // the application ends.
    EXPECT_FLOAT_EQ(two.GetFloat("_Rotation"), 30.0f);
    EXPECT_EQ(two.GetColor("_Tint"), Color(0.7f, 0.7f, 0.7f, 1));
    EXPECT_FLOAT_EQ(one.GetFloat("_Exposure"), 0.8f) << "not current at the end";
    // The global state is cleared as well: no skybox, fog keywords off, fog power 0 and an opaque
    // black fog colour.
    EXPECT_EQ(engine::RenderSettings::Skybox(), nullptr);
    EXPECT_FALSE(Shader::IsKeywordEnabled("FOG_SKYBOX_SPHERE"));
    EXPECT_FALSE(Shader::IsKeywordEnabled("QUORIEL_LINEAR_FOG"));
    EXPECT_FALSE(Shader::IsKeywordEnabled("QUORIEL_LINEAR_FOG_GLOBAL"));
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_FogPower"), 0.0f);
    EXPECT_EQ(Shader::GetGlobalVector("_GlobalLinearFogColor"), glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(Shader::GetGlobalVector("_GlobalLinearFogStart"), glm::vec4(0.0f));
}

TEST_F(EnvironmentTest, AFirstSchemeWithoutMaterialsLeavesNothingToRestore) {
    Apply("empty");
    // Having a value and being empty are different states here: the capture has taken place, but
    // the first scheme named no material to put into it.
    ASSERT_TRUE(EnvironmentManager::GetDefaultMaterialSettings().has_value());
    EXPECT_TRUE(EnvironmentManager::GetDefaultMaterialSettings()->empty());
    Apply("plain");
    Events::ApplicationFinished.Call();
    // The capture is not repeated for the second scheme, so plain's red has no stored colour to go
    // back to and survives the quit.
    EXPECT_EQ(Material("track").GetColor("_Color"), Color(1, 0, 0, 1)) << "kept";
}

TEST_F(EnvironmentTest, AnUnknownMaterialEndsTheUpdateAtThatEntry) {
    // A try block is used because the message is checked too, not just the type of the exception.
    try {
        Apply("unknown");
        FAIL() << "no error";
    } catch (const KeyNotFoundException& e) {
        EXPECT_STREQ(e.what(), "Material with name <b>nowhere</b> did not found");
    }
    // The three checks fix how far the update came: candy, listed before the unknown name, is
    // already black, track after it still has its grey, and the skybox step was not reached.
    EXPECT_EQ(Material("candy").GetColor("_Color"), Color(0, 0, 0, 1)) << "before the entry";
    EXPECT_EQ(Material("track").GetColor("_Color"), Color(0.5f, 0.5f, 0.5f, 1)) << "after it";
    EXPECT_EQ(engine::RenderSettings::Skybox(), nullptr) << "the skybox step did not run";
}

TEST_F(EnvironmentTest, AnUpdateThatStopsPartWayKeepsTheColoursFromBeforeItToRestore) {
    EXPECT_THROW(Apply("unknown"), KeyNotFoundException);  // candy changed, then the stop
    // The capture has to exist even though the update threw. If it were first made by the plain
    // scheme below, it would store the black that the failed update left on candy.
    ASSERT_TRUE(EnvironmentManager::GetDefaultMaterialSettings().has_value());
    Apply("plain");  // candy and track both changed again
    Events::ApplicationFinished.Call();
    // Candy passed through black and then green, and track went to red. Both have to return to the
    // grey they had before the first update.
    for (const char* name : {"candy", "track"}) {
        EXPECT_EQ(Material(name).GetColor("_Color"), Color(0.5f, 0.5f, 0.5f, 1))
            << name << ": the colour from before the first change, not the failed update's";
    }
}

TEST_F(EnvironmentTest, ALiveEditOnceStartedMakesTheSchemeCurrentAndAppliesIt) {
    Scheme& dusk = *LoadScheme("sky.one");
    // Validation is the path a live edit takes. Before the application has started it must leave
    // the current scheme alone.
    dusk.OnValidate();
    EXPECT_EQ(SchemesManager::GetCurrentScheme(), nullptr) << "not before the start";
    // Has to come before the started event, since the director is what records that the
    // application runs.
    Directors::Director::Initialize(nullptr);  // the director keeps the started flag
    Events::ApplicationStarted.Call();
    // The same call as above, now with the started flag set, makes the scheme current and applies
    // it without a reset.
    dusk.OnValidate();
    EXPECT_EQ(SchemesManager::GetCurrentScheme(), &dusk);
    EXPECT_EQ(camera->BackgroundColor(), dusk.fogColor);
    EXPECT_EQ(engine::RenderSettings::Skybox(), &Material("sky.one"));
}

// The fixture's assets copied to a folder of the test's own, so that it can edit them on disk.
class LiveEditTest : public EnvironmentTest {
protected:
    // Copies the assets in the constructor, so that the folder exists before any set-up asks for
    // AssetsRoot.
    LiveEditTest() {
        // Has to be a writable array, as mkdtemp replaces the X characters in place with the name
        // it has chosen.
        char name[] = "/tmp/floss-live-edit-XXXXXX";
        // If no folder can be made, root stays empty, and the assertion in SetUp reports it.
        if (mkdtemp(name) != nullptr) {
            root = name;
            std::filesystem::copy(std::filesystem::path(FLOSS_TEST_FIXTURES) / "game", root,
                                  std::filesystem::copy_options::recursive);
        }
    }
    // Deletes the folder when the fixture object goes, which is after TearDown, so the assets are
    // still on disk while the base class cleans up.
    ~LiveEditTest() override { std::filesystem::remove_all(root); }
    std::filesystem::path AssetsRoot() const override { return root; }

    void SetUp() override {
        ASSERT_FALSE(root.empty());
        EnvironmentTest::SetUp();
        // Live edits are ignored until the application counts as started, so both calls are needed
        // before a change on disk can reach the renderer.
        Directors::Director::Initialize(nullptr);
        Events::ApplicationStarted.Call();
        ResetTo(2);  // the level of "sky.one"
        ASSERT_EQ(SchemesManager::GetCurrentScheme(), LoadScheme("sky.one"));
        // One poll before any edit, so that the watcher has looked at the files as they were
        // copied and the writes that follow count as changes.
        watcher.Poll();
    }
    // Writes the scheme's file with this fog colour line, its time moved on so that two edits
    // within the clock's resolution still differ.
    void WriteSkyOne(const std::string& fogLine) {
        const std::filesystem::path file = root / "Schemes/sky.one.yaml";
        // The stream is a temporary, destroyed at the end of this statement, which flushes and
        // closes the file. The time is set only afterwards; a stream still open could write later
        // and move the time back to the real clock.
        std::ofstream(file) << "type: Quoriel.Application.Settings.Scheme\nfields:\n  " << fogLine
                            << "\n  skybox: Materials/sky.one\n";
        // Every write is stamped one second after the previous one, counted from when the fixture
        // was built: the third write gets that start time plus three seconds.
        std::filesystem::last_write_time(file, clock += std::chrono::seconds(1));
    }
    // Steps the watcher a few times, as the running game polls it.
    void Polls(int count = 3) {
        for (int i = 0; i < count; ++i) {
            watcher.Poll();
        }
    }

    std::filesystem::path root;
    // Carries on from one write to the next, so no two writes of the same case share a time.
    std::filesystem::file_time_type clock = std::filesystem::file_time_type::clock::now();
    engine::AssetWatcher watcher;
};

TEST_F(LiveEditTest, AFogColourChangedOnDiskIsAppliedToTheRunningGame) {
    WriteSkyOne("fogColor: [0.9, 0.1, 0.2, 1]");
    Polls();
    const Color edited(0.9f, 0.1f, 0.2f, 1);
    // The loaded scheme object takes the new value itself. The lines below then check that the
    // camera and the shader global were updated from it as well.
    EXPECT_EQ(LoadScheme("sky.one")->fogColor, edited);
    EXPECT_EQ(camera->BackgroundColor(), edited);
    EXPECT_EQ(Shader::GetGlobalVector("_GlobalLinearFogColor"), glm::vec4(0.9f, 0.1f, 0.2f, 1));
    // The rewritten file still names the skybox, so the edit of the fog colour must leave it in
    // place.
    EXPECT_EQ(engine::RenderSettings::Skybox(), &Material("sky.one"));
}

TEST_F(LiveEditTest, ABrokenEditIsSaidByFileAndFieldAndTheLastGoodFogStays) {
    // A copy of the colour, not a reference, so it keeps the last good value whatever the edits do
    // to the camera.
    const Color before = camera->BackgroundColor();
    struct Case {
        const char* what;
        const char* line;
        const char* said;
    };
    // Three different stages reject the text: the parser, the range check and the type check. The
    // first can name just the file, while the other two also name the field.
    const Case cases[] = {
        {"not YAML", "fogColor: [0.9, 0.1", "not valid YAML"},
        {"out of range", "skyboxExposure: 9", "field 'skyboxExposure'"},
        {"wrong kind", "fogColor: dark", "field 'fogColor'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew in every round, so a message logged for an earlier edit cannot satisfy the
        // checks for this one.
        engine::LogCapture log;
        WriteSkyOne(c.line);
        Polls();
        EXPECT_TRUE(log.Contains("Schemes/sky.one.yaml"));
        EXPECT_TRUE(log.Contains(c.said));
        // The out of range edit contains no fog colour at all, yet the old one must remain: a file
        // with a bad field is refused as a whole and not applied in part.
        EXPECT_EQ(LoadScheme("sky.one")->fogColor, before);
        EXPECT_EQ(camera->BackgroundColor(), before);
    }
    // A valid edit after three refused ones shows that errors do not stop the watcher from
    // following the file.
    WriteSkyOne("fogColor: [0, 0, 0, 1]");
    Polls();
    EXPECT_EQ(camera->BackgroundColor(), Color(0, 0, 0, 1)) << "a mended file is taken";
}

TEST(EffectManagerTest, FogFlagsEnableTheirKeywordsAndDisableNothing) {
    // Keywords and global vectors are static and this case has no fixture to clear them, so it
    // resets them both here and at the end.
    engine::Shader::ResetGlobals();
    // Switched on beforehand and covered by neither flag below, to show that EnableFog adds
    // keywords without removing others.
    Shader::EnableKeyword("QUORIEL_LINEAR_FOG_GLOBAL");
    Effects::EffectManager::EnableFog(Effects::SkyboxMode::Default |
                                      Effects::SkyboxMode::SkyboxSpherical);
    EXPECT_TRUE(Shader::IsKeywordEnabled("USE_FOG"));
    EXPECT_TRUE(Shader::IsKeywordEnabled("FOG_SKYBOX_SPHERE"));
    EXPECT_TRUE(Shader::IsKeywordEnabled("QUORIEL_LINEAR_FOG_GLOBAL")) << "left as it was";
    Effects::EffectManager::DisableFog();
    // Disabling is wider than enabling: it also clears the global keyword that EnableFog had left
    // alone. USE_HALVERN_FOG was not on before, so for that one the check just says that it stays
    // off.
    for (const char* k :
         {"USE_FOG", "USE_HALVERN_FOG", "QUORIEL_LINEAR_FOG_GLOBAL", "FOG_SKYBOX_SPHERE"}) {
        EXPECT_FALSE(Shader::IsKeywordEnabled(k)) << k;
    }
    Effects::EffectManager::SetGlobalFogParams({1, 2, 3}, {4, 5, 6});
    // The parameters have three components and the shader vectors four; the last one is filled
    // with 0.
    EXPECT_EQ(Shader::GetGlobalVector("_GlobalLinearFogStart"), glm::vec4(1, 2, 3, 0));
    EXPECT_EQ(Shader::GetGlobalVector("_GlobalLinearFogExtend"), glm::vec4(4, 5, 6, 0));
    engine::Shader::ResetGlobals();
}

}  // namespace
}  // namespace Quoriel::Application

namespace Quoriel::Application {
namespace {

TEST(GraphicsSettingsTest, TheShadowChoiceReachesTheRendererAndAnUnknownOneIsTheMachines) {
    engine::ShadowSettings::Reset();
    // Fixes the renderer name, so that the machine's own choice is the same wherever this runs.
    // For this software renderer it is Blob.
    engine::ShadowSettings::SetRendererName("llvmpipe");
    Settings::Graphics graphics;
    struct Case {
        int shadows;
        engine::ShadowTier tier;
    };
    // The values 1, 2 and 3 ask for Off, Blob and Map. The others, 0, 7 and -1, leave the choice
    // to the machine and so come out as Blob here.
    for (const Case& c : {Case{0, engine::ShadowTier::Blob},
                          {1, engine::ShadowTier::Off},
                          {2, engine::ShadowTier::Blob},
                          {3, engine::ShadowTier::Map},
                          {7, engine::ShadowTier::Blob},
                          {-1, engine::ShadowTier::Blob}}) {
        // The cast lets numbers through that stand for no known mode, so Apply has to cope with
        // them itself.
        graphics.shadows = static_cast<engine::ShadowMode>(c.shadows);
        graphics.Apply();
        EXPECT_EQ(engine::ShadowSettings::Tier(), c.tier) << "shadows: " << c.shadows;
    }
    graphics.shadowMapSize = 100000;
    graphics.Apply();
    // An oversized request is cut to the limit: 100000 becomes 4096.
    EXPECT_EQ(engine::ShadowSettings::mapSize, 4096);
    engine::ShadowSettings::Reset();
}

TEST(GraphicsSettingsTest, TheRenderScaleIsTheMachinesUnlessTheSettingsNameOne) {
    struct Case {
        const char* renderer;
        float asked;
        float scale;
    };
    // An asked value of 0 means none was named: software renderers then get 0.5 and the hardware
    // one 1. A positive value wins over the machine but is held between 0.25 and 1, so 0.1 becomes
    // 0.25 and 3 becomes 1. Negative numbers and NaN count as not named, which gives 0.5 again on
    // the software renderer.
    for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", 0.0f, 0.5f},
                          {"SwiftShader Device", 0.0f, 0.5f},
                          {"Mali-G78", 0.0f, 1.0f},
                          {"llvmpipe", 1.0f, 1.0f},
                          {"Mali-G78", 0.75f, 0.75f},
                          {"Mali-G78", 0.1f, 0.25f},
                          {"Mali-G78", 3.0f, 1.0f},
                          {"llvmpipe", -2.0f, 0.5f},
                          {"llvmpipe", std::nanf(""), 0.5f}}) {
        // Clears what the previous row left in the static scale. The name is set after the reset
        // and before Apply, which needs it to find the machine's default.
        engine::RenderScale::Reset();
        engine::RenderScale::SetRendererName(c.renderer);
        Settings::Graphics graphics;
        graphics.renderScale = c.asked;
        graphics.Apply();
        EXPECT_FLOAT_EQ(engine::RenderScale::Value(), c.scale) << c.renderer << ", " << c.asked;
    }
    engine::RenderScale::Reset();
    // Apply also sets the shadow choice, as the case above shows, so both groups of static
    // settings are reset here.
    engine::ShadowSettings::Reset();
}

}  // namespace
}  // namespace Quoriel::Application
