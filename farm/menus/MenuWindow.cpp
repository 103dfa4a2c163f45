/*
 * Joins the shared title texts into one string and stores it in the world's screen service;
 * Loading with detail "40%" gives "Tractor Farm - Loading the farm 40%" under the default texts.
 */
#include "farm/menus/MenuWindow.h"

namespace farm {

std::string MenuWindowTitle(MenuWindow screen, const std::string& detail) {
    const size_t i = static_cast<size_t>(screen);
    std::string title = MenuWindowTitles::Game;
    if (i < MenuWindowTitles::Screens.size() && !MenuWindowTitles::Screens[i].empty())
        title += " - " + MenuWindowTitles::Screens[i];
    if (!detail.empty()) title += " " + detail;
    return title;
}

void SetMenuWindowTitle(engine::World& world, MenuWindow screen, const std::string& detail) {
    world.services.screen.title = MenuWindowTitle(screen, detail);
}

} // namespace farm
