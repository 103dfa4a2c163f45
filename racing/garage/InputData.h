#pragma once
// The kit's keyboard bindings.
#include "platform/input/Input.h"
#include "racing/garage/WholeRunRecord.h"

namespace racing {

class InputData : public WholeRunRecord<InputData> {
public:
    engine::KeyCode pauseKey = engine::KeyCode::None; // toggles pause in a race
};

} // namespace racing
