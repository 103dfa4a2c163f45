#pragma once
// The race camera rig of a play scene: "Camera Rig" (Mako_CarCamera, numbers from data/racing/
// race.json "camera") with the chase camera "Main Camera" and the scene's audio listener under it.
#include "platform/engine/Math.h"
#include "platform/engine/World.h"
#include "racing/race/Mako_CarCamera.h"

namespace racing {

Mako_CarCamera* BuildRaceCamera(engine::World& world, engine::Vector3 at, engine::Quaternion facing, float farClip);

} // namespace racing
