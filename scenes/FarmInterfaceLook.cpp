// The farm's interface given a game's look: panels and buttons on sprite-library pictures, readable
// type, the job buttons' on and off faces, the progress, time and loading bars, and panel sounds.
#include "scenes/FarmInterfaceLook.h"

#include <algorithm>

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/Layouts.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/SpriteLibrary.h"
#include "scenes/FarmDressing.h"

namespace farm {

using engine::GameObject;
using engine::TextAnchor;
using engine::Transform;

// Sets the picture, tint and, for three named pictures, the drawing type. A null image is ignored,
// so callers can hand over the result of GetComponent unchecked.
void StyleImage(engine::Image* image, const UiStyle& style) {
    if (!image) return;
    // An empty sprite name clears the picture, which leaves the element a plain block of the
    // style's colour.
    image->sprite = style.sprite.empty() ? nullptr : engine::SpriteLibrary::Get(style.sprite);
    // For other pictures the type stays as it was. Callers that need Filled therefore set it after
    // this call, as Boxes and Loading do.
    if (style.sprite == "panel" || style.sprite == "button" || style.sprite == "shadow")
        image->type = engine::Image::Type::Sliced;
    image->color = style.color;
}

// Styles a text for best fit, with the style's size as the upper end. Callers that want smaller
// type lower fontSize afterwards, because a later call here puts the style's size back.
void StyleText(engine::Text* text, const UiStyle& style, TextAnchor alignment) {
    if (!text) return;
    text->color = style.textColor;
    text->fontSize = style.fontSize;
    text->fontStyle = style.bold ? engine::FontStyle::Bold : engine::FontStyle::Normal;
    text->alignment = alignment;
    text->resizeTextForBestFit = true;
    // The lower end of best fit must not exceed the size itself: size 30 gives a minimum of 12,
    // size 10 gives 10.
    text->resizeTextMinSize = std::min(12, style.fontSize);
    // The text lies over its button, so it must not catch the presses meant for the button.
    text->raycastTarget = false;
    // The check keeps a text that is styled twice from getting a second shadow. A style without a
    // shadow leaves an existing one in place.
    if (style.shadow && !text->GetComponent<engine::Shadow>()) {
        auto* shadow = text->gameObject()->AddComponent<engine::Shadow>();
        shadow->effectColor = {0, 0, 0, 0.55f};
        shadow->effectDistance = {2, -2};
    }
}

namespace {

// Stretches the rectangle over its parent. With the anchors in opposite corners sizeDelta is
// relative to the parent's size, so the inset counts twice, once per side: inset 6 in a 100 by 40
// parent leaves 88 by 28.
void Fill(engine::RectTransform* rt, float inset) {
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->anchoredPosition = {};
    rt->sizeDelta = {-2 * inset, -2 * inset};
}

} // namespace

// Creates a new child on every call, so calling it again for the same parent stacks a second text
// over the first. The text is returned for adjustments after styling, as SwitchFaces makes.
engine::Text* AddLabel(engine::World& world, Transform* parent, const std::string& text, const UiStyle& style,
                       TextAnchor alignment, float inset) {
    engine::RectTransform* rt = engine::CreateUiObject(world, "Label", parent);
    Fill(rt, inset);
    auto* t = rt->gameObject()->AddComponent<engine::Text>();
    t->text = text;
    StyleText(t, style, alignment);
    return t;
}

// The icon takes its sprite and colour directly rather than from a UiStyle, and lets presses
// through to whatever lies under it.
engine::Image* AddIcon(engine::World& world, Transform* parent, const std::string& sprite, engine::Vector2 size,
                       engine::Color color, float degrees) {
    engine::RectTransform* rt = engine::CreateUiObject(world, "Icon", parent, {}, size);
    rt->transform()->SetLocalEulerAngles({0, 0, degrees});
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->sprite = engine::SpriteLibrary::Get(sprite);
    image->color = color;
    image->raycastTarget = false;
    return image;
}

// Works on an existing caption object, adding a rectangle if it has none. A null label is ignored,
// and one without a Text gets its rectangle but no type.
void StyleCaption(GameObject* label, const UiStyle& style, TextAnchor alignment, float inset, float topBand) {
    if (!label) return;
    auto* rt = label->GetComponent<engine::RectTransform>();
    if (!rt) rt = label->AddComponent<engine::RectTransform>();
    Fill(rt, inset);
    // Fill has left anchorMax at the top right corner, so raising anchorMin to the top left gives
    // a full-width strip hanging from the parent's top edge. With the pivot on the strip's top,
    // inset 20 and band 80 put the caption between 20 and 100 units below that edge.
    if (topBand > 0) {
        rt->anchorMin = {0, 1};
        rt->pivot = {0.5f, 1};
        rt->anchoredPosition = {0, -inset};
        rt->sizeDelta = {-2 * inset, topBand};
    }
    StyleText(label->GetComponent<engine::Text>(), style, alignment);
}

namespace {

// Applies the look to the finished interface in one pass. The steps reach elements through
// GameManager's fields or by name under the canvas, and skip those that are absent. It holds
// references, so the world, manager and look must outlive it.
class InterfaceDresser {
public:
    InterfaceDresser(engine::World& w, GameManager& g, const FarmLook& k) : world(w), gm(g), look(k) {}

    // Meant for one run per interface: SwitchFaces and Loading create new labels and a new bar
    // fill on each run.
    void Dress() {
        JobFaces();
        for (const char* name : {"ResumeButton", "PauseHomeButton", "DoubleRewardButton", "WinNextJobButton",
                                 "WinHomeButton", "FailNextJobButton", "FailHomeButton", "RescueCurrentButton",
                                 "RescueAllButton", "ClosePopUpButton", "CloseNoInternetButton"})
            Button(Find(name), "button");
        for (const char* name : {"CloseSeedsButton", "CloseRescueButton"}) Button(Find(name), "hudButton");
        for (const char* name : {"PauseButton", "SeedRatesButton", "RescueButton", "FreeCoinsButton", "DetachButton",
                                 "SwitchingButton"})
            Button(Find(name), "hudButton");
        for (GameObject* b : {gm.plowingButton.get(), gm.seedingButton.get(), gm.sprayingButton.get(),
                              gm.harvestingButton.get(), gm.trolleyButton.get()})
            JobButton(b);
        SwitchFaces();
        for (const char* name : {"PausePanel", "SeedsPanel", "RescuePanel", "GameWinPanel", "GameOverPanel",
                                 "ProfileStats", "ProfileSelectionPanel"})
            Panel(Find(name));
        for (GameObject* p : {gm.FieldPopUpStatus.get(), gm.NoInternetPanel.get()}) PopUp(p);
        Boxes();
        Loading();
        Sounds();
    }

private:
    engine::World& world;
    GameManager& gm;
    const FarmLook& look;

    // Panels are built hidden, so a search by name would not find them: walk the canvas instead.
    GameObject* Find(const std::string& name) const {
        // The canvas is taken to be the direct parent of TractorControls, so moving the controls
        // under another object would narrow the search to that object.
        GameObject* canvas = gm.TractorControls ? gm.TractorControls->transform()->parent()->gameObject() : nullptr;
        if (!canvas) return nullptr;
        // Passing true includes inactive objects. The first match wins, so element names have to
        // be unique under the canvas, and an element without a RectTransform is not found.
        for (auto* rt : canvas->GetComponentsInChildren<engine::RectTransform>(true))
            if (rt->gameObject()->name == name) return rt->gameObject();
        return nullptr;
    }

    // Passes null through, so its result can go straight into StyleCaption, which ignores null
    // too.
    static GameObject* Label(GameObject* go) {
        if (!go) return nullptr;
        Transform* t = go->transform()->Find("Label");
        return t ? t->gameObject() : nullptr;
    }

    // The "button" style takes its caption type from the separate "buttonText" style; other
    // styles, such as "hudButton", serve both picture and caption.
    void Button(GameObject* go, const std::string& style) {
        if (!go) return;
        StyleImage(go->GetComponent<engine::Image>(), look.Style(style));
        StyleCaption(Label(go), look.Style(style == "button" ? "buttonText" : style), TextAnchor::MiddleCenter, 6);
    }

    // The on and off faces keep their colours and get the round button's picture.
    void JobFaces() {
        // The texture is replaced inside the existing sprites, so images that already hold
        // JobOnBtn or JobOffBtn change with them and need no new assignment.
        const engine::SpritePtr round = engine::SpriteLibrary::Get(look.Style("hudButton").sprite);
        for (const engine::SpritePtr& face : {gm.JobOnBtn, gm.JobOffBtn})
            if (face && round) face->texture = round->texture;
    }

    void JobButton(GameObject* go) {
        if (!go) return;
        if (auto* image = go->GetComponent<engine::Image>()) {
            // The face follows the job state at the moment of dressing. StyleImage is not used
            // here because it would put the style's own picture in place of the on or off face.
            image->sprite = GameManager::StartJob ? gm.JobOnBtn : gm.JobOffBtn;
            // White is a neutral tint, so the face's own colour shows unchanged.
            image->color = engine::Color::white();
        }
        StyleCaption(Label(go), look.Style("hudButton"), TextAnchor::MiddleCenter, 8);
    }

    void SwitchFaces() {
        const std::pair<GameObject*, const char*> faces[] = {{gm.SwitchTractorImage.get(), "TRACTOR"},
                                                             {gm.SwitchHarviImage.get(), "HARVESTER"}};
        for (const auto& [face, text] : faces) {
            if (!face) continue;
            auto* image = face->GetComponent<engine::Image>();
            StyleImage(image, look.Style("box"));
            // The face lies on the switching button, so presses have to pass through it.
            if (image) image->raycastTarget = false;
            engine::Text* label =
                AddLabel(world, face->transform(), text, look.Style("hudButton"), TextAnchor::MiddleCenter, 6);
            // "HARVESTER" at the buttons' size breaks inside the word on the round button.
            if (label) label->fontSize = std::min(label->fontSize, 13);
        }
    }

    void Panel(GameObject* go) {
        if (!go) return;
        StyleImage(go->GetComponent<engine::Image>(), look.Style("panel"));
        // Keeps the title in an 80 unit band at the top, leaving the rest of the panel to its
        // contents.
        StyleCaption(Label(go), look.Style("title"), TextAnchor::MiddleCenter, 20, 80);
    }

    // Styles the panel, then the frame and the texts inside it, both found through the layout
    // helpers. The frame is optional; without the texts object the work ends after the frame.
    void PopUp(GameObject* go) {
        if (!go) return;
        StyleImage(go->GetComponent<engine::Image>(), look.Style("panel"));
        GameObject* frameObject = layout::PopUpFrameOf(go);
        Transform* frame = frameObject ? frameObject->transform() : nullptr;
        if (auto* image = frame ? frame->gameObject()->GetComponent<engine::Image>() : nullptr) {
            auto* rt = frame->gameObject()->GetComponent<engine::RectTransform>();
            if (!rt) rt = frame->gameObject()->AddComponent<engine::RectTransform>();
            Fill(rt, 14);
            StyleImage(image, look.Style("box"));
            // Has to follow StyleImage, which sets the full colour: a box alpha of 0.8 ends at
            // 0.2. Since StyleImage resets the colour first, repeated styling does not fade the
            // frame further.
            image->color.a *= 0.25f;
            image->raycastTarget = false;
        }
        GameObject* textsObject = layout::PopUpTextsOf(go);
        if (!textsObject) return;
        Transform* texts = textsObject->transform();
        if (Transform* t = texts->Find("title"))
            StyleText(t->gameObject()->GetComponent<engine::Text>(), look.Style("title"), TextAnchor::MiddleCenter);
        if (Transform* t = texts->Find("mesg"))
            StyleText(t->gameObject()->GetComponent<engine::Text>(), look.Style("message"), TextAnchor::MiddleCenter);
    }

    void Boxes() {
        for (engine::Text* text : {gm.JobPerText.get(), gm.TimeLeftText.get()}) {
            if (!text) continue;
            // The box is whatever object directly holds the text, so the text must have a parent.
            // An Image is added if the box has none.
            GameObject* box = text->transform()->parent()->gameObject();
            auto* image = box->GetComponent<engine::Image>();
            if (!image) image = box->AddComponent<engine::Image>();
            StyleImage(image, look.Style("box"));
            StyleText(text, look.Style("hudText"), TextAnchor::MiddleCenter);
        }
        if (engine::Image* fill = gm.JobPercentSlider.get()) {
            // The shown progress is put back after the picture and type change, so dressing does
            // not alter the bar's reading.
            const float keep = fill->fillAmount;
            StyleImage(fill, look.Style("fill"));
            // Set after StyleImage, which may choose Sliced; a sliced picture would ignore
            // fillAmount and show a full bar.
            fill->type = engine::Image::Type::Filled;
            fill->fillAmount = keep;
            fill->raycastTarget = false;
        }
    }

    void Loading() {
        GameObject* loading = gm.LoadingImage.get();
        if (!loading) return;
        StyleImage(loading->GetComponent<engine::Image>(), look.Style("loading"));
        StyleCaption(Label(loading), look.Style("title"), TextAnchor::MiddleCenter, 0);
        engine::Slider* bar = gm.LoadingSlider.get();
        if (!bar) return;
        StyleImage(bar->gameObject()->AddComponent<engine::Image>(), look.Style("loadingBar"));
        // The bar's moving part is built here and handed to the slider as fillRect below. Its
        // inset of 4 leaves an edge of the bar's background visible around it.
        engine::RectTransform* fill = engine::CreateUiObject(world, "Fill", bar->transform());
        Fill(fill, 4);
        auto* image = fill->gameObject()->AddComponent<engine::Image>();
        StyleImage(image, look.Style("fill"));
        image->type = engine::Image::Type::Filled;
        bar->fillRect = fill;
        // The bar shows progress and must not be dragged by the player.
        bar->interactable = false;
    }

    // Every panel's own sound: a click, the won panel's fanfare, the failed panel's fall.
    void Sounds() {
        GameObject* canvas = gm.TractorControls ? gm.TractorControls->transform()->parent()->gameObject() : nullptr;
        if (!canvas) return;
        for (auto* source : canvas->GetComponentsInChildren<engine::AudioSource>(true)) {
            // A source that already has a clip keeps its clip, volume and start setting.
            if (source->clip) continue;
            GameObject* owner = source->gameObject();
            // Owners are compared as objects, not by name, so renaming a panel does not change its
            // sound.
            source->clip = StockSound(owner == gm.GameWinPanel.get()   ? "success"
                                      : owner == gm.GameOverPanel.get() ? "failure"
                                                                       : "click");
            // Otherwise the clip could start by itself when its object becomes active, instead of
            // when it is asked for.
            source->playOnAwake = false;
            source->volume = look.sounds.panelVolume;
        }
    }
};

} // namespace

void DressFarmInterface(engine::World& world, GameManager& gm, const FarmLayout&, const FarmLook& look) {
    InterfaceDresser(world, gm, look).Dress();
}

// Catches what was left plain elsewhere, so it belongs after DressFarmInterface and after the code
// that adds texts and buttons. A button image with a sprite, or a text whose size differs from the
// engine's default, counts as done.
void DressFarmTexts(GameManager& gm, const FarmLook& look) {
    GameObject* canvas = gm.TractorControls ? gm.TractorControls->transform()->parent()->gameObject() : nullptr;
    if (!canvas) return;
    // Buttons still plain blocks become the farm's buttons, their captions with them.
    for (auto* button : canvas->GetComponentsInChildren<engine::Button>(true)) {
        auto* image = button->GetComponent<engine::Image>();
        if (!image || image->sprite) continue;
        // Buttons among the driving controls are left alone here. Their texts are still covered by
        // the second loop.
        if (button->transform()->IsChildOf(gm.TractorControls->transform())) continue;
        StyleImage(image, look.Style("button"));
        Transform* label = button->transform()->Find("Label");
        if (!label) continue;
        StyleCaption(label->gameObject(), look.Style("buttonText"), TextAnchor::MiddleCenter, 4);
        // A long word on a narrow button gets smaller type rather than a break inside it.
        auto* text = label->gameObject()->GetComponent<engine::Text>();
        // The width is read from sizeDelta, which equals the button's width when its anchors
        // coincide.
        const auto* rt = button->GetComponent<engine::RectTransform>();
        size_t longest = 0, run = 0;
        // Finds the longest run of characters between spaces, so "NEXT JOB" gives 4. It counts
        // bytes, so a letter stored in several bytes counts more than once.
        for (char c : text->text) longest = std::max(longest, run = c == ' ' ? 0 : run + 1);
        // Allows 0.9 of the type size per letter, less 12 units of margin. A width of 172 and an 8
        // letter word give 160 / 7.2, so size 22. StyleCaption has already set the minimum no
        // higher than fontSize, which clamp requires of its bounds.
        if (rt && longest > 0)
            text->fontSize = std::clamp(static_cast<int>((rt->sizeDelta.x - 12) / (0.9f * static_cast<float>(longest))),
                                        text->resizeTextMinSize, text->fontSize);
    }
    // Takes the default size from a fresh Text, so the test below follows the engine if that
    // default changes.
    const int plain = engine::Text().fontSize;
    for (auto* text : canvas->GetComponentsInChildren<engine::Text>(true)) {
        if (text->fontSize != plain) continue; // styled already
        // On a panel: the panel's message type; over the farm: the heads-up type.
        bool onPanel = false;
        // Looks through the parents below the canvas for one drawn with the panel picture. Sprites
        // are compared as pointers, and the test for a sprite keeps a plain image from matching
        // when the panel picture itself is null.
        for (Transform* t = text->transform()->parent(); t && t != canvas->transform(); t = t->parent()) {
            auto* image = t->gameObject()->GetComponent<engine::Image>();
            onPanel |= image && image->sprite && image->sprite == engine::SpriteLibrary::Get(look.Style("panel").sprite);
        }
        const UiStyle& style = look.Style(onPanel ? "message" : "hudText");
        // Texts over the farm keep the alignment they were built with, because their place on the
        // screen depends on it.
        StyleText(text, style, onPanel ? TextAnchor::MiddleCenter : text->alignment);
        // Three quarters of the heads-up size in whole numbers, but at least 12: size 22 gives 16,
        // size 14 gives 10 and is raised to 12.
        if (!onPanel) text->fontSize = std::max(12, style.fontSize * 3 / 4);
    }
}

} // namespace farm
