#pragma once
// The real menu scene from data/menu.json in a headless world, with the steps a player takes.
#include <string>

#include "farm/menus/MenuKeyboard.h"
#include "farm/menus/MenuManager.h"
#include "farm/menus/OptimizeGame.h"
#include "farm/menus/ProfileStats.h"
#include "farm/menus/TractorSelection.h"
#include "farm/market/ShopsManager.h"
#include "farm/machinery/ComingDirection.h"
#include "platform/engine/PrefStore.h"
#include "platform/ui/Ui.h"
#include "scenes/FarmScene.h"
#include "scenes/SceneRegistry.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm::testing {

class MenuTest : public FarmTest {
protected:
    // The menu as the program opens it; `pastIntro` waits out the intro and taps to start.
    void OpenMenu(bool pastIntro = true) {
        world.services.network = engine::NetworkReachability::NotReachable; // no advert cards in the way
        scenes::RegisterAllScenes(world);
        world.LoadScene(kMenuSceneIndex);
        Frames(2);
        menu = world.FindObjectOfType<MenuManager>();
        ts = menu ? menu->TS.get() : nullptr;
        if (pastIntro) {
            Seconds(3.6);
            if (Active("FirstTimePanel")) Press("FirstTimePanel");
            Frames(1);
        }
    }

    // Every object of that name, shown or not.
    engine::GameObject* Object(const std::string& name) const {
        for (engine::GameObject* go : world.AllObjects())
            if (go->name == name) return go;
        return nullptr;
    }
    bool Active(const std::string& name) const {
        engine::GameObject* go = Object(name);
        return go && go->activeInHierarchy();
    }
    // A click on a control as the pointer gives it; false when it is hidden or not usable.
    bool Press(const std::string& name) {
        engine::GameObject* go = world.Find(name);
        auto* control = go ? go->GetComponent<engine::Selectable>() : nullptr;
        return control && control->Press();
    }
    // Where a player clicks an element: the middle of it on the screen.
    engine::Vector2 Middle(const std::string& name) const {
        engine::GameObject* go = Object(name);
        auto* rt = go ? go->GetComponent<engine::RectTransform>() : nullptr;
        return rt ? rt->GetScreenRect().center() : engine::Vector2{-1, -1};
    }
    // A click there through the pointer's hit-testing; whether any control took it.
    bool Click(const std::string& name) { return world.GetOrAddSystem<engine::EventSystem>().Tap(Middle(name)); }
    bool Usable(const std::string& name) const {
        engine::GameObject* go = Object(name);
        auto* control = go ? go->GetComponent<engine::Selectable>() : nullptr;
        return control && control->IsUsable();
    }
    std::string TextOf(const std::string& name) const {
        engine::GameObject* go = Object(name);
        auto* t = go ? go->GetComponentInChildren<engine::Text>(true) : nullptr;
        return t ? t->text : "";
    }
    // Types into the profile panel's name field as a player would.
    void TypeName(const std::string& field, const std::string& text) {
        ASSERT_TRUE(Press(field));
        engine::Input::AddText(text);
        Frames(1);
    }
    void Key(engine::KeyCode k) {
        engine::Input::SetKey(k, true);
        Frames(1);
        engine::Input::SetKey(k, false);
        Frames(1);
    }
    // A profile made on the menu's first-profile panel.
    void MakeProfile(const std::string& name, int avatar) {
        TypeName("PlayerProfilePanelNameField", name);
        ASSERT_TRUE(Press("PlayerProfilePanelAvatar" + std::to_string(avatar)));
        Seconds(0.25);
        ASSERT_TRUE(Press("ProfileNextBtn"));
    }
    static std::vector<std::string> StoredKeys() {
        std::vector<std::string> out;
        for (const engine::PrefEntry& e : engine::PlayerPrefs::Store().List()) out.push_back(e.key + "=" + e.value);
        return out;
    }

    MenuManager* menu = nullptr;
    TractorSelection* ts = nullptr;
};

} // namespace farm::testing
