#pragma once
// The main menu's column of buttons: the shown buttons stand in the column's places from the top down,
// so a hidden one (free cash after its advert) leaves no gap, and the column's panel gets shorter by
// the places left over, its top edge staying where it is. The places are the children's own positions
// as built, taken the first time the column lays itself out.
#include <vector>

#include "platform/engine/Engine.h"

namespace farm {

class MenuColumn final : public engine::Component {
public:
    void OnEnable() override { Arrange(); }
    void LateUpdate() override { Arrange(); }

    // Places the shown children; nothing to do while the same ones are shown as last time.
    void Arrange();

private:
    struct Built {
        engine::Vector2 position, size;
        std::vector<float> places; // the children's heights in the column, from the top
    };
    bool captured_ = false;
    Built built_;
    std::vector<bool> shown_;
};

} // namespace farm
