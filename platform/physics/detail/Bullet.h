#pragma once
// Internal to platform/physics (and the benchmark): conversions between our types and Bullet's.
// Game code never includes this.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "platform/engine/Math.h"

namespace engine::bt {

inline btVector3 To(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 From(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion To(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion From(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform To(Vector3 p, Quaternion q) { return btTransform(To(q), To(p)); }

} // namespace engine::bt
