/*
 * Adds the UI component types to the type registry in one call. Graphic, the base of the images
 * and texts, goes in ahead of them, and the canvas comes last.
 */
#include "engine/ui/ui_types.h"

#include "engine/core/type.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_text.h"

namespace engine {

void RegisterUITypes() {
    TypeRegistry::Register<RectTransform>();
    TypeRegistry::Register<Graphic>();
    TypeRegistry::Register<Image>();
    TypeRegistry::Register<RawImage>();
    TypeRegistry::Register<UIText>();
    TypeRegistry::Register<CanvasGroup>();
    TypeRegistry::Register<UICanvas>();
}

}  // namespace engine
