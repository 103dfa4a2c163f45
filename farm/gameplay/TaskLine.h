#pragma once
// The next step, always on the driving screen: the running job, its field and its clock ("Plough
// Field 1 — 7:29"), or what to do to get one (hitch a machine, take it to a field).
#include <array>
#include <string>

#include "farm/gameplay/FarmNames.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"

namespace farm {

class TaskLine final : public engine::Component {
public:
    engine::Ref<engine::Text> Line;
    std::array<std::string, 5> JobVerbs;   // by JobToDo: "Plough", ...
    std::string HitchStep;                 // the tractor pulls nothing
    std::array<std::string, 5> FieldSteps; // by JobToDo: a machine on, no job yet (harvesting: the harvester)
    std::string Separator = " \u2014 ";

    // What the line says now.
    std::string Text() const;
    // "Field1" reads "Field 1".
    static std::string FieldLabel(const std::string& fieldName);

    void LateUpdate() override;
};

} // namespace farm
