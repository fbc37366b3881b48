/*
 * Drives the camera in two layers that do not disturb each other: OnLateFrame moves the outer rig
 * after the runner, and state changes place the inner node relative to that rig. Global state
 * handlers and events lead to ChangeState, which records the state and has ApplyState set or tween
 * the matching placement. Settings and player are looked up afresh at each use, so while either is
 * missing the rig stops following. Subscribe and Unsubscribe share a flag with the destructor, so
 * the event handlers are removed once.
 */
#include "game/entities/camera_main.h"

#include <algorithm>

#include "appframe/base_global_state_machine.h"
#include "appframe/events.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/tween/ease.h"
#include "framework/managers/settings_manager.h"
#include "game/entities/candy.h"
#include "game/entities/current_level.h"
#include "game/entities/player.h"
#include "game/events.h"
#include "game/managers/characters_manager.h"

namespace Quoriel::Application::Entities {

std::span<const Quoriel::Attributes::StateHandler> CameraMain::StateHandlers() {
    // Static storage keeps the table alive behind the returned span.
    static constexpr Quoriel::Attributes::StateHandler handlers[] = {
        FLOSS_GLOBAL_STATE_HANDLER(CameraMain, GlobalStateMenuEnter),
        FLOSS_GLOBAL_STATE_HANDLER(CameraMain, GlobalStateGameEnter),
        FLOSS_GLOBAL_STATE_HANDLER(CameraMain, GlobalStateFinishEnter),
    };
    return handlers;
}

Settings::Camera* CameraMain::cameraSettings() {
    // Looked up without the registry's error: a scene without the asset just does not move.
    for (const auto& [name, settings] : Quoriel::Managers::SettingsManager::GetSettings()) {
        // The first entry of this type wins; a null entry or one of another type casts to null and
        // is passed over.
        if (auto* found = dynamic_cast<Settings::Camera*>(settings)) {
            return found;
        }
    }
    return nullptr;
}

Player* CameraMain::player() {
    return Managers::CharactersManager::GetPlayer();
}

engine::Camera* CameraMain::GetCamera() const {
    Quoriel::Entities::Node* inner = camera.Get();
    // The base class answers only when no inner node is set. With one set, the result of its
    // component lookup is returned as it is.
    return inner != nullptr ? inner->Owner().GetComponent<engine::Camera>()
                            : Quoriel::Entities::Camera::GetCamera();
}

// A camera destroyed while still listening (a scene cleared at once) stops listening first.
CameraMain::~CameraMain() {
    // The list must match the one in Subscribe: a handler left behind would keep a pointer to a
    // destroyed camera.
    if (subscribed_) {
        Quoriel::Events::PreReset -= {this, &CameraMain::OnPreReset};
        Quoriel::Events::PostReset -= {this, &CameraMain::OnPostReset};
        Events::SettingsChanged -= {this, &CameraMain::OnSettingsChanged};
        Events::PlayerReachedFinishLine -= {this, &CameraMain::OnPlayerReachedFinishLine};
    }
}

void CameraMain::Subscribe() {
    // The base class is called each time, before the flag is tested; the flag guards only the four
    // handlers added here.
    Quoriel::Entities::Camera::Subscribe();
    if (subscribed_) {
        return;
    }
    subscribed_ = true;
    Quoriel::Events::PreReset += {this, &CameraMain::OnPreReset};
    Quoriel::Events::PostReset += {this, &CameraMain::OnPostReset};
    Events::SettingsChanged += {this, &CameraMain::OnSettingsChanged};
    Events::PlayerReachedFinishLine += {this, &CameraMain::OnPlayerReachedFinishLine};
}

void CameraMain::Unsubscribe() {
    Quoriel::Entities::Camera::Unsubscribe();
    if (!subscribed_) {
        return;
    }
    subscribed_ = false;
    Quoriel::Events::PreReset -= {this, &CameraMain::OnPreReset};
    Quoriel::Events::PostReset -= {this, &CameraMain::OnPostReset};
    Events::SettingsChanged -= {this, &CameraMain::OnSettingsChanged};
    Events::PlayerReachedFinishLine -= {this, &CameraMain::OnPlayerReachedFinishLine};
}

void CameraMain::GlobalStateMenuEnter() {
    ChangeState(StateKind::Menu);
}

void CameraMain::GlobalStateGameEnter() {
    ChangeState(StateKind::Game);
}

void CameraMain::GlobalStateFinishEnter() {
    // The result is read once, on entering, so the level's success must be settled by then.
    ChangeState(CurrentLevel::IsSucceed() ? StateKind::Finish : StateKind::Lose);
}

void CameraMain::OnPreReset() {
    if (Quoriel::Entities::Node* inner = camera.Get()) {
        // A tween left running would go on moving the node away from the menu placement that
        // OnPostReset sets at once.
        inner->StopTweens(false, false);
    }
}

void CameraMain::OnPostReset() {
    // Forced because the camera may already be in Menu, and the rig must still go back to the
    // origin.
    ChangeState(StateKind::Menu, true);
}

void CameraMain::OnSettingsChanged() {
    // Without a tween, so changed settings show immediately in the current state.
    ApplyState(false);
}

void CameraMain::OnPlayerReachedFinishLine() {
    ChangeState(StateKind::FinishLine);
}

void CameraMain::ChangeState(StateKind next, bool force) {
    if (next == state && !force) {
        return;
    }
    // Stored before ApplyState runs, since that reads the state to pick the placement.
    state = next;
    if (state == StateKind::Menu) {
        SetPosition(glm::vec3(0.0f));
    }
    ApplyState(state != StateKind::Menu);
}

void CameraMain::ApplyState(bool tween) {
    const Settings::Camera* settings = cameraSettings();
    // The state has already changed by now, so a later SettingsChanged can still apply its
    // placement once settings exist.
    if (settings == nullptr) {
        return;
    }
    const Settings::CameraParametersTween* placement = nullptr;
    switch (state) {
        case StateKind::None:
            return;
        case StateKind::Menu:
            // The menu is placed at once, whatever `tween` says.
            SetCameraParameters(settings->menu);
            return;
        case StateKind::Game:
            placement = &settings->game;
            break;
        case StateKind::FinishLine:
            placement = &settings->finishLine;
            break;
        case StateKind::Finish:
            placement = &settings->finish;
            break;
        case StateKind::Lose:
            placement = &settings->lose;
            break;
    }
    if (tween) {
        TweenCameraParameters(*placement);
    } else {
        SetCameraParameters(*placement);
    }
}

void CameraMain::SetCameraParameters(const Settings::CameraParameters& parameters) {
    if (Quoriel::Entities::Node* inner = camera.Get()) {
        inner->SetLocalPosition(parameters.position);
        inner->Owner().GetTransform().SetLocalEulerAngles(parameters.rotation);
    }
}

void CameraMain::TweenCameraParameters(const Settings::CameraParametersTween& parameters) {
    Quoriel::Entities::Node* inner = camera.Get();
    if (inner == nullptr) {
        return;
    }
    // Ends the previous placement's tweens, which would otherwise compete with the new ones for
    // the same node.
    inner->StopTweens(false, false);
    // Two sequences, so that moving and turning run side by side, each after its own delay. With a
    // delay of 0.5 and a time of 1, both start at 0.5 and end at 1.5 seconds.
    inner->Sequence(
        {inner->Delay(parameters.delay),
         inner->MoveLocal(parameters.time, parameters.position).SetEase(engine::Ease::InOutSine)});
    inner->Sequence(
        {inner->Delay(parameters.delay), inner->RotateLocal(parameters.time, parameters.rotation)
                                             .SetEase(engine::Ease::InOutSine)});
}

bool CameraMain::CanFollowPlayer() const {
    if (player() == nullptr) {
        return false;
    }
    Quoriel::BaseGlobalStateMachine& flow = Quoriel::BaseGlobalStateMachine::GetInstance();
    // Having no current state does not prevent following; only the menu does.
    return !(flow.GetCurrentState() != nullptr && flow.GetCurrentStateName() == "Menu");
}

glm::vec3 CameraMain::GetPlayerOffset() const {
    Player* runner = player();
    const Settings::Camera* settings = cameraSettings();
    if (!CanFollowPlayer() || runner == nullptr || settings == nullptr ||
        runner->IsFinishLineReached()) {
        return glm::vec3(0.0f);
    }
    const CandyPart* candy = runner->GetCandy();
    const float size = candy != nullptr ? candy->GetRollSize() : 0.0f;
    // The share of the full offset: a size of 3 with a maximum of 4 gives 0.75, and a size of 6
    // stops at 1. A maximum of 0 or less gives the full offset and avoids the division.
    const float t = settings->candySizeMax > 0.0f
                        ? std::clamp(size / settings->candySizeMax, 0.0f, 1.0f)
                        : 1.0f;
    return settings->candySizeOffset * t;
}

void CameraMain::OnLateFrame() {
    Quoriel::Entities::Camera::OnLateFrame();
    Player* runner = player();
    const Settings::Camera* settings = cameraSettings();
    if (!CanFollowPlayer() || runner == nullptr || settings == nullptr) {
        return;
    }
    const glm::vec3 r = GetPosition();
    const glm::vec3 offset = GetPlayerOffset();
    // Across the track the rig sits at its menu place (the origin) moved by the offset; along it,
    // it trails the runner.
    const glm::vec3 target{-offset.x, -offset.y, runner->GetPositionZ() - offset.z};
    // playerFollowLerp is the share of the gap closed in a sixtieth of a second, scaled by frame
    // time: 0.1 becomes 0.2 in a frame of 1/30 second. The upper limit keeps a long frame from
    // overshooting the target.
    const float fraction =
        std::clamp(settings->playerFollowLerp * 60.0f * engine::Time::DeltaTime(), 0.0f, 1.0f);
    SetPosition(r + (target - r) * fraction);
}

}  // namespace Quoriel::Application::Entities
