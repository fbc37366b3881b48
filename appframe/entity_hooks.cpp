/*
 * Fills the entity base's hooks with functions that call into the frame, so control passes from
 * nodes and buttons to the state binders and events while the entity code names neither.
 */
#include "appframe/entity_hooks.h"

#include "appframe/events.h"
#include "appframe/subscribe_to_state_attribute.h"
#include "entities/entity_hooks.h"
#include "entities/node.h"

namespace Quoriel {

void InstallFrameEntityHooks() {
    using Entities::EntityHooks;
    EntityHooks::subscribe.Replace([](Entities::Node& node) {
        Attributes::SubscribeToGlobalStateAttribute::Subscribe(node);
        Attributes::SubscribeToUIStateAttribute::Subscribe(node);
    });
    // Must undo both bindings made above; one left out would keep the node subscribed.
    EntityHooks::unsubscribe.Replace([](Entities::Node& node) {
        Attributes::SubscribeToGlobalStateAttribute::Unsubscribe(node);
        Attributes::SubscribeToUIStateAttribute::Unsubscribe(node);
    });
    // Each event is raised synchronously, so its handlers finish before the hook returns.
    EntityHooks::buttonEvent.Replace([](EntityHooks::ButtonEvent event) {
        switch (event) {
            case EntityHooks::ButtonEvent::Down:
                Events::ButtonDown.Call();
                break;
            case EntityHooks::ButtonEvent::Up:
                Events::ButtonUp.Call();
                break;
            case EntityHooks::ButtonEvent::Clicked:
                Events::ButtonClicked.Call();
                break;
        }
    });
}

}  // namespace Quoriel
