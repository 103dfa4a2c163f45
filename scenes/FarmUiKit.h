#pragma once
// Small pieces shared by the scene builders: interface elements placed from designer data.
#include <map>
#include <string>
#include <vector>

#include "platform/ui/Ui.h"
#include "platform/engine/Engine.h"
#include "scenes/FarmDataFile.h"
#include "scenes/FarmLayout.h"

namespace farm {

// Places and captions of a screen's elements, read from an "interface" entry.
struct UiSheet {
    engine::Vector2 referenceResolution{1280, 720};
    std::map<std::string, RectLayout> rects;
    std::map<std::string, std::string> labels;
};

// Every listed element must have a rect, every captioned one a label.
UiSheet ReadUiSheet(const DataEntry& interface, const std::vector<std::string>& elements,
                    const std::vector<std::string>& captioned);

engine::GameObject* UiObject(engine::World& world, const UiSheet& sheet, const std::string& name,
                             engine::Transform* parent);
engine::Button* UiButton(engine::World& world, const UiSheet& sheet, const std::string& name,
                         engine::Transform* parent);
// Child 0 a frame, child 1 the texts "title" and "mesg", child 2 the close button; hidden.
engine::GameObject* UiPopUp(engine::World& world, const UiSheet& sheet, const std::string& name,
                            const std::string& closeName, engine::Transform* parent);

} // namespace farm
