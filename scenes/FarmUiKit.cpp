/*
 * Builds interface elements from a UiSheet, which ReadUiSheet fills from designer data. UiObject
 * does the shared work: it makes an object, places it by the rect stored under its name and adds a
 * "Label" child if the sheet has a caption for it. UiButton and UiPopUp build on it, so an
 * element's name is also its key into the sheet and must be right at creation.
 */
#include "scenes/FarmUiKit.h"

#include "platform/audio/AudioSource.h"
#include "scenes/FarmDressing.h"

namespace farm {

UiSheet ReadUiSheet(const DataEntry& interface, const std::vector<std::string>& elements,
                    const std::vector<std::string>& captioned) {
    UiSheet sheet;
    sheet.referenceResolution = interface["referenceResolution"].Vec2Above0();
    for (const std::string& name : elements) {
        DataEntry r = interface["rects"][name];
        sheet.rects[name] = {r["anchor"].Vec2(), r["position"].Vec2(), r["size"].Vec2Above0()};
    }
    for (const std::string& name : captioned) sheet.labels[name] = interface["labels"][name].Text();
    return sheet;
}

engine::GameObject* UiObject(engine::World& world, const UiSheet& sheet, const std::string& name,
                             engine::Transform* parent) {
    engine::GameObject* go = world.CreateGameObject(name);
    if (parent) go->transform()->SetParent(parent, false);
    auto* rect = go->AddComponent<engine::RectTransform>();
    // A name without a rect raises no error here; the RectTransform keeps its defaults.
    if (auto it = sheet.rects.find(name); it != sheet.rects.end()) {
        // Both anchors share one point, so sizeDelta is the element's plain size whatever the
        // parent's size.
        rect->anchorMin = rect->anchorMax = it->second.anchor;
        rect->anchoredPosition = it->second.position;
        rect->sizeDelta = it->second.size;
    }
    if (auto it = sheet.labels.find(name); it != sheet.labels.end()) {
        engine::GameObject* label = world.CreateGameObject("Label");
        label->transform()->SetParent(go->transform(), false);
        label->AddComponent<engine::Text>()->text = it->second;
    }
    return go;
}

engine::Button* UiButton(engine::World& world, const UiSheet& sheet, const std::string& name,
                         engine::Transform* parent) {
    engine::GameObject* go = UiObject(world, sheet, name, parent);
    go->AddComponent<engine::Image>();
    return go->AddComponent<engine::Button>();
}

engine::GameObject* UiPopUp(engine::World& world, const UiSheet& sheet, const std::string& name,
                            const std::string& closeName, engine::Transform* parent) {
    engine::GameObject* go = UiObject(world, sheet, name, parent);
    go->AddComponent<engine::Image>();
    auto* sound = go->AddComponent<engine::AudioSource>();
    sound->clip = StockSound("click");
    sound->playOnAwake = false;
    engine::GameObject* frame = world.CreateGameObject("Frame");
    frame->transform()->SetParent(go->transform(), false);
    frame->AddComponent<engine::Image>();
    engine::GameObject* texts = world.CreateGameObject("Texts");
    texts->transform()->SetParent(go->transform(), false);
    // The sheet is searched under "PopUpTitle" and "PopUpMessage"; the short names are set
    // afterwards, because renaming first would miss the rects.
    UiObject(world, sheet, "PopUpTitle", texts->transform())->name = "title";
    UiObject(world, sheet, "PopUpMessage", texts->transform())->name = "mesg";
    for (engine::Transform* t : texts->transform()->children()) t->gameObject()->AddComponent<engine::Text>();
    engine::Button* close = UiButton(world, sheet, closeName, go->transform());
    // The handler holds a Ref and tests it on each click, instead of keeping a bare pointer to the
    // pop-up.
    close->onClick.AddListener([p = engine::Ref<engine::GameObject>(go)] {
        if (p) p->SetActive(false);
    });
    // Hidden last, once the whole tree is in place.
    go->SetActive(false);
    return go;
}

} // namespace farm
