#pragma once

#include <span>

#include "appframe/state_handler.h"
#include "entities/text.h"
#include "game/settings/camera_settings.h"

namespace Quoriel::Application::Entities {

class Player;

// The main camera: a rig that follows the runner along the track, pulled back as the candy grows,
// with the camera node inside it moved to one placement per phase of the level (menu, game,
// finish line, won, lost).
class CameraMain : public Quoriel::Entities::Camera {
    FLOSS_OBJECT(CameraMain, Quoriel::Entities::Camera, "Quoriel.Application.Entities.CameraMain")

public:
    enum class StateKind { None, Menu, Game, FinishLine, Finish, Lose };

    static std::span<const Quoriel::Attributes::StateHandler> StateHandlers();
    ~CameraMain() override;

    engine::Weak<Quoriel::Entities::Node> camera;  // the inner node with the engine camera

    void VisitFields(engine::FieldVisitor& v) override {
        Super::VisitFields(v);
        engine::Field(v, "camera", camera);
    }

    static Settings::Camera* cameraSettings();
    static Player* player();

    engine::Camera* GetCamera() const override;
    void Subscribe() override;
    void Unsubscribe() override;
    void OnLateFrame() override;

    virtual void GlobalStateMenuEnter();
    virtual void GlobalStateGameEnter();
    virtual void GlobalStateFinishEnter();
    virtual void OnPreReset();
    virtual void OnPostReset();
    virtual void OnSettingsChanged();
    virtual void OnPlayerReachedFinishLine();
    virtual void SetCameraParameters(const Settings::CameraParameters& parameters);
    virtual void TweenCameraParameters(const Settings::CameraParametersTween& parameters);

    bool CanFollowPlayer() const;
    glm::vec3 GetPlayerOffset() const;
    StateKind GetState() const { return state; }

private:
    // Enters `next`; entering the current state again does nothing unless `force` (the menu
    // after every reset).
    void ChangeState(StateKind next, bool force = false);
    void ApplyState(bool tween);

    StateKind state = StateKind::None;
    bool subscribed_ = false;
};

}  // namespace Quoriel::Application::Entities
