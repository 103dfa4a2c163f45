/*
 * Groups the references to one race scene's windows, buttons, texts, waypoint route and standings
 * rows, with no behaviour of its own; Mako_SceneManager holds one by value as managerReference.
 */
#pragma once
// The race scene's interface, as its builder sets it.
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace racing {

class ManagerReference {
public:
    engine::Ref<engine::GameObject> pauseWindow, raceCompleteWindow, racePositionWindow, nextLevelButton,
        cameraSwitchButton, pauseButton, wrongWayWarning, miniMap, miniMapBorder;
    engine::Ref<engine::Transform> WaypointArrow;
    engine::Ref<engine::GameObject> waypointCircut; // the route of waypoints
    std::vector<engine::Ref<engine::Text>> positionText;
    std::vector<engine::Ref<engine::RectTransform>> positionObject;
    // Plain coordinates held by value, unlike the references above, so moving a row does not
    // change them.
    std::vector<engine::Vector2> displayPositions;
    engine::Ref<engine::Text> playerPositionText, playerLapText, timerText, completeTime, finalStanding, rewardText;
};

} // namespace racing
