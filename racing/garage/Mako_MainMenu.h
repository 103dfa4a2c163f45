#pragma once
// Makes sure the garage has a network lobby manager: one is made from its template when the scene
// starts without one (it is kept across loads, so a return to the garage finds the first).
#include <string>

#include "platform/engine/Component.h"

namespace racing {

class Mako_MainMenu final : public engine::Component {
public:
    std::string netmanager; // the lobby manager's template

    void Start() override;
};

} // namespace racing
