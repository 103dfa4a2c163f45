#pragma once
// The machines' part of the farm scene: the working behaviour on the plough, seeder, sprayer,
// trolley and harvester the farm builder laid out, their working effects and tracks, the attach
// zone behind every tractor and the selling point's side triggers, from data/machinery.json.
#include <array>
#include <string>

#include "farm/machinery/MachineRules.h"
#include "platform/engine/Engine.h"
#include "scenes/FarmDataFile.h"
#include "scenes/FarmLayout.h"

namespace farm {

class GameManager;

inline constexpr const char* kTrackTemplate = "MachineTrack";

struct WorkingEffectData {
    std::string name;
    engine::Vector3 position; // behind the machine, in its own space
    float rate = 10, lifetime = 1, speed = 1, size = 1, endSize = 1, angle = 25, gravity = 0;
    engine::Color color, endColor;
};

struct MachineData {
    float reattachDistance = 1;
    float workWidth = 0; // towed machines: across the body while hitched (the harvester works with its own)
    WorkingEffectData effect;
    int paintLook = -1;  // the ground look it paints (fresh, soiled, seeded, sprayed, harvested); -1 none
    float paintWidth = 0; // metres
    float paintSeconds = 0.1f;
};

struct TrackData {
    float width = 2, seconds = 30, minVertexDistance = 0.5f;
    engine::Color color;
};

struct MachineryData {
    MachineRules work;
    AttachRules attach;
    TrackData track;
    std::array<MachineData, 5> machines; // by job
    const MachineData& Machine(JobToDo job) const { return machines[static_cast<size_t>(job)]; }
};

// Throws DataError naming the file and entry for anything missing, mistyped or out of range.
MachineryData LoadMachineryData(const DataFile& file);
MachineryData LoadMachineryData(); // data/machinery.json

// Makes the entrance trigger of a field the farm builder laid out reach over the whole field and
// its gate, so leaving the gate for the rows does not end the work.
void CoverField(engine::World& world, const FieldLayout& f);

// Runs inside the farm's build, after the farm builder laid out vehicles, machines and places.
void BuildMachinesInScene(engine::World& world, GameManager& gm, const FarmLayout& layout, const MachineryData& data);
void BuildMachinesInScene(engine::World& world, GameManager& gm, const FarmLayout& layout); // data/machinery.json

} // namespace farm
