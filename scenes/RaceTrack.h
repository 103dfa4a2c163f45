#pragma once
// A race's track from its corner points: the smoothed centre line, the ground mesh (asphalt, kerbs,
// start line) the race scenes lay, and the picture of its layout the garage shows.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Texture2D.h"
#include "scenes/RacingData.h"

namespace racing {

// The closed centre line through `corners`, `perCorner` points per corner (a smooth curve).
std::vector<engine::Vector2> TrackLine(const std::vector<engine::Vector2>& corners, int perCorner = 12);
// The track surface: asphalt of the race's width with kerbs on both edges and a chequered start.
engine::MeshPtr TrackMesh(const RaceEntry& race);
// The start: a point on the line and the heading (degrees about y) along it.
void TrackStart(const RaceEntry& race, engine::Vector3& position, float& yaw);
// The layout drawn on the race's ground colour, fitted into `width` × `height` pixels.
engine::TexturePtr TrackPicture(const RaceEntry& race, int width, int height);

} // namespace racing
