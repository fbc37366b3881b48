#pragma once

#include "entities/node.h"

namespace Quoriel::Application::Controllers {

// The keys a desktop player expects, made with the scene: Escape (or Android's Back) pauses a
// level in play and, pressed again, goes back one step (closes the settings, resumes); the space
// bar on the menu starts as a tap on the tap to start does.
class Keys : public Quoriel::Entities::Node {
    FLOSS_OBJECT(Keys, Quoriel::Entities::Node, "Quoriel.Application.Controllers.Keys")

public:
    void OnFrame() override;
    virtual void OnBackPressed();
    virtual void OnSpacePressed();
};

}  // namespace Quoriel::Application::Controllers
