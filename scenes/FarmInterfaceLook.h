#pragma once
// Giving interface elements their look from a UiStyle: pictures from the sprite library, colours,
// type sizes. Shared by the farm's panels, the driving controls and the menu.
#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"
#include "scenes/FarmLook.h"

namespace farm {

// The style's picture (nine-sliced for panels and buttons) and colour.
void StyleImage(engine::Image* image, const UiStyle& style);
void StyleText(engine::Text* text, const UiStyle& style, engine::TextAnchor alignment);
// A text child filling `parent` less `inset` on each side.
engine::Text* AddLabel(engine::World& world, engine::Transform* parent, const std::string& text, const UiStyle& style,
                       engine::TextAnchor alignment, float inset = 0);
// A sprite library picture centred on `parent`, turned `degrees` (counter-clockwise).
engine::Image* AddIcon(engine::World& world, engine::Transform* parent, const std::string& sprite,
                       engine::Vector2 size, engine::Color color, float degrees = 0);
// Gives a caption object (a "Label" child without its own rectangle) a rectangle and a style.
void StyleCaption(engine::GameObject* label, const UiStyle& style, engine::TextAnchor alignment, float inset,
                  float topBand = 0);

} // namespace farm
