#pragma once
// The advertising manager and its full-screen card, built once from data/adverts.json and kept
// across scene changes.
#include "platform/engine/Engine.h"

namespace ads {
class AdvertisingManager;
}

namespace farm {

// Builds the manager unless one already runs; returns it.
ads::AdvertisingManager* EnsureAdvertising(engine::World& world);

} // namespace farm
