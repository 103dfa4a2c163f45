#pragma once
// What the window's title says on each screen of the menu, so a player switching windows sees where
// the game is. The texts are designer data, set by the menu's builder.
#include <array>
#include <string>

#include "platform/engine/Engine.h"

namespace farm {

enum class MenuWindow { Intro, Menu, Profile, Settings, Tractors, Loading, Farm, Count };

struct MenuWindowTitles {
    // "<game> - <screen>"; an empty screen text leaves only the game's name.
    static inline std::string Game = "Tractor Farm";
    static inline std::array<std::string, static_cast<size_t>(MenuWindow::Count)> Screens{
        "", "Main menu", "Your farmer", "Settings", "Choose your tractor", "Loading the farm", "On the farm"};
};

// Sets the window title of `world` for that screen, with `detail` (a percentage) after it.
void SetMenuWindowTitle(engine::World& world, MenuWindow screen, const std::string& detail = "");
// The title that would be set.
std::string MenuWindowTitle(MenuWindow screen, const std::string& detail = "");

} // namespace farm
