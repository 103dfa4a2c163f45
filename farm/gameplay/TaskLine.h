#pragma once
// The next step, always on the driving screen: the running job, its field and its clock ("Plough
// Field 1 — 7:29"), or what to do to get one (hitch a machine, take it to a field).
#include <array>
#include <string>
#include <vector>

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
    std::array<std::string, 5> OtherSteps; // by JobToDo: the machine on has no field to work, this one has
    std::string WaitStep;                  // no field to work, crops growing
    std::string DoneStep;                  // no field to work, none growing
    std::vector<std::string> Fields;       // the fields whose stored status says what can be done
    std::string Separator = " \u2014 ";

    // What the line says now.
    std::string Text() const;
    // Whether some field's stored status lets that job start there now.
    bool FieldFor(JobToDo job) const;
    // "Field1" reads "Field 1".
    static std::string FieldLabel(const std::string& fieldName);

    void LateUpdate() override;
};

} // namespace farm
