// Frame time of a 200-object scene at 720 x 1280, drawn offscreen by llvmpipe with two threads:
// the engine's render step against the same scene drawn with bare GL calls and the same shaders
// (the least any renderer on this GL could do), plus the render step's own CPU cost with a
// backend that draws nothing. Ends with the ratios, the allocations per frame after warm-up and
// the process's peak memory. Both peers draw straight into the (offscreen) window's framebuffer.
// The same frame with each shadow tier, with a quarter of the objects blended and with a screen
// overlay gives the time by pass, each against the plain frame.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/app/sdl_window.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/gl_backend.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scale.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/shader.h"
#include "engine/render/shadows.h"
#include "engine/render/ui_draw_list.h"
#include "raw_gl_scene.h"

// Every heap allocation of this program, to show the frame makes none.
namespace {
std::atomic<long> allocations{0};
void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
}  // namespace
void* operator new(std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using bench::kEuler;
using bench::kEye;
using bench::kFogColor;
using bench::kFogExtend;
using bench::kFogStart;
using bench::kHeight;
using bench::kObjects;
using bench::kWidth;
using bench::Layout;
using bench::Placement;
using bench::RawScene;

struct EngineScene {
    std::vector<std::unique_ptr<engine::Mesh>> meshes;
    std::unique_ptr<engine::Material> material;
    std::unique_ptr<engine::Material> glass;
    std::vector<engine::Weak<engine::MeshRenderer>> renderers;

    void Build() {
        engine::Scene::Load("Bench", 0);
        engine::Screen::SetSize(kWidth, kHeight);
        meshes.push_back(engine::Mesh::CreateBox());
        meshes.push_back(engine::Mesh::CreateSphere());
        meshes.push_back(engine::Mesh::CreateCapsule(0.4f, 1.0f));
        meshes.push_back(engine::Mesh::CreatePlane(12, 40, 1));
        material = engine::Material::Create();
        engine::Shader::EnableKeyword("QUORIEL_LINEAR_FOG");
        engine::Shader::EnableKeyword("QUORIEL_LINEAR_FOG_GLOBAL");
        engine::Shader::SetGlobalVector("_GlobalLinearFogCenter", glm::vec4(kEye, 0));
        engine::Shader::SetGlobalVector("_GlobalLinearFogStart", kFogStart);
        engine::Shader::SetGlobalVector("_GlobalLinearFogExtend", kFogExtend);
        engine::Shader::SetGlobalColor("_GlobalLinearFogColor", engine::Color(kFogColor));
        engine::Scene& scene = engine::Scene::Active();
        engine::SceneObject& cam = scene.CreateObject("camera");
        cam.GetTransform().SetPosition(kEye);
        cam.GetTransform().SetEulerAngles(kEuler);
        auto& camera = cam.AddComponent<engine::Camera>();
        camera.SetClearFlags(engine::CameraClearFlags::SolidColor);
        camera.SetBackgroundColor(engine::Color(kFogColor));
        scene.CreateObject("sun").AddComponent<engine::Light>().GetTransform().SetEulerAngles(
            {50, -30, 0});
        for (const Placement& p : Layout()) {
            engine::SceneObject& o = scene.CreateObject("thing");
            o.GetTransform().SetPosition(glm::vec3(p.model[3]));
            o.GetTransform().SetRotation(glm::quat_cast(glm::mat3(p.model)));
            o.AddComponent<engine::MeshFilter>().SetSharedMesh(
                meshes[static_cast<size_t>(p.mesh)].get());
            auto& r = o.AddComponent<engine::MeshRenderer>();
            r.SetSharedMaterial(material.get());
            if (p.mesh == 3) {
                r.SetShadowCastingMode(engine::ShadowCastingMode::Off);
            } else {
                renderers.push_back(&r);
            }
            engine::MaterialPropertyBlock block;
            block.SetColor("_BaseColor", engine::Color(p.color));
            r.SetPropertyBlock(block);
        }
        glass = engine::Material::Create();
        glass->SetRenderQueue(engine::RenderQueue::Transparent);
        glass->SetColor("_Color", engine::Color(1, 1, 1, 0.5f));
        engine::Scene::Active().RunFirstFrames();
    }
    // Every fourth object blended (drawn back to front after the opaque ones), or none.
    void SetGlass(bool on) {
        for (size_t i = 0; i < renderers.size(); i += 4) {
            if (engine::MeshRenderer* r = renderers[i].Get()) {
                r->SetSharedMaterial(on ? glass.get() : material.get());
            }
        }
    }
};

// A game-like screen overlay: a progress bar, two level badges, a counter and a button plate.
struct HudLayer : engine::UiLayer {
    void BuildUi(const engine::RenderView& view, engine::UiDrawList& out) override {
        const auto w = static_cast<float>(view.pixelWidth);
        const auto h = static_cast<float>(view.pixelHeight);
        auto rect = [&](float x, float y, float rw, float rh, const engine::Color& c) {
            const glm::vec3 q[4] = {{x, y, 0}, {x, y + rh, 0}, {x + rw, y + rh, 0}, {x + rw, y, 0}};
            out.AddQuad(q, {0, 0, 1, 1}, c, nullptr);
        };
        rect(0, 0, w, h, engine::Color(0.1f, 0.05f, 0.15f, 0.2f));  // a dimmed screen
        rect(w * 0.2f, h - 120, w * 0.6f, 30, engine::Color(1, 1, 1, 0.8f));
        rect(w * 0.2f + 5, h - 115, w * 0.3f, 20, engine::Color(0.9f, 0.35f, 0.6f, 1));
        rect(w * 0.1f, h - 140, 70, 70, engine::Color(0.9f, 0.35f, 0.6f, 1));
        rect(w * 0.8f, h - 140, 70, 70, engine::Color(1, 1, 1, 0.9f));
        rect(w - 220, h - 70, 200, 55, engine::Color(0, 0, 0, 0.3f));
        rect(w * 0.15f, 240, w * 0.7f, 110, engine::Color(0.9f, 0.35f, 0.6f, 0.95f));
    }
};
HudLayer hud;

// Draws nothing: what is left is the render step's own work (culling, sorting, lists).
class IdleBackend final : public engine::RenderBackend {
public:
    const char* Name() const override { return "idle"; }
    bool HasGpu() const override { return true; }
    void ReadPixels(const engine::RenderTexture*, int, int, int, int, uint8_t*) override {}
    void ReleaseMesh(const engine::GpuHandle&) override {}
    void ReleaseTexture(const engine::GpuHandle&) override {}
};

std::unique_ptr<engine::SdlWindow> window;
EngineScene engineScene;
RawScene rawScene;
std::map<std::string, long> allocationsPerFrame;

void EnsureGlBackend() {
    if (std::string(engine::RenderSystem::Backend().Name()) != "OpenGL") {
        engine::RenderSystem::SetBackend(engine::CreateGlBackend());
    }
}

// Warms the renderer up, then times whole frames (drawn to the end) and counts what each one
// allocates under `name`.
void MeasureFlossFrames(benchmark::State& state, const std::string& name) {
    EnsureGlBackend();
    for (int i = 0; i < 5; ++i) {
        engine::RenderSystem::Instance().Render();
    }
    glFinish();
    const long before = allocations.load();
    long frames = 0;
    for (auto _ : state) {
        engine::RenderSystem::Instance().Render();
        glFinish();
        ++frames;
    }
    allocationsPerFrame[name] = (allocations.load() - before) / std::max(frames, 1L);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void FlossFrame(benchmark::State& state) {
    MeasureFlossFrames(state, "Floss");
    state.counters["draws"] = engine::RenderSystem::Instance().LastFrameStats().drawItems;
}

// The same frame with each shadow tier: the difference to the frame without shadows is the
// shadow pass's time (the blob quads, or the shadow map's depth pass and its sampling).
void FlossFrameWithShadows(benchmark::State& state, engine::ShadowMode mode, const char* name) {
    engine::ShadowSettings::SetMode(mode);
    MeasureFlossFrames(state, name);
    engine::ShadowSettings::SetMode(engine::ShadowMode::Off);
}

// The plain frame with a quarter of the objects blended, or with the screen overlay on top: the
// difference to the plain frame is the transparent queue's time, or the UI's.
void FlossFrameWithExtra(benchmark::State& state, int extra, const char* name) {
    EnsureGlBackend();  // the glass and the overlay need the GL backend's resources
    if (extra == 0) {
        engineScene.SetGlass(true);
    } else {
        engine::RenderSystem::Instance().AddUiLayer(hud, nullptr);
    }
    MeasureFlossFrames(state, name);
    engineScene.SetGlass(false);
    engine::RenderSystem::Instance().RemoveUiLayer(hud);
}

void RawGlFrame(benchmark::State& state) {
    for (int i = 0; i < 5; ++i) {
        rawScene.Frame();
    }
    glFinish();
    long frames = 0;
    for (auto _ : state) {
        rawScene.Frame();
        glFinish();
        ++frames;
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void FlossRenderStepOnly(benchmark::State& state) {
    engine::RenderSystem::SetBackend(std::make_unique<IdleBackend>());
    for (int i = 0; i < 5; ++i) {
        engine::RenderSystem::Instance().Render();
    }
    const long before = allocations.load();
    long frames = 0;
    for (auto _ : state) {
        engine::RenderSystem::Instance().Render();
        ++frames;
    }
    allocationsPerFrame["FlossRenderStepOnly"] =
        (allocations.load() - before) / std::max(frames, 1L);
    EnsureGlBackend();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "2", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    bench::FairArguments args(argc, argv, 5);
    benchmark::Initialize(&args.ArgumentCount(), args.ArgumentValues());
    engine::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.visible = false;
    options.vsync = false;
    std::string error;
    window = engine::SdlWindow::Open(options, &error);
    if (!window) {
        std::fprintf(stderr, "bench_render: no GL context: %s\n", error.c_str());
        return 1;
    }
    engine::Screen::SetSize(kWidth, kHeight);
    // The plain frame has no shadows; the shadow benchmarks turn their tier on. Both peers draw
    // every pixel: no render scale.
    engine::ShadowSettings::SetMode(engine::ShadowMode::Off);
    engine::RenderScale::Set(1.0f);
    engineScene.Build();
    rawScene.Build();

    benchmark::RegisterBenchmark("Frame/Floss", FlossFrame)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Frame/FlossBlobShadows", FlossFrameWithShadows,
                                 engine::ShadowMode::Blob, "FlossBlobShadows")
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Frame/FlossShadowMap", FlossFrameWithShadows,
                                 engine::ShadowMode::Map, "FlossShadowMap")
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Frame/FlossTransparent", FlossFrameWithExtra, 0,
                                 "FlossTransparent")
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Frame/FlossUI", FlossFrameWithExtra, 1, "FlossUI")
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Frame/RawGL", RawGlFrame)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("RenderStepOnly/Floss", FlossRenderStepOnly)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto median = [&](const char* name) {
        const auto* m = reporter.Find(name);
        return m != nullptr ? m->realTime : 0.0;
    };
    const double floss = median("Frame/Floss");
    const double raw = median("Frame/RawGL");
    const double step = median("RenderStepOnly/Floss");
    std::printf("\n%d objects at %d x %d, llvmpipe with LP_NUM_THREADS=%s\n", kObjects, kWidth,
                kHeight, std::getenv("LP_NUM_THREADS"));
    if (floss > 0 && raw > 0) {
        std::printf(
            "frame time: Floss %.2f ms (%.0f fps), bare GL %.2f ms (%.0f fps); "
            "Floss / bare GL = %.2f (medians of interleaved repetitions)\n",
            floss, 1000.0 / floss, raw, 1000.0 / raw, floss / raw);
    }
    const double blob = median("Frame/FlossBlobShadows");
    const double map = median("Frame/FlossShadowMap");
    const double transparent = median("Frame/FlossTransparent");
    const double ui = median("Frame/FlossUI");
    if (floss > 0 && blob > 0 && map > 0 && transparent > 0 && ui > 0) {
        std::printf(
            "time by pass (each against the plain frame): opaque with fog %.2f ms; shadows: "
            "blobs %+.2f ms, shadow map %d px %+.2f ms; a quarter of the objects blended "
            "%+.2f ms; screen UI %+.2f ms\n",
            floss, blob - floss, engine::ShadowSettings::mapSize, map - floss, transparent - floss,
            ui - floss);
    }
    if (step > 0 && floss > 0) {
        std::printf(
            "render step alone (culling, sorting, lists; no drawing): %.1f us, %.1f%% of "
            "the frame\n",
            step, step / (floss * 1000.0) * 100.0);
    }
    for (const auto& [name, count] : allocationsPerFrame) {
        std::printf("allocations per frame after warm-up, %s: %ld\n", name.c_str(), count);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory (maximum resident set): %.1f MiB\n",
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    // Engine objects go before the object table does at exit.
    engine::Scene::Active().Clear();
    engineScene.meshes.clear();
    engineScene.material.reset();
    engineScene.glass.reset();
    window.reset();
    return 0;
}
