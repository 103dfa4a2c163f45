#pragma once
// The avatars' pictures: a farmer's face in a straw hat, one shirt colour per avatar, drawn once.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Texture2D.h"

namespace farm {

// Picture i is avatar i + 1 ("AvatarID"), named "Avatar" + (i + 1).
std::vector<engine::SpritePtr> FarmerAvatars(const std::vector<engine::Color>& shirts);

} // namespace farm
