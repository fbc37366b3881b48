/*
 * Draws a developer window over the game with Dear ImGui, showing frame timings, state machines,
 * loaded settings and the scene's objects, and lets fields be edited in the running game. Attach
 * hooks the window's events and joins the player loop; F1 then shows or hides the overlay. The
 * ImGui context and its backends are set up by the first Render that finds the overlay shown, and
 * Stop takes them down. Within a frame, Draw lays out the sections, and their fields pass through
 * FieldEditor to ImGuiWidgets, which writes into the live objects. Timings and allocation counts
 * measured around one draw are shown in a later one.
 */
#include "app/overlay/overlay.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/overlay/field_editor.h"
#include "appframe/base_global_state_machine.h"
#include "appframe/base_ui_state_machine.h"
#include "appframe/exception.h"
#include "engine/app/sdl_window.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/screen.h"
#include "framework/managers/pools_manager.h"
#include "framework/settings/base_settings.h"

namespace Quoriel::Application::Overlay {

namespace {

constexpr const char* kFontPath = "Fonts/floss_sans.ttf";

// Inherits from several lambdas and brings their call operators into one overload set, so
// std::visit picks the lambda that takes the pointer type held by the variant.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// The deduction guide lets Overloaded{...} take its base types from the lambdas in the braces.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The overlay's fields: Dear ImGui widgets, one per value, under an id made of the field's path.
class ImGuiWidgets final : public FieldWidgets {
public:
    bool Edit(const EditedField& field) override {
        // The path as id keeps equal names in different records apart. It is passed as begin and
        // end because a string_view need not end in a null; the label is copied into label_ for
        // the same reason.
        ImGui::PushID(field.path.data(), field.path.data() + field.path.size());
        label_.assign(field.name);
        const char* label = label_.c_str();
        const engine::FieldRange* range = field.range;
        // Equal limits of 0 and 0 tell ImGui's float drags that there is no bound, which is what a
        // field without a range needs.
        const float low = range != nullptr ? static_cast<float>(range->minimum) : 0.0f;
        // The drag speed below follows the width of the range: 0 to 1 gives 0.005, 0 to 100 gives
        // 0.5, and 0 to 1000 would give 5 but is held at 1.
        const float high = range != nullptr ? static_cast<float>(range->maximum) : 0.0f;
        // A drag moves a ranged value by a hundredth of a small range, and a free one by 0.01.
        const float speed =
            range != nullptr ? std::clamp((high - low) / 200.0f, 0.001f, 1.0f) : 0.01f;
        // The chosen widget writes through the pointer it is given, and the visit returns whether
        // it did so in this frame.
        const bool changed = std::visit(
            Overloaded{
                [&](bool* v) { return ImGui::Checkbox(label, v); },
                [&](int32_t* v) {
                    return ImGui::DragScalar(label, ImGuiDataType_S32, v, 0.2f,
                                             range != nullptr ? &range->minimum : nullptr,
                                             range != nullptr ? &range->maximum : nullptr);
                },
                [&](int64_t* v) { return ImGui::DragScalar(label, ImGuiDataType_S64, v, 0.2f); },
                [&](float* v) { return ImGui::DragFloat(label, v, speed, low, high, "%.3f"); },
                [&](double* v) { return ImGui::DragScalar(label, ImGuiDataType_Double, v, speed); },
                [&](std::string* v) { return EditText(label, *v); },
                [&](glm::vec2* v) { return ImGui::DragFloat2(label, &v->x, speed, low, high); },
                [&](glm::vec3* v) { return ImGui::DragFloat3(label, &v->x, speed, low, high); },
                [&](glm::vec4* v) { return ImGui::DragFloat4(label, &v->x, speed, low, high); },
                [&](glm::quat* v) {
                    // Shown as x y z w; an edit keeps it a rotation.
                    float q[4] = {v->x, v->y, v->z, v->w};
                    // The drag works on the copy q, so the stored rotation never holds the
                    // unnormalized numbers in between.
                    if (!ImGui::DragFloat4(label, q, 0.01f, -1.0f, 1.0f)) {
                        return false;
                    }
                    // The glm constructor takes w first, while q holds it last.
                    const glm::quat edited(q[3], q[0], q[1], q[2]);
                    // Four numbers near zero have no direction to normalize and would divide by
                    // almost nothing, so the previous rotation stays.
                    if (glm::length(edited) > 1e-6f) {
                        *v = glm::normalize(edited);
                    }
                    return true;
                },
                [&](engine::Color* v) {
                    // ColorEdit4 reads and writes four floats starting at r, so the colour's
                    // channels must lie one after another in memory.
                    return ImGui::ColorEdit4(label, &v->r, ImGuiColorEditFlags_Float);
                },
            },
            field.value);
        ImGui::PopID();
        return changed;
    }

    void Show(std::string_view path, std::string_view name, std::string_view text) override {
        ImGui::PushID(path.data(), path.data() + path.size());
        // The views are printed by length, as they need not end in a null. Passing them as
        // arguments also keeps a percent sign in a name from being read as a format.
        ImGui::TextDisabled("%.*s: %.*s", static_cast<int>(name.size()), name.data(),
                            static_cast<int>(text.size()), text.data());
        ImGui::PopID();
    }

    // A negative count means a record, shown by name alone; a list of three shows as "name (3)".
    // The label is kept apart from the fixed id, so a changed count does not fold an open list.
    bool Open(std::string_view path, std::string_view name, long count) override {
        ImGui::PushID(path.data(), path.data() + path.size());
        const bool open =
            count < 0
                ? ImGui::TreeNode("##record", "%.*s", static_cast<int>(name.size()), name.data())
                : ImGui::TreeNode("##list", "%.*s (%ld)", static_cast<int>(name.size()),
                                  name.data(), count);
        ImGui::PopID();
        return open;
    }

    void Close() override { ImGui::TreePop(); }

private:
    bool EditText(const char* label, std::string& value) {
        // Long texts (a level's description) are cut to what the box holds only if edited.
        buffer_.assign(value.begin(), value.end());
        // Leaves room to type beyond the present text: 10 characters get 266 bytes, which is 255
        // more characters and the closing null.
        buffer_.resize(std::max<size_t>(value.size() + 256, 256), '\0');
        if (!ImGui::InputText(label, buffer_.data(), buffer_.size())) {
            return false;
        }
        // Reads up to the first null, so the padding of the buffer does not end up in the string.
        value.assign(buffer_.data());
        return true;
    }

    std::string label_;
    std::vector<char> buffer_;
};

void DrawComponents(engine::SceneObject& object, ImGuiWidgets& widgets) {
    // The count is read again on each turn, since an edit may run component code that changes it.
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        engine::Component* component = object.ComponentAt(i);
        if (component == nullptr) {
            continue;
        }
        // The index tells two components of the same type apart.
        ImGui::PushID(static_cast<int>(i));
        const std::string& type = component->GetType().SimpleName();
        if (ImGui::TreeNodeEx("##component", ImGuiTreeNodeFlags_None, "%s%s", type.c_str(),
                              component->Enabled() ? "" : " (disabled)")) {
            // Only an unfolded component has its fields walked, so a closed one is neither clamped
            // nor told of an edit.
            EditComponent(*component, widgets);
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
}

void DrawObject(engine::SceneObject& object, ImGuiWidgets& widgets) {
    const engine::ObjectId id = object.Id();
    // The id is built from slot and generation, not from the name or the place in the list, so
    // renaming or reordering objects leaves their tree nodes open or closed as they were.
    ImGui::PushID(static_cast<int>(id.slot));
    ImGui::PushID(static_cast<int>(id.generation));
    const bool inactive = !object.ActiveInHierarchy();
    if (inactive) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    }
    const engine::Transform& transform = object.GetTransform();
    // An object with three components and two children reads "Name  [3, 2]". Its components and
    // children are visited only while the node is open, so folded branches cost nothing further.
    const bool open =
        ImGui::TreeNodeEx("##object", ImGuiTreeNodeFlags_None, "%s  [%zu, %zu]",
                          object.Name().c_str(), object.ComponentCount(), transform.ChildCount());
    // The grey ends with this one line; components and child objects below set their own colour.
    if (inactive) {
        ImGui::PopStyleColor();
    }
    if (open) {
        DrawComponents(object, widgets);
        // By position: an edit may add or take away children while the list is walked.
        for (size_t i = 0; i < transform.ChildCount(); ++i) {
            DrawObject(transform.Children()[i]->Object(), widgets);
        }
        ImGui::TreePop();
    }
    ImGui::PopID();
    ImGui::PopID();
}

// Every object below `transform` whose name passes the filter, as a tree of its own.
void DrawMatches(engine::Transform& transform, const ImGuiTextFilter& filter,
                 ImGuiWidgets& widgets) {
    for (size_t i = 0; i < transform.ChildCount(); ++i) {
        engine::SceneObject& child = transform.Children()[i]->Object();
        // A match is drawn with its whole subtree and the search stops there, so a matching
        // descendant appears inside it and not a second time on its own.
        if (filter.PassFilter(child.Name().c_str())) {
            DrawObject(child, widgets);
        } else {
            // The object itself is left out, but its children may still match.
            DrawMatches(child.GetTransform(), filter, widgets);
        }
    }
}

// The filter text comes in as a reference to the array, so sizeof gives its full 64 bytes and not
// the size of a pointer.
void DrawScene(ImGuiWidgets& widgets, char (&filterText)[64]) {
    engine::Scene& scene = engine::Scene::Active();
    ImGui::Text("%s: %zu objects, %zu roots", scene.Name().c_str(), scene.ObjectCount(),
                scene.Roots().size());
    ImGui::TextDisabled("name  [components, children]; grey: inactive");
    ImGui::InputTextWithHint("##filter", "objects named (a,b,-c)", filterText, sizeof filterText);
    // Rebuilt from the text on each draw; only the text has to last between frames.
    const ImGuiTextFilter filter(filterText);
    for (size_t i = 0; i < scene.Roots().size(); ++i) {
        engine::SceneObject& root = scene.Roots()[i]->Object();
        // With no filter typed, the roots are drawn as full trees.
        if (!filter.IsActive() || filter.PassFilter(root.Name().c_str())) {
            DrawObject(root, widgets);
        } else {
            DrawMatches(root.GetTransform(), filter, widgets);
        }
    }
}

void DrawStates() {
    try {
        const auto& flow = BaseGlobalStateMachine::GetInstance();
        ImGui::Text("game flow: %s", flow.GetCurrentStateName().c_str());
    } catch (const Exception&) {
        ImGui::TextDisabled("game flow: no machine");
    }
    // A try block of its own, so a missing game flow machine does not hide the UI state.
    try {
        const auto& ui = BaseUIStateMachine::GetInstance();
        ImGui::Text("UI screen: %s", ui.GetCurrentStateName().c_str());
        const auto& popups = ui.GetPopupsStack();
        if (popups.empty()) {
            ImGui::Text("popups: none");
        }
        for (const UIState* popup : popups) {
            ImGui::BulletText("popup %s", popup != nullptr ? popup->GetName().c_str() : "?");
        }
    } catch (const Exception&) {
        ImGui::TextDisabled("UI: no machine");
    }
}

void DrawSettings(ImGuiWidgets& widgets) {
    std::vector<Settings::BaseSettings*> assets;
    for (engine::Asset* asset : engine::Resources::Loaded()) {
        // Keeps only the loaded assets that are settings. The pointers are copied into a separate
        // list, so sorting leaves the order of the loaded assets alone.
        if (auto* settings = dynamic_cast<Settings::BaseSettings*>(asset)) {
            assets.push_back(settings);
        }
    }
    // The settings first, then the schemes, then the rest (level data), each by path.
    const auto rank = [](const std::string& path) {
        return path.starts_with("Settings/") ? 0 : path.starts_with("Schemes/") ? 1 : 2;
    };
    // Rank decides before the path does, so "Schemes/z" comes ahead of "Levels/a"; within one rank
    // the order is alphabetical.
    std::sort(assets.begin(), assets.end(), [&](const auto* a, const auto* b) {
        const int ra = rank(a->Path());
        const int rb = rank(b->Path());
        return ra != rb ? ra < rb : a->Path() < b->Path();
    });
    ImGui::TextDisabled("an edit applies at once; the file stays as it is");
    for (Settings::BaseSettings* settings : assets) {
        // The address as id ties the open state to the asset, wherever sorting puts it.
        ImGui::PushID(settings);
        if (ImGui::TreeNode("##asset", "%s", settings->Path().c_str())) {
            EditAsset(*settings, widgets);
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
}

}  // namespace

// Undoes what Attach, JoinLoop and SetShown set up, so that neither the window nor the loop can
// call into a destroyed overlay. The window is written to here and the backends shut down last, so
// the window and its GL context must outlive the overlay.
Overlay::~Overlay() {
    if (window_ != nullptr) {
        window_->eventFilter = nullptr;
    }
    if (inLoop_) {
        engine::PlayerLoop::RemoveSystem(*this);
    }
    if (shown_) {
        engine::PlayerLoop::SetPhaseTiming(false);
    }
    Stop();
}

void Overlay::Attach(engine::SdlWindow& window) {
    window_ = &window;
    // The filter captures this, which is why the destructor clears it. ImGui is not started here;
    // that waits for the first shown Render.
    window.eventFilter = [this](const SDL_Event& event) { return OnEvent(event); };
    JoinLoop();
}

void Overlay::JoinLoop() {
    // After the systems already there: it draws over the game's frame.
    engine::PlayerLoop::AddSystem(*this);
    // Tells the destructor that there is a system to remove.
    inLoop_ = true;
}

void Overlay::SetShown(bool shown) {
    // A repeated call must not reach the lines below, which would throw away the allocation
    // baseline.
    if (shown == shown_) {
        return;
    }
    shown_ = shown;
    engine::PlayerLoop::SetPhaseTiming(shown);
    // No baseline: after a hidden spell the difference would cover many frames, so the first frame
    // shown again reports no count.
    allocationsAfterDraw_ = -1;
}

bool Overlay::OnEvent(const SDL_Event& event) {
    // F1 is handled before the test for shown_, so it also works while the overlay is hidden.
    // Holding the key sends repeats, which are kept from the game but do not toggle again.
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F1) {
        if (event.key.repeat == 0) {
            Toggle();
        }
        return true;
    }
    // The release is kept too, as the game never saw the press.
    if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_F1) {
        return true;
    }
    // Between the first toggle and the next Render the overlay is shown but has no ImGui context
    // to take events.
    if (!shown_ || !started_) {
        return false;
    }
    ImGui_ImplSDL2_ProcessEvent(&event);
    // ImGui sets these capture flags when it begins a frame, so the answer rests on the last
    // layout: a click over the window stays here, and one beside it goes to the game.
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return io.WantCaptureKeyboard;
        // Other events, such as window changes, reach ImGui as well but are not claimed.
        default:
            return false;
    }
}

bool Overlay::Start() {
    // Returns true if already running, and false without a window or after a failed start.
    if (started_ || failed_ || window_ == nullptr) {
        return started_;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written beside the game
    io.LogFilename = nullptr;

    // The game's own font, at a size the screen's short side asks for: a phone-sized window
    // reads as well as a desktop one.
    const int shortSide = std::min(engine::Screen::Width(), engine::Screen::Height());
    // A short side of 1080 gives 27 pixels; 480 would give 12 and is raised to 16, and 2160 would
    // give 54 and is cut to 40.
    const float pixels = std::clamp(static_cast<float>(shortSide) / 40.0f, 16.0f, 40.0f);
    std::string error;
    if (engine::Resources::Source().Read(kFontPath, font_, error)) {
        // The atlas reads font_ in place, so those bytes must not move or change while the context
        // lives.
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;  // the overlay keeps the bytes
        io.Fonts->AddFontFromMemoryTTF(font_.data(), static_cast<int>(font_.size()), pixels,
                                       &config);
    } else {
        engine::Log::Warning(
            "Overlay: the font '{}' could not be read ({}); the built-in one serves", kFontPath,
            error);
        io.Fonts->AddFontDefault();
    }
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    // Padding and spacing grow with the font, 16 pixels being the unscaled size.
    style.ScaleAllSizes(pixels / 16.0f);
    style.Colors[ImGuiCol_WindowBg].w = 0.86f;  // the game shows through a little

    // The shader version line has to suit the kind of context the window made.
    const bool gles = window_->IsGles();
    if (!ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window_->NativeWindow()),
                                      window_->NativeContext()) ||
        !ImGui_ImplOpenGL3_Init(gles ? "#version 300 es" : "#version 330 core")) {
        engine::Log::Error("Overlay: Dear ImGui's SDL or OpenGL backend could not start");
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        // Remembered so that Render does not try, and log, the same failure on every frame.
        failed_ = true;
        return false;
    }
    started_ = true;
    return true;
}

// The backends go before the context, since they reach their state through it. Clearing started_
// makes a second call harmless and lets Start run again.
void Overlay::Stop() {
    if (!started_) {
        return;
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    started_ = false;
}

void Overlay::Render() {
    // The order matters: a hidden overlay returns before Start and so never sets up ImGui.
    if (!shown_ || !Start()) {
        return;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begin = Clock::now();
    if (allocationCounter_ != nullptr) {
        const long now = allocationCounter_();
        // Counts what was allocated since the end of the overlay's last draw: 1000 then and 1250
        // now gives 250 for the game, without the overlay's own share.
        gameAllocations_ = allocationsAfterDraw_ < 0 ? -1 : now - allocationsAfterDraw_;
    }
    // A window that ImGui meets for the first time is laid out in one frame and drawn from the
    // next: the first frame shown is laid out once unseen, so F1 shows the overlay at once.
    for (int pass = drawnFrames_ == 0 ? 0 : 1; pass < 2; ++pass) {
        ImGui_ImplOpenGL3_NewFrame();
        // The SDL backend writes its own DeltaTime, so the game's value must be set after this
        // call and before ImGui::NewFrame. The small floor is there because ImGui requires a time
        // step above zero.
        ImGui_ImplSDL2_NewFrame();
        // The game's own frame time (the fixed one of a screenshot), never none.
        ImGui::GetIO().DeltaTime = std::max(engine::Time::UnscaledDeltaTime(), 1e-4f);
        ImGui::NewFrame();
        Draw();
        // The unseen pass still has to be closed before the next NewFrame; for the drawn pass
        // ImGui::Render does that.
        if (pass == 0) {
            ImGui::EndFrame();
        }
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    ++drawnFrames_;
    if (allocationCounter_ != nullptr) {
        // Taken after the overlay's work, so the next difference leaves it out.
        allocationsAfterDraw_ = allocationCounter_();
    }
    // Known only after drawing, so DrawFrame shows and subtracts the value of the previous draw.
    drawSeconds_ = std::chrono::duration<float>(Clock::now() - begin).count();
}

void Overlay::Draw() {
    // Portrait: the lower half, full width, below the runner and the level's bar; landscape: a
    // column at the left. Placed again when the screen changes size.
    const int width = engine::Screen::Width();
    const int height = engine::Screen::Height();
    // A changed screen size forces the placement; otherwise it applies only as the window appears,
    // so it can be dragged elsewhere in between.
    const ImGuiCond cond =
        width != screenWidth_ || height != screenHeight_ ? ImGuiCond_Always : ImGuiCond_Appearing;
    screenWidth_ = width;
    screenHeight_ = height;
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const bool portrait = h > w;
    // At 1080 by 1920 the window starts at y 960 and is 1080 by 960. At 1920 by 1080 with a 27
    // pixel font it is the smaller of 691 and 702 wide, and full height.
    ImGui::SetNextWindowPos(ImVec2(0, portrait ? h * 0.5f : 0.0f), cond);
    ImGui::SetNextWindowSize(portrait
                                 ? ImVec2(w, h * 0.5f)
                                 : ImVec2(std::min(w * 0.36f, 26.0f * ImGui::GetFontSize()), h),
                             cond);
    if (!ImGui::Begin("Developer (F1)", nullptr, ImGuiWindowFlags_NoCollapse)) {
        // ImGui wants End after Begin even when Begin returns false.
        ImGui::End();
        return;
    }
    ImGuiWidgets widgets;
    // The values take a little over half the width, the field names the rest.
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.55f);
    if (ImGui::CollapsingHeader("Frame", ImGuiTreeNodeFlags_DefaultOpen)) {
        DrawFrame();
    }
    if (ImGui::CollapsingHeader("States", ImGuiTreeNodeFlags_DefaultOpen)) {
        DrawStates();
    }
    // This section and the scene start folded, and their objects are walked only while the header
    // is open.
    if (ImGui::CollapsingHeader("Settings")) {
        DrawSettings(widgets);
    }
    if (ImGui::CollapsingHeader("Scene")) {
        DrawScene(widgets, sceneFilter_);
    }
    ImGui::PopItemWidth();
    ImGui::End();
}

void Overlay::DrawFrame() {
    const float dt = engine::Time::UnscaledDeltaTime();
    // A step of 0.02 seconds reads 20.00 ms and 50 per second; a zero step shows 0 per second in
    // place of a division by zero.
    ImGui::Text("frame %lld: %.2f ms (%.0f per second)",
                static_cast<long long>(engine::Time::FrameCount()), dt * 1000.0f,
                dt > 0.0f ? 1.0f / dt : 0.0f);
    const engine::PhaseTimes& phases = engine::PlayerLoop::LastPhaseTimes();
    // EndTable may only follow a BeginTable that returned true, hence its place inside the block.
    if (ImGui::BeginTable("phases", 2, ImGuiTableFlags_SizingStretchProp)) {
        for (size_t i = 0; i < engine::PhaseTimes::kCount; ++i) {
            const auto phase = static_cast<engine::LoopPhase>(i);
            float seconds = phases[phase];
            if (phase == engine::LoopPhase::Render) {
                // A Render phase of 6 ms with 2 ms of overlay shows as 4 ms. The two times are
                // measured separately, so the result is held at zero or above.
                seconds = std::max(0.0f, seconds - drawSeconds_);  // the overlay's own part apart
            }
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(engine::PhaseTimes::Name(phase));
            ImGui::TableNextColumn();
            ImGui::Text("%.3f ms", seconds * 1000.0f);
        }
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted("the game's tick");
        ImGui::TableNextColumn();
        ImGui::Text("%.3f ms", std::max(0.0f, phases.Total() - drawSeconds_) * 1000.0f);
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextDisabled("this overlay");
        ImGui::TableNextColumn();
        ImGui::TextDisabled("%.3f ms", drawSeconds_ * 1000.0f);
        ImGui::EndTable();
    }
    if (allocationCounter_ == nullptr) {
        ImGui::TextDisabled("allocations: not counted by this program");
    } else if (gameAllocations_ >= 0) {
        ImGui::Text("allocations: %ld in the game's last frame", gameAllocations_);
    }
    ImGui::Text("live engine objects: %zu", engine::Object::LiveCount());
    const auto& pools = Managers::PoolsManager::Pools();
    // The fixed id keeps the node open when the number of pools changes.
    if (ImGui::TreeNode("##pools", "pools (%zu)", pools.size())) {
        if (ImGui::BeginTable("pools", 3, ImGuiTableFlags_SizingStretchProp)) {
            ImGui::TableSetupColumn("template");
            ImGui::TableSetupColumn("active");
            ImGui::TableSetupColumn("made");
            ImGui::TableHeadersRow();
            for (const auto& pool : pools) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                try {
                    ImGui::TextUnformatted(pool->GetReference().Owner().Name().c_str());
                } catch (const Exception&) {
                    // Fills the same column as the name would, so the other two numbers still land
                    // in their places.
                    ImGui::TextDisabled("(template gone)");
                }
                ImGui::TableNextColumn();
                // The index counts from zero, so 4 is shown as 5 and -1 as none.
                ImGui::Text("%d", pool->Index() + 1);
                ImGui::TableNextColumn();
                ImGui::Text("%zu", pool->ElementCount());
            }
            ImGui::EndTable();
        }
        ImGui::TreePop();
    }
}

}  // namespace Quoriel::Application::Overlay
