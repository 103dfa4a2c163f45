#pragma once
// The designers' numbers for machines at work and hitching (data/machinery.json). The defaults are
// the game's own, so a machine built without data behaves as designed.
#include "farm/gameplay/Braking.h"
#include <array>

#include "farm/gameplay/FarmNames.h"

namespace farm {

// How a braking routine stops a vehicle: the velocity is multiplied by `factor` every `interval`
// seconds; once nearly still it is held at zero for `holdStill` seconds, then kinematic for
// `holdKinematic` seconds.
struct MachineRules {
    // A job completes once more than this share of the field is done.
    double completeAbovePercent = 85;
    // Top speed limits (km/h) while a machine works in a field, by job, and on leaving a field.
    std::array<float, 5> workingTopSpeed{10, 10, 5, 5, 10};
    float roadTopSpeed = 15;
    // Seconds after re-entering the job's field before the working effects show, by job.
    std::array<float, 5> effectsDelay{1, 1, 2, 2, 1};
    // A seeded field part grows a crop one time in this many.
    int seededCropOneIn = 3;
    float seededCropHeight = -0.22f; // local height of a crop the seeder grows
    Braking braking;                 // a machine stopping its vehicle at a pop-up
    float cameraSeconds = 3;         // the camera settling back after a detach
    float sprayerFoldSeconds = 4;    // the sprayer's arms keep moving this long after a detach

    float WorkingTopSpeed(JobToDo job) const { return workingTopSpeed[static_cast<size_t>(job)]; }
    float EffectsDelay(JobToDo job) const { return effectsDelay[static_cast<size_t>(job)]; }
};

struct AttachRules {
    float cameraSeconds = 3;     // the camera's zoom out after an attach, and back after a detach
    float freezeSeconds = 1;     // play stands still this long after an attach
    Braking braking{0.5f, 0.1f, 1.f, 1.f, 0.1f};
};

} // namespace farm
