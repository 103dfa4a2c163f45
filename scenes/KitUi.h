#pragma once
// The racing kit's interface built from data: a tree of elements (groups, panels, texts, buttons,
// sliders, toggles, pictures), each placed by anchor, offset and size in reference pixels and styled
// by name. Buttons and toggles name the operation they call; the scene builder binds the names.
#include <functional>
#include <map>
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

struct KitUi {
    std::map<std::string, KitUiStyle> styles;
    std::map<std::string, engine::GameObject*> objects; // every element by name
    std::vector<std::pair<engine::Ref<engine::Button>, std::string>> clicks;
    std::vector<std::pair<engine::Ref<engine::Toggle>, std::string>> changes;

    engine::GameObject* Object(const std::string& name) const;
    template <class T>
    T* Get(const std::string& name) const {
        engine::GameObject* go = Object(name);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Calls `operations[name]` from every button and toggle that names it; an unknown name is a
    // DataError (the file asks for an operation the scene does not have).
    void Bind(const std::map<std::string, std::function<void()>>& operations, const std::string& file) const;
};

// Reads "styles" (an object of named styles).
std::map<std::string, KitUiStyle> ReadKitUiStyles(const farm::DataEntry& styles);
// Builds every element of `elements` (a list) under `parent`; names must be unique.
void BuildKitUi(engine::World& world, const farm::DataEntry& elements, engine::Transform* parent, KitUi& ui);

} // namespace racing
