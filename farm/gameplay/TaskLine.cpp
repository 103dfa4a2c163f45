/*
 * Rewrites one line of advice every frame from the stored keys and GameManager's static state.
 * Text returns at the first case that applies: the running job, work for what is in hand, the next
 * work a field waits for, crops still growing, nothing left. FieldFor is the field test behind the
 * second and third cases.
 */
#include "farm/gameplay/TaskLine.h"

#include <cctype>

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/Keys.h"

namespace farm {

std::string TaskLine::FieldLabel(const std::string& fieldName) {
    size_t digits = fieldName.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(fieldName[digits - 1]))) --digits;
    // "Field12" becomes "Field 12"; "Field 12", "12", "Barn" and an empty name come back
    // unchanged.
    if (digits == 0 || digits == fieldName.size() || fieldName[digits - 1] == ' ') return fieldName;
    return fieldName.substr(0, digits) + " " + fieldName.substr(digits);
}

std::string TaskLine::Text() const {
    const size_t job = static_cast<size_t>(GameManager::Job);
    const std::string field = keys::CurrentJobField.Get();
    if (keys::TimerStarts.Get() == 1 && !field.empty() && job < JobVerbs.size()) {
        const int left = std::max(0, GameManager::TimeLeft);
        return JobVerbs[job] + " " + FieldLabel(field) + Separator + std::to_string(left / 60) + ":" +
               std::to_string(left % 60);
    }
    const bool harvester = GameManager::selectedVehicleID == GameManager::HarvesterIndex;
    const bool attached = keys::MachineAttached.Get() == 1 && job < FieldSteps.size();
    // While the harvester is driven, GameManager::Job is disregarded from here on.
    const JobToDo using_ = harvester ? JobToDo::harvesting : GameManager::Job;
    if ((harvester || attached) && FieldFor(using_)) return FieldSteps[static_cast<size_t>(using_)];
    // What is in hand has nothing to do: the next work in the crop's cycle some field waits for.
    constexpr int kJobs = 5;
    // The search starts just after the job in hand and wraps round: with job 1 the order is 2, 3,
    // 4, 0, 1. With nothing in hand it starts at 0.
    const int from = harvester || attached ? static_cast<int>(using_) + 1 : 0;
    for (int k = 0; k < kJobs; ++k) {
        const auto next = static_cast<JobToDo>((from + k) % kJobs);
        if (!FieldFor(next)) continue;
        // Harvesting is exempt from the hitch advice because the harvester drives itself.
        if (!harvester && !attached && next != JobToDo::harvesting) return HitchStep;
        return OtherSteps[static_cast<size_t>(next)];
    }
    for (const std::string& field : Fields) {
        const auto status = StatusFromName(keys::CurrentStatus(field).Get());
        if (status == fieldCurrentStatus::seeded || status == fieldCurrentStatus::sprayed) return WaitStep;
    }
    return DoneStep;
}

bool TaskLine::FieldFor(JobToDo job) const {
    using S = fieldCurrentStatus;
    for (const std::string& field : Fields) {
        const auto status = StatusFromName(keys::CurrentStatus(field).Get());
        // A field whose stored status is not recognised counts for no job.
        if (!status) continue;
        switch (job) {
        case JobToDo::plowing: if (*status == S::fresh) return true; break;
        case JobToDo::seeding: if (*status == S::soiled) return true; break;
        case JobToDo::spraying:
            // A seeded field already counts once its grown flag is set, even if its status has not
            // moved on.
            if (*status == S::canstartspraying ||
                (*status == S::seeded && keys::CropIsfullyGrownForSpraying(field).Get()))
                return true;
            break;
        case JobToDo::harvesting: if (*status == S::canstartharvesting) return true; break;
        case JobToDo::selling: if (*status == S::harvested) return true; break;
        }
    }
    return false;
}

void TaskLine::LateUpdate() {
    engine::Text* line = Line.get();
    if (!line) return;
    line->text = Text();
}

} // namespace farm
