#pragma once
// The engine modules a field uses, in one place.
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace farm {

// The collider of a field part or a crop, switched on and off by the field.
using FieldCollider = engine::BoxCollider;

inline engine::GameObject* ObjectOf(engine::Collider* c) { return c ? c->gameObject() : nullptr; }

} // namespace farm
