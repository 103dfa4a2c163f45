#pragma once
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class Button final : public Selectable {
public:
    UiEvent<> onClick;

    // Clicks when usable (see Selectable); returns whether onClick ran.
    bool Press() override;
};

} // namespace engine
