#pragma once
// The kit's keyboard bindings.
#include "platform/input/Input.h"
#include "platform/engine/ProcessState.h"
#include "racing/garage/WholeRunRecord.h"

namespace racing {

class InputData : public WholeRunRecord<InputData> {
public:
    static inline const bool registered_ = engine::ProcessState::Register("InputData", &InputData::ResetStatics);

    engine::KeyCode pauseKey = engine::KeyCode::None; // toggles pause in a race
};

} // namespace racing
