/*
 * Adds the `race` command and a print describer for the race manager to the command table.
 * Arguments are checked when the script loads; the action built there runs when the script reaches
 * the line. `race finished` does not block: it hands the script runner a condition to poll between
 * frames and a text for the timeout. Both look the manager up again at each call, so no manager
 * pointer is kept from one frame to the next.
 */
#include "app/RaceCommands.h"

#include <cstdio>

#include "app/Options.h"
#include "platform/engine/Engine.h"
#include "racing/race/Mako_SceneManager.h"

namespace app {
namespace {

racing::Mako_SceneManager* Manager(engine::World& world) {
    engine::GameObject* go = world.Find("Race Scene Manager");
    return go ? go->GetComponent<racing::Mako_SceneManager>() : nullptr;
}

bool AllFinished(engine::World& world) {
    racing::Mako_SceneManager* m = Manager(world);
    // A missing manager or a race not yet started counts as unfinished, so the wait may begin
    // before the race scene is there.
    if (!m || !m->gameStarted) return false;
    for (const racing::RacerInfo& r : m->racerInfo)
        if (!r.finishedRace) return false;
    return true;
}

// Starts with a space because it is appended to other text. A racer reads like "[0 Ann lap=2
// place=1 finished=0 standing=0 time=0.000]", its number being the index in racerInfo.
std::string Describe(const racing::Mako_SceneManager& m) {
    std::string s = " countUp=" + std::string(m.countUp ? "1" : "0") + " playerCar=\"" + m.playerCar + "\" racers=" + std::to_string(m.racerInfo.size());
    for (size_t k = 0; k < m.racerInfo.size(); ++k) {
        const racing::RacerInfo& r = m.racerInfo[k];
        char t[32];
        std::snprintf(t, sizeof t, "%.3f", static_cast<double>(r.finishTime));
        s += " [" + std::to_string(k) + " " + r.racerName + " lap=" + std::to_string(r.lap) +
             " place=" + std::to_string(r.position) + " finished=" + (r.finishedRace ? "1" : "0") +
             " standing=" + std::to_string(r.finalStanding) + " time=" + t + "]";
    }
    return s;
}

} // namespace

void RegisterRaceCommands(CommandTable& table) {
    table.Add("race", 1, 2, [](const ScriptArgs& a, std::string& why) -> ScriptAction {
        // The size is tested before a[1] is read, since the table lets a single argument through.
        if (a[0] == "autodrive" && a.size() == 2 && (a[1] == "on" || a[1] == "off")) {
            const bool on = a[1] == "on";
            return [on](ScriptContext&, std::string&) {
                racing::Mako_SceneManager::computerDrivesPlayer = on;
                return true;
            };
        }
        double seconds = 0;
        if (a[0] == "finished" && a.size() == 2 && ParseDouble(a[1], seconds) && seconds > 0) {
            return [seconds](ScriptContext& c, std::string&) {
                // Captures the world's address and not `c`: the context is gone once the runner
                // returns from the command, while these closures are called in later frames.
                engine::World* w = &c.world;
                c.until = [w] { return AllFinished(*w); };
                c.untilSeconds = seconds;
                c.timedOut = [w] {
                    racing::Mako_SceneManager* m = Manager(*w);
                    return "race finished: not every racer finished in time" + (m ? Describe(*m) : std::string(" (no race)"));
                };
                return true;
            };
        }
        why = "race wants autodrive on|off or finished SECONDS";
        return {};
    });
    table.AddPrintDescriber([](engine::GameObject* go) -> std::string {
        const auto* m = go->GetComponent<racing::Mako_SceneManager>();
        return m ? Describe(*m) : std::string();
    });
}

} // namespace app
