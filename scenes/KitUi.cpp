/*
 * Turns a data description of a screen into live UI objects in two passes. The first reads the
 * styles and then the element tree, depth first, into a plain sheet, and stops at the first bad
 * entry before a single game object exists. The second walks that sheet, makes an object for each
 * element under its parent, and files it by name in the caller's KitUi, along with the buttons and
 * toggles that name an operation. Binding is a separate last step: it attaches listeners to what
 * the build collected, so it has to run after it.
 */
#include "scenes/KitUi.h"

#include <algorithm>
#include <set>

#include "platform/ui/Shadow.h"
#include "platform/ui/SpriteLibrary.h"

namespace racing {
namespace {

using farm::DataEntry;
using Element = KitUiElement;

// ------------------------------------------------------------------ reading

engine::TextAnchor AnchorOf(const DataEntry& e) {
    // The match is exact and case-sensitive. Fail throws, which is why no value is returned after
    // the last test.
    const std::string a = e.Text();
    if (a == "left") return engine::TextAnchor::MiddleLeft;
    if (a == "right") return engine::TextAnchor::MiddleRight;
    if (a == "center") return engine::TextAnchor::MiddleCenter;
    if (a == "top") return engine::TextAnchor::UpperCenter;
    if (a == "topLeft") return engine::TextAnchor::UpperLeft;
    e.Fail("expected left, right, center, top or topLeft");
}

Element::Type TypeOf(const DataEntry& e) {
    const std::string t = e.Text();
    const std::pair<const char*, Element::Type> types[] = {
        {"group", Element::Type::Group},   {"panel", Element::Type::Panel},   {"text", Element::Type::Text},
        {"button", Element::Type::Button}, {"slider", Element::Type::Slider}, {"toggle", Element::Type::Toggle},
        {"picture", Element::Type::Picture}};
    for (auto [name, type] : types)
        if (t == name) return type;
    e.Fail("expected group, panel, text, button, slider, toggle or picture");
}

// Carries the state shared by the whole recursive read: the sheet being filled and the names met
// so far. One Reader must serve all top-level elements, or a name repeated in two separate
// branches would go unnoticed. The sheet's styles must be complete before the first Read.
struct Reader {
    KitUiSheet& sheet;
    std::set<std::string> seen;

    std::string Style(const DataEntry& e) {
        const std::string name = e.Text();
        // Checking here is what lets Builder::S use at() on a style name without handling a miss.
        if (!sheet.styles.count(name)) e.Fail("no style \"" + name + "\"");
        return name;
    }
    void Name(const DataEntry& e, const std::string& name) {
        // insert reports false in second when the name is already present. Element names and
        // explicit captions share this one set, because both become keys of the same
        // KitUi::objects map.
        if (!seen.insert(name).second) e.Fail("two elements named \"" + name + "\"");
        sheet.names.push_back(name);
    }

    Element Read(const DataEntry& e) {
        Element x;
        x.name = e["name"].Text();
        // Registered before the children are read, so a parent comes ahead of its descendants in
        // the names list.
        Name(e["name"], x.name);
        x.type = TypeOf(e["type"]);
        // A stretched element takes its place from its parent, so its rect is not read at all and
        // position and size keep their defaults.
        if (e.Has("stretch")) {
            x.stretch = e["stretch"].Float();
        } else {
            const DataEntry r = e["rect"];
            // For example [0.5, 1, 0, -40, 300, 60] gives anchor (0.5, 1), position (0, -40) and
            // size 300 by 60.
            if (r.size() != 6) r.Fail("expected [anchorX, anchorY, x, y, width, height]");
            x.anchor = {r[0].Float(), r[1].Float()};
            x.position = {r[2].Float(), r[3].Float()};
            x.size = {r[4].Float(), r[5].Float()};
            // Written as a negated test so that a NaN size is refused too; the max and min check
            // for sliders works the same way.
            if (!(x.size.x > 0 && x.size.y > 0)) r.Fail("expected a size above 0");
        }
        // Groups and pictures need no style; for the other types the entry is read
        // unconditionally.
        const bool styled = x.type == Element::Type::Panel || x.type == Element::Type::Text ||
                            x.type == Element::Type::Button || x.type == Element::Type::Slider ||
                            x.type == Element::Type::Toggle;
        if (styled) x.style = Style(e["style"]);
        // Without its own text style, a caption is lettered with the style that paints its
        // element.
        x.textStyle = e.Has("textStyle") ? Style(e["textStyle"]) : x.style;
        // A text element reads this entry even when it is absent, while for other types text is
        // optional and, left out, means no caption object is made.
        if (x.type == Element::Type::Text || e.Has("text")) x.text = e["text"].Text();
        if (e.Has("caption")) {
            x.caption = e["caption"].Text();
            // Only a caption named in the data can be looked up later. The default "Label" is not
            // registered, so many buttons can use it without clashing.
            x.namedCaption = true;
            Name(e["caption"], x.caption);
        }
        if (e.Has("align")) x.align = AnchorOf(e["align"]);
        // This margin is used around captions only: 8 for a button and 12 for other types unless
        // the data sets it.
        x.inset = e.Has("inset") ? e["inset"].Float() : x.type == Element::Type::Button ? 8.f : 12.f;
        if (e.Has("click")) {
            x.click = e["click"].Text();
            // Operation names are gathered without a check, duplicates included; Bind is where
            // they are looked up.
            sheet.operations.push_back(x.click);
        }
        if (e.Has("change")) {
            x.change = e["change"].Text();
            sheet.operations.push_back(x.change);
        }
        if (e.Has("icon")) {
            const DataEntry i = e["icon"];
            Element::Icon icon;
            icon.sprite = i["sprite"].Text();
            if (!engine::SpriteLibrary::Has(icon.sprite)) i["sprite"].Fail("no picture \"" + icon.sprite + "\"");
            icon.size = i["size"].FloatAbove0();
            if (i.Has("at")) icon.at = i["at"].Vec2();
            if (i.Has("turn")) icon.turn = i["turn"].Float();
            icon.color = i["color"].Colour();
            x.icon = icon;
        }
        if (x.type == Element::Type::Slider) {
            x.min = e.Has("min") ? e["min"].Float() : 0.f;
            x.max = e.Has("max") ? e["max"].Float() : 1.f;
            if (!(x.max > x.min)) e["max"].Fail("expected more than min");
            x.whole = e.Has("whole") && e["whole"].Bool();
            x.interactive = !e.Has("interactive") || e["interactive"].Bool();
            // Without a value the slider starts at its minimum, so a range of 5 to 10 starts at 5
            // and not at 0.
            x.value = e.Has("value") ? e["value"].Float() : x.min;
            x.fill = e["fill"].Colour();
        }
        if (x.type == Element::Type::Toggle) {
            x.on = !e.Has("on") || e["on"].Bool();
            x.check = e["check"].Colour();
        }
        if (e.Has("active")) x.active = e["active"].Bool();
        // Recursion uses the same Reader, so nested elements meet the same style and uniqueness
        // checks as top-level ones.
        if (e.Has("children"))
            for (size_t i = 0; i < e["children"].size(); ++i) x.children.push_back(Read(e["children"][i]));
        return x;
    }
};

// ------------------------------------------------------------------ building

void Paint(engine::Image* image, const KitUiStyle& s) {
    image->sprite = s.sprite.empty() ? nullptr : engine::SpriteLibrary::Get(s.sprite);
    // These three pictures are drawn sliced, so their borders keep their shape when the element is
    // resized. Other pictures leave the image type as it was.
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
    // Keeps the best-fit minimum from exceeding the font size: size 32 gives 14, size 10 gives 10.
    t->resizeTextMinSize = std::min(14, s.fontSize);
    // Lettering ignores the pointer, so a press on a caption reaches the button behind it.
    t->raycastTarget = false;
    if (s.shadow) {
        auto* shadow = t->gameObject()->AddComponent<engine::Shadow>();
        shadow->effectColor = {0, 0, 0, 0.6f};
        shadow->effectDistance = {2, -2};
    }
}

// Makes an object that follows its parent's size, less the inset on each side. With the anchors at
// opposite corners, sizeDelta is added to the parent's size: a 200 by 60 parent and an inset of 8
// give -16, hence 184 by 44.
engine::RectTransform* Filling(engine::World& world, const std::string& name, engine::Transform* parent, float inset) {
    engine::RectTransform* rt = engine::CreateUiObject(world, name, parent);
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->anchoredPosition = {};
    rt->sizeDelta = {-2 * inset, -2 * inset};
    return rt;
}

// Creates objects for a sheet that has already been checked. It holds references only, so world,
// sheet and ui must outlive it; what it leaves behind goes into ui.
struct Builder {
    engine::World& world;
    const KitUiSheet& sheet;
    KitUi& ui;

    const KitUiStyle& S(const std::string& name) const { return sheet.styles.at(name); }

    void Caption(const Element& x, engine::Transform* parent) {
        if (!x.text) return;
        engine::RectTransform* rt = Filling(world, x.caption, parent, x.inset);
        if (x.namedCaption) ui.objects[x.caption] = rt->gameObject();
        auto* t = rt->gameObject()->AddComponent<engine::Text>();
        t->text = *x.text;
        Letter(t, S(x.textStyle), x.align);
    }

    void Icon(const Element& x, engine::Transform* parent) {
        if (!x.icon) return;
        engine::RectTransform* rt = engine::CreateUiObject(world, "Icon", parent, x.icon->at, {x.icon->size, x.icon->size});
        if (x.icon->turn != 0) rt->transform()->SetLocalEulerAngles({0, 0, x.icon->turn});
        auto* image = rt->gameObject()->AddComponent<engine::Image>();
        image->sprite = engine::SpriteLibrary::Get(x.icon->sprite);
        image->color = x.icon->color;
        image->raycastTarget = false;
    }

    void Slider(const Element& x, engine::GameObject* go) {
        auto* track = go->AddComponent<engine::Image>();
        Paint(track, S(x.style));
        auto* slider = go->AddComponent<engine::Slider>();
        slider->minValue = x.min;
        slider->maxValue = x.max;
        slider->wholeNumbers = x.whole;
        slider->interactable = x.interactive;
        slider->targetGraphic = track;
        // The inset of 5 leaves a rim of the track visible around the fill: a 200 by 20 track
        // holds a 190 by 10 area.
        engine::RectTransform* area = Filling(world, "Fill Area", go->transform(), 5);
        engine::RectTransform* fill = Filling(world, "Fill", area->transform(), 0);
        auto* fillImage = fill->gameObject()->AddComponent<engine::Image>();
        fillImage->sprite = engine::SpriteLibrary::Get("button");
        fillImage->type = engine::Image::Type::Filled;
        fillImage->color = x.fill;
        fillImage->raycastTarget = false;
        slider->fillRect = fill;
        // A slider that can't be dragged gets no handle and reads as a plain progress bar.
        if (x.interactive) {
            const float h = x.size.y;
            engine::RectTransform* handleArea = Filling(world, "Handle Slide Area", go->transform(), 0);
            // The knob is half as tall again as the track, so a height of 20 gives a 30 by 30 knob
            // that stands out above and below.
            engine::RectTransform* handle = engine::CreateUiObject(world, "Handle", handleArea->transform(), {}, {h * 1.5f, h * 1.5f});
            auto* knob = handle->gameObject()->AddComponent<engine::Image>();
            knob->sprite = engine::SpriteLibrary::Get("circle");
            knob->raycastTarget = false;
            slider->handleRect = handle;
        }
        // Set last, once the range, whole-number mode and rects are in place, and without
        // notifying, so building a screen does not look like a change by the player.
        slider->SetValueWithoutNotify(x.value);
    }

    void Toggle(const Element& x, engine::GameObject* go) {
        Paint(go->AddComponent<engine::Image>(), S(x.style));
        auto* toggle = go->AddComponent<engine::Toggle>();
        toggle->isOn = x.on;
        engine::RectTransform* mark = Filling(world, "Checkmark", go->transform(), 8);
        auto* check = mark->gameObject()->AddComponent<engine::Image>();
        check->sprite = engine::SpriteLibrary::Get("check");
        check->color = x.check;
        check->raycastTarget = false;
        toggle->graphic = check;
        // Only recorded here; the listener is attached in Bind, so the starting state set above
        // can't trigger the operation.
        if (!x.change.empty()) ui.changes.emplace_back(toggle, x.change);
    }

    void Build(const Element& x, engine::Transform* parent) {
        engine::RectTransform* rt = x.stretch ? Filling(world, x.name, parent, *x.stretch)
                                              : engine::CreateUiObject(world, x.name, parent, x.position, x.size);
        // Both anchors on one point make the size fixed, independent of the parent's; position is
        // then an offset from that point.
        if (!x.stretch) rt->anchorMin = rt->anchorMax = x.anchor;
        engine::GameObject* go = rt->gameObject();
        ui.objects[x.name] = go;
        using T = Element::Type;
        switch (x.type) {
        case T::Group: break;
        case T::Panel:
            Paint(go->AddComponent<engine::Image>(), S(x.style));
            Caption(x, go->transform());
            break;
        case T::Text: {
            auto* t = go->AddComponent<engine::Text>();
            t->text = x.text.value_or("");
            Letter(t, S(x.style), x.align);
            break;
        }
        case T::Button: {
            Paint(go->AddComponent<engine::Image>(), S(x.style));
            auto* button = go->AddComponent<engine::Button>();
            if (!x.click.empty()) ui.clicks.emplace_back(button, x.click);
            break;
        }
        case T::Slider: Slider(x, go); break;
        case T::Toggle: Toggle(x, go); break;
        case T::Picture: go->AddComponent<engine::RawImage>()->raycastTarget = false; break;
        }
        Icon(x, go->transform());
        // A button's caption is created after its icon, and so follows it in sibling order, while
        // a panel's caption comes before the icon. Children come after both.
        if (x.type == T::Button) Caption(x, go->transform());
        for (const Element& child : x.children) Build(child, go->transform());
        // Hidden only after its subtree is built, so an inactive element and its children are
        // still registered and can be found and shown later.
        if (!x.active) go->SetActive(false);
    }
};

} // namespace

engine::GameObject* KitUi::Object(const std::string& name) const {
    auto it = objects.find(name);
    // An unknown name gives null, which Get passes on, so callers should test the result.
    return it == objects.end() ? nullptr : it->second;
}

void KitUi::Bind(const std::map<std::string, std::function<void()>>& operations) const {
    // A button whose Ref is empty is skipped. For the others, at() throws std::out_of_range if the
    // map lacks the name, leaving earlier buttons bound. Each call adds listeners, so binding
    // twice would run every operation twice per click.
    for (const auto& [button, name] : clicks)
        if (button) button->onClick.AddListener(operations.at(name));
    // The listener drops the toggle's new state because operations take no argument; one that
    // needs it must read the toggle. The function is copied into the lambda, so the map need not
    // outlive this call.
    for (const auto& [toggle, name] : changes)
        if (toggle) toggle->onValueChanged.AddListener([op = operations.at(name)](bool) { op(); });
}

KitUiSheet ReadKitUi(const DataEntry& interface) {
    KitUiSheet sheet;
    const DataEntry styles = interface["styles"];
    // Styles come first because each element's style name is checked against this map. A field
    // left out keeps the default from KitUiStyle, such as font size 32 and white colours.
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
        sheet.styles[name] = k;
    }
    Reader reader{sheet, {}};
    const DataEntry elements = interface["elements"];
    for (size_t i = 0; i < elements.size(); ++i) sheet.elements.push_back(reader.Read(elements[i]));
    return sheet;
}

// Adds to ui without clearing it, so several sheets can share one. Names are unique only within a
// sheet: if two sheets use the same name, the later object replaces the earlier one in the lookup.
void BuildKitUi(engine::World& world, const KitUiSheet& sheet, engine::Transform* parent, KitUi& ui) {
    Builder b{world, sheet, ui};
    for (const KitUiElement& x : sheet.elements) b.Build(x, parent);
}

} // namespace racing
