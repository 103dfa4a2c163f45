#pragma once
// The farm-sized scene the render benchmarks draw: 12 fields of 2,000 instanced crop plants, 7
// vehicles, buildings, trees, a sun with shadows, fog, exhaust smoke and an interface.
#include "platform/engine/Engine.h"

namespace benchscene {

struct Options {
    int fields = 12;
    int plantsPerField = 2000;
    int vehicles = 7;
    bool interface = true;
    bool shadows = true;
    // Driving: a camera just behind a tractor at a field's edge, as in play. Overview: high up,
    // every field in view (the worst case).
    enum class View { Driving, Overview } view = View::Driving;
};

void BuildFarm(engine::World& world, const Options& options = {});
// A camera and nothing else: the cost of an empty frame.
void BuildEmpty(engine::World& world);

} // namespace benchscene
