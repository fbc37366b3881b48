#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "entities/node.h"
#include "game/entities/elements_window.h"

namespace Quoriel::Application::Entities {
class FinishLineTrigger;
class Girl;
class ResourceTrigger;
}  // namespace Quoriel::Application::Entities

namespace Quoriel::Application::Generation {

// The base of everything a level is built from.
class GenerationEntity : public Quoriel::Entities::Node {
    FLOSS_OBJECT(GenerationEntity, Quoriel::Entities::Node,
                 "Quoriel.Application.Generation.GenerationEntity")
};

class IGenerationBlock {
public:
    virtual ~IGenerationBlock() = default;
    virtual engine::SceneObject* GetEndPoint() = 0;
    virtual glm::vec3 GetEndPointPosition() = 0;
};

enum class BlockTurnType : int32_t { None = 0, Left = 100, Right = 200 };

// A piece of track; the next block starts at its end point, turned as the end point is.
class GenerationBlock : public GenerationEntity, public IGenerationBlock {
    FLOSS_OBJECT(GenerationBlock, GenerationEntity,
                 "Quoriel.Application.Generation.GenerationBlock")

public:
    engine::Weak<engine::SceneObject> endPoint;
    BlockTurnType turnType = BlockTurnType::None;
    bool isReferencesInitialized = false;

    void VisitFields(engine::FieldVisitor& v) override {
        Super::VisitFields(v);
        engine::Field(v, "endPoint", endPoint);
        engine::Field(v, "turnType", turnType);
    }

    void OnCreate() override;
    virtual void OnInitReferences() {}
    virtual void OnReset() {}
    glm::vec3 GetEndPointPosition() override;
    virtual glm::vec3 GetEndPointDirection();
    engine::SceneObject* GetEndPoint() override { return endPoint.Get(); }
    virtual BlockTurnType GetTurnType() { return turnType; }
    void OnEnabled() override;

    void InitReferences();
};

class Block : public GenerationBlock {
    FLOSS_OBJECT(Block, GenerationBlock, "Quoriel.Application.Generation.Block")
};

class StartBlock final : public GenerationBlock {
    FLOSS_OBJECT(StartBlock, GenerationBlock, "Quoriel.Application.Generation.StartBlock")
};

class MiddleBlock final : public Block {
    FLOSS_OBJECT(MiddleBlock, Block, "Quoriel.Application.Generation.MiddleBlock")
};

// The last block: the finish line, the girl who judges the candy and the confetti that greets
// the runner.
class FinishBlock final : public GenerationBlock {
    FLOSS_OBJECT(FinishBlock, GenerationBlock, "Quoriel.Application.Generation.FinishBlock")

public:
    ~FinishBlock() override;
    Entities::FinishLineTrigger* GetFinishLineTrigger();
    glm::vec3 GetFinishLinePosition();
    Entities::Girl* GetGirl();

    void Subscribe() override;
    void Unsubscribe() override;

private:
    void OnPlayerReachedFinishLine();

    engine::Weak<Entities::FinishLineTrigger> finishLineTrigger;
    engine::Weak<Entities::Girl> girl;
    bool subscribed_ = false;
};

class IGenerationBlockContainer {
public:
    virtual ~IGenerationBlockContainer() = default;
    virtual void AddBlock(IGenerationBlock& block) = 0;
};

// Blocks chained end to start under one container. The chaining is done when levels are
// authored; the running game only creates and disposes the blocks with the container.
class GenerationBlockContainerBase : public GenerationEntity, public IGenerationBlockContainer {
    FLOSS_OBJECT(GenerationBlockContainerBase, GenerationEntity,
                 "Quoriel.Application.Generation.GenerationBlockContainer")

public:
    engine::Weak<engine::SceneObject> blocksContainer;
    engine::Weak<GenerationBlock> startBlock;
    engine::Weak<GenerationBlock> finishBlock;
    // Pooled: the next level copied takes the room the last one left.
    engine::PooledVector<engine::Weak<GenerationBlock>> allBlocks;

    void VisitFields(engine::FieldVisitor& v) override {
        Super::VisitFields(v);
        engine::Field(v, "blocksContainer", blocksContainer);
        engine::Field(v, "startBlock", startBlock);
        engine::Field(v, "finishBlock", finishBlock);
        engine::Field(v, "allBlocks", allBlocks);
    }

    void OnCreate() override;
    void OnDispose() override;
    void AddBlock(IGenerationBlock& block) override;
    virtual void AddBlock(GenerationBlock& block);
    virtual int GetBlocksCount() const { return static_cast<int>(allBlocks.size()); }
    virtual engine::SceneObject* GetBlocksContainer();
    virtual void SetBlocksContainer(engine::SceneObject& container);
    virtual void UpdateBlocksTransform(GenerationBlock* previous, GenerationBlock& next);
    virtual void UpdateAllBlocksTransform();
    const engine::PooledVector<engine::Weak<GenerationBlock>>& GetAllBlocks() const {
        return allBlocks;
    }

protected:
    virtual bool IsStartBlock(const GenerationBlock& block) const = 0;
    virtual bool IsFinishBlock(const GenerationBlock& block) const = 0;
    virtual bool IsBlock(const IGenerationBlock& block) const = 0;
};

template <class TStartBlock, class TFinishBlock, class TBlock = GenerationBlock>
class GenerationBlockContainer : public GenerationBlockContainerBase {
public:
    TStartBlock* GetStartBlock() { return static_cast<TStartBlock*>(startBlock.Get()); }
    TFinishBlock* GetFinishBlock() { return static_cast<TFinishBlock*>(finishBlock.Get()); }

protected:
    bool IsStartBlock(const GenerationBlock& block) const override {
        return dynamic_cast<const TStartBlock*>(&block) != nullptr;
    }
    bool IsFinishBlock(const GenerationBlock& block) const override {
        return dynamic_cast<const TFinishBlock*>(&block) != nullptr;
    }
    bool IsBlock(const IGenerationBlock& block) const override {
        return dynamic_cast<const TBlock*>(&block) != nullptr;
    }
};

// A level: a start block, middle blocks and a finish block, with everything placed on them.
class Level final : public GenerationBlockContainer<StartBlock, FinishBlock> {
    FLOSS_OBJECT(Level, GenerationBlockContainerBase, "Quoriel.Application.Generation.Level")

public:
    // A random positive gate of the level, the first gate in hierarchy order left out; none
    // when there is no such gate. Formerly GetRandomRecourceTrigger.
    Entities::ResourceTrigger* GetRandomResourceTrigger();

    void Subscribe() override;
    void Unsubscribe() override;
    // Keeps the elements awake only near the runner (the settings' elementsWindow).
    void OnLateFrame() override;

    const Entities::ElementsWindow& GetElementsWindow() const { return elementsWindow; }

private:
    Entities::ElementsWindow elementsWindow;
};

}  // namespace Quoriel::Application::Generation
