#pragma once
// Object tags the race builders set and the race components compare, defined once.
#include <string>

namespace racing::tags {

inline const std::string Waypoint = "Waypoint"; // a gate of the route; the helpers' rays look through it
inline const std::string Barrier = "Barrier";   // the track's side walls
inline const std::string Ground = "Ground";
inline const std::string Opponent = "Opponent"; // every racer's car: what the helpers steer round

} // namespace racing::tags
