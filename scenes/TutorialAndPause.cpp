/*
 * Builds the tutorial panel with its intro flight, and fills the pause panel that the farm's
 * canvas already holds. LoadTutorialData reads and checks the timings, camera path, texts and
 * layout sheet beforehand, so that Builder can make elements by name. Builder finds the canvas and
 * the pause panel, creates the objects and wires them into TutorialScript and PauseScript. Both
 * scripts are given the same GameManager and avatar list.
 */
#include "scenes/TutorialAndPause.h"

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/PauseScript.h"
#include "farm/gameplay/TutorialScript.h"
#include "platform/anim/Animation.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/ui/SpriteLibrary.h"
#include "platform/vehicle/TouchControls.h"
#include "platform/vehicle/VehicleCamera.h"
#include "scenes/FarmDressing.h"
#include "scenes/FarmInterfaceLook.h"

namespace farm {

using engine::GameObject;
using engine::TextAnchor;
using engine::Transform;

namespace {

// The names asked for in the layout sheet. An element made below by name needs its entry here,
// including a Control entry for each driving layout.
const std::vector<std::string> kElements{"TutorialPanel", "TutorialAvatar", "TutorialText", "PauseAvatar",
                                         "PauseName",     "Control0",       "Control1",     "Control2",
                                         "Control3",      "TipsPanel",      "DoingTaskPanel", "PauseTimeCaption",
                                         "PauseTimeLeft", "PauseProgressCaption", "PauseProgress", "RestartButton"};
// Caption() restyles the label of these elements, and its callers rely on that label being there,
// so an element passed to it belongs in this list.
const std::vector<std::string> kCaptioned{"PauseTimeCaption", "PauseProgressCaption", "RestartButton"};

// Turns a null parent or a missing child into a DataError naming the child, so a changed scene
// stops at the cause instead of at a later null pointer.
Transform* Required(Transform* parent, const std::string& name) {
    Transform* t = parent ? parent->Find(name) : nullptr;
    if (!t) throw DataError("farm scene: no \"" + name + "\" for the tutorial and pause screen");
    return t;
}

// Holds references, not copies, and lives for a single Build call. Whatever outlasts that call,
// such as a button listener, must capture its own Refs and not the Builder.
class Builder {
public:
    Builder(engine::World& w, GameManager& g, const FarmLook& l, const std::vector<engine::SpritePtr>& a,
            const TutorialData& d)
        : world(w), gm(g), look(l), avatars(a), data(d) {}

    void Build() {
        // The canvas is reached as the parent of the driving controls. It and the pause panel are
        // found first, because Tutorial() and Pause() hang their objects on them.
        canvas = gm.TractorControls ? gm.TractorControls->transform()->parent() : nullptr;
        if (!canvas) throw DataError("farm scene: no canvas for the tutorial");
        pausePanel = Required(canvas, "PausePanel");
        Tutorial();
        Pause();
    }

private:
    engine::World& world;
    GameManager& gm;
    const FarmLook& look;
    const std::vector<engine::SpritePtr>& avatars;
    const TutorialData& data;
    Transform* canvas = nullptr;
    Transform* pausePanel = nullptr;

    GameObject* Element(const std::string& name, Transform* parent) { return UiObject(world, data.sheet, name, parent); }

    engine::Text* Caption(GameObject* go, const std::string& style, TextAnchor alignment) {
        Transform* label = go->transform()->Find("Label");
        if (!label) return nullptr;
        StyleCaption(label->gameObject(), look.Style(style), alignment, 4);
        return label->gameObject()->GetComponent<engine::Text>();
    }

    engine::Text* Text(const std::string& name, Transform* parent, const std::string& style, TextAnchor alignment) {
        auto* text = Element(name, parent)->AddComponent<engine::Text>();
        StyleText(text, look.Style(style), alignment);
        return text;
    }

    engine::Image* Avatar(const std::string& name, Transform* parent) {
        auto* image = Element(name, parent)->AddComponent<engine::Image>();
        // An empty avatar list falls back to the stock circle; otherwise the first avatar is the
        // starting picture.
        image->sprite = avatars.empty() ? engine::SpriteLibrary::Get("circle") : avatars.front();
        image->raycastTarget = false;
        return image;
    }

    void Tutorial() {
        GameObject* panel = Element("TutorialPanel", canvas);
        StyleImage(panel->AddComponent<engine::Image>(), look.Style("panel"));
        auto* sound = panel->AddComponent<engine::AudioSource>();
        sound->clip = StockSound("click");
        sound->playOnAwake = false;
        engine::Image* avatar = Avatar("TutorialAvatar", panel->transform());
        engine::Text* hint = Text("TutorialText", panel->transform(), "message", TextAnchor::MiddleLeft);
        hint->resizeTextMinSize = 18;
        panel->SetActive(false);

        // Stays null when the world has no vehicle camera, so the vehicle's camera has to be built
        // before this for the tutorial to get it.
        GameObject* follow = nullptr;
        if (auto* camera = world.FindObjectOfType<engine::VehicleCamera>()) follow = camera->gameObject();

        // The intro camera: its own lens, flight, music and ears.
        GameObject* intro = world.CreateGameObject("AnimationCam");
        auto* lens = intro->AddComponent<engine::Camera>();
        lens->fieldOfView = look.lens.fieldOfView;
        lens->nearClipPlane = look.lens.nearClip;
        lens->farClipPlane = look.lens.farClip;
        auto* flight = intro->AddComponent<engine::Animation>();
        flight->clip = data.introPath;
        flight->playAutomatically = true;
        // Puts the camera on the path's first key, so that it stands at the start of the flight
        // before the animation has moved it.
        if (data.introPath && !data.introPath->tracks.empty()) {
            const auto& keys = data.introPath->tracks.front();
            intro->transform()->SetPositionAndRotation(keys.position.keys.front().value,
                                                       engine::Quaternion::Euler(keys.rotation.keys.front().value));
        }
        auto* music = intro->AddComponent<engine::AudioSource>();
        music->clip = StockSound("music");
        music->loop = true;
        music->playOnAwake = false;
        intro->AddComponent<engine::AudioListener>();
        // Switched off once it is set up, so its lens and listener do not run beside the driving
        // camera's until the object is turned on.
        intro->SetActive(false);

        GameObject* holder = world.CreateGameObject("Tutorial");
        auto* t = holder->AddComponent<TutorialScript>();
        t->TutorialPanel = panel;
        t->VehicleCam = follow;
        t->AnimationCam = intro;
        t->DriveCanvas = gm.TractorControls;
        t->GM = &gm;
        // This source sits on the holder, which is left active, and so does not depend on the
        // hidden panel.
        auto* tick = holder->AddComponent<engine::AudioSource>();
        tick->playOnAwake = false;
        t->tick_sound_source = tick;
        t->tick_sound_clip = StockSound("click");
        t->uiText = hint->gameObject();
        t->charPrintDelay = data.charPrintDelay;
        t->IntroSeconds = data.introSeconds;
        t->TutorialAvatar = avatar;
        t->Avatars = avatars;
    }

    void Pause() {
        auto* p = pausePanel->gameObject()->AddComponent<PauseScript>();
        p->GM = &gm;
        p->Avatars = avatars;
        // Modal: the canvas's group locks the driving screen while the panel is up; the panel's own
        // group keeps its controls out of that lock.
        p->Behind = canvas->gameObject()->GetComponent<engine::CanvasGroup>();
        if (!p->Behind) p->Behind = canvas->gameObject()->AddComponent<engine::CanvasGroup>();
        auto* own = pausePanel->gameObject()->GetComponent<engine::CanvasGroup>();
        if (!own) own = pausePanel->gameObject()->AddComponent<engine::CanvasGroup>();
        own->ignoreParentGroups = true;
        // Starts the lock in step with the panel: if the panel is showing, the driving screen is
        // not interactable; if it is hidden, it is.
        p->Behind->interactable = !pausePanel->gameObject()->activeSelf();
        p->ProfileAvatar = Avatar("PauseAvatar", pausePanel);
        p->ProfileName = Text("PauseName", pausePanel, "title", TextAnchor::MiddleLeft);
        p->ProfileName->fontSize = 34;

        for (size_t i = 0; i < data.controls.size(); ++i) {
            const std::string name = "Control" + std::to_string(i);
            // The highlight: a frame behind the button, drawn first.
            GameObject* highlight = Element(name, pausePanel);
            // Highlight and button are made from the same sheet entry, so they share a place.
            // Renaming the first keeps the two apart in a search by name.
            highlight->name = name + "Highlight";
            auto* rt = highlight->GetComponent<engine::RectTransform>();
            // Adds 14 to the width and to the height, so with a centred pivot 7 units show on each
            // side of the button.
            rt->sizeDelta = rt->sizeDelta + engine::Vector2{14, 14};
            StyleImage(highlight->AddComponent<engine::Image>(), look.Style("fill"));
            highlight->GetComponent<engine::Image>()->raycastTarget = false;
            highlight->SetActive(false);
            // Pushed in control order, so entry i belongs to the button that sends id i.
            p->ControlsHightlighted.push_back(highlight);

            GameObject* go = Element(name, pausePanel);
            StyleImage(go->AddComponent<engine::Image>(), look.Style("box"));
            auto* button = go->AddComponent<engine::Button>();
            AddLabel(world, go->transform(), data.controls[i], look.Style("buttonText"), TextAnchor::MiddleCenter, 6)
                ->fontSize = 20;
            const int id = static_cast<int>(i);
            // The id is captured by value, since the loop is over when the button is pressed. The
            // Ref is tested at the click, so a destroyed script is not called.
            button->onClick.AddListener([s = engine::Ref<PauseScript>(p), id] {
                if (s) s->ControlSelection(id);
            });
        }

        GameObject* tips = Element("TipsPanel", pausePanel);
        StyleImage(tips->AddComponent<engine::Image>(), look.Style("box"));
        for (size_t i = 0; i < data.tips.size(); ++i) {
            engine::Text* tip = AddLabel(world, tips->transform(), data.tips[i], look.Style("hudText"), TextAnchor::MiddleCenter, 14);
            tip->gameObject()->name = "Tip" + std::to_string(i);
            tip->fontSize = 24;
            p->Tips.push_back(tip);
        }
        p->TipsPanel = tips;

        GameObject* task = Element("DoingTaskPanel", pausePanel);
        StyleImage(task->AddComponent<engine::Image>(), look.Style("box"));
        Caption(Element("PauseTimeCaption", task->transform()), "hudText", TextAnchor::MiddleCenter)->fontSize = 18;
        p->TimeLeft = Text("PauseTimeLeft", task->transform(), "hudText", TextAnchor::MiddleCenter);
        p->TimeLeft->fontSize = 34;
        Caption(Element("PauseProgressCaption", task->transform()), "hudText", TextAnchor::MiddleCenter)->fontSize = 18;
        p->ProgressMade = Text("PauseProgress", task->transform(), "hudText", TextAnchor::MiddleCenter);
        p->ProgressMade->fontSize = 34;
        engine::Button* restart = UiButton(world, data.sheet, "RestartButton", task->transform());
        StyleImage(restart->GetComponent<engine::Image>(), look.Style("button"));
        Caption(restart->gameObject(), "buttonText", TextAnchor::MiddleCenter)->fontSize = 24;
        // The task is restarted before the panel is closed. The two steps are checked apart, so
        // the panel can still close when the script is gone.
        restart->onClick.AddListener([s = engine::Ref<PauseScript>(p), panel = engine::Ref<GameObject>(pausePanel->gameObject()),
                                      m = engine::Ref<GameManager>(&gm)] {
            if (s) s->RestartTask();
            if (m && panel) m->ClosePanel(panel.get());
        });
        p->DoingTaskPanel = task;

        // Resume is optional: Find is used in place of Required, and a panel without such a button
        // is left as it is.
        if (Transform* resume = pausePanel->Find("ResumeButton"))
            if (auto* button = resume->gameObject()->GetComponent<engine::Button>())
                button->onClick.AddListener([s = engine::Ref<PauseScript>(p)] {
                    if (s) s->Resume();
                });
    }
};

// Gives each data point a position key and a rotation key at the same time. Two points are the
// least that make a movement.
engine::AnimationClipPtr ReadPath(const DataEntry& path, float seconds) {
    if (path.size() < 2) path.Fail("expected at least 2 points");
    auto clip = std::make_shared<engine::AnimationClip>("Intro", seconds, false);
    float last = -1;
    for (size_t i = 0; i < path.size(); ++i) {
        const DataEntry p = path[i];
        const float time = p["time"].Float();
        // Times must strictly rise: 0, 2, 5 passes, while 0, 2, 2 fails at the third point. The
        // negated test also refuses a NaN, which time <= last would let through.
        if (!(time > last)) p["time"].Fail("expected a time after the point before");
        last = time;
        clip->Position("", time, p["position"].Vec3());
        clip->Rotation("", time, p["rotation"].Vec3());
    }
    return clip;
}

std::vector<std::string> Texts(const DataEntry& list) {
    std::vector<std::string> out;
    for (size_t i = 0; i < list.size(); ++i) {
        out.push_back(list[i].Text());
        // Fails on the item itself, so the error points at the empty text and not just at the
        // list.
        if (out.back().empty()) list[i].Fail("expected a text");
    }
    return out;
}

} // namespace

TutorialData LoadTutorialData(const DataFile& file) {
    const DataEntry root = file.root();
    TutorialData d;
    const DataEntry tutorial = root["tutorial"];
    d.introSeconds = tutorial["introSeconds"].FloatAbove0();
    d.charPrintDelay = tutorial["charPrintDelay"].FloatAbove0();
    // Read after introSeconds, because the clip takes its length from it.
    d.introPath = ReadPath(tutorial["introPath"], d.introSeconds);
    const DataEntry pause = root["pause"];
    d.tips = Texts(pause["tips"]);
    d.controls = Texts(pause["controls"]);
    // The button's index is its control id, so the captions must match the layouts array, whose
    // size is known at compile time. A new layout needs a caption in the data and a further
    // Control name in kElements.
    if (d.controls.size() != std::tuple_size_v<decltype(engine::TouchControls::layouts)>)
        pause["controls"].Fail("expected one caption per control layout");
    d.sheet = ReadUiSheet(root["interface"], kElements, kCaptioned);
    return d;
}

TutorialData LoadTutorialData() { return LoadTutorialData(DataFile("tutorial.json")); }

// The Builder is a temporary and is gone when this returns. The canvas, its PausePanel and
// gm.TractorControls must exist beforehand, or Build() throws a DataError.
void BuildTutorialAndPause(engine::World& world, GameManager& gm, const FarmLook& look,
                           const std::vector<engine::SpritePtr>& avatars, const TutorialData& data) {
    world.Build([&] { Builder(world, gm, look, avatars, data).Build(); });
}

} // namespace farm
