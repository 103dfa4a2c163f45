#pragma once
// What fields and machines ask of the map screen (MapController): whether it is open, and closing
// it by the map's own toggle.
#include "platform/engine/Engine.h"

namespace farm {

class MapScreen : public engine::Component {
public:
    virtual bool MapIsOpen() const = 0;
    virtual void ToggleMap() = 0;
};

} // namespace farm
