/*
 * Chains track blocks end to start and drives the window that keeps a level's elements awake near
 * the player. A container takes blocks through AddBlock, remembers the start and the finish among
 * them, and places each new one at the end point of the block before it; its own creation and
 * disposal are passed on to them. Level collects its elements on the first late frame that has a
 * player and advances the window on later ones. The finish block looks up its line and girl on
 * demand, and plays confetti on the finish line event while subscribed.
 */
#include "game/entities/generation.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "game/effects/particles.h"
#include "game/entities/current_level.h"
#include "game/entities/girl.h"
#include "game/entities/interactables.h"
#include "game/entities/player.h"
#include "game/events.h"
#include "game/managers/characters_manager.h"
#include "game/managers/game_settings_manager.h"

namespace Quoriel::Application::Generation {

// Blocks -----------------------------------------------------------------------------------------

void GenerationBlock::InitReferences() {
    if (isReferencesInitialized) {
        return;
    }
    // Raised before the hook runs, so an OnInitReferences that leads back here returns at once
    // instead of recursing.
    isReferencesInitialized = true;
    OnInitReferences();
}

void GenerationBlock::OnCreate() {
    GenerationEntity::OnCreate();
    InitReferences();
}

void GenerationBlock::OnEnabled() {
    GenerationEntity::OnEnabled();
    // Runs at each enabling, whereas the references are set up once.
    OnReset();
}

glm::vec3 GenerationBlock::GetEndPointPosition() {
    engine::SceneObject* end = endPoint.Get();
    // Without an end point the block's own position stands in, so the next block starts where this
    // one does.
    return end != nullptr ? end->GetTransform().Position() : GetPosition();
}

glm::vec3 GenerationBlock::GetEndPointDirection() {
    engine::SceneObject* end = endPoint.Get();
    return end != nullptr ? end->GetTransform().Forward() : Owner().GetTransform().Forward();
}

Entities::FinishLineTrigger* FinishBlock::GetFinishLineTrigger() {
    // A handle that is empty, or whose trigger has been destroyed, leads to a new search; a block
    // without a trigger therefore searches its subtree on each call.
    if (finishLineTrigger.Get() == nullptr) {
        finishLineTrigger = Owner().GetComponentInChildren<Entities::FinishLineTrigger>(true);
    }
    return finishLineTrigger.Get();
}

glm::vec3 FinishBlock::GetFinishLinePosition() {
    Entities::FinishLineTrigger* line = GetFinishLineTrigger();
    return line != nullptr ? line->GetPosition() : GetPosition();
}

Entities::Girl* FinishBlock::GetGirl() {
    if (girl.Get() == nullptr) {
        girl = Owner().GetComponentInChildren<Entities::Girl>(true);
    }
    return girl.Get();
}

// A block destroyed while still listening (a scene cleared at once) stops listening first.
FinishBlock::~FinishBlock() {
    if (subscribed_) {
        Events::PlayerReachedFinishLine -= {this, &FinishBlock::OnPlayerReachedFinishLine};
    }
}

void FinishBlock::Subscribe() {
    GenerationBlock::Subscribe();
    // The flag keeps the handler added at most once, however often Subscribe is called.
    if (!subscribed_) {
        subscribed_ = true;
        Events::PlayerReachedFinishLine += {this, &FinishBlock::OnPlayerReachedFinishLine};
    }
}

void FinishBlock::Unsubscribe() {
    GenerationBlock::Unsubscribe();
    if (subscribed_) {
        // Lowered so that a second Unsubscribe, or the destructor, does not remove the handler
        // again.
        subscribed_ = false;
        Events::PlayerReachedFinishLine -= {this, &FinishBlock::OnPlayerReachedFinishLine};
    }
}

void FinishBlock::OnPlayerReachedFinishLine() {
    if (auto* confetti = Owner().GetComponentInChildren<Entities::ConfettyParticles>(true)) {
        confetti->Play(-1.0f);
    }
}

// The container ----------------------------------------------------------------------------------

void GenerationBlockContainerBase::OnCreate() {
    GenerationEntity::OnCreate();
    for (const auto& weak : allBlocks) {
        if (GenerationBlock* block = weak.Get()) {
            block->Create();
        }
    }
}

void GenerationBlockContainerBase::OnDispose() {
    GenerationEntity::OnDispose();
    for (const auto& weak : allBlocks) {
        // Blocks already destroyed leave an empty handle in the list and are skipped.
        if (GenerationBlock* block = weak.Get()) {
            block->Dispose();
        }
    }
}

void GenerationBlockContainerBase::AddBlock(IGenerationBlock& block) {
    // A dynamic_cast to a reference throws on a mismatch, so the check comes first and a foreign
    // block is ignored. Level keeps the default TBlock, which makes the check and the cast test
    // the same type.
    if (IsBlock(block)) {
        AddBlock(dynamic_cast<GenerationBlock&>(block));
    }
}

void GenerationBlockContainerBase::AddBlock(GenerationBlock& block) {
    if (IsStartBlock(block)) {
        startBlock = &block;
    }
    if (IsFinishBlock(block)) {
        finishBlock = &block;
    }
    // Read before the block is appended; afterwards back() would be the block itself.
    GenerationBlock* previous = allBlocks.empty() ? nullptr : allBlocks.back().Get();
    if (engine::SceneObject* container = GetBlocksContainer()) {
        block.Owner().GetTransform().SetParent(&container->GetTransform(), true);
    }
    const bool known = std::any_of(allBlocks.begin(), allBlocks.end(),
                                   [&block](const auto& weak) { return weak.Get() == &block; });
    // A block added twice gets its parent and the start or finish handle refreshed, but keeps its
    // slot and placement. Going on would list it twice and, if it is the last one, chain it to its
    // own end point.
    if (known) {
        return;
    }
    allBlocks.emplace_back(&block);
    UpdateBlocksTransform(previous, block);
}

engine::SceneObject* GenerationBlockContainerBase::GetBlocksContainer() {
    return blocksContainer.Get();
}

void GenerationBlockContainerBase::SetBlocksContainer(engine::SceneObject& container) {
    blocksContainer = &container;
    container.GetTransform().SetParent(&Owner().GetTransform(), true);
}

void GenerationBlockContainerBase::UpdateBlocksTransform(GenerationBlock* previous,
                                                         GenerationBlock& next) {
    engine::Transform& t = next.Owner().GetTransform();
    if (previous == nullptr) {
        t.SetPosition(glm::vec3(0.0f));
        t.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    // Position and rotation both come from the end point, so a turned end point turns the track
    // that follows.
    t.SetPosition(previous->GetEndPointPosition());
    engine::SceneObject* end = previous->GetEndPoint();
    t.SetRotation(end != nullptr ? end->GetTransform().Rotation()
                                 : previous->Owner().GetTransform().Rotation());
}

// Goes front to back because an end point below its block moves with it. With unturned blocks
// whose end points lie 20 and 30 ahead, the second starts at 20 and the third at 50. Destroyed
// blocks are passed over, and their neighbours join up.
void GenerationBlockContainerBase::UpdateAllBlocksTransform() {
    GenerationBlock* previous = nullptr;
    for (const auto& weak : allBlocks) {
        if (GenerationBlock* block = weak.Get()) {
            UpdateBlocksTransform(previous, *block);
            previous = block;
        }
    }
}

// The level --------------------------------------------------------------------------------------

Entities::ResourceTrigger* Level::GetRandomResourceTrigger() {
    return Entities::CurrentLevel::GetRandomResourceTrigger(*this);
}

void Level::Subscribe() {
    GenerationBlockContainerBase::Subscribe();
    // Reaches the finish block too, which starts listening for the finish line here.
    SubscribeChildrenOfType<GenerationEntity>();
}

void Level::OnLateFrame() {
    GenerationBlockContainerBase::OnLateFrame();
    Entities::Player* player = Managers::CharactersManager::GetPlayer();
    if (player == nullptr) {
        return;  // no runner yet: everything stays as it is
    }
    const float z = player->GetPosition().z;
    if (!elementsWindow.IsCollected()) {
        const Settings::ElementsWindowSettings window =
            Managers::SettingsManager::settings() != nullptr
                ? Managers::SettingsManager::settings()->elementsWindow
                : Settings::ElementsWindowSettings{};
        // The distances are handed over once, at collection; later changes to the settings do not
        // reach a window already collected. Collect ends with its own Advance to this z, hence the
        // return.
        elementsWindow.Collect(Owner(), z, window.ahead, window.behind);
        return;
    }
    // For example, with 60 ahead and 10 behind, an element spanning 100 to 104 wakes at z = 40 and
    // sleeps once z is past 114.
    elementsWindow.Advance(z);
}

void Level::Unsubscribe() {
    GenerationBlockContainerBase::Unsubscribe();
    UnsubscribeChildrenOfType<GenerationEntity>();
}

}  // namespace Quoriel::Application::Generation
