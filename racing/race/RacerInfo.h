#pragma once
// One racer of a race scene: the player (racer 0) or a computer racer.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace racing {

class Mako_AIHelper;

class RacerInfo {
public:
    std::string racerName;
    engine::Ref<engine::GameObject> racer;
    int position = 1;
    int lap = 1;
    bool finishedRace = false;
    int finalStanding = 0;
    float finishTime = 0;
    engine::Ref<engine::Transform> currentWaypoint;
    int nextWP = 0;
    float checkpointDistance = 0;
    float positionScore = 0, distanceScore = 0, totalScore = 0;
    engine::Ref<Mako_AIHelper> aIHelper;               // absent for the player
    engine::Ref<engine::Component> waypointController; // the car's route follower
};

} // namespace racing
