/*
 * Looks for the network manager by name at start and makes one from the template, at this object's
 * own place, only when none is found; an unknown template is logged and nothing is made.
 */
#include "racing/garage/Mako_MainMenu.h"

#include "platform/engine/Debug.h"
#include "platform/engine/World.h"
#include "racing/garage/KitNames.h"

namespace racing {

void Mako_MainMenu::Start() {
    engine::World& w = gameObject()->world();
    if (w.Find(kNetworkManager)) return;
    if (!w.HasTemplate(netmanager)) {
        engine::Debug::LogWarning("racing: no network manager template \"" + engine::Debug::Echo(netmanager) + "\"");
        return;
    }
    w.Instantiate(netmanager, transform()->position(), transform()->rotation());
}

} // namespace racing
