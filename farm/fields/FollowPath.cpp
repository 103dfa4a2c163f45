#include "farm/fields/FollowPath.h"

#include <cmath>

namespace farm {

using engine::Quaternion;
using engine::Vector3;

void FollowPath::Update() {
    const float dt = gameObject()->world().time.deltaTime;
    if (CowMove) {
        count += dt * rotspeed;
        // The circle lies on the ground of the animal's parent: standing upright it would lift the cow.
        transform()->localPosition = {std::cos(count) * circumference, transform()->localPosition.value().y,
                                      std::sin(count) * circumference};
    }
    const int n = static_cast<int>(wayPointList.size());
    if (currentWayPoint < 0 || currentWayPoint >= n) return;
    if (!targetWayPoint) targetWayPoint = wayPointList[static_cast<size_t>(currentWayPoint)];
    walk();
}

void FollowPath::walk() {
    if (!targetWayPoint) return;
    const float dt = gameObject()->world().time.deltaTime;
    const Vector3 target = targetWayPoint->position();
    Vector3 dir = target - transform()->position();
    dir.y = 0;
    if (dir.sqrMagnitude() > 1e-8f)
        transform()->SetRotation(Quaternion::RotateTowards(transform()->rotation(), Quaternion::LookRotation(dir.normalized()),
                                                           speed * dt * engine::Mathf::Rad2Deg));
    if (!CowMove) transform()->SetPosition(Vector3::MoveTowards(transform()->position(), target, speed * dt));

    const engine::Transform* current = wayPointList[static_cast<size_t>(currentWayPoint)].get();
    if (current && Vector3::Distance(transform()->position(), current->position()) < 1.f) {
        currentWayPoint = currentWayPoint + 1 < static_cast<int>(wayPointList.size()) ? currentWayPoint + 1 : 0;
        // The target follows the index, or the animal would stand at its first waypoint for good.
        targetWayPoint = wayPointList[static_cast<size_t>(currentWayPoint)];
    }
}

} // namespace farm
