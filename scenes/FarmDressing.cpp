/*
 * Runs the farm's dressing parts in a fixed order, world, vehicles, then interface, and keeps the
 * shared stock sounds.
 */
#include "scenes/FarmDressing.h"

#include <map>

#include "platform/ui/EventSystem.h"

namespace farm {

void DressFarm(engine::World& world, GameManager& gm, const FarmLayout& layout, const FarmLook& look) {
    world.GetOrAddSystem<engine::EventSystem>(); // the pointer presses buttons and drives the controls
    DressFarmWorld(world, gm, layout, look);
    DressFarmVehicles(world, gm, layout, look);
    DressFarmInterface(world, gm, layout, look);
}

engine::AudioClipPtr StockSound(const std::string& name) {
    static std::map<std::string, engine::AudioClipPtr> made;
    // A new name gets a null slot, filled just below; later calls return the same clip.
    auto& clip = made[name];
    if (!clip) clip = engine::AudioClip::Synth(name);
    return clip;
}

} // namespace farm
