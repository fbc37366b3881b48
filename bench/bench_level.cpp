// The busiest frame of the busiest level at 720 x 1280, drawn offscreen by llvmpipe with two
// threads in the tier the game picks for it (blob shadows): the game boots as flossrun does, the
// autopilot plays the level once without drawing to find its busiest moment (the most draw items:
// candy layers, gates, obstacles, particles and their blobs in view), plays it again up to there,
// drawing and timing the played frames of the stretch before it, and then draws that moment over
// and over: the whole frame, and the same frame with each pass timed between glFinish calls
// (shadows, opaque, transparent, UI). GL timer queries are not used: llvmpipe does the vertex work
// and binning on the calling thread, outside what a query around the draws would time.
//
// The same moment is drawn with the candy grown to 66 layers as well (made at run time in that
// frame, at the size on screen it had), interleaved with the authored one: what layers cost.
//
//   bench_level [--level N] --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/game_session.h"
#include "bench_support.h"
#include "engine/app/sdl_window.h"
#include "engine/core/scene_object.h"
#include "engine/render/builtin_resources.h"
#include "engine/render/camera.h"
#include "engine/render/gl_backend.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_scale.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/shadows.h"
#include "engine/render/texture.h"
#include "game/entities/candy.h"
#include "game/entities/current_level.h"
#include "game/entities/interactables.h"
#include "game/entities/player.h"
#include "game/managers/characters_manager.h"
#include "raw_gl_scene.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = bench::kWidth;
constexpr int kHeight = bench::kHeight;
// The busiest level of the game's authored ones (the most elements and layers).
constexpr int kBusiestLevel = 5;
// Played frames timed on the way to the busiest moment.
constexpr long kStretch = 90;
// The software budget of the platform notes: a raw GL runner-like scene (200 lit objects with
// fog, sky, 300 particles and UI, no shadow map) at this size with two llvmpipe threads, measured
// on a quiet machine. The render benchmarks' bare-GL scene (200 lit objects with fog) is drawn
// here too, interleaved with the game's frame, to show how fast the machine is at the moment.
constexpr double kRawGlMs = 12.0;
// The many-layer candy drawn beside the played one, and how much more it may cost.
constexpr int kManyLayers = 66;
constexpr double kManyLayersGoal = 1.15;

enum Part { kClear, kShadows, kOpaque, kTransparent, kUpscale, kUi, kPresent, kParts };
constexpr const char* kPartNames[kParts] = {"clear_sky", "shadows", "opaque", "transparent",
                                            "upscale",   "ui",      "present"};

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The game's GL backend with a stopwatch around it. Off, it only passes the calls on; split, it
// draws every camera pass as runs of the same kind (the clear and the sky, then the drawing order
// cut where the kind changes, then the UI; an overlay camera's pass, the canvas, is all UI), each
// between glFinish calls. Not drawing, it lets the render step collect and sort everything but
// sends nothing to GL.
class PassTimer final : public engine::RenderBackend {
public:
    explicit PassTimer(std::unique_ptr<engine::RenderBackend> inner) : inner_(std::move(inner)) {}

    bool split = false;
    bool drawing = true;
    // With `split`: every draw item on its own, its time kept in `itemSeconds` under the same
    // index as `itemNames`.
    bool itemized = false;
    std::vector<std::string> itemNames;
    std::vector<double> itemSeconds;
    // With `itemized` and `sampled`: what the candy's draw items put into the picture, counted
    // with occlusion queries (samples that passed the depth test, at the render scale) instead
    // of timed.
    bool sampled = false;
    struct CandyCount {
        int draws = 0;
        long triangles = 0;
        long facing = 0;  // of them, turned towards the camera (the rest are culled)
        long seen = 0;    // with at least one sample in the picture
        long samples = 0;
    };
    CandyCount fluff, cores;
    double seconds[kParts] = {};
    int passes = 0;  // camera passes of the last frame

    void ClearTimes() { std::fill(std::begin(seconds), std::end(seconds), 0.0); }

    const char* Name() const override { return inner_->Name(); }
    bool HasGpu() const override { return inner_->HasGpu(); }
    void SetWindowSize(int width, int height) override { inner_->SetWindowSize(width, height); }
    void BeginFrame(int width, int height) override {
        passes = 0;
        worldPending_ = false;
        if (drawing) {
            inner_->BeginFrame(width, height);
        }
    }
    void RenderPass(const engine::CameraPass& pass) override {
        ++passes;
        if (!drawing) {
            return;
        }
        if (!split) {
            inner_->RenderPass(pass);
            return;
        }
        Split(pass);
    }
    void EndFrame() override {
        if (!drawing) {
            return;
        }
        if (!split) {
            inner_->EndFrame();
            return;
        }
        glFinish();
        const Clock::time_point start = Clock::now();
        inner_->EndFrame();
        glFinish();
        seconds[kPresent] += Since(start);
    }
    void ReadPixels(const engine::RenderTexture* source, int x, int y, int width, int height,
                    uint8_t* rgba) override {
        inner_->ReadPixels(source, x, y, width, height, rgba);
    }
    void ReleaseMesh(const engine::GpuHandle& handle) override { inner_->ReleaseMesh(handle); }
    void ReleaseTexture(const engine::GpuHandle& handle) override {
        inner_->ReleaseTexture(handle);
    }

private:
    static Part KindOf(const engine::DrawItem& item) {
        if (item.material == &engine::BuiltinResources::BlobShadowMaterial()) {
            return kShadows;
        }
        return item.queue >= engine::RenderQueue::kTransparentQueueStart ? kTransparent : kOpaque;
    }

    void Timed(Part part, const engine::CameraPass& pass) {
        const Clock::time_point start = Clock::now();
        inner_->RenderPass(pass);
        glFinish();
        seconds[part] += Since(start);
    }

    void Split(const engine::CameraPass& pass) {
        glFinish();  // what was drawn before belongs to the earlier pass
        if (pass.target == nullptr) {
            if (pass.scaled && engine::RenderScale::Value() < 1.0f) {
                worldPending_ = true;
            } else if (worldPending_) {
                // The world drawn at the render scale is stretched over the screen before the
                // first full-size pass: an empty full-size pass does only that.
                engine::CameraPass show;
                show.targetWidth = pass.targetWidth;
                show.targetHeight = pass.targetHeight;
                show.viewport = pass.viewport;
                show.view = pass.view;
                show.lighting = pass.lighting;
                Timed(kUpscale, show);
                worldPending_ = false;
            }
        }
        if (pass.shadowMap != nullptr) {
            // A shadow map is drawn and sampled within one pass: it cannot be cut.
            Timed(kShadows, pass);
            return;
        }
        if (pass.view.camera != nullptr &&
            pass.view.camera->RenderType() == engine::CameraRenderType::Overlay) {
            Timed(kUi, pass);  // the UI camera: the canvas over the main camera's picture
            return;
        }
        // The target, its clear, the sky and the upload of the frame's made-each-frame geometry.
        engine::CameraPass first = pass;
        first.items = {};
        first.overlay = {};
        Timed(kClear, first);
        engine::CameraPass rest = pass;
        rest.clearColor = false;
        rest.clearDepth = false;
        rest.skybox = nullptr;
        rest.geometry = nullptr;  // uploaded with the first run
        rest.overlay = {};
        const std::span<const engine::DrawItem> items = pass.items;
        size_t begin = 0;
        while (begin < items.size()) {
            const Part part = KindOf(items[begin]);
            size_t end = begin + 1;
            while (end < items.size() && KindOf(items[end]) == part) {
                ++end;
            }
            if (itemized) {
                for (size_t i = begin; i < end; ++i) {
                    rest.items = items.subspan(i, 1);
                    if (sampled) {
                        Count(items[i], rest);
                        continue;
                    }
                    const double before = seconds[part];
                    Timed(part, rest);
                    Keep(Describe(items[i], part), seconds[part] - before);
                }
            } else {
                rest.items = items.subspan(begin, end - begin);
                Timed(part, rest);
            }
            begin = end;
        }
        if (!pass.overlay.empty()) {
            rest.items = {};
            rest.overlay = pass.overlay;
            Timed(kUi, rest);
        }
    }

    // The samples a candy layer's core or fluff shell draws (in front of what is drawn before
    // it), and its triangles.
    void Count(const engine::DrawItem& item, const engine::CameraPass& alone) {
        const engine::SceneObject* owner =
            item.renderer != nullptr ? &item.renderer->Owner() : nullptr;
        CandyCount* count = nullptr;
        if (owner != nullptr && owner->GetComponent<Quoriel::Application::Entities::FluffyRoll>()) {
            count = &fluff;
        } else if (owner != nullptr &&
                   owner->GetComponent<Quoriel::Application::Entities::CandyRoll>()) {
            count = &cores;
        }
        if (count == nullptr || item.mesh == nullptr) {
            inner_->RenderPass(alone);
            return;
        }
        if (query_ == 0) {
            glGenQueries(1, &query_);
        }
        glBeginQuery(GL_SAMPLES_PASSED, query_);
        inner_->RenderPass(alone);
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        glGetQueryObjectuiv(query_, GL_QUERY_RESULT, &samples);
        ++count->draws;
        count->samples += samples;
        const engine::SubMesh& sub = item.mesh->GetSubMesh(item.subMesh);
        const int32_t first =
            item.indexCount > 0 ? static_cast<int32_t>(item.firstIndex) : sub.indexStart;
        const int32_t end =
            first + (item.indexCount > 0 ? static_cast<int32_t>(item.indexCount) : sub.indexCount);
        const auto indices = item.mesh->Indices();
        const auto vertices = item.mesh->Vertices();
        const auto world = [&](int32_t k) {
            return glm::vec3(item.model * glm::vec4(vertices[static_cast<size_t>(indices[k])], 1));
        };
        // Each triangle again on its own, writing nothing, with the program and the mesh the
        // item left bound: whether any of its samples reached the picture.
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        GLboolean colourWrites[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, colourWrites);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        for (int32_t k = first; k + 2 < end; k += 3) {
            const glm::vec3 a = world(k);
            const glm::vec3 normal = glm::cross(world(k + 1) - a, world(k + 2) - a);
            ++count->triangles;
            count->facing += glm::dot(normal, alone.view.position - a) > 0.0f ? 1 : 0;
            glBeginQuery(GL_SAMPLES_PASSED, query_);
            glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<size_t>(k) * sizeof(int32_t)));
            glEndQuery(GL_SAMPLES_PASSED);
            GLuint own = 0;
            glGetQueryObjectuiv(query_, GL_QUERY_RESULT, &own);
            count->seen += own > 0 ? 1 : 0;
        }
        glColorMask(colourWrites[0], colourWrites[1], colourWrites[2], colourWrites[3]);
        glDepthMask(depthWrites);
    }

    static std::string Describe(const engine::DrawItem& item, Part part) {
        std::string name = kPartNames[part];
        name += item.renderer != nullptr ? " " + item.renderer->Owner().Name() : " (blobs)";
        name += " [" + (item.material != nullptr ? item.material->ShaderName() : "ui") +
                ", queue " + std::to_string(item.queue) + ", " +
                std::to_string(item.mesh != nullptr ? item.mesh->VertexCount()
                                                    : static_cast<int>(item.indexCount)) +
                (item.mesh != nullptr ? " vertices]" : " indices]");
        return name;
    }
    void Keep(const std::string& name, double s) {
        for (size_t i = 0; i < itemNames.size(); ++i) {
            if (itemNames[i] == name) {
                itemSeconds[i] += s;
                return;
            }
        }
        itemNames.push_back(name);
        itemSeconds.push_back(s);
    }

    std::unique_ptr<engine::RenderBackend> inner_;
    GLuint query_ = 0;
    bool worldPending_ = false;  // drawn at the render scale and not yet on the screen
};

struct Bench {
    std::unique_ptr<Quoriel::Application::Boot::GameSession> game;
    std::unique_ptr<engine::SdlWindow> window;
    PassTimer* timer = nullptr;  // owned by the render system
    long busiestFrame = 0;       // from the level's start
    int busiestItems = 0;
    uint32_t busiestVertices = 0;
    int layers = 0;
    glm::vec3 candyScale{1.0f};  // the played candy's, to come back to
    long levelFrames = 0;
    std::vector<double> played;  // seconds per played frame of the stretch
    bench::RawScene raw;
};
Bench b;

void Draw() {
    engine::RenderSystem::Instance().Render();
    const Clock::time_point start = Clock::now();
    b.window->Present();
    glFinish();
    if (b.timer->split) {
        b.timer->seconds[kPresent] += Since(start);  // the screen's copy, if any, and the swap
    }
}

Quoriel::Application::Entities::CandyPart* Candy() {
    auto* player = Quoriel::Application::Managers::CharactersManager::GetPlayer();
    return player != nullptr ? player->GetCandy() : nullptr;
}

// The candy as played, or grown to `layers` by more layers of the played ones' mean growth, then
// scaled back to the size it is drawn at as played.
void SetLayers(int layers) {
    auto* candy = Candy();
    if (candy == nullptr || b.layers < 1) {
        return;
    }
    while (candy->GetRollsCount() > b.layers) {
        candy->ChangeRollSize(-1.0f);  // below its start: the outer layer goes
    }
    candy->GetTransform().SetLocalScale(b.candyScale);
    candy->UpdateRollHeight();
    if (layers <= b.layers) {
        candy->UpdateDrawnRolls();  // as the late frame does before the frame is drawn
        return;
    }
    auto* gate = Quoriel::Application::Entities::CurrentLevel::GetRandomResourceTrigger();
    if (gate == nullptr) {
        return;
    }
    const float radius = candy->GetDrawnRadius();
    const float first = candy->GetRoll(0)->GetRollSize();
    const float growth = b.layers > 1 ? (candy->GetRollSize() - first) / (b.layers - 1) : 0.1f;
    while (candy->GetRollsCount() < layers) {
        candy->CreateNewRoll(*gate);
        candy->ChangeRollSize(candy->GetRollSize() + growth);
        candy->UpdateRollHeight();
    }
    const float grown = candy->GetDrawnRadius();
    if (grown > 0.0f) {
        candy->GetTransform().SetLocalScale(b.candyScale * (radius / grown));
    }
    candy->UpdateDrawnRolls();
}

void WholeFrame(benchmark::State& state) {
    SetLayers(b.layers);
    b.timer->split = false;
    for (int i = 0; i < 3; ++i) {
        Draw();
    }
    for (auto _ : state) {
        Draw();
    }
    state.counters["draws"] = engine::RenderSystem::Instance().LastFrameStats().drawItems;
}

void WholeFrameManyLayers(benchmark::State& state) {
    SetLayers(kManyLayers);
    b.timer->split = false;
    for (int i = 0; i < 3; ++i) {
        Draw();
    }
    for (auto _ : state) {
        Draw();
    }
    state.counters["draws"] = engine::RenderSystem::Instance().LastFrameStats().drawItems;
    SetLayers(b.layers);
}

// The same frame with the world drawn at the screen's own size, as on a GPU: what the software
// tier's render scale saves, and the figure to hold against the bare-GL scene (every pixel).
void WholeFrameAtFullScale(benchmark::State& state) {
    const float requested = engine::RenderScale::Requested();
    engine::RenderScale::Set(1.0f);
    WholeFrame(state);
    engine::RenderScale::Set(requested);
}

void FrameByPass(benchmark::State& state) {
    SetLayers(b.layers);
    b.timer->split = true;
    Draw();
    b.timer->ClearTimes();
    for (auto _ : state) {
        Draw();
    }
    const double n =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    for (int p = 0; p < kParts; ++p) {
        state.counters[std::string(kPartNames[p]) + "_ms"] = b.timer->seconds[p] * 1000.0 / n;
    }
    b.timer->split = false;
}

void RawGlFrame(benchmark::State& state) {
    for (int i = 0; i < 3; ++i) {
        b.raw.Frame();
        b.window->Present();
    }
    glFinish();
    for (auto _ : state) {
        b.raw.Frame();
        b.window->Present();
        glFinish();
    }
}

bool Prepare(int level) {
    b.game = std::make_unique<Quoriel::Application::Boot::GameSession>(
        "/tmp/flossrun-bench-level-" + std::to_string(getpid()), level);
    if (!b.game->Start()) {
        std::fprintf(stderr, "bench_level: the game did not start (see the log)\n");
        return false;
    }
    engine::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.visible = false;
    options.vsync = false;
    std::string error;
    b.window = engine::SdlWindow::Open(options, &error);
    if (!b.window) {
        std::fprintf(stderr, "bench_level: no GL context: %s\n", error.c_str());
        return false;
    }
    auto timer = std::make_unique<PassTimer>(engine::CreateGlBackend(&error));
    b.timer = timer.get();
    engine::RenderSystem::SetBackend(std::move(timer));
    b.timer->SetWindowSize(b.window->DrawableWidth(), b.window->DrawableHeight());
    b.game->SetWindowInput(b.window.get());
    b.raw.Build();

    // Once through without drawing: where the level is busiest.
    b.timer->drawing = false;
    if (b.game->PlayToLevelStart() < 0) {
        std::fprintf(stderr, "bench_level: level %d did not start\n", level);
        return false;
    }
    long frame = 0;
    while (b.game->LevelUnderWay() && frame < 20000) {
        b.window->PumpEvents();
        Quoriel::Application::Boot::GameSession::Frame();
        ++frame;
        const auto& stats = engine::RenderSystem::Instance().LastFrameStats();
        if (stats.drawItems > b.busiestItems ||
            (stats.drawItems == b.busiestItems && stats.dynamicVertices > b.busiestVertices)) {
            b.busiestItems = stats.drawItems;
            b.busiestVertices = stats.dynamicVertices;
            b.busiestFrame = frame;
        }
    }
    b.levelFrames = frame;
    if (b.game->LevelUnderWay() || !b.game->LastLevelWon()) {
        std::fprintf(stderr, "bench_level: the autopilot did not win level %d\n", level);
        return false;
    }

    // Again, up to there: the stretch before it drawn and timed frame by frame, as played.
    if (b.game->PlayToLevelStart() < 0) {
        return false;
    }
    for (frame = 1; frame <= b.busiestFrame && b.game->LevelUnderWay(); ++frame) {
        const bool timed = frame > b.busiestFrame - kStretch;
        b.timer->drawing = frame > b.busiestFrame - kStretch - 10;  // ten to upload and warm up
        b.window->PumpEvents();
        const Clock::time_point start = Clock::now();
        Quoriel::Application::Boot::GameSession::Frame();
        if (b.timer->drawing) {
            b.window->Present();
            glFinish();
        }
        if (timed) {
            b.played.push_back(Since(start));
        }
    }
    b.timer->drawing = true;
    // The second play need not retrace the first frame for frame (what was random has moved on):
    // say so when it reached another moment.
    if (const int items = engine::RenderSystem::Instance().LastFrameStats().drawItems;
        items != b.busiestItems) {
        std::printf(
            "note: the replay reached frame %ld with %d draw items, the first play had %d\n",
            b.busiestFrame, items, b.busiestItems);
    }
    if (auto* candy = Candy()) {
        b.layers = candy->GetRollsCount();
        b.candyScale = candy->GetTransform().LocalScale();
    }
    return b.game->LevelUnderWay();
}

double Median(std::vector<double> v) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    const size_t half = v.size() / 2;
    return v.size() % 2 == 1 ? v[half] : (v[half - 1] + v[half]) / 2.0;
}

const char* TierName() {
    switch (engine::ShadowSettings::Tier()) {
        case engine::ShadowTier::Off:
            return "off";
        case engine::ShadowTier::Blob:
            return "blob";
        case engine::ShadowTier::Map:
            return "shadow map";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "2", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    bench::FairArguments args(argc, argv, 5);
    benchmark::Initialize(&args.ArgumentCount(), args.ArgumentValues());
    int level = kBusiestLevel;
    std::string screenshot;
    bool items = false;
    for (int i = 1; i < args.ArgumentCount(); ++i) {
        const std::string_view a = args.ArgumentValues()[i];
        if (a == "--level" && i + 1 < args.ArgumentCount()) {
            level = std::atoi(args.ArgumentValues()[++i]);
        } else if (a == "--screenshot" && i + 1 < args.ArgumentCount()) {
            screenshot = args.ArgumentValues()[++i];
        } else if (a == "--items") {
            items = true;
        } else {
            std::fprintf(stderr,
                         "bench_level: unknown argument '%s' (there are --level N, --screenshot "
                         "FILE and --items)\n",
                         args.ArgumentValues()[i]);
            return 2;
        }
    }
    if (level < 1) {
        std::fprintf(stderr, "bench_level: --level wants a level number of 1 or more\n");
        return 2;
    }
    if (!Prepare(level)) {
        return 1;
    }
    if (!screenshot.empty()) {
        // The frame as played, and beside it (FILE with -66 before its extension) the candy grown.
        const size_t dot = screenshot.rfind('.');
        const std::string many = dot == std::string::npos
                                     ? screenshot + "-" + std::to_string(kManyLayers)
                                     : screenshot.substr(0, dot) + "-" +
                                           std::to_string(kManyLayers) + screenshot.substr(dot);
        for (const auto& [layers, file] : {std::pair{b.layers, screenshot}, {kManyLayers, many}}) {
            SetLayers(layers);
            Draw();
            engine::Texture2D image;
            engine::RenderSystem::Instance().CaptureScreen(image);
            if (!image.WritePNG(file)) {
                std::fprintf(stderr, "bench_level: cannot write %s\n", file.c_str());
                return 1;
            }
            std::printf("the busiest frame with %d candy layers is in %s (%d draw items)\n",
                        Candy() != nullptr ? Candy()->GetRollsCount() : 0, file.c_str(),
                        engine::RenderSystem::Instance().LastFrameStats().drawItems);
        }
        SetLayers(b.layers);
    }
    if (items) {
        // What each draw item costs on its own, over a few frames: where the time goes.
        constexpr int kFrames = 5;
        b.timer->split = true;
        b.timer->itemized = true;
        Draw();
        b.timer->itemSeconds.assign(b.timer->itemSeconds.size(), 0.0);
        for (int i = 0; i < kFrames; ++i) {
            Draw();
        }
        b.timer->split = false;
        b.timer->itemized = false;
        std::vector<size_t> order(b.timer->itemNames.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::sort(order.begin(), order.end(), [](size_t x, size_t y) {
            return b.timer->itemSeconds[x] > b.timer->itemSeconds[y];
        });
        std::printf("draw items of the busiest frame, the costliest first (ms per frame):\n");
        for (size_t i : order) {
            std::printf("%8.3f  %s\n", b.timer->itemSeconds[i] * 1000.0 / kFrames,
                        b.timer->itemNames[i].c_str());
        }
        // What the candy puts into the picture as played and grown: the fluff shells blend
        // every sample that passes the depth test, so those are shaded whatever draws them.
        b.timer->split = true;
        b.timer->itemized = true;
        b.timer->sampled = true;
        for (const int layers : {b.layers, kManyLayers}) {
            SetLayers(layers);
            b.timer->fluff = {};
            b.timer->cores = {};
            Draw();
            const auto& f = b.timer->fluff;
            const auto& c = b.timer->cores;
            std::printf(
                "candy at %d layers: fluff shells %d draws, %ld triangles (%ld facing the camera, "
                "%ld with a sample in the picture), %ld samples in front of the opaque surfaces; "
                "cores %d draws, %ld triangles (%ld facing, %ld in the picture), %ld samples "
                "drawn\n",
                layers, f.draws, f.triangles, f.facing, f.seen, f.samples, c.draws, c.triangles,
                c.facing, c.seen, c.samples);
        }
        SetLayers(b.layers);
        b.timer->sampled = false;
        b.timer->itemized = false;
        b.timer->split = false;
    }
    benchmark::RegisterBenchmark("BusiestFrame/Whole", WholeFrame)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BusiestFrame/Whole66Layers", WholeFrameManyLayers)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BusiestFrame/WholeAtFullScale", WholeFrameAtFullScale)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BusiestFrame/ByPass", FrameByPass)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BareGl200Objects/Frame", RawGlFrame)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto* whole = reporter.Find("BusiestFrame/Whole");
    const auto* manyLayers = reporter.Find("BusiestFrame/Whole66Layers");
    const auto* fullScale = reporter.Find("BusiestFrame/WholeAtFullScale");
    const auto* byPass = reporter.Find("BusiestFrame/ByPass");
    const auto* raw = reporter.Find("BareGl200Objects/Frame");
    std::printf(
        "\nlevel %d (%ld frames), busiest at frame %ld: %d draw items, %u made-each-frame "
        "vertices, %d candy layers; %d x %d, llvmpipe with LP_NUM_THREADS=%s, %s shadows, the "
        "world at render scale %.2f (the UI at full size), %d camera passes\n",
        level, b.levelFrames, b.busiestFrame, b.busiestItems, b.busiestVertices, b.layers, kWidth,
        kHeight, std::getenv("LP_NUM_THREADS"), TierName(), engine::RenderScale::Value(),
        b.timer->passes);
    if (whole != nullptr) {
        std::printf(
            "busiest frame: %.2f ms (%.0f fps; goal < 16.7 ms); raw GL runner-like scene of the "
            "platform notes (quiet machine): about %.0f ms\n",
            whole->realTime, 1000.0 / whole->realTime, kRawGlMs);
    }
    if (whole != nullptr && manyLayers != nullptr) {
        std::printf(
            "the same frame with the candy grown to %d layers at the size it is drawn: %.2f ms "
            "(%d layers %.2f ms); %d / %d layers = %.2f (goal <= %.2f)\n",
            kManyLayers, manyLayers->realTime, b.layers, whole->realTime, kManyLayers, b.layers,
            manyLayers->realTime / whole->realTime, kManyLayersGoal);
    }
    if (fullScale != nullptr && raw != nullptr) {
        std::printf(
            "the same frame with the world at full scale: %.2f ms; bare GL, 200 lit objects with "
            "fog, drawn now beside it at full size: %.2f ms; full scale / bare GL = %.2f "
            "(medians of interleaved repetitions)\n",
            fullScale->realTime, raw->realTime, fullScale->realTime / raw->realTime);
    }
    std::printf(
        "played frames of the %ld before it (game step and drawing): median %.2f ms, slowest "
        "%.2f ms\n",
        static_cast<long>(b.played.size()), Median(b.played) * 1000.0,
        b.played.empty() ? 0.0 : *std::max_element(b.played.begin(), b.played.end()) * 1000.0);
    if (byPass != nullptr) {
        double sum = 0.0;
        std::printf("time by pass, each between glFinish calls:");
        for (int p = 0; p < kParts; ++p) {
            const auto found = byPass->counters.find(std::string(kPartNames[p]) + "_ms");
            const double ms = found != byPass->counters.end() ? found->second : 0.0;
            sum += ms;
            std::printf(" %s %.2f ms;", kPartNames[p], ms);
        }
        std::printf(
            " the rest (the render step's own work) %.2f ms; the cut frame %.2f ms (finishing "
            "each pass costs what llvmpipe overlaps otherwise)\n",
            byPass->realTime - sum, byPass->realTime);
    }
    b.window->Present();
    b.window.reset();  // the backend goes while its context is current
    b.game.reset();
    return 0;
}
