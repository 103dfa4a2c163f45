// Automation commands that play a machine's part at a field: arriving with its job armed (the
// job clock starts from the field's time limit) and passing 85 % (the field moves on, the job is
// won). The job button, the clock, the panels and the pay are the game's own.
#include "app/FarmCommands.h"

#include "app/ScriptRunner.h"
#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/JobClock.h"
#include "farm/gameplay/Keys.h"
#include "farm/map/MapController.h"
#include "platform/minimap/MiniMapView.h"

namespace app {

namespace {

farm::GameManager* Manager(ScriptContext& c, std::string& err) {
    auto* gm = c.world.FindObjectOfType<farm::GameManager>();
    if (!gm) err = "no farm manager in this scene";
    return gm;
}

std::vector<farm::JobField*> FieldsNamed(farm::GameManager& gm, const std::string& name) {
    std::vector<farm::JobField*> out;
    for (auto& f : gm.AllFields)
        if (f && f->FieldName() == name) out.push_back(f.get());
    return out;
}

void ShowParent(engine::Component* c) {
    if (c && c->transform()->parent()) c->transform()->parent()->gameObject()->SetActive(true);
}

bool Start(ScriptContext& c, const std::string& fieldName, std::string& err) {
    farm::GameManager* gm = Manager(c, err);
    if (!gm) return false;
    if (FieldsNamed(*gm, fieldName).empty()) {
        err = "no field named \"" + fieldName + "\"";
        return false;
    }
    gm->AssignJob();
    if (!farm::StartJobClock(*gm, fieldName)) {
        err = "a job clock already runs";
        return false;
    }
    // The machine's counting set-up: parts may count, the job button and both boxes show, the map goes.
    if (gm->MapRoot) gm->MapRoot->SetActive(false);
    farm::GameManager::CanStartJob = true;
    gm->EnableButton(farm::GameManager::Job);
    ShowParent(gm->JobPerText.get());
    ShowParent(gm->TimeLeftText.get());
    c.output = "job start " + fieldName + " " + std::string(farm::JobName(farm::GameManager::Job)) + " " +
               std::to_string(farm::keys::TimeforJob.Get()) + " s";
    return true;
}

bool Done(ScriptContext& c, const std::string& status, std::string& err) {
    farm::GameManager* gm = Manager(c, err);
    if (!gm) return false;
    if (farm::keys::TimerStarts.Get() != 1) {
        err = "no job clock runs";
        return false;
    }
    const std::string fieldName = farm::keys::CurrentJobField.Get();
    farm::keys::CurrentStatus(fieldName).Set(status);
    // A seeded field keeps the crops just sown; every other status lays its crops out anew.
    const bool initializeCrops = farm::GameManager::Job != farm::JobToDo::seeding;
    for (farm::JobField* f : FieldsNamed(*gm, fieldName)) f->FieldStatus(initializeCrops);
    farm::GameManager::StartJob = false;
    farm::GameManager::CanStartJob = false;
    if (gm->MapRoot) gm->MapRoot->SetActive(true);
    gm->GameWin();
    c.output = "job done " + fieldName + " " + status;
    return true;
}

} // namespace

void RegisterFarmCommands(CommandTable& table) {
    // The map screen's state and a map view's place and zoom.
    table.AddPrintDescriber([](engine::GameObject* go) {
        std::string s;
        if (go->GetComponent<farm::MapController>())
            s += std::string(" open=") + (farm::MapController::IsMapOn ? "1" : "0");
        if (auto* view = go->GetComponent<engine::MiniMapView>())
            s += " offset=(" + FormatNumber(view->Offset().x) + ", " + FormatNumber(view->Offset().y) + ") zoom=" +
                 FormatNumber(view->Zoom);
        return s;
    });
    table.Add("job", 2, 2, [](const ScriptArgs& a, std::string& why) -> ScriptAction {
        const std::string what = a[1];
        if (a[0] == "start")
            return [what](ScriptContext& c, std::string& err) { return Start(c, what, err); };
        if (a[0] == "done") {
            if (!farm::StatusFromName(what)) {
                why = "\"" + what + "\" is no field status";
                return {};
            }
            return [what](ScriptContext& c, std::string& err) { return Done(c, what, err); };
        }
        why = "job wants start FIELD or done STATUS";
        return {};
    });
}

} // namespace app
