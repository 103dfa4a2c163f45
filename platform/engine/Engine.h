#pragma once
// Everything a game component needs from the engine core.
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/ProcessState.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
