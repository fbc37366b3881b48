#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/fields.h"
#include "engine/physics/capsule_collider.h"
#include "engine/render/mesh.h"
#include "game/effects/material_property_block_helper.h"
#include "game/entities/character.h"
#include "game/entities/interactables.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace Quoriel::Application::Settings {
class CharacterSettings;
}

namespace Quoriel::Application::Entities {

// The fluff shell of a candy layer: the two fluff colours go into its property block.
class FluffyRoll : public MaterialPropertyBlockHelper {
    FLOSS_OBJECT(FluffyRoll, MaterialPropertyBlockHelper, "Quoriel.Application.Entities.FluffyRoll")

public:
    virtual void SetFluffyColors(const engine::Color& primary, const engine::Color& secondary);
};

// One layer of candy floss, pooled; all layers share the candy's centre.
class CandyRoll : public Element, public Quoriel::Entities::IPoolable {
    FLOSS_OBJECT(CandyRoll, Element, "Quoriel.Application.Entities.CandyRoll")

public:
    float heightDecreasePerSegment = 0.015f;  // stored as heightDecreacePerSegment
    float startScaleDecrease = 0.1f;
    std::vector<engine::Mesh*> meshes;
    int32_t startElements = 24;  // copies the pool makes at start-up

    virtual void Init(int index, float startSize, ResourceTrigger& resourceTrigger);
    virtual void SetRollSize(float size);
    virtual void SetRollHeight(float height);
    virtual void SetRollColor(const engine::Color& color);
    virtual void SetFluffyColors(const engine::Color& primary, const engine::Color& secondary);
    virtual void SetRollTexture(engine::Texture* texture);
    virtual float GetStartSize() const { return startSize; }
    virtual float GetRollSize() const { return currentSize; }
    virtual float GetRollHeight() const;
    // The ball the layer draws (its fluff shell when it has one): the world centre and the
    // largest half-size along its own axes, whichever way it is turned.
    glm::vec3 GetDrawnCenter() const;
    float GetDrawnRadius() const;
    // Sticks `item` onto the drawn surface where it touched (the point pushed out or in along
    // the line from the centre) and keeps it there: it goes with the layer and keeps the size it
    // had against the candy while the layer grows.
    void Stick(Quoriel::Entities::Node& item);
    // Hands what is stuck on this layer to `to`, or destroys it when there is none.
    void MoveStuckTo(CandyRoll* to);

    Impact GetRollType() const { return rollType; }
    const ResourceTrigger::ResourceData& GetResourceData() const { return resourceData; }
    // The look the layer keeps (the start layer's comes from the settings, not its gate).
    void SetResourceData(const ResourceTrigger::ResourceData& data) { resourceData = data; }
    int GetIndex() const { return index; }
    FluffyRoll* GetFluffyRoll() const { return fluffyRoll.Get(); }

    // The layer's surfaces in the candy's space, as balls around a shared centre: the half-sizes
    // of what holds its core and its fluff shell, of their meshes' bounds (the scale a vertex's
    // place against its bounds takes) and of what its core (drawn opaque) is sure to cover, zero
    // when it covers nothing. False when the layer cannot tell (turned against the candy, no
    // mesh): it is then always drawn and hides nothing.
    struct Shells {
        glm::vec3 centre{0.0f};
        glm::vec3 core{0.0f};
        glm::vec3 fluff{0.0f};
        glm::vec3 coreBounds{0.0f};
        glm::vec3 fluffBounds{0.0f};
        glm::vec3 covered{0.0f};
        bool fluffHideable = false;  // the shell is depth tested, so a core in front hides it
        bool coreHideable = false;
    };
    bool GetShells(Shells& out) const;
    // Which indices of the core's and the fluff shell's mesh draw: `count` from `first`, all of
    // them for a count below zero, none for 0. A layer taken from the pool draws all of both.
    struct Drawn {
        int32_t first = 0;
        int32_t count = -1;
    };
    void SetDrawn(Drawn core, Drawn fluff);
    Drawn GetCoreDrawn() const;
    Drawn GetFluffDrawn() const;
    // Whether any of the core or the fluff shell draws.
    bool IsCoreDrawn() const { return GetCoreDrawn().count != 0; }
    bool IsFluffDrawn() const { return GetFluffDrawn().count != 0; }
    // The mesh the core and the fluff shell draw (the candy gives them its banded copy of the
    // layer's shape).
    void SetDrawnMesh(engine::Mesh* mesh);
    engine::Mesh* GetSourceMesh() const;

    int GetPoolStartElementsCount() const override { return startElements; }
    // Makes what a layer's first use would make (its shell's material instance, the property
    // blocks and their values), so that taking a layer from the pool during play allocates
    // nothing.
    void OnObjectCreated() override;
    // A layer going back to its pool takes nothing stuck on it along.
    void OnDispose() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    struct Stuck {
        engine::Weak<Quoriel::Entities::Node> item;
        glm::vec3 scale{1.0f};  // its scale against the candy, whatever the layer's
    };

    void FindParts();
    void KeepStuckScale();

    int32_t index = 0;
    float startSize = 0.0f;
    float currentSize = 0.0f;
    Impact rollType = Impact::Positive;
    ResourceTrigger::ResourceData resourceData;
    engine::Weak<FluffyRoll> fluffyRoll;
    engine::Weak<MaterialPropertyBlockHelper> mpBlock;
    std::vector<Stuck> stuck;

    // How a mesh sits in its bounds' ball: the part of it that its faces surely cover (convex
    // shapes) and how far out its vertices reach, kept for the mesh last asked about.
    struct MeshFit {
        const engine::Mesh* mesh = nullptr;
        float inside = 0.0f;
        float outside = 1.0f;
    };
    static void Fit(const engine::Mesh& mesh, MeshFit& fit);
    mutable MeshFit coreFit;
    mutable MeshFit fluffFit;
};

// The candy on the stick: an ordered list of layers, innermost first. Every gate it enters
// starts a new outer layer, which grows (at most once per frame) while the candy stays inside.
class CandyPart : public CharacterPart {
    FLOSS_OBJECT(CandyPart, CharacterPart, "Quoriel.Application.Entities.CandyPart")

public:
    float colliderScaleFactor = 2.3f;
    float colliderAdditionalSize = 0.2f;
    float riseSpeedDecreaseFactor = 0.01f;  // stored as riseSpeedDecreaceFactor

    void OnObjectCreated() override;
    void OnReset() override;
    void OnTriggerStaying(engine::Collider& other) override;
    virtual void CreateStartRoll();
    virtual void CreateNewRoll(ResourceTrigger& trigger);
    // Sticks a picked-up item on the outermost layer (on the candy while it has none).
    void StickOnSurface(Quoriel::Entities::Node& item);
    virtual void ChangeRollSize(float newSize);
    virtual void UpdateRoll(ResourceTrigger& trigger);
    virtual void UpdateRollHeight();
    virtual bool ContainsNegativeRolls() const;
    void OnLateFrame() override;
    // Draws only what can be seen of the layers: the bands of a layer's core or fluff shell that
    // lie wholly within the opaque core of another layer are hidden by it, whatever the camera's
    // place outside the candy (inner layers stand taller, so an inner core hides an outer
    // layer's ends and an outer core an inner layer's middle); each layer draws the one range of
    // bands between. Decided in the late frame after a layer was added, grew or went, and only
    // where frames are drawn: with every layer weighed against every other, deciding at each
    // growth step cost a long level's candy more than its play.
    void UpdateDrawnRolls();

    // The outermost layer; none while the candy has no layer or its outermost one is gone.
    CandyRoll* GetLastRoll() const;
    float GetRollSize() const;
    float GetRollHeight() const;
    int GetRollsCount() const { return static_cast<int>(candyRolls.size()); }
    // The candy as drawn (its outermost layer): the centre and the radius; the candy's place
    // and 0 while it has no layer.
    glm::vec3 GetDrawnCenter() const;
    float GetDrawnRadius() const;
    CandyRoll* GetRoll(int i) const { return candyRolls[static_cast<size_t>(i)].Get(); }
    engine::CapsuleCollider* GetCapsuleCollider() const { return capsuleCollider.Get(); }

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    Settings::CharacterSettings* charSettings() const;

    engine::Weak<engine::SceneObject> lastResourceTriggerGO;
    engine::Weak<engine::CapsuleCollider> capsuleCollider;
    std::vector<engine::Weak<CandyRoll>> candyRolls;

    // A layer shape with its triangles ordered from the poles to the middle in bands of the same
    // height: what one layer's core hides of another is a run of bands at the start or the end
    // of that list, so what shows is one range of it. Both sides of a band (above and below the
    // middle) lie together, the layers being as tall below their centre as above.
    struct Shape {
        struct Band {
            int32_t first = 0;
            int32_t count = 0;
            // Its corners against the bounds (a corner's place over the half-size on each
            // axis): the squared distance from the axis and the squared height, x^2 + z^2 and y^2.
            std::vector<glm::vec2> corners;
        };
        engine::Weak<engine::Mesh> source;
        uint32_t version = 0;
        std::unique_ptr<engine::Mesh> mesh;
        std::vector<Band> bands;
    };
    // The banded copy of every shape the layers take, made before the first layer is.
    void PrepareShapes(const CandyRoll& roll);
    static void Band(const engine::Mesh& source, Shape& out);
    int ShapeFor(const engine::Mesh* source) const;  // the shape made from `source`
    int ShapeOf(const engine::Mesh* drawn) const;    // the shape whose banded copy is `drawn`
    std::vector<Shape> shapes;

    struct Seen {
        CandyRoll::Shells shells;
        int coreShape = -1;  // in `shapes`, -1 when the part draws no banded shape
        int fluffShape = -1;
        bool known = false;
    };
    // The range of a part's bands that no other layer's core hides.
    CandyRoll::Drawn VisibleBands(size_t layer, const glm::vec3& bounds, const glm::vec3& ball,
                                  int shape) const;
    bool BandHidden(size_t layer, const glm::vec3& bounds, const Shape::Band& band) const;
    std::vector<Seen> seen;  // per layer, while deciding what draws
    bool isFirstTrigger = true;
    bool drawnStale = false;  // the layers changed since UpdateDrawnRolls
};

}  // namespace Quoriel::Application::Entities
