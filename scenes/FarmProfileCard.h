#pragma once
// The profile card on the farm, reached from the pause screen: the same card as the menu's, in the farm's
// profile panels (the card and the first-profile panel that the driver figure opens without an avatar).
#include "platform/engine/Engine.h"

namespace farm {

class GameManager;
class ProfileStats;

// Lays out the card inside gm.ProfileStats and the first profile inside gm.ProfileSelectionPanel, from
// the "farmCard" entry of data/menu.json; adds the pause screen's button that opens the card.
ProfileStats* BuildFarmProfileCard(engine::World& world, GameManager& gm);

} // namespace farm
