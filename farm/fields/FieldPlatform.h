#pragma once
// The engine modules a field uses, in one place. Sound, physics, the interface and the vehicle
// package still come from the farm's stand-ins (platform/ads/standin); switch an include here when
// its module lands, together with the farm manager's.
#include "platform/ads/standin/Audio.h"
#include "platform/ads/standin/Physics.h"
#include "platform/ads/standin/Ui.h"
#include "platform/ads/standin/Vehicle.h"
#include "platform/engine/Engine.h"

#if __has_include("platform/render/MeshRenderer.h")
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#else
#include "farm/fields/standin/Render.h"
#endif

#if __has_include("platform/physics/Collider.h")
#include "platform/physics/Collider.h"
#endif

namespace farm {

// The collider of a field part or a crop, switched on and off by the field.
#if __has_include("platform/physics/Collider.h")
using FieldCollider = engine::Collider;
inline engine::GameObject* ObjectOf(engine::Collider* c) { return c ? c->gameObject() : nullptr; }
#else
using FieldCollider = engine::BoxCollider;
// Nothing reports overlaps before physics lands.
inline engine::GameObject* ObjectOf(engine::Collider*) { return nullptr; }
#endif

} // namespace farm
