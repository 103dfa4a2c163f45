#pragma once
// What the farm manager asks of a field. InitializeCrops (fields) provides it.
#include <string>

#include "platform/engine/Engine.h"

namespace farm {

class JobField : public engine::Component {
public:
    virtual const std::string& FieldName() const = 0;
    // Lays the field out again from its stored status.
    virtual void FieldStatus(bool initializeCrops) = 0;
    // Forgets the crops counted so far, before they are laid out anew.
    virtual void ResetCropCount() = 0;
};

} // namespace farm
