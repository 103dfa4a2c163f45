#pragma once
// The racing kit's interface built from data: a tree of elements (groups, panels, texts, buttons,
// sliders, toggles, pictures), each placed by anchor, offset and size in reference pixels and styled
// by name. Buttons and toggles name the operation they call; the scene builder binds the names.
// The whole tree is read and checked first (ReadKitUi), so a bad file builds nothing.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"
#include "scenes/FarmDataFile.h"

namespace racing {

struct KitUiStyle {
    std::string sprite;           // a sprite library picture; "" a plain block
    engine::Color color{1, 1, 1, 1};
    engine::Color textColor{1, 1, 1, 1};
    int fontSize = 32;
    bool bold = false;
    bool shadow = false;
    float cornerRadius = 0;
};

// One element as read from the file.
struct KitUiElement {
    enum class Type { Group, Panel, Text, Button, Slider, Toggle, Picture };
    std::string name;
    Type type = Type::Group;
    std::optional<float> stretch; // fills the parent less this inset; else the rect below
    engine::Vector2 anchor{0.5f, 0.5f}, position, size{100, 100};
    std::string style, textStyle; // style names, checked
    std::optional<std::string> text;
    std::string caption = "Label"; // a button's or panel's text object
    bool namedCaption = false;
    engine::TextAnchor align = engine::TextAnchor::MiddleCenter;
    float inset = 8;
    std::string click, change; // operation names
    struct Icon {
        std::string sprite;
        float size = 32, turn = 0;
        engine::Vector2 at;
        engine::Color color;
    };
    std::optional<Icon> icon;
    float min = 0, max = 1, value = 0;
    bool whole = false, interactive = true, on = true;
    engine::Color fill, check;
    bool active = true;
    std::vector<KitUiElement> children;
};

struct KitUiSheet {
    std::map<std::string, KitUiStyle> styles;
    std::vector<KitUiElement> elements;
    std::vector<std::string> names;      // every element (and named caption), in file order
    std::vector<std::string> operations; // every operation a button or toggle names
};

struct KitUi {
    std::map<std::string, engine::GameObject*> objects; // every element by name
    std::vector<std::pair<engine::Ref<engine::Button>, std::string>> clicks;
    std::vector<std::pair<engine::Ref<engine::Toggle>, std::string>> changes;

    engine::GameObject* Object(const std::string& name) const;
    template <class T>
    T* Get(const std::string& name) const {
        engine::GameObject* go = Object(name);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Calls `operations[name]` from every button and toggle that names it.
    void Bind(const std::map<std::string, std::function<void()>>& operations) const;
};

// Reads "styles" and "elements" of `interface`: names unique, styles and pictures known, places and
// sizes valid. Throws DataError naming the entry.
KitUiSheet ReadKitUi(const farm::DataEntry& interface);
// Builds the read elements under `parent`.
void BuildKitUi(engine::World& world, const KitUiSheet& sheet, engine::Transform* parent, KitUi& ui);

} // namespace racing
