#include "scenes/KitUi.h"

#include <algorithm>

#include "platform/ui/Shadow.h"
#include "platform/ui/SpriteLibrary.h"

namespace racing {
namespace {

using farm::DataEntry;

engine::TextAnchor AnchorOf(const DataEntry& e) {
    const std::string a = e.Text();
    if (a == "left") return engine::TextAnchor::MiddleLeft;
    if (a == "right") return engine::TextAnchor::MiddleRight;
    if (a == "center") return engine::TextAnchor::MiddleCenter;
    if (a == "top") return engine::TextAnchor::UpperCenter;
    if (a == "topLeft") return engine::TextAnchor::UpperLeft;
    e.Fail("expected left, right, center, top or topLeft");
}

const KitUiStyle& StyleOf(const KitUi& ui, const DataEntry& e) {
    const std::string name = e.Text();
    auto it = ui.styles.find(name);
    if (it == ui.styles.end()) e.Fail("no style \"" + name + "\"");
    return it->second;
}

void Paint(engine::Image* image, const KitUiStyle& s) {
    image->sprite = s.sprite.empty() ? nullptr : engine::SpriteLibrary::Get(s.sprite);
    if (s.sprite == "panel" || s.sprite == "button" || s.sprite == "shadow") image->type = engine::Image::Type::Sliced;
    image->color = s.color;
    image->cornerRadius = s.cornerRadius;
}

void Letter(engine::Text* t, const KitUiStyle& s, engine::TextAnchor align) {
    t->color = s.textColor;
    t->fontSize = s.fontSize;
    t->fontStyle = s.bold ? engine::FontStyle::Bold : engine::FontStyle::Normal;
    t->alignment = align;
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = std::min(14, s.fontSize);
    t->raycastTarget = false;
    if (s.shadow) {
        auto* shadow = t->gameObject()->AddComponent<engine::Shadow>();
        shadow->effectColor = {0, 0, 0, 0.6f};
        shadow->effectDistance = {2, -2};
    }
}

engine::RectTransform* Child(engine::World& world, const std::string& name, engine::Transform* parent, float inset) {
    engine::RectTransform* rt = engine::CreateUiObject(world, name, parent);
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->anchoredPosition = {};
    rt->sizeDelta = {-2 * inset, -2 * inset};
    return rt;
}

void Place(engine::RectTransform* rt, const DataEntry& e) {
    if (e.Has("stretch")) {
        const float inset = e["stretch"].Float();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->anchoredPosition = {};
        rt->sizeDelta = {-2 * inset, -2 * inset};
        return;
    }
    const DataEntry r = e["rect"];
    if (r.size() != 6) r.Fail("expected [anchorX, anchorY, x, y, width, height]");
    rt->anchorMin = rt->anchorMax = {r[0].Float(), r[1].Float()};
    rt->anchoredPosition = {r[2].Float(), r[3].Float()};
    rt->sizeDelta = {r[4].Float(), r[5].Float()};
    if (!(rt->sizeDelta.x > 0 && rt->sizeDelta.y > 0)) r.Fail("expected a size above 0");
}

void Caption(engine::World& world, const DataEntry& e, engine::Transform* parent, KitUi& ui, float inset) {
    if (!e.Has("text")) return;
    const std::string name = e.Has("caption") ? e["caption"].Text() : "Label";
    engine::RectTransform* rt = Child(world, name, parent, inset);
    if (e.Has("caption")) {
        if (!ui.objects.emplace(name, rt->gameObject()).second) e["caption"].Fail("two elements named \"" + name + "\"");
    }
    auto* t = rt->gameObject()->AddComponent<engine::Text>();
    t->text = e["text"].Text();
    Letter(t, StyleOf(ui, e.Has("textStyle") ? e["textStyle"] : e["style"]),
           e.Has("align") ? AnchorOf(e["align"]) : engine::TextAnchor::MiddleCenter);
}

void Icon(engine::World& world, const DataEntry& e, engine::Transform* parent) {
    if (!e.Has("icon")) return;
    const DataEntry icon = e["icon"];
    const std::string sprite = icon["sprite"].Text();
    if (!engine::SpriteLibrary::Has(sprite)) icon["sprite"].Fail("no picture \"" + sprite + "\"");
    const float size = icon["size"].FloatAbove0();
    engine::RectTransform* rt = engine::CreateUiObject(world, "Icon", parent, icon.Has("at") ? icon["at"].Vec2() : engine::Vector2{},
                                                       {size, size});
    if (icon.Has("turn")) rt->transform()->SetLocalEulerAngles({0, 0, icon["turn"].Float()});
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->sprite = engine::SpriteLibrary::Get(sprite);
    image->color = icon["color"].Colour();
    image->raycastTarget = false;
}

void Slider(engine::World& world, const DataEntry& e, engine::GameObject* go, KitUi& ui) {
    auto* track = go->AddComponent<engine::Image>();
    Paint(track, StyleOf(ui, e["style"]));
    auto* slider = go->AddComponent<engine::Slider>();
    slider->minValue = e.Has("min") ? e["min"].Float() : 0.f;
    slider->maxValue = e.Has("max") ? e["max"].Float() : 1.f;
    if (!(slider->maxValue > slider->minValue)) e["max"].Fail("expected more than min");
    slider->wholeNumbers = e.Has("whole") && e["whole"].Bool();
    slider->interactable = !e.Has("interactive") || e["interactive"].Bool();
    slider->targetGraphic = track;
    engine::RectTransform* area = Child(world, "Fill Area", go->transform(), 5);
    engine::RectTransform* fill = Child(world, "Fill", area->transform(), 0);
    auto* fillImage = fill->gameObject()->AddComponent<engine::Image>();
    fillImage->sprite = engine::SpriteLibrary::Get("button");
    fillImage->type = engine::Image::Type::Filled;
    fillImage->color = e["fill"].Colour();
    fillImage->raycastTarget = false;
    slider->fillRect = fill;
    if (slider->interactable) {
        const float h = go->GetComponent<engine::RectTransform>()->sizeDelta.y;
        engine::RectTransform* handleArea = Child(world, "Handle Slide Area", go->transform(), 0);
        engine::RectTransform* handle = engine::CreateUiObject(world, "Handle", handleArea->transform(), {}, {h * 1.5f, h * 1.5f});
        auto* knob = handle->gameObject()->AddComponent<engine::Image>();
        knob->sprite = engine::SpriteLibrary::Get("circle");
        knob->color = {1, 1, 1, 1};
        knob->raycastTarget = false;
        slider->handleRect = handle;
    }
    slider->SetValueWithoutNotify(e.Has("value") ? e["value"].Float() : slider->minValue);
}

void Toggle(engine::World& world, const DataEntry& e, engine::GameObject* go, KitUi& ui) {
    auto* box = go->AddComponent<engine::Image>();
    Paint(box, StyleOf(ui, e["style"]));
    auto* toggle = go->AddComponent<engine::Toggle>();
    toggle->isOn = !e.Has("on") || e["on"].Bool();
    engine::RectTransform* mark = Child(world, "Checkmark", go->transform(), 8);
    auto* check = mark->gameObject()->AddComponent<engine::Image>();
    check->sprite = engine::SpriteLibrary::Get("check");
    check->color = e["check"].Colour();
    check->raycastTarget = false;
    toggle->graphic = check;
    if (e.Has("change")) ui.changes.emplace_back(toggle, e["change"].Text());
}

void Element(engine::World& world, const DataEntry& e, engine::Transform* parent, KitUi& ui) {
    const std::string name = e["name"].Text();
    const std::string type = e["type"].Text();
    engine::RectTransform* rt = engine::CreateUiObject(world, name, parent);
    Place(rt, e);
    engine::GameObject* go = rt->gameObject();
    if (!ui.objects.emplace(name, go).second) e["name"].Fail("two elements named \"" + name + "\"");
    if (type == "group") {
    } else if (type == "panel") {
        Paint(go->AddComponent<engine::Image>(), StyleOf(ui, e["style"]));
        Caption(world, e, go->transform(), ui, e.Has("inset") ? e["inset"].Float() : 12.f);
    } else if (type == "text") {
        auto* t = go->AddComponent<engine::Text>();
        t->text = e["text"].Text();
        Letter(t, StyleOf(ui, e["style"]), e.Has("align") ? AnchorOf(e["align"]) : engine::TextAnchor::MiddleCenter);
    } else if (type == "button") {
        Paint(go->AddComponent<engine::Image>(), StyleOf(ui, e["style"]));
        auto* button = go->AddComponent<engine::Button>();
        if (e.Has("click")) ui.clicks.emplace_back(button, e["click"].Text());
        Icon(world, e, go->transform());
        Caption(world, e, go->transform(), ui, e.Has("inset") ? e["inset"].Float() : 8.f);
    } else if (type == "slider") {
        Slider(world, e, go, ui);
    } else if (type == "toggle") {
        Toggle(world, e, go, ui);
    } else if (type == "picture") {
        go->AddComponent<engine::RawImage>()->raycastTarget = false;
    } else {
        e["type"].Fail("expected group, panel, text, button, slider, toggle or picture");
    }
    if (type != "button") Icon(world, e, go->transform());
    if (e.Has("children")) BuildKitUi(world, e["children"], go->transform(), ui);
    if (e.Has("active") && !e["active"].Bool()) go->SetActive(false);
}

} // namespace

engine::GameObject* KitUi::Object(const std::string& name) const {
    auto it = objects.find(name);
    return it == objects.end() ? nullptr : it->second;
}

void KitUi::Bind(const std::map<std::string, std::function<void()>>& operations, const std::string& file) const {
    auto find = [&](const std::string& name) {
        auto it = operations.find(name);
        if (it == operations.end()) throw farm::DataError(file + ": no operation \"" + name + "\" in this scene");
        return it->second;
    };
    for (const auto& [button, name] : clicks)
        if (button) button->onClick.AddListener(find(name));
    for (const auto& [toggle, name] : changes)
        if (toggle) {
            auto op = find(name);
            toggle->onValueChanged.AddListener([op](bool) { op(); });
        }
}

std::map<std::string, KitUiStyle> ReadKitUiStyles(const DataEntry& styles) {
    std::map<std::string, KitUiStyle> out;
    for (const std::string& name : styles.Keys()) {
        const DataEntry s = styles[name];
        KitUiStyle k;
        if (s.Has("sprite")) {
            k.sprite = s["sprite"].Text();
            if (!engine::SpriteLibrary::Has(k.sprite)) s["sprite"].Fail("no picture \"" + k.sprite + "\"");
        }
        if (s.Has("color")) k.color = s["color"].Colour();
        if (s.Has("textColor")) k.textColor = s["textColor"].Colour();
        if (s.Has("fontSize")) k.fontSize = s["fontSize"].Int();
        if (s.Has("bold")) k.bold = s["bold"].Bool();
        if (s.Has("shadow")) k.shadow = s["shadow"].Bool();
        if (s.Has("cornerRadius")) k.cornerRadius = s["cornerRadius"].Float();
        out[name] = k;
    }
    return out;
}

void BuildKitUi(engine::World& world, const DataEntry& elements, engine::Transform* parent, KitUi& ui) {
    for (size_t i = 0; i < elements.size(); ++i) Element(world, elements[i], parent, ui);
}

} // namespace racing
