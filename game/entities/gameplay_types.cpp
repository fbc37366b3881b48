/*
 * Fills the engine's type registry with the gameplay classes, then declares the partial methods of
 * Player and Girl and the states of Player and CameraMain. It is one flat list run from top to
 * bottom, with the registrations ahead of the declarations that refer to the same classes.
 */
#include "game/entities/gameplay_types.h"

#include "appframe/state_declarations.h"
#include "engine/core/type.h"
#include "game/effects/particles.h"
#include "game/entities/camera_main.h"
#include "game/entities/camera_plane.h"
#include "game/entities/candy.h"
#include "game/entities/control.h"
#include "game/entities/generation.h"
#include "game/entities/girl.h"
#include "game/entities/interactables.h"
#include "game/entities/player.h"
#include "game/settings/character_settings.h"

namespace Quoriel::Application::Entities {

void RegisterGameplayTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<Settings::CharacterSettings>();
    TypeRegistry::Register<VfxContainer>();
    TypeRegistry::Register<CharacterPart>();
    TypeRegistry::Register<Character>();
    TypeRegistry::Register<Player>();
    TypeRegistry::Register<CandyPart>();
    TypeRegistry::Register<CandyRoll>();
    TypeRegistry::Register<FluffyRoll>();
    TypeRegistry::Register<ResourceTrigger>();
    TypeRegistry::Register<Obstacle>();
    TypeRegistry::Register<LoseTrigger>();
    TypeRegistry::Register<FinishTrigger>();
    TypeRegistry::Register<FinishLineTrigger>();
    TypeRegistry::Register<DecorTrigger>();
    TypeRegistry::Register<DirtEffectTrigger>();
    TypeRegistry::Register<ToppingTrigger>();
    TypeRegistry::Register<ToppingSpawner>();
    TypeRegistry::Register<Control>();
    TypeRegistry::Register<ParticleCandy>();
    TypeRegistry::Register<CandyFliesParticles>();
    TypeRegistry::Register<ConfettyParticles>();
    TypeRegistry::Register<AnimatorRandomizer>();
    TypeRegistry::Register<Settings::Camera>();
    TypeRegistry::Register<CameraMain>();
    TypeRegistry::Register<CameraPlane>();
    TypeRegistry::Register<Hand>();
    TypeRegistry::Register<Girl>();
    // Bases stand before the classes derived from them: GenerationEntity, then GenerationBlock,
    // then Block ahead of MiddleBlock. Keep that order when adding a block type.
    TypeRegistry::Register<Generation::GenerationEntity>();
    TypeRegistry::Register<Generation::GenerationBlock>();
    TypeRegistry::Register<Generation::Block>();
    TypeRegistry::Register<Generation::StartBlock>();
    TypeRegistry::Register<Generation::MiddleBlock>();
    TypeRegistry::Register<Generation::FinishBlock>();
    // Level's direct base, GenerationBlockContainerBase, has no entry: its pure virtual checks
    // mean that it cannot be created on its own.
    TypeRegistry::Register<Generation::Level>();
    // Girl's list is the one in Girl::PartialMethods, which ties ResetAnimations to Reset and
    // UpdateAnimations to Update.
    PartialDeclarations::Declare<Player>();
    PartialDeclarations::Declare<Girl>();
    // Player::FinishRun is the state PlayFinishSequence looks for when it delivers the result.
    StateDeclarations::Declare<Player>();
    StateDeclarations::Declare<CameraMain>();
}

}  // namespace Quoriel::Application::Entities
