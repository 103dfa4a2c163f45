#include "farm/gameplay/TaskLine.h"

#include <cctype>

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/Keys.h"

namespace farm {

std::string TaskLine::FieldLabel(const std::string& fieldName) {
    size_t digits = fieldName.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(fieldName[digits - 1]))) --digits;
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
    if (GameManager::selectedVehicleID == GameManager::HarvesterIndex)
        return FieldSteps[static_cast<size_t>(JobToDo::harvesting)];
    if (keys::MachineAttached.Get() != 1) return HitchStep;
    return job < FieldSteps.size() ? FieldSteps[job] : HitchStep;
}

void TaskLine::LateUpdate() {
    engine::Text* line = Line.get();
    if (!line) return;
    line->text = Text();
}

} // namespace farm
