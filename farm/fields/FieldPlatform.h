#pragma once
// The engine modules a field uses, in one place. Sound, physics bodies and the vehicle package
// still come from the farm's stand-ins (platform/ads/standin), as the farm manager and the farm
// scene use them; switch those includes here together with theirs.
#include "platform/ads/standin/Audio.h"
#include "platform/ads/standin/Physics.h"
#include "platform/ads/standin/Vehicle.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Ui.h"

namespace farm {

// The collider of a field part or a crop, switched on and off by the field.
using FieldCollider = engine::BoxCollider;

inline engine::GameObject* ObjectOf(engine::Collider* c) { return c ? c->gameObject() : nullptr; }

} // namespace farm
