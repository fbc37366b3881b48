/*
 * Grows a candy out of nested layers and trims what is drawn of them. The candy keeps its layers
 * as weak references, innermost first; contact with a gate adds a layer when the gate is a new one
 * and grows the outermost, and a size below that layer's start removes it again. Sizes must be set
 * before heights, because the height of every layer is worked out from the size of the outermost.
 * Such changes only mark the drawing as stale. The late frame then measures the layers as
 * ellipsoids and limits their meshes to one index range each, leaving out ends that lie inside
 * another layer's opaque core.
 */
#include "game/entities/candy.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/capsule_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "framework/managers/pools_manager.h"
#include "game/effects/fluff_shader.h"
#include "game/entities/current_level.h"
#include "game/events.h"
#include "game/settings/character_settings.h"

namespace Quoriel::Application::Entities {

namespace {
// Starting capacities, not limits: the lists still grow past them.
constexpr size_t kReservedRolls = 64;
constexpr size_t kReservedStuck = 8;  // toppings on one layer
}  // namespace

// Fluff shell ------------------------------------------------------------------------------------

void FluffyRoll::SetFluffyColors(const engine::Color& primary, const engine::Color& secondary) {
    // One block holds both colours and goes to material slot 0 of each renderer that still exists.
    engine::MaterialPropertyBlock& block = EnsureBlock();
    block.SetColor(Quoriel::Effects::FluffShader::primaryColor, primary);
    block.SetColor(Quoriel::Effects::FluffShader::secondaryColor, secondary);
    for (const auto& weak : renderers) {
        if (engine::Renderer* renderer = weak.Get()) {
            renderer->SetPropertyBlock(block, 0);
        }
    }
}

// Layer ------------------------------------------------------------------------------------------

void CandyRoll::FindParts() {
    // Has to run before the colour and texture setters: they reach their targets through these two
    // references and quietly do nothing while either is empty.
    mpBlock = Owner().GetComponent<MaterialPropertyBlockHelper>();
    fluffyRoll = Owner().GetComponentInChildren<FluffyRoll>(true);
}

void CandyRoll::OnObjectCreated() {
    Element::OnObjectCreated();
    // Toppings become children during play: room for them beside the fluff shell.
    stuck.reserve(kReservedStuck);
    // Counted on top of the children already there, so the fluff shell doesn't use up a topping's
    // place.
    GetTransform().ReserveChildren(GetTransform().ChildCount() + kReservedStuck);
    FindParts();
    SetFluffyColors(resourceData.fluffyPrimaryColor, resourceData.fluffySecondaryColor);
    SetRollTexture(resourceData.texture);
    if (FluffyRoll* fluff = fluffyRoll.Get()) {
        if (auto* renderer = fluff->Owner().GetComponent<engine::Renderer>()) {
            renderer->GetMaterial();
        }
    }
}

// Makes a layer ready for use, whatever it was used for before. The index and start size set here
// steer SetRollSize and SetRollHeight later, and the resource data is kept so the layer's look can
// be read back from it.
void CandyRoll::Init(int newIndex, float newStartSize, ResourceTrigger& resourceTrigger) {
    index = newIndex;
    startSize = newStartSize;
    currentSize = newStartSize;
    rollType = resourceTrigger.impactType;
    resourceData = resourceTrigger.resourceData;
    FindParts();
    // An earlier use may have left index ranges that cut the meshes; empty ranges make both draw
    // whole until UpdateDrawnRolls decides anew.
    SetDrawn({}, {});
    SetFluffyColors(resourceData.fluffyPrimaryColor, resourceData.fluffySecondaryColor);
    SetRollTexture(resourceData.texture);
    // Starts from the source mesh; UpdateDrawnRolls swaps in the banded copy once there is one.
    if (engine::Mesh* mesh = GetSourceMesh()) {
        SetDrawnMesh(mesh);
    }
    if (FluffyRoll* fluff = fluffyRoll.Get()) {
        if (auto* renderer = fluff->Owner().GetComponent<engine::Renderer>()) {
            // Outer layers draw after inner ones.
            if (engine::Material* material = renderer->GetMaterial()) {
                // The innermost layer gets 3000, the fourth one 3003.
                material->SetRenderQueue(3000 + index);
            }
        }
    }
}

// Layers take the meshes in turn: with three meshes, layer 4 uses meshes[1]. The index must not be
// negative, which holds because CandyPart passes the layer count.
engine::Mesh* CandyRoll::GetSourceMesh() const {
    return meshes.empty() ? nullptr : meshes[static_cast<size_t>(index) % meshes.size()];
}

// Core and fluff shell share one mesh and differ only in transform and material, so both filters
// change together.
void CandyRoll::SetDrawnMesh(engine::Mesh* mesh) {
    if (auto* filter = Owner().GetComponent<engine::MeshFilter>()) {
        filter->SetSharedMesh(mesh);
    }
    if (FluffyRoll* fluff = fluffyRoll.Get()) {
        if (auto* filter = fluff->Owner().GetComponent<engine::MeshFilter>()) {
            filter->SetSharedMesh(mesh);
        }
    }
}

// Keeps the logical size apart from the drawn width. An outer layer starts narrower by
// startScaleDecrease and catches up as it grows: with a start size of 2 and a decrease of 0.3,
// size 2 draws as 1.7, size 2.1 as 1.9, and from 2.3 on the two agree. The innermost layer draws
// at its size from the start.
void CandyRoll::SetRollSize(float size) {
    currentSize = size;
    float drawn = size;
    if (index >= 1) {
        drawn = size - std::max(0.0f, startScaleDecrease - (size - startSize));
    }
    // The height stays as it was; SetRollHeight owns that axis.
    SetScale(drawn, GetScaleY(), drawn);
    KeepStuckScale();
}

// Each layer stands lower than the one inside it by heightDecreasePerSegment. It reads
// currentSize, so SetRollSize has to come first.
void CandyRoll::SetRollHeight(float height) {
    float h = height - heightDecreasePerSegment * static_cast<float>(index);
    if (index >= 1) {
        // A fresh outer layer starts flat and rises with its growth: growth of 0.02 gives a blend
        // factor of 0.3, and the factor reaches 1 at 1/15, about 0.067.
        h = Lerp(0.0f, h, (currentSize - startSize) * 15.0f);
    }
    SetScaleY(h);
    KeepStuckScale();
}

float CandyRoll::GetRollHeight() const {
    return GetScaleY();
}

namespace {
// The renderer of what the layer shows outermost.
const engine::Renderer* DrawnRenderer(const engine::Component& roll,
                                      const engine::Component* fluff) {
    const engine::Renderer* renderer =
        fluff != nullptr ? fluff->Owner().GetComponent<engine::Renderer>() : nullptr;
    return renderer != nullptr ? renderer : roll.Owner().GetComponent<engine::Renderer>();
}
}  // namespace

// Takes the middle of the mesh's bounds, which need not be the transform's origin. Without a mesh
// the layer's own position stands in.
glm::vec3 CandyRoll::GetDrawnCenter() const {
    const engine::Renderer* renderer = DrawnRenderer(*this, fluffyRoll.Get());
    const engine::Mesh* mesh = renderer != nullptr ? renderer->GetDrawMesh() : nullptr;
    if (mesh == nullptr) {
        return Owner().GetTransform().Position();
    }
    return renderer->GetTransform().TransformPoint(mesh->GetBounds().center);
}

float CandyRoll::GetDrawnRadius() const {
    const engine::Renderer* renderer = DrawnRenderer(*this, fluffyRoll.Get());
    const engine::Mesh* mesh = renderer != nullptr ? renderer->GetDrawMesh() : nullptr;
    if (mesh == nullptr) {
        return 0.0f;
    }
    // The longest half axis counts: extents of 0.5 under a scale of (4, 1, 4) give a radius of 2.
    // The absolute values below keep a mirrored scale from giving a negative size.
    const glm::vec3 half = mesh->GetBounds().extents * renderer->GetTransform().LossyScale();
    return std::max(std::abs(half.x), std::max(std::abs(half.y), std::abs(half.z)));
}

namespace {
// The w of a unit quaternion is the cosine of half the angle, and both 1 and -1 mean no turn.
// GetShells multiplies scales and offsets axis by axis, which holds only for unturned transforms.
bool Unturned(const engine::Transform& t) {
    return std::abs(std::abs(t.LocalRotation().w) - 1.0f) < 1e-6f;
}

// The by-value `fallback` also receives the result: it is overwritten when the material has the
// property and otherwise comes back as the caller gave it.
float MaterialFloat(const engine::Material& material, std::string_view name, float fallback) {
    material.Properties().GetFloat(engine::Shader::PropertyToID(name), fallback);
    return fallback;
}

// Depth tests as the GL backend reads them: 0 off, 2 less, 4 less or equal, 8 always.
int DepthTest(const engine::Material& material) {
    return static_cast<int>(MaterialFloat(material, "_ZTest", 4.0f));
}

// Whether what `material` draws is lost behind a nearer opaque surface: its depth test fails a
// farther fragment.
bool DepthTested(const engine::Material& material) {
    const int test = DepthTest(material);
    return test >= 1 && test <= 4;
}

// Whether `material` draws a solid surface that hides what lies behind it, whichever is drawn
// first: opaque, writing depth, tested so that it wins over a farther fragment, and drawing the
// faces turned towards the camera.
bool HidesBehind(const engine::Material& material) {
    if (material.RenderQueue() >= engine::RenderQueue::kTransparentQueueStart) {
        return false;
    }
    // Properties the material doesn't set count with the defaults given here, so a material that
    // sets none of them passes these tests.
    const int test = DepthTest(material);
    if ((test != 2 && test != 4) || MaterialFloat(material, "_ZWrite", 1.0f) == 0.0f ||
        MaterialFloat(material, "_SrcBlend", 1.0f) != 1.0f ||
        MaterialFloat(material, "_DstBlend", 0.0f) != 0.0f) {
        return false;
    }
    const int program = engine::Shader::ProgramIndex(material.ShaderName());
    // The shader's own culling is the default when the material sets none; a shader name without a
    // program borrows the lit program's.
    const int programCull =
        program >= 0
            ? engine::Shader::ProgramAt(program).cull
            : engine::Shader::ProgramAt(engine::Shader::ProgramIndex(engine::Shader::kLit)).cull;
    const int cull =
        static_cast<int>(MaterialFloat(material, "_Cull", static_cast<float>(programCull)));
    return cull == 0 || cull == 2;
}

// Whether every slot of `renderer` satisfies `test`.
template <class Test>
bool EverySlot(const engine::Renderer& renderer, Test&& test) {
    if (renderer.GetDrawKind() != engine::Renderer::DrawKind::Mesh) {
        return false;
    }
    // Slot 0 is asked for even when the count is 0, so a renderer can't pass merely by having no
    // slot to test.
    for (int slot = 0; slot < std::max(renderer.MaterialCount(), 1); ++slot) {
        const engine::Material* material = renderer.MaterialAt(slot);
        if (material == nullptr || !test(*material)) {
            return false;
        }
    }
    return true;
}

// Whether `renderer` draws a surface that hides what lies behind it: every slot opaque, drawn
// (not only its shadow) and not turned inside out.
bool DrawsOpaque(const engine::Renderer& renderer) {
    // A determinant below zero means a mirrored mesh, whose faces turn the other way. Zero means a
    // flattened one, such as an outer layer that hasn't risen yet, and that encloses nothing.
    return renderer.IsVisible() &&
           renderer.GetShadowCastingMode() != engine::ShadowCastingMode::ShadowsOnly &&
           glm::determinant(glm::mat3(renderer.GetDrawMatrix())) > 0.0f &&
           EverySlot(renderer, HidesBehind);
}

// Only a depth-tested surface may be left out when it is covered; any other could show through the
// layer in front.
bool DrawsDepthTested(const engine::Renderer& renderer) {
    return EverySlot(renderer, DepthTested);
}
}  // namespace

void CandyRoll::Fit(const engine::Mesh& mesh, MeshFit& fit) {
    if (fit.mesh == &mesh) {
        return;
    }
    fit = {&mesh, 0.0f, 0.0f};
    const glm::vec3 centre = mesh.GetBounds().center;
    // Keeps a flat mesh from dividing by zero.
    const glm::vec3 extents = glm::max(mesh.GetBounds().extents, glm::vec3(1e-6f));
    const auto vertices = mesh.Vertices();
    for (const glm::vec3& v : vertices) {
        fit.outside = std::max(fit.outside, glm::length((v - centre) / extents));
    }
    // Each face's plane keeps the ball of `inside` times the extents within it: its distance
    // from the centre against how far that ball reaches towards it.
    const auto indices = mesh.Indices();
    // Starting at 1 keeps the inner ellipsoid within the bounds; a mesh without a triangle gets 0
    // and so hides nothing.
    float inside = indices.size() >= 3 ? 1.0f : 0.0f;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const auto at = [&](size_t k) {
            const auto index = static_cast<size_t>(indices[k]);
            // An index out of range becomes the centre. The face's plane then runs through the
            // centre, its distance is 0, and `inside` drops to 0 unless the face has no area.
            return index < vertices.size() ? vertices[index] : centre;
        };
        const glm::vec3 a = at(i);
        const glm::vec3 normal = glm::cross(at(i + 1) - a, at(i + 2) - a);
        const float area = glm::length(normal);
        if (area < 1e-12f) {
            continue;  // a pole's sliver covers nothing
        }
        const glm::vec3 n = normal / area;
        // An ellipsoid with these half axes reaches length(extents * n) along the unit normal n.
        // With extents (2, 1, 1) and a normal along x the reach is 2, so a plane 1 away limits
        // `inside` to 0.5.
        const float reach = glm::length(extents * n);
        inside = std::min(inside, std::abs(glm::dot(n, a - centre)) / reach);
    }
    fit.inside = inside;
}

// Describes core and fluff as ellipsoids along the axes of the parent's space, so that layers
// under the same candy can be compared directly. False means the layer doesn't fit that picture;
// the caller then draws it whole and lets it hide nothing.
bool CandyRoll::GetShells(Shells& out) const {
    const engine::Renderer* core = Owner().GetComponent<engine::Renderer>();
    const engine::Mesh* coreMesh = core != nullptr ? core->GetDrawMesh() : nullptr;
    const engine::Transform& own = GetTransform();
    if (coreMesh == nullptr || !Unturned(own)) {
        return false;
    }
    // Depth tests are exact to a hair, not to the face: what touches a face stays drawn.
    constexpr float kMargin = 0.99f;
    Fit(*coreMesh, coreFit);
    const glm::vec3 scale = glm::abs(own.LocalScale());
    const engine::Bounds& bounds = coreMesh->GetBounds();
    // The signed scale moves the centre to the right side when mirrored, while the sizes below
    // need the absolute one.
    out.centre = own.LocalPosition() + own.LocalScale() * bounds.center;
    out.core = bounds.extents * scale * coreFit.outside;
    out.coreBounds = bounds.extents * scale;
    // Only the core hides things, never the fluff. A core that isn't opaque gets zero, which
    // BandHidden skips. Extents of 0.5 at scale 2 with `inside` at 0.9 cover 0.5 * 2 * 0.9 * 0.99
    // = 0.891.
    out.covered = DrawsOpaque(*core) ? out.coreBounds * coreFit.inside * kMargin : glm::vec3(0.0f);
    out.coreHideable = DrawsDepthTested(*core);
    out.fluff = out.core;  // none: the core stands for it
    out.fluffBounds = out.coreBounds;
    out.fluffHideable = out.coreHideable;
    if (const FluffyRoll* fluff = fluffyRoll.Get()) {
        const engine::Renderer* renderer = fluff->Owner().GetComponent<engine::Renderer>();
        const engine::Mesh* mesh = renderer != nullptr ? renderer->GetDrawMesh() : nullptr;
        const engine::Transform& shell = fluff->GetTransform();
        // The shell has to be a direct child of the layer: the sums below chain exactly two
        // transforms.
        if (mesh == nullptr || !Unturned(shell) || shell.Parent() != &own) {
            return false;
        }
        Fit(*mesh, fluffFit);
        const glm::vec3 at = own.LocalPosition() +
                             own.LocalScale() * (shell.LocalPosition() +
                                                 shell.LocalScale() * mesh->GetBounds().center);
        if (glm::any(glm::greaterThan(glm::abs(at - out.centre), glm::vec3(1e-5f)))) {
            return false;  // off the core's centre: no ball of the candy's holds it
        }
        out.fluffBounds = mesh->GetBounds().extents * scale * glm::abs(shell.LocalScale());
        out.fluff = out.fluffBounds * fluffFit.outside;
        out.fluffHideable = DrawsDepthTested(*renderer);
    }
    return true;
}

namespace {
engine::Renderer* FluffRenderer(FluffyRoll* shell) {
    return shell != nullptr ? shell->Owner().GetComponent<engine::Renderer>() : nullptr;
}

// The range decides what is drawn: a default Drawn stands for the whole mesh, {0, 0} for nothing.
void SetRange(engine::Renderer* renderer, CandyRoll::Drawn drawn) {
    if (renderer != nullptr) {
        renderer->SetIndexRange(drawn.first, drawn.count);
    }
}

CandyRoll::Drawn RangeOf(const engine::Renderer* renderer) {
    // Without a renderer nothing is drawn, so this reports the empty range, not the default one.
    if (renderer == nullptr) {
        return {0, 0};
    }
    return {renderer->IndexRangeFirst(), renderer->IndexRangeCount()};
}
}  // namespace

void CandyRoll::SetDrawn(Drawn core, Drawn fluff) {
    SetRange(Owner().GetComponent<engine::Renderer>(), core);
    SetRange(FluffRenderer(fluffyRoll.Get()), fluff);
}

CandyRoll::Drawn CandyRoll::GetCoreDrawn() const {
    return RangeOf(Owner().GetComponent<engine::Renderer>());
}

CandyRoll::Drawn CandyRoll::GetFluffDrawn() const {
    return RangeOf(FluffRenderer(fluffyRoll.Get()));
}

// Makes the item a child of this layer, moves it onto the drawn surface, and records its size free
// of the layer's scale so that KeepStuckScale can hold it as the layer grows.
void CandyRoll::Stick(Quoriel::Entities::Node& item) {
    engine::Transform& own = GetTransform();
    engine::Transform& placed = item.GetTransform();
    // Read before the parent changes, so the projection below starts from the place of contact.
    const glm::vec3 touched = placed.Position();
    placed.SetParent(&own, true);
    // In the drawn mesh's own space the surface is its bounds' ellipsoid.
    const engine::Renderer* renderer = DrawnRenderer(*this, fluffyRoll.Get());
    const engine::Mesh* mesh = renderer != nullptr ? renderer->GetDrawMesh() : nullptr;
    if (mesh != nullptr) {
        const engine::Transform& drawn = renderer->GetTransform();
        const glm::vec3 center = mesh->GetBounds().center;
        const glm::vec3 extents = glm::max(mesh->GetBounds().extents, glm::vec3(1e-4f));
        // Dividing by the extents turns the ellipsoid into a unit sphere, where normalising finds
        // the surface point; multiplying brings it back. With extents (2, 1, 2) about the origin,
        // (4, 0, 0) becomes (2, 0, 0), then (1, 0, 0), and lands at (2, 0, 0).
        glm::vec3 along = (drawn.InverseTransformPoint(touched) - center) / extents;
        const float length = glm::length(along);
        // An item at the very centre has no direction and goes to the top.
        along = length > 1e-4f ? along / length : glm::vec3(0.0f, 1.0f, 0.0f);
        placed.SetPosition(drawn.TransformPoint(center + along * extents));
    }
    const glm::vec3 layerScale = own.LocalScale();
    // The product is the scale as the layer's parent sees it: 0.5 under a layer scale of 2 is
    // stored as 1, and once the layer reaches 4, KeepStuckScale sets the item to 0.25.
    stuck.push_back(
        {engine::Weak<Quoriel::Entities::Node>(item), placed.LocalScale() * layerScale});
}

// Hands the toppings to another layer, or destroys them when `to` is null. `to` must not be this
// layer, because Stick appends to the list being walked here.
void CandyRoll::MoveStuckTo(CandyRoll* to) {
    for (const Stuck& entry : stuck) {
        Quoriel::Entities::Node* item = entry.item.Get();
        if (item == nullptr || item->GetTransform().Parent() != &GetTransform()) {
            continue;  // gone, or taken off by someone else
        }
        if (to != nullptr) {
            to->Stick(*item);
        } else {
            engine::Destroy(item->Owner());
        }
    }
    stuck.clear();
}

// Toppings are children and would stretch with the layer, so each change of its scale has to be
// followed by this call.
void CandyRoll::KeepStuckScale() {
    // A new outer layer has a height of 0; the floor keeps the division below finite.
    const glm::vec3 layerScale = glm::max(glm::abs(GetTransform().LocalScale()), glm::vec3(1e-4f));
    for (const Stuck& entry : stuck) {
        if (Quoriel::Entities::Node* item = entry.item.Get()) {
            item->GetTransform().SetLocalScale(entry.scale / layerScale);
        }
    }
}

void CandyRoll::OnDispose() {
    Element::OnDispose();
    // Destroys whatever is still stuck. Toppings that should outlive the layer must be moved
    // before it is disposed of, as ChangeRollSize does.
    MoveStuckTo(nullptr);
}

void CandyRoll::SetRollColor(const engine::Color& color) {
    if (MaterialPropertyBlockHelper* helper = mpBlock.Get()) {
        helper->SetColor(engine::ToColor32(color), MaterialPropertyBlockHelper::ColorTypes::Base,
                         0);
    }
}

void CandyRoll::SetFluffyColors(const engine::Color& primary, const engine::Color& secondary) {
    if (FluffyRoll* fluff = fluffyRoll.Get()) {
        fluff->SetFluffyColors(primary, secondary);
    }
}

void CandyRoll::SetRollTexture(engine::Texture* texture) {
    if (MaterialPropertyBlockHelper* helper = mpBlock.Get()) {
        helper->SetTexture(texture, 0);
    }
}

void CandyRoll::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    // The key is spelled differently from the member, so a lookup by name has to use this string.
    // The same goes for riseSpeedDecreaceFactor further down.
    engine::Field(v, "heightDecreacePerSegment", heightDecreasePerSegment);
    engine::Field(v, "startScaleDecrease", startScaleDecrease);
    engine::Field(v, "meshes", meshes);
    engine::Field(v, "startElements", startElements);
}

// Candy ------------------------------------------------------------------------------------------

void CandyPart::OnObjectCreated() {
    CharacterPart::OnObjectCreated();
    // Stays empty when the collider is of another kind; ChangeRollSize then leaves the collider
    // alone.
    capsuleCollider = dynamic_cast<engine::CapsuleCollider*>(collider.Get());
    candyRolls.reserve(kReservedRolls);
    seen.reserve(kReservedRolls);
    // Layers and the toppings that stick become children during play.
    GetTransform().ReserveChildren(kReservedRolls + 32);
}

// Null while the candy has no character, so callers check before use.
Settings::CharacterSettings* CandyPart::charSettings() const {
    Character* owner = GetCharacter();
    return owner != nullptr ? &owner->GetCurrentSettings() : nullptr;
}

void CandyPart::OnReset() {
    Character* owner = GetCharacter();
    // Copies made ahead of time by the pool are enabled once without being in play: their candy
    // has no layers to make yet.
    if (owner == nullptr || !owner->IsCreated()) {
        return;
    }
    Managers::PoolsManager::ClearPool<CandyRoll>();
    candyRolls.clear();
    // With the last gate forgotten, the next one touched adds a layer, even if it is the same gate
    // as before.
    lastResourceTriggerGO = nullptr;
    isFirstTrigger = true;
    // Comes last because it needs the empty list: the start layer then gets index 0 and a start
    // size of 0.
    CreateStartRoll();
}

void CandyPart::CreateStartRoll() {
    ResourceTrigger* gate = CurrentLevel::GetRandomResourceTrigger();
    Settings::CharacterSettings* settings = charSettings();
    if (gate == nullptr || settings == nullptr) {
        return;  // a level without a positive gate to lend its impact has no start layer
    }
    // Init gives the layer the gate's look, so the settings' look can only be applied afterwards;
    // the height needs the size set first.
    CreateNewRoll(*gate);
    ChangeRollSize(settings->rollStartSize);
    UpdateRollHeight();
    // The gate lends only its impact: the look is the settings', kept in the layer's data too so
    // that what reads the layer's colours (the spray) matches what is drawn.
    CandyRoll* start = GetLastRoll();
    // ChangeRollSize drops a layer that falls below its start size, here 0, so a negative starting
    // size leaves none.
    if (start == nullptr) {
        return;
    }
    start->SetResourceData({settings->rollInitialTexture, settings->fluffyPrimaryColor,
                            settings->fluffySecondaryColor});
    start->SetRollTexture(settings->rollInitialTexture);
    start->SetFluffyColors(settings->fluffyPrimaryColor, settings->fluffySecondaryColor);
}

void CandyPart::CreateNewRoll(ResourceTrigger& trigger) {
    CandyRoll& roll = Managers::PoolsManager::CreateElement<CandyRoll>();
    // Read before the layer joins the list, while the size is still that of the layer beneath.
    // With two layers and an outer size of 1.4, the new one gets index 2 and starts at 1.4.
    const float startSize = GetRollSize();
    roll.Init(static_cast<int>(candyRolls.size()), startSize, trigger);
    PrepareShapes(roll);
    roll.SetParent(this, false);
    roll.SetLocalPosition(glm::vec3(0.0f));
    roll.SetLocalRotation(glm::vec3(0.0f));
    candyRolls.emplace_back(roll);
    // Runs once the layer is listed, so that its height is set along with the others'.
    UpdateRollHeight();
}

void CandyPart::StickOnSurface(Quoriel::Entities::Node& item) {
    if (CandyRoll* last = GetLastRoll()) {
        last->Stick(item);
    } else {
        // Without a layer there is no surface to project onto: the item stays where it is relative
        // to the world and is in no layer's list.
        item.SetParent(this, true);
    }
}

// Resizes the outermost layer, or removes it when the new size is below its start. A call removes
// one layer at most, and the one beneath keeps the size it had. A size equal to the start keeps
// the layer.
void CandyPart::ChangeRollSize(float newSize) {
    CandyRoll* last = GetLastRoll();
    if (last == nullptr) {
        return;
    }
    if (newSize < last->GetStartSize()) {
        // Popped first, so that GetLastRoll names the layer beneath. The list holds weak
        // references, so `last` stays usable. Disposal comes after the move because it destroys
        // the toppings still stuck; if no layer is left, the move destroys them itself.
        candyRolls.pop_back();
        // What stuck on the layer stays on the candy, on the layer now outermost.
        last->MoveStuckTo(GetLastRoll());
        last->Dispose();
    } else {
        last->SetRollSize(newSize);
    }
    drawnStale = true;
    if (engine::CapsuleCollider* capsule = capsuleCollider.Get()) {
        // The size is read again because a removal has changed which layer is outermost. A radius
        // of 0.4 gives a capsule height of 1.
        const float r = GetRollSize() * colliderScaleFactor + colliderAdditionalSize;
        capsule->SetRadius(r);
        capsule->SetHeight(2.5f * r);
    }
}

// One step of growth from a gate. A gate other than the last one first adds a layer, which then
// takes the growth; staying on the same gate only feeds the existing one.
void CandyPart::UpdateRoll(ResourceTrigger& trigger) {
    engine::SceneObject* gateObject = &trigger.Owner();
    if (lastResourceTriggerGO.Get() != gateObject) {
        CreateNewRoll(trigger);
        Events::CandyLayerAdded.Call(static_cast<int>(candyRolls.size()));
    }
    Settings::CharacterSettings* settings = charSettings();
    if (GetLastRoll() != nullptr && settings != nullptr) {
        const float g = settings->rollRiseSpeed * engine::Time::FixedDeltaTime();
        // The brake rises with size and is capped at g, so growth slows to a stop but never
        // reverses. With g at 0.02 and a factor of 0.5, size 2 brakes by 0.01 and still grows by
        // 0.01, while at size 4 the brake equals g.
        const float b = std::min(GetRollSize() * riseSpeedDecreaseFactor * 0.01f, g);
        // The growth first: (size + g) - b can round below the size when b is g, and a new layer
        // would end its first step below its start and be dropped.
        ChangeRollSize(GetRollSize() + (g - b));
    }
    UpdateRollHeight();
    lastResourceTriggerGO = gateObject;
}

void CandyPart::UpdateRollHeight() {
    // One height, taken from the outermost layer, goes to all; each layer then takes off the share
    // for its own index, so inner layers rise along with the outer one.
    const float height = GetRollHeight();
    for (const auto& weak : candyRolls) {
        if (CandyRoll* roll = weak.Get()) {
            roll->SetRollHeight(height);
        }
    }
    drawnStale = true;
}

// Makes sure each mesh the layer may use has an up-to-date banded copy, built when the layer is
// created and shared by later layers with the same mesh.
void CandyPart::PrepareShapes(const CandyRoll& roll) {
    for (engine::Mesh* source : roll.meshes) {
        if (source == nullptr || source->SubMeshCount() != 1) {
            continue;  // a range would cut every sub-mesh alike: such shapes draw whole
        }
        // Must not be carried over to the next mesh: emplace_back can move the shapes and leave it
        // dangling.
        Shape* slot = nullptr;
        for (Shape& shape : shapes) {
            if (shape.source.Get() == source) {
                slot = &shape;
                break;
            }
            // The search goes on after a free place is found, since the mesh itself may sit
            // further along.
            if (slot == nullptr && !shape.source) {
                slot = &shape;  // its mesh is gone: the place is free
            }
        }
        if (slot == nullptr) {
            slot = &shapes.emplace_back();
        }
        // A changed version means the source was edited since, so its copy and bands are built
        // again.
        if (slot->source.Get() != source || slot->version != source->Version() || !slot->mesh) {
            slot->source = engine::Weak<engine::Mesh>(*source);
            slot->version = source->Version();
            Band(*source, *slot);
        }
    }
}

// Reorders a mesh's triangles from the poles to the middle and groups those of equal height into
// bands. What other layers hide tends to lie at one of these two ends, so a single index range can
// leave it out.
void CandyPart::Band(const engine::Mesh& source, Shape& out) {
    const glm::vec3 centre = source.GetBounds().center;
    const glm::vec3 extents = glm::max(source.GetBounds().extents, glm::vec3(1e-6f));
    const auto vertices = source.Vertices();
    const auto indices = source.GetTriangles(0);
    const auto at = [&](size_t k) {
        const auto index = static_cast<size_t>(indices[k]);
        return index < vertices.size() ? (vertices[index] - centre) / extents : glm::vec3(0.0f);
    };
    // A triangle's height is that of its highest corner, above or below the middle.
    struct Triangle {
        float height;
        size_t at;
    };
    std::vector<Triangle> order;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        order.push_back(
            {std::max({std::abs(at(i).y), std::abs(at(i + 1).y), std::abs(at(i + 2).y)}), i});
    }
    // The stable sort keeps triangles of equal height in their source order.
    std::stable_sort(order.begin(), order.end(),
                     [](const Triangle& a, const Triangle& b) { return a.height > b.height; });
    constexpr float kSameHeight = 1e-4f;
    std::vector<int32_t> sorted;
    sorted.reserve(order.size() * 3);
    out.bands.clear();
    for (const Triangle& t : order) {
        // Compared with the band's first triangle, not the previous one, so small steps can't add
        // up. After heights 1.0 and 0.99994, 0.99988 opens a new band: it is 0.00012 below the
        // first. Three indices go in per triangle, so first / 3 is its place in `order`.
        if (out.bands.empty() ||
            std::abs(order[static_cast<size_t>(out.bands.back().first / 3)].height - t.height) >
                kSameHeight) {
            out.bands.push_back({static_cast<int32_t>(sorted.size()), 0, {}});
        }
        Shape::Band& band = out.bands.back();
        for (size_t k = t.at; k < t.at + 3; ++k) {
            sorted.push_back(indices[k]);
            const glm::vec3 u = at(k);
            // The squared distance from the axis and the squared height are all BandHidden needs:
            // (0.6, 0.8, 0) becomes (0.36, 0.64).
            const glm::vec2 corner(u.x * u.x + u.z * u.z, u.y * u.y);
            // Corners of one ring come as one (the larger of near twins stands for both).
            bool merged = false;
            for (glm::vec2& known : band.corners) {
                if (glm::all(glm::lessThan(glm::abs(known - corner), glm::vec2(kSameHeight)))) {
                    known = glm::max(known, corner);
                    merged = true;
                    break;
                }
            }
            if (!merged) {
                band.corners.push_back(corner);
            }
        }
        band.count += 3;
    }
    // Only the copy gets the new order. The source stays as it was, since shapes are looked up by
    // its address and version.
    out.mesh = source.Clone();
    out.mesh->SetTriangles(sorted, 0, false);
}

// Finds the shape built from a source mesh; -1 also when the copy is out of date, so the caller
// leaves the drawn mesh alone.
int CandyPart::ShapeFor(const engine::Mesh* source) const {
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape& shape = shapes[i];
        if (source != nullptr && shape.source.Get() == source) {
            return shape.mesh && shape.version == source->Version() ? static_cast<int>(i) : -1;
        }
    }
    return -1;
}

// Finds the shape by its banded copy, not its source: band ranges fit only a mesh whose indices
// are in band order.
int CandyPart::ShapeOf(const engine::Mesh* drawn) const {
    for (size_t i = 0; i < shapes.size(); ++i) {
        if (drawn != nullptr && shapes[i].mesh.get() == drawn) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Tells whether one other layer's core covers the whole band; two cores that cover it only
// together don't count. Inner layers are tried as well as outer ones, since outer layers can be
// lower and have their poles inside an inner core.
bool CandyPart::BandHidden(size_t layer, const glm::vec3& bounds, const Shape::Band& band) const {
    // The nearest layers first: the one that hides a band is seldom far.
    const size_t count = seen.size();
    for (size_t step = 1; step < count; ++step) {
        for (const size_t j : {layer + step, layer - step}) {
            if (j >= count || !seen[j].known) {  // below zero wraps past the count
                continue;
            }
            const CandyRoll::Shells& outer = seen[j].shells;
            // A zero here marks a core that hides nothing, and skipping it also avoids the
            // division below. Layers off each other's centre can't be compared by this formula.
            if (glm::any(glm::lessThanEqual(outer.covered, glm::vec3(0.0f))) ||
                glm::any(glm::greaterThan(glm::abs(outer.centre - seen[layer].shells.centre),
                                          glm::vec3(1e-5f)))) {
                continue;
            }
            // A corner u (against the bounds) lies at u * bounds from the centre: inside the
            // covered ball when the sum of (u * bounds / covered)^2 stays under 1. Around the
            // axis the larger of the x and z weights stands for both.
            const glm::vec3 w = (bounds / outer.covered) * (bounds / outer.covered);
            const float around = std::max(w.x, w.z);
            bool inside = true;
            for (const glm::vec2& corner : band.corners) {
                if (around * corner.x + w.y * corner.y >= 1.0f) {
                    inside = false;
                    break;
                }
            }
            if (inside) {
                return true;
            }
        }
        // Ends once both directions have run out: with 5 layers and layer 2, after step 2.
        if (step >= layer && layer + step + 1 >= count) {
            break;
        }
    }
    return false;
}

// Picks the index range to draw: the default for the whole mesh, {0, 0} for nothing. `bounds`
// serves the test band by band, `ball` the test of a mesh that has no bands.
CandyRoll::Drawn CandyPart::VisibleBands(size_t layer, const glm::vec3& bounds,
                                         const glm::vec3& ball, int shape) const {
    if (shape < 0) {
        // Not banded: hidden whole within one core, or drawn whole.
        for (size_t j = 0; j < seen.size(); ++j) {
            if (j != layer && seen[j].known &&
                glm::all(glm::lessThanEqual(ball, seen[j].shells.covered)) &&
                glm::all(
                    glm::lessThanEqual(glm::abs(seen[j].shells.centre - seen[layer].shells.centre),
                                       glm::vec3(1e-5f)))) {
                return {0, 0};
            }
        }
        return {};
    }
    // Hidden bands run in from either end; what lies between them draws.
    const std::vector<Shape::Band>& bands = shapes[static_cast<size_t>(shape)].bands;
    size_t first = 0;
    while (first < bands.size() && BandHidden(layer, bounds, bands[first])) {
        ++first;
    }
    if (first == bands.size()) {
        return {0, 0};
    }
    size_t end = bands.size();
    // Band `first` is known to be visible, so the walk back stops before it. A hidden band between
    // visible ones is still drawn, because a renderer takes one range only.
    while (end > first + 1 && BandHidden(layer, bounds, bands[end - 1])) {
        --end;
    }
    if (first == 0 && end == bands.size()) {
        return {};
    }
    const Shape::Band& last = bands[end - 1];
    // For bands starting at 0, 30 and 90, with only the middle one visible, this gives 30 and a
    // count of 60.
    return {bands[first].first, last.first + last.count - bands[first].first};
}

// Works in two passes: the first measures all layers, the second decides what each draws. They
// can't be merged, because a layer is tested against those after it as well as before it.
void CandyPart::UpdateDrawnRolls() {
    drawnStale = false;
    // Entries match candyRolls by index; a layer that is gone keeps its place as unknown.
    seen.resize(candyRolls.size());
    for (size_t i = 0; i < candyRolls.size(); ++i) {
        CandyRoll* roll = candyRolls[i].Get();
        if (roll != nullptr) {
            // Each layer draws the banded copy of its shape (the same picture, in another order).
            if (const int shape = ShapeFor(roll->GetSourceMesh()); shape >= 0) {
                engine::Mesh* banded = shapes[static_cast<size_t>(shape)].mesh.get();
                const auto* filter = roll->Owner().GetComponent<engine::MeshFilter>();
                if (filter != nullptr && filter->SharedMesh() != banded) {
                    roll->SetDrawnMesh(banded);
                }
            }
        }
        Seen& s = seen[i];
        // Measured after the mesh swap above, since GetShells and ShapeOf look at the mesh drawn
        // now.
        s.known = roll != nullptr && roll->GetShells(s.shells);
        s.coreShape = -1;
        s.fluffShape = -1;
        if (s.known) {
            const auto* core = roll->Owner().GetComponent<engine::Renderer>();
            s.coreShape = ShapeOf(core != nullptr ? core->GetDrawMesh() : nullptr);
            const FluffyRoll* fluff = roll->GetFluffyRoll();
            const auto* shell =
                fluff != nullptr ? fluff->Owner().GetComponent<engine::Renderer>() : nullptr;
            // Without a fluff renderer the core's shape is used, just as GetShells lets the core's
            // sizes stand for the fluff's.
            s.fluffShape = shell != nullptr ? ShapeOf(shell->GetDrawMesh()) : s.coreShape;
        }
    }
    for (size_t i = 0; i < candyRolls.size(); ++i) {
        CandyRoll* roll = candyRolls[i].Get();
        if (roll == nullptr) {
            continue;
        }
        if (!seen[i].known) {
            roll->SetDrawn({}, {});
            continue;
        }
        const CandyRoll::Shells& self = seen[i].shells;
        // A surface without a depth test draws whole, since being covered wouldn't hide it.
        const CandyRoll::Drawn core =
            self.coreHideable ? VisibleBands(i, self.coreBounds, self.core, seen[i].coreShape)
                              : CandyRoll::Drawn{};
        const CandyRoll::Drawn fluff =
            self.fluffHideable ? VisibleBands(i, self.fluffBounds, self.fluff, seen[i].fluffShape)
                               : CandyRoll::Drawn{};
        roll->SetDrawn(core, fluff);
    }
}

bool CandyPart::ContainsNegativeRolls() const {
    for (auto it = candyRolls.rbegin(); it != candyRolls.rend(); ++it) {
        if (const CandyRoll* roll = it->Get(); roll && roll->GetRollType() == Impact::Negative) {
            return true;
        }
    }
    return false;
}

// Takes one gate contact between two late frames. Contacts with anything else return before the
// flag is cleared and don't use up the turn.
void CandyPart::OnTriggerStaying(engine::Collider& other) {
    if (!isFirstTrigger) {
        return;
    }
    auto* gate = other.Owner().GetComponent<ResourceTrigger>();
    if (gate == nullptr) {
        return;
    }
    // UpdateRoll calls out to event listeners, which may remove the collider; the weak reference
    // is checked again before the contact is passed on.
    const engine::Weak<engine::Collider> contact(other);
    UpdateRoll(*gate);
    if (Character* owner = GetCharacter(); owner != nullptr && contact) {
        owner->OnInteraction(*contact.Get());
    }
    isFirstTrigger = false;
}

void CandyPart::OnLateFrame() {
    CharacterPart::OnLateFrame();
    isFirstTrigger = true;
    // Before the frame is drawn, once however many growth steps it took; nothing to decide
    // where nothing is drawn.
    if (drawnStale && engine::RenderSystem::HasGpu()) {
        UpdateDrawnRolls();
    }
}

// Null when there are no layers or when the outermost no longer exists; the getters below then
// fall back to the candy's position or to zero.
CandyRoll* CandyPart::GetLastRoll() const {
    return candyRolls.empty() ? nullptr : candyRolls.back().Get();
}

glm::vec3 CandyPart::GetDrawnCenter() const {
    const CandyRoll* last = GetLastRoll();
    return last != nullptr ? last->GetDrawnCenter() : Owner().GetTransform().Position();
}

float CandyPart::GetDrawnRadius() const {
    const CandyRoll* last = GetLastRoll();
    return last != nullptr ? last->GetDrawnRadius() : 0.0f;
}

float CandyPart::GetRollSize() const {
    const CandyRoll* last = GetLastRoll();
    return last != nullptr ? last->GetRollSize() : 0.0f;
}

float CandyPart::GetRollHeight() const {
    const Settings::CharacterSettings* settings = charSettings();
    if (settings == nullptr) {
        return 0.0f;
    }
    // Linear in the size: size 2 with a rise of 0.1 and a start height of 0.5 gives 0.7.
    return GetRollSize() * settings->rollHeightRiseSpeed + settings->rollStartHeight;
}

void CandyPart::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "colliderScaleFactor", colliderScaleFactor);
    engine::Field(v, "colliderAdditionalSize", colliderAdditionalSize);
    engine::Field(v, "riseSpeedDecreaceFactor", riseSpeedDecreaseFactor);
}

}  // namespace Quoriel::Application::Entities
