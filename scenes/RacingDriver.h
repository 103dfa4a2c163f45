#pragma once
// The driver in a kit car: a jointed figure in a helmet seated at the wheel, its steering wheel, gear
// lever and pedals, the IK driver that moves it and the helmet camera at its eyes.
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/render/Material.h"
#include "platform/render/SportsCars.h"

namespace racing {

// The designer's numbers (data/racing/race.json "figure").
struct DriverNumbers {
    float steeringWheelRotation = 110, maxLookRight = 1.2f, maxLookLeft = -1.2f, minLookSpeed = 0.8f, maxLookSpeed = 3,
          lookAhead = 4, shiftTime = 0.35f, targetFollowRate = 25, helmetFOV = 72, helmetPitch = 10;
    float ikFullDistance = 30, ikFarDistance = 90; // metres from the camera: every frame, then thinned
    int ikFarEvery = 4;                            // frames per IK pass when thinned
    engine::Color suit{0.12f, 0.3f, 0.66f, 1}, trim{0.95f, 0.95f, 0.95f, 1}, gloves{0.1f, 0.1f, 0.11f, 1},
        visor{0.08f, 0.1f, 0.14f, 1};
};

// Reads "figure" of data/racing/race.json (a damaged entry throws with its place).
DriverNumbers ReadDriverNumbers();

// Seats a driver in `car` (a SportsCars model): children "Driver", "Steering Wheel", "Gear Lever",
// "Pedals" and "Dashboard"; the helmet is painted with `helmetPaint` (none: white), and the driver's
// "Helmet Camera" starts switched off.
engine::GameObject* AddDriver(engine::GameObject* car, engine::CarModel model, const DriverNumbers& n,
                              const engine::MaterialPtr& helmetPaint);

} // namespace racing
