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
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "framework/managers/pools_manager.h"
#include "game/effects/fluff_shader.h"
#include "game/entities/current_level.h"
#include "game/events.h"
#include "game/settings/character_settings.h"

namespace Quoriel::Application::Entities {

namespace {
constexpr size_t kReservedRolls = 64;
constexpr size_t kReservedStuck = 8;  // toppings on one layer
}  // namespace

// Fluff shell ------------------------------------------------------------------------------------

void FluffyRoll::SetFluffyColors(const engine::Color& primary, const engine::Color& secondary) {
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
    mpBlock = Owner().GetComponent<MaterialPropertyBlockHelper>();
    fluffyRoll = Owner().GetComponentInChildren<FluffyRoll>(true);
}

void CandyRoll::OnObjectCreated() {
    Element::OnObjectCreated();
    // Toppings become children during play: room for them beside the fluff shell.
    stuck.reserve(kReservedStuck);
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

void CandyRoll::Init(int newIndex, float newStartSize, ResourceTrigger& resourceTrigger) {
    index = newIndex;
    startSize = newStartSize;
    currentSize = newStartSize;
    rollType = resourceTrigger.impactType;
    resourceData = resourceTrigger.resourceData;
    FindParts();
    SetDrawn(true, true);
    SetFluffyColors(resourceData.fluffyPrimaryColor, resourceData.fluffySecondaryColor);
    SetRollTexture(resourceData.texture);
    if (!meshes.empty()) {
        engine::Mesh* mesh = meshes[static_cast<size_t>(index) % meshes.size()];
        if (auto* filter = Owner().GetComponent<engine::MeshFilter>()) {
            filter->SetSharedMesh(mesh);
        }
        if (FluffyRoll* fluff = fluffyRoll.Get()) {
            if (auto* filter = fluff->Owner().GetComponent<engine::MeshFilter>()) {
                filter->SetSharedMesh(mesh);
            }
        }
    }
    if (FluffyRoll* fluff = fluffyRoll.Get()) {
        if (auto* renderer = fluff->Owner().GetComponent<engine::Renderer>()) {
            // Outer layers draw after inner ones.
            if (engine::Material* material = renderer->GetMaterial()) {
                material->SetRenderQueue(3000 + index);
            }
        }
    }
}

void CandyRoll::SetRollSize(float size) {
    currentSize = size;
    float drawn = size;
    if (index >= 1) {
        drawn = size - std::max(0.0f, startScaleDecrease - (size - startSize));
    }
    SetScale(drawn, GetScaleY(), drawn);
    KeepStuckScale();
}

void CandyRoll::SetRollHeight(float height) {
    float h = height - heightDecreasePerSegment * static_cast<float>(index);
    if (index >= 1) {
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
    const glm::vec3 half = mesh->GetBounds().extents * renderer->GetTransform().LossyScale();
    return std::max(std::abs(half.x), std::max(std::abs(half.y), std::abs(half.z)));
}

namespace {
bool Unturned(const engine::Transform& t) {
    return std::abs(std::abs(t.LocalRotation().w) - 1.0f) < 1e-6f;
}

// Whether every slot of `renderer` draws opaque, so that its surface hides what lies behind it.
bool DrawsOpaque(const engine::Renderer& renderer) {
    if (renderer.GetDrawKind() != engine::Renderer::DrawKind::Mesh ||
        renderer.GetShadowCastingMode() == engine::ShadowCastingMode::ShadowsOnly) {
        return false;
    }
    for (int slot = 0; slot < std::max(renderer.MaterialCount(), 1); ++slot) {
        const engine::Material* material = renderer.MaterialAt(slot);
        if (material == nullptr ||
            material->RenderQueue() >= engine::RenderQueue::kTransparentQueueStart) {
            return false;
        }
    }
    return true;
}
}  // namespace

void CandyRoll::Fit(const engine::Mesh& mesh, MeshFit& fit) {
    if (fit.mesh == &mesh) {
        return;
    }
    fit = {&mesh, 0.0f, 0.0f};
    const glm::vec3 centre = mesh.GetBounds().center;
    const glm::vec3 extents = glm::max(mesh.GetBounds().extents, glm::vec3(1e-6f));
    const auto vertices = mesh.Vertices();
    for (const glm::vec3& v : vertices) {
        fit.outside = std::max(fit.outside, glm::length((v - centre) / extents));
    }
    // Each face's plane keeps the ball of `inside` times the extents within it: its distance
    // from the centre against how far that ball reaches towards it.
    const auto indices = mesh.Indices();
    float inside = indices.size() >= 3 ? 1.0f : 0.0f;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const auto at = [&](size_t k) {
            const auto index = static_cast<size_t>(indices[k]);
            return index < vertices.size() ? vertices[index] : centre;
        };
        const glm::vec3 a = at(i);
        const glm::vec3 normal = glm::cross(at(i + 1) - a, at(i + 2) - a);
        const float area = glm::length(normal);
        if (area < 1e-12f) {
            continue;  // a pole's sliver covers nothing
        }
        const glm::vec3 n = normal / area;
        const float reach = glm::length(extents * n);
        inside = std::min(inside, std::abs(glm::dot(n, a - centre)) / reach);
    }
    fit.inside = inside;
}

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
    out.centre = own.LocalPosition() + own.LocalScale() * bounds.center;
    out.core = bounds.extents * scale * coreFit.outside;
    out.covered =
        DrawsOpaque(*core) ? bounds.extents * scale * coreFit.inside * kMargin : glm::vec3(0.0f);
    out.fluff = out.core;  // none: the core stands for it
    if (const FluffyRoll* fluff = fluffyRoll.Get()) {
        const engine::Renderer* renderer = fluff->Owner().GetComponent<engine::Renderer>();
        const engine::Mesh* mesh = renderer != nullptr ? renderer->GetDrawMesh() : nullptr;
        const engine::Transform& shell = fluff->GetTransform();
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
        out.fluff =
            mesh->GetBounds().extents * scale * glm::abs(shell.LocalScale()) * fluffFit.outside;
    }
    return true;
}

void CandyRoll::SetDrawn(bool core, bool fluff) {
    if (auto* renderer = Owner().GetComponent<engine::Renderer>()) {
        renderer->SetEnabled(core);
    }
    if (FluffyRoll* shell = fluffyRoll.Get()) {
        if (auto* renderer = shell->Owner().GetComponent<engine::Renderer>()) {
            renderer->SetEnabled(fluff);
        }
    }
}

bool CandyRoll::IsCoreDrawn() const {
    const auto* renderer = Owner().GetComponent<engine::Renderer>();
    return renderer != nullptr && renderer->Enabled();
}

bool CandyRoll::IsFluffDrawn() const {
    const FluffyRoll* shell = fluffyRoll.Get();
    const auto* renderer =
        shell != nullptr ? shell->Owner().GetComponent<engine::Renderer>() : nullptr;
    return renderer != nullptr && renderer->Enabled();
}

void CandyRoll::Stick(Quoriel::Entities::Node& item) {
    engine::Transform& own = GetTransform();
    engine::Transform& placed = item.GetTransform();
    const glm::vec3 touched = placed.Position();
    placed.SetParent(&own, true);
    // In the drawn mesh's own space the surface is its bounds' ellipsoid.
    const engine::Renderer* renderer = DrawnRenderer(*this, fluffyRoll.Get());
    const engine::Mesh* mesh = renderer != nullptr ? renderer->GetDrawMesh() : nullptr;
    if (mesh != nullptr) {
        const engine::Transform& drawn = renderer->GetTransform();
        const glm::vec3 center = mesh->GetBounds().center;
        const glm::vec3 extents = glm::max(mesh->GetBounds().extents, glm::vec3(1e-4f));
        glm::vec3 along = (drawn.InverseTransformPoint(touched) - center) / extents;
        const float length = glm::length(along);
        along = length > 1e-4f ? along / length : glm::vec3(0.0f, 1.0f, 0.0f);
        placed.SetPosition(drawn.TransformPoint(center + along * extents));
    }
    const glm::vec3 layerScale = own.LocalScale();
    stuck.push_back(
        {engine::Weak<Quoriel::Entities::Node>(item), placed.LocalScale() * layerScale});
}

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

void CandyRoll::KeepStuckScale() {
    const glm::vec3 layerScale = glm::max(glm::abs(GetTransform().LocalScale()), glm::vec3(1e-4f));
    for (const Stuck& entry : stuck) {
        if (Quoriel::Entities::Node* item = entry.item.Get()) {
            item->GetTransform().SetLocalScale(entry.scale / layerScale);
        }
    }
}

void CandyRoll::OnDispose() {
    Element::OnDispose();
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
    engine::Field(v, "heightDecreacePerSegment", heightDecreasePerSegment);
    engine::Field(v, "startScaleDecrease", startScaleDecrease);
    engine::Field(v, "meshes", meshes);
    engine::Field(v, "startElements", startElements);
}

// Candy ------------------------------------------------------------------------------------------

void CandyPart::OnObjectCreated() {
    CharacterPart::OnObjectCreated();
    capsuleCollider = dynamic_cast<engine::CapsuleCollider*>(collider.Get());
    candyRolls.reserve(kReservedRolls);
    seen.reserve(kReservedRolls);
    // Layers and the toppings that stick become children during play.
    GetTransform().ReserveChildren(kReservedRolls + 32);
}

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
    lastResourceTriggerGO = nullptr;
    isFirstTrigger = true;
    CreateStartRoll();
}

void CandyPart::CreateStartRoll() {
    ResourceTrigger* gate = CurrentLevel::GetRandomResourceTrigger();
    Settings::CharacterSettings* settings = charSettings();
    if (gate == nullptr || settings == nullptr) {
        return;  // a level without a positive gate to lend its impact has no start layer
    }
    CreateNewRoll(*gate);
    ChangeRollSize(settings->rollStartSize);
    UpdateRollHeight();
    // The gate lends only its impact: the look is the settings', kept in the layer's data too so
    // that what reads the layer's colours (the spray) matches what is drawn.
    CandyRoll* start = GetLastRoll();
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
    const float startSize = GetRollSize();
    roll.Init(static_cast<int>(candyRolls.size()), startSize, trigger);
    roll.SetParent(this, false);
    roll.SetLocalPosition(glm::vec3(0.0f));
    roll.SetLocalRotation(glm::vec3(0.0f));
    candyRolls.emplace_back(roll);
    UpdateRollHeight();
}

void CandyPart::StickOnSurface(Quoriel::Entities::Node& item) {
    if (CandyRoll* last = GetLastRoll()) {
        last->Stick(item);
    } else {
        item.SetParent(this, true);
    }
}

void CandyPart::ChangeRollSize(float newSize) {
    CandyRoll* last = GetLastRoll();
    if (last == nullptr) {
        return;
    }
    if (newSize < last->GetStartSize()) {
        candyRolls.pop_back();
        // What stuck on the layer stays on the candy, on the layer now outermost.
        last->MoveStuckTo(GetLastRoll());
        last->Dispose();
    } else {
        last->SetRollSize(newSize);
    }
    UpdateDrawnRolls();
    if (engine::CapsuleCollider* capsule = capsuleCollider.Get()) {
        const float r = GetRollSize() * colliderScaleFactor + colliderAdditionalSize;
        capsule->SetRadius(r);
        capsule->SetHeight(2.5f * r);
    }
}

void CandyPart::UpdateRoll(ResourceTrigger& trigger) {
    engine::SceneObject* gateObject = &trigger.Owner();
    if (lastResourceTriggerGO.Get() != gateObject) {
        CreateNewRoll(trigger);
        Events::CandyLayerAdded.Call(static_cast<int>(candyRolls.size()));
    }
    Settings::CharacterSettings* settings = charSettings();
    if (GetLastRoll() != nullptr && settings != nullptr) {
        const float g = settings->rollRiseSpeed * engine::Time::FixedDeltaTime();
        const float b = std::min(GetRollSize() * riseSpeedDecreaseFactor * 0.01f, g);
        // The growth first: (size + g) - b can round below the size when b is g, and a new layer
        // would end its first step below its start and be dropped.
        ChangeRollSize(GetRollSize() + (g - b));
    }
    UpdateRollHeight();
    lastResourceTriggerGO = gateObject;
}

void CandyPart::UpdateRollHeight() {
    const float height = GetRollHeight();
    for (const auto& weak : candyRolls) {
        if (CandyRoll* roll = weak.Get()) {
            roll->SetRollHeight(height);
        }
    }
    UpdateDrawnRolls();
}

void CandyPart::UpdateDrawnRolls() {
    seen.resize(candyRolls.size());
    for (size_t i = 0; i < candyRolls.size(); ++i) {
        const CandyRoll* roll = candyRolls[i].Get();
        seen[i].known = roll != nullptr && roll->GetShells(seen[i].shells);
    }
    const auto within = [](const glm::vec3& inner, const glm::vec3& outer) {
        return glm::all(glm::lessThanEqual(inner, outer));
    };
    for (size_t i = 0; i < candyRolls.size(); ++i) {
        CandyRoll* roll = candyRolls[i].Get();
        if (roll == nullptr) {
            continue;
        }
        bool coreHidden = false;
        bool fluffHidden = false;
        if (seen[i].known) {
            const CandyRoll::Shells& self = seen[i].shells;
            for (size_t j = i + 1; j < candyRolls.size() && !(coreHidden && fluffHidden); ++j) {
                const CandyRoll::Shells& outer = seen[j].shells;
                if (!seen[j].known ||
                    glm::any(
                        glm::greaterThan(glm::abs(outer.centre - self.centre), glm::vec3(1e-5f)))) {
                    continue;
                }
                coreHidden = coreHidden || within(self.core, outer.covered);
                fluffHidden = fluffHidden || within(self.fluff, outer.covered);
            }
        }
        roll->SetDrawn(!coreHidden, !fluffHidden);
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

void CandyPart::OnTriggerStaying(engine::Collider& other) {
    if (!isFirstTrigger) {
        return;
    }
    auto* gate = other.Owner().GetComponent<ResourceTrigger>();
    if (gate == nullptr) {
        return;
    }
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
}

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
    return GetRollSize() * settings->rollHeightRiseSpeed + settings->rollStartHeight;
}

void CandyPart::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "colliderScaleFactor", colliderScaleFactor);
    engine::Field(v, "colliderAdditionalSize", colliderAdditionalSize);
    engine::Field(v, "riseSpeedDecreaceFactor", riseSpeedDecreaseFactor);
}

}  // namespace Quoriel::Application::Entities
