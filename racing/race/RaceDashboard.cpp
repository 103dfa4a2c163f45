/*
 * Writes the countdown text, then the player's gear and speed, from the race manager's clock and
 * racer 0's car. The countdown needs no car; the rest waits until that car exists and has a
 * VehicleController.
 */
#include "racing/race/RaceDashboard.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/vehicle/VehicleController.h"
#include "racing/race/Mako_CarCamera.h"
#include "racing/race/Mako_SceneManager.h"

namespace racing {

void RaceDashboard::LateUpdate() {
    Mako_SceneManager* m = sceneManager.get();
    if (!m) return;
    if (engine::Text* t = countdownText.get()) {
        // While countDown is set, gameTime is read as seconds left: 2.3 shows 3.
        if (!m->gameStarted) t->text = "";
        // Whole seconds left, rounded up; the last frame before the start still reads "1".
        else if (m->countDown) t->text = std::to_string(std::max(1, static_cast<int>(std::ceil(m->gameTime))));
        else t->text = m->gameTime < goShownFor ? "GO!" : "";
    }
    const RacerInfo* player = m->Racer(0);
    engine::GameObject* car = player ? player->racer.get() : nullptr;
    const auto* v = car ? car->GetComponent<engine::VehicleController>() : nullptr;
    if (!v) return;
    // Only a camera with no car is given one, so a target it already has stays.
    if (Mako_CarCamera* cam = follow.get(); cam && !cam->car) cam->Follow(car->transform());
    if (engine::Text* t = gearText.get()) t->text = v->GearLabel();
    if (engine::Text* t = speedText.get()) t->text = std::to_string(static_cast<int>(std::lround(v->speed))) + " km/h";
}

} // namespace racing
