#pragma once
// An animal on the farm: walks a loop of waypoints, or (CowMove) circles on the spot while turning
// towards its waypoints.
#include <vector>

#include "farm/fields/FieldPlatform.h"

namespace farm {

class FollowPath final : public engine::Component {
public:
    template <class T>
    using Ref = engine::Ref<T>;

    std::vector<Ref<engine::Transform>> wayPointList;
    int currentWayPoint = 0;
    Ref<engine::Transform> targetWayPoint;
    float speed = 4;
    float rotspeed = 1;
    float circumference = 4; // the circle's radius
    float count = 0;         // the circle's angle, radians
    bool CowMove = false;

    void Update() override;
    void walk();
};

} // namespace farm
