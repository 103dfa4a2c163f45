/*
 * Builds the menu scene from menu.json: a corner of a farm in 3D, a canvas of panels, and the
 * components that run them. BuildMenuScene reads its data and then lets a temporary MenuBuilder
 * make the objects and hand them to MenuManager, TractorSelection and ProfileStats through their
 * fields. The builder's methods share the menu, ts, card, avatars and tractorViews members, so
 * Build calls them in an order that fills each member before it is used. The builder is gone once
 * the scene stands, so button handlers hold weak scene references or copied values, never the
 * builder itself.
 */
#include "scenes/MenuScene.h"

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include "farm/gameplay/Keys.h"
#include "farm/gameplay/Layouts.h"
#include "farm/market/ShopsManager.h"
#include "farm/menus/MenuColumn.h"
#include "farm/menus/MenuKeyboard.h"
#include "farm/menus/MenuManager.h"
#include "farm/menus/MenuWindow.h"
#include "farm/menus/OptimizeGame.h"
#include "farm/menus/ProfileStats.h"
#include "farm/menus/ScreenFade.h"
#include "farm/menus/TractorSelection.h"
#include "platform/ads/AdvertisingManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/Models.h"
#include "platform/ui/EventSystem.h"
#include "scenes/FarmAdvertising.h"
#include "scenes/FarmDressing.h"
#include "scenes/FarmInterfaceLook.h"
#include "scenes/FarmUiKit.h"
#include "scenes/MenuAvatars.h"

namespace farm {
namespace {

using engine::GameObject;
using engine::TextAnchor;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// The chosen tractor turning slowly in front of the farm.
class Turntable final : public engine::Component {
public:
    // Replaced by the backdrop's turnSpeed when the turntable is made.
    float degreesPerSecond = 10;
    // Scaled by the frame time, so the speed does not depend on the frame rate: 10 degrees per
    // second makes a full turn in 36 seconds.
    void Update() override { transform()->Rotate({0, degreesPerSecond * engine::Time::deltaTime(), 0}); }
};

// In the field size, trees and fences a Vector2 lies on the ground, its y being the world's z. A
// fence is a pair of end points, from and to, and yaws are degrees about the vertical axis.
struct Backdrop {
    Vector3 cameraPosition, cameraLookAt;
    float fieldOfView = 50;
    Vector2 groundSize;
    Vector3 tractorPosition;
    float tractorYaw = 0, turnSpeed = 10;
    Vector3 barnPosition;
    float barnYaw = 0;
    Vector3 fieldCenter;
    Vector2 fieldSize;
    float plantSpacing = 1, plantHeight = 1;
    engine::Color fieldEarth, crop;
    std::vector<Vector2> trees;
    std::vector<std::pair<Vector2, Vector2>> fences;
};

Backdrop ReadBackdrop(const DataEntry& e) {
    Backdrop b;
    b.cameraPosition = e["camera"]["position"].Vec3();
    b.cameraLookAt = e["camera"]["lookAt"].Vec3();
    b.fieldOfView = e["camera"]["fieldOfView"].Float();
    // Both ends are allowed, and the negated test also refuses NaN.
    if (!(b.fieldOfView >= 10 && b.fieldOfView <= 120)) e["camera"]["fieldOfView"].Fail("expected 10 to 120 degrees");
    b.groundSize = e["groundSize"].Vec2Above0();
    b.tractorPosition = e["tractor"]["position"].Vec3();
    b.tractorYaw = e["tractor"]["yaw"].Float();
    b.turnSpeed = e["tractor"]["turnSpeed"].Float();
    b.barnPosition = e["barn"]["position"].Vec3();
    b.barnYaw = e["barn"]["yaw"].Float();
    const DataEntry field = e["field"];
    b.fieldCenter = field["center"].Vec3();
    b.fieldSize = field["size"].Vec2Above0();
    b.plantSpacing = field["plantSpacing"].Float();
    // Backdrop3D divides the field by this spacing, so it must not be 0. The lower limit also
    // bounds the number of plants, since halving the spacing makes about four times as many.
    if (!(b.plantSpacing >= 0.3f)) field["plantSpacing"].Fail("expected 0.3 m or more");
    b.plantHeight = field["plantHeight"].Float();
    b.fieldEarth = field["earth"].Colour();
    b.crop = field["crop"].Colour();
    for (size_t i = 0; i < e["trees"].size(); ++i) b.trees.push_back(e["trees"][i].Vec2());
    for (size_t i = 0; i < e["fences"].size(); ++i)
        b.fences.push_back({e["fences"][i]["from"].Vec2(), e["fences"][i]["to"].Vec2()});
    return b;
}

// Entry i belongs to tractor i of the farm and to TractorView i on the turntable.
struct MenuTractor {
    std::string name;
    int price = 0;
};

// The designer's numbers and words of the menu.
struct MenuData {
    float introSeconds = 3.5f, fadeSeconds = 1;
    int freeCash = 250, profileEditGold = 50, xpPerTractor = 12, nameLimit = 16;
    std::vector<MenuTractor> tractors;
    std::map<std::string, engine::Color> colours;
    std::string windowGame;
    std::array<std::string, static_cast<size_t>(MenuWindow::Count)> windowScreens;
};

// 0 is a valid price or reward, so only negative numbers are refused.
int NotNegative(const DataEntry& e) {
    const int v = e.Int();
    if (v < 0) e.Fail("expected 0 or more");
    return v;
}

// The farm has this many tractors; the menu offers exactly those (the harvester follows them there).
size_t FarmTractorCount() {
    // Only the count is taken from farm.json; ReadMenuData compares the menu's own list with it.
    const DataFile farm("farm.json");
    const DataEntry tractors = farm.root()["tractors"];
    if (tractors.size() == 0 || tractors.size() > 6) tractors.Fail("expected 1 to 6 tractors");
    return tractors.size();
}

MenuData ReadMenuData(const DataEntry& e, size_t farmTractors) {
    MenuData m;
    m.introSeconds = e["introSeconds"].FloatAbove0();
    m.fadeSeconds = e["fadeSeconds"].FloatAbove0();
    m.freeCash = NotNegative(e["freeCash"]);
    m.profileEditGold = NotNegative(e["profileEditGold"]);
    m.xpPerTractor = NotNegative(e["xpPerTractor"]);
    m.nameLimit = e["nameLimit"].Int();
    if (m.nameLimit < 1 || m.nameLimit > 40) e["nameLimit"].Fail("expected 1 to 40 characters");
    const DataEntry tractors = e["tractors"];
    // The counts must be equal because names, prices and turntable views are all made from this
    // list and share one index. A farm with three tractors needs three entries here, no more and
    // no fewer.
    if (tractors.size() != farmTractors)
        tractors.Fail("expected one entry per tractor of the farm (" + std::to_string(farmTractors) + ")");
    for (size_t i = 0; i < tractors.size(); ++i)
        m.tractors.push_back({tractors[i]["name"].Text(), NotNegative(tractors[i]["price"])});
    const DataEntry colours = e["colors"];
    // These keys are the ones Tinted and the coin icons look up with at(), which throws for an
    // unknown name. A new tint therefore has to be listed here as well as in the data.
    for (const char* name : {"tapGreen", "tapRed", "switchOn", "switchOff", "graphicsLow", "graphicsMedium",
                             "graphicsHigh", "tickBlack", "tickGreen", "cash", "gold", "silver"})
        m.colours[name] = colours[name].Colour();
    const DataEntry window = e["window"];
    m.windowGame = window["game"].Text();
    // The order must follow MenuWindow, because entry i becomes the title of screen i. The loop
    // runs to MenuWindow::Count, so a new enumerator needs its name added at the same position.
    const char* screens[] = {"intro", "menu", "profile", "settings", "tractors", "loading", "farm"};
    for (size_t i = 0; i < m.windowScreens.size(); ++i) m.windowScreens[i] = window[screens[i]].Text();
    return m;
}

// One avatar is drawn for each colour, so the length of this list in market.json sets how many
// exist. An empty list is refused, as there would be no face to choose.
std::vector<engine::Color> AvatarColours() {
    const DataFile market("market.json");
    const DataEntry colours = market.root()["interface"]["avatarColors"];
    if (colours.size() == 0) colours.Fail("expected at least one colour");
    std::vector<engine::Color> out;
    for (size_t i = 0; i < colours.size(); ++i) out.push_back(colours[i].Colour());
    return out;
}

// The style names BuildMenuScene passes to ReadUiStyles. S throws while the menu is being built
// when a style is not among those read, so a new one belongs here and in menu.json.
const std::vector<std::string> kMenuStyles{
    "title", "subtitle", "studio", "tagline", "dim", "firstTime", "panel", "column", "heading", "label",
    "message", "value", "button", "menuButton", "danger", "quiet", "play", "badge", "badgeSmall", "field",
    "placeholder", "track", "highlight", "ring", "hudText", "tractorName", "box", "owned", "locked", "price",
    "arrow", "fade", "loading", "loadingBar", "fill"};

// Keeps references to the sheet, styles and data, so it must not outlive the locals of
// BuildMenuScene. The methods up to Field are small makers of single elements; those declared
// after it each build a panel or a larger part of the scene from them.
class MenuBuilder {
public:
    MenuBuilder(engine::World& w, const UiSheet& s, const std::map<std::string, UiStyle>& st, const MenuData& d,
                const DataEntry& ui)
        : world(w), sheet(s), styles(st), data(d), labels(ui["labels"]) {}

    void Build(const Backdrop& backdrop, const FarmLook& look);

private:
    engine::World& world;
    const UiSheet& sheet;
    const std::map<std::string, UiStyle>& styles;
    const MenuData& data;
    DataEntry labels;
    // Null until made: Build adds menu and ts before any panel is built, and card appears in
    // ProfileCard. On wraps these pointers as they stand at that moment, so a handler made too
    // early would hold null and do nothing.
    MenuManager* menu = nullptr;
    TractorSelection* ts = nullptr;
    ProfileStats* card = nullptr;
    std::vector<engine::SpritePtr> avatars;
    // Filled by Backdrop3D and read by Tractors, so the backdrop has to be built first.
    std::vector<GameObject*> tractorViews;

    const UiStyle& S(const std::string& name) const {
        auto it = styles.find(name);
        if (it == styles.end()) throw DataError("data/menu.json: styles." + name + ": missing");
        return it->second;
    }
    std::string L(const std::string& name) const { return labels[name].Text(); }

    // Makes a new sprite sharing the library picture's texture, so one picture can appear in
    // several colours without changing the library's own sprite. A picture that is not found
    // leaves the texture null, while an unknown colour throws.
    engine::SpritePtr Tinted(const std::string& name, const std::string& picture, const std::string& colour) const {
        engine::SpritePtr base = engine::SpriteLibrary::Get(picture);
        return std::make_shared<engine::Sprite>(
            engine::Sprite{name, base ? base->texture : nullptr, data.colours.at(colour)});
    }

    // An element placed by its rect in the data.
    GameObject* Place(const std::string& name, Transform* parent) {
        // Tested before the object is made, so a missing rect stops the build with the name of the
        // entry to add.
        if (!sheet.rects.count(name)) throw DataError("data/menu.json: interface.rects." + name + ": missing");
        return UiObject(world, sheet, name, parent);
    }
    // An element filling its parent.
    GameObject* Full(const std::string& name, Transform* parent) {
        // Anchors in opposite corners with no extra size make the element follow its parent at any
        // resolution, so it needs no rect in the data.
        engine::RectTransform* rt = engine::CreateUiObject(world, name, parent);
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        return rt->gameObject();
    }
    engine::Image* Picture(GameObject* go, const std::string& style) {
        // Objects made by the kit, such as the pop-ups, may already carry an Image; reusing it
        // keeps a single picture on the object.
        auto* image = go->GetComponent<engine::Image>();
        if (!image) image = go->AddComponent<engine::Image>();
        StyleImage(image, S(style));
        return image;
    }
    engine::Text* Words(const std::string& name, Transform* parent, const std::string& style,
                        TextAnchor align = TextAnchor::MiddleCenter, const std::string& text = "") {
        GameObject* go = Place(name, parent);
        auto* t = go->AddComponent<engine::Text>();
        // A given text wins over the label entry of the same name. With neither, the text stays
        // empty for a component to fill in later.
        t->text = text.empty() && labels.Has(name) ? L(name) : text;
        StyleText(t, S(style), align);
        return t;
    }
    // A button with its caption (from the labels) in the style's type.
    engine::Button* Btn(const std::string& name, Transform* parent, const std::string& style,
                        std::function<void()> onClick) {
        // One name serves as object name, rect key and caption key. Without a label entry the
        // button has no caption, and the caller can add an icon or texts of its own.
        GameObject* go = Place(name, parent);
        StyleImage(go->AddComponent<engine::Image>(), S(style));
        auto* button = go->AddComponent<engine::Button>();
        if (labels.Has(name)) AddLabel(world, go->transform(), L(name), S(style), TextAnchor::MiddleCenter, 8);
        // An empty function is skipped, so nullptr makes a button whose handler is attached later.
        // Listeners add up; a later one does not replace this one.
        if (onClick) button->onClick.AddListener(std::move(onClick));
        return button;
    }
    void Sound(GameObject* go) {
        auto* sound = go->AddComponent<engine::AudioSource>();
        sound->clip = StockSound("click");
        // Without this the click would sound by itself when the object wakes.
        sound->playOnAwake = false;
    }
    // A dimmed screen holding a box (the rect of `name`); returns the box. The screen is the panel.
    Transform* Modal(const std::string& name, Transform* parent, GameObject** panel) {
        GameObject* screen = Full(name, parent);
        Picture(screen, "dim");
        Sound(screen);
        GameObject* box = Place(name, screen->transform());
        // Place named the box after its rect. The fixed name lets Build find it again with
        // Find("Box") to add the profile buttons, while the screen keeps the panel's own name.
        box->name = "Box";
        Picture(box, "panel");
        // Hidden before its contents are added, so components put on the screen afterwards begin
        // on an inactive object.
        screen->SetActive(false);
        *panel = screen;
        return box->transform();
    }
    // A scene reference kept weakly inside a button handler.
    template <class T, class F>
    std::function<void()> On(T* target, F f) {
        // The target is tested at each press, so a handler that outlives it does nothing. f is
        // copied in, which means whatever f captures must be a copy or a Ref as well.
        return [r = engine::Ref<T>(target), f] {
            if (r) f(*r);
        };
    }
    std::function<void()> Hide(GameObject* panel) {
        return [p = engine::Ref<GameObject>(panel)] {
            if (p) p->SetActive(false);
        };
    }
    // A two or three position switch: the track, the handle carrying its picture.
    engine::Scrollbar* Switch(const std::string& name, Transform* parent, int steps) {
        GameObject* go = Place(name, parent);
        Picture(go, "track");
        auto* bar = go->AddComponent<engine::Scrollbar>();
        bar->numberOfSteps = steps;
        // The handle fills one position's share of the track: half for two steps, a third for
        // three.
        bar->size = 1.f / static_cast<float>(steps);
        engine::RectTransform* handle = engine::CreateUiObject(world, "Handle", go->transform());
        handle->sizeDelta = {-8, -8};
        auto* knob = handle->gameObject()->AddComponent<engine::Image>();
        // Presses pass through the handle to the track, whose object carries the Scrollbar.
        knob->raycastTarget = false;
        bar->handleRect = handle;
        bar->targetGraphic = go->GetComponent<engine::Image>();
        return bar;
    }
    // Returns the text component and not the InputField, because the profile handlers pass that
    // text on to ProfileSelected. The length limit comes from nameLimit, which ReadMenuData keeps
    // within 1 to 40.
    engine::Text* Field(const std::string& name, Transform* parent) {
        GameObject* go = Place(name, parent);
        Picture(go, "field");
        auto* field = go->AddComponent<engine::InputField>();
        field->characterLimit = data.nameLimit;
        engine::Text* label = AddLabel(world, go->transform(), "", S("field"), TextAnchor::MiddleLeft, 18);
        // Typed text keeps its size instead of shrinking as the name grows longer.
        label->resizeTextForBestFit = false;
        engine::Text* hint = AddLabel(world, go->transform(), L("NamePlaceholder"), S("placeholder"), TextAnchor::MiddleLeft, 18);
        hint->gameObject()->name = "Placeholder";
        field->textComponent = label;
        field->placeholder = hint;
        return label;
    }

    void Backdrop3D(const Backdrop& b, const FarmLook& look);
    void Intro(Transform* root);
    void FirstTime(Transform* root);
    GameObject* Regular(Transform* root);
    void MainButtons(Transform* panel);
    GameObject* Settings(Transform* root, GameObject** controls);
    GameObject* ProfilePanel(Transform* root, const std::string& name, std::vector<engine::Ref<GameObject>>& highlights,
                             const std::function<void(int)>& select, engine::Text** nameLabel);
    GameObject* ProfileCard(Transform* root);
    GameObject* Confirm(Transform* root, const std::string& name, std::function<void()> yes);
    GameObject* Tractors(Transform* root);
    GameObject* PopUp(Transform* root, const std::string& name, const std::string& close, const std::string& title,
                      const std::string& message);
    GameObject* Loading(Transform* root);
};

// A corner of the farm behind the menu: meadow, a ripe field, a barn, trees and one tractor of each kind
// on the turntable, each its own view (only the shown one is active).
void MenuBuilder::Backdrop3D(const Backdrop& b, const FarmLook& look) {
    using engine::Models;
    DressSky(world, look);
    GameObject* camera = world.CreateGameObject("Main Camera");
    camera->tag = engine::Camera::MainCameraTag;
    auto* lens = camera->AddComponent<engine::Camera>();
    lens->fieldOfView = b.fieldOfView;
    lens->farClipPlane = look.lens.farClip;
    // The position is set first, since LookAt works out the direction from where the camera
    // stands.
    camera->transform()->SetPosition(b.cameraPosition);
    camera->transform()->LookAt(b.cameraLookAt);

    GameObject* ground = world.CreateGameObject("Ground");
    BuildMeadow(world, b.groundSize, look.ground, ground->transform());

    engine::MeshBuilder earth;
    // The slab is 0.06 high around the field's origin, so its top lies at 0.03, the height at
    // which the plants are placed below. Plant positions are in the field's own space and need no
    // fieldCenter added.
    earth.Box({}, {b.fieldSize.x, 0.06f, b.fieldSize.y}, b.fieldEarth);
    GameObject* field = Models::Spawn(world, "Field", earth.Build("Field"));
    field->transform()->SetPosition(b.fieldCenter);
    auto* plants = field->AddComponent<engine::InstancedMeshRenderer>();
    plants->mesh = Models::CropPlant(engine::CropKind::Wheat, b.plantHeight);
    plants->material = Models::SharedMaterial();
    // Fractions are cut off, so the last strip may stay bare. A field 10 wide with a spacing of 3
    // gets three plants across, at -3.5, -0.5 and 2.5. A field narrower than one spacing gets
    // none.
    const int nx = static_cast<int>(b.fieldSize.x / b.plantSpacing), nz = static_cast<int>(b.fieldSize.y / b.plantSpacing);
    for (int i = 0; i < nx; ++i)
        for (int k = 0; k < nz; ++k) {
            const float x = (static_cast<float>(i) + 0.5f) * b.plantSpacing - b.fieldSize.x / 2;
            const float z = (static_cast<float>(k) + 0.5f) * b.plantSpacing - b.fieldSize.y / 2;
            // Turns neighbouring plants differently without random numbers, so the field looks the
            // same on each start. Plant i = 2, k = 3 is turned by 14 + 39 = 53 degrees.
            const float turn = static_cast<float>((i * 7 + k * 13) % 360);
            plants->Add(engine::Matrix4x4::TRS({x, 0.03f, z}, engine::Quaternion::Euler(0, turn, 0), Vector3::one()), b.crop);
        }

    GameObject* barn = Models::Spawn(world, "Barn", Models::Barn(look.buildings.barnWalls, look.buildings.barnRoof));
    barn->transform()->SetPosition(b.barnPosition);
    barn->transform()->SetLocalEulerAngles({0, b.barnYaw, 0});

    // Variety comes from the index alone: odd trees are pines, every third one from the first has
    // the greatest height, and the leaf colours repeat in turn. Tree 3 is thus a tall pine. The
    // look must hold at least one leaf colour, because its count is the divisor.
    for (size_t i = 0; i < b.trees.size(); ++i) {
        const auto& leaves = look.buildings.leaves;
        GameObject* tree = Models::Spawn(world, "Tree",
                                         Models::Tree(i % 2 ? engine::TreeKind::Pine : engine::TreeKind::Round,
                                                      i % 3 ? look.buildings.treeHeightMin : look.buildings.treeHeightMax,
                                                      leaves[i % leaves.size()]));
        tree->transform()->SetPosition({b.trees[i].x, 0, b.trees[i].y});
    }
    for (const auto& [from, to] : b.fences) {
        const Vector2 d = to - from;
        GameObject* fence = Models::Spawn(world, "Fence", Models::Fence(d.magnitude(), look.buildings.fenceWood));
        fence->transform()->SetPosition({from.x, 0, from.y});
        // Taking x before z in atan2 measures the angle from the z axis: a fence running towards
        // +z gets 0 degrees, one running towards +x gets 90.
        fence->transform()->SetLocalEulerAngles({0, std::atan2(d.x, d.y) * engine::Mathf::Rad2Deg, 0});
    }

    GameObject* turntable = world.CreateGameObject("Turntable");
    turntable->transform()->SetPosition(b.tractorPosition);
    turntable->transform()->SetLocalEulerAngles({0, b.tractorYaw, 0});
    turntable->AddComponent<Turntable>()->degreesPerSecond = b.turnSpeed;
    // Each tractor hangs in a view of its own below the turntable. The turning happens on the
    // shared parent, so switching views does not restart the rotation. All views begin hidden, and
    // Tractors passes them to TractorSelection.
    for (size_t i = 0; i < data.tractors.size(); ++i) {
        GameObject* view = world.CreateGameObject("TractorView" + std::to_string(i));
        view->transform()->SetParent(turntable->transform(), false);
        GameObject* tractor = Models::Tractor(world, engine::TractorStyle(static_cast<int>(i)), "Tractor" + std::to_string(i));
        tractor->transform()->SetParent(view->transform(), false);
        view->SetActive(false);
        tractorViews.push_back(view);
    }
}

void MenuBuilder::Intro(Transform* root) {
    // Left active, unlike the panels made by Modal, so the intro is on screen from the start.
    GameObject* video = Full("StudioVideo", root);
    Picture(video, "studio");
    Words("StudioName", video->transform(), "studio");
    Words("StudioTagline", video->transform(), "tagline");
    menu->StudioVideo = video;
}

void MenuBuilder::FirstTime(Transform* root) {
    GameObject* panel = Full("FirstTimePanel", root);
    Picture(panel, "firstTime");
    // The whole panel is a single button, so a press anywhere on it starts the game.
    auto* tap = panel->AddComponent<engine::Button>();
    tap->onClick.AddListener(On(menu, [](MenuManager& m) { m.TapToStart(); }));
    Words("FirstTitle", panel->transform(), "title");
    Words("FirstSubtitle", panel->transform(), "subtitle");
    GameObject* tapImage = Place("TapImage", panel->transform());
    // Both tints are kept on the menu so that it can swap the picture of TapImage; green is shown
    // first.
    menu->GreenTap = Tinted("GreenTap", "circle", "tapGreen");
    menu->RedTap = Tinted("RedTap", "circle", "tapRed");
    auto* image = tapImage->AddComponent<engine::Image>();
    image->sprite = menu->GreenTap;
    // Lets a press on the picture reach the button of the panel behind it.
    image->raycastTarget = false;
    AddIcon(world, tapImage->transform(), "play", {44, 44}, engine::Color::white());
    Words("TapText", panel->transform(), "hudText");
    menu->TapImage = image;
    panel->SetActive(false);
    menu->FirstTimePanel = panel;
}

void MenuBuilder::MainButtons(Transform* panel) {
    // TSPanel is read through the menu at the time of the press. At this point it is still null,
    // because Tractors, which sets it, runs after Regular.
    menu->ConGameButton = Btn("ContinueButton", panel, "menuButton",
                              On(menu, [](MenuManager& m) { m.ContinueGame(m.TSPanel.get()); }));
    Btn("NewGameButton", panel, "menuButton", [] {}); // bound once the confirmation exists
    Btn("SettingsButton", panel, "menuButton", [] {});
    engine::Button* free = Btn("FreeCashButton", panel, "button", [] {});
    // Attached after the button exists, since the handler passes the button's own object to
    // FreeCoins. Only a weak reference goes in, so the button does not keep itself alive.
    free->onClick.AddListener(
        On(menu, [b = engine::Ref<GameObject>(free->gameObject())](MenuManager& m) { m.FreeCoins(b.get()); }));
    Btn("QuitButton", panel, "quiet", [] {});
}

GameObject* MenuBuilder::Regular(Transform* root) {
    GameObject* regular = Full("RegularMenu", root);
    menu->RegularMenu = regular;

    // The menu proper: the title over the farm and the column of buttons; the tractor selection hides it.
    GameObject* panel = Full("MenuPanel", regular->transform());
    menu->MenuPanel = panel;
    Words("Title", panel->transform(), "title");
    Words("Subtitle", panel->transform(), "subtitle");
    GameObject* column = Place("MenuColumn", panel->transform());
    Picture(column, "column");
    MainButtons(column->transform());
    column->AddComponent<MenuColumn>();

    // Hangs on RegularMenu beside MenuPanel, so hiding MenuPanel alone leaves the badge visible.
    // Its handler is added at the end of Build, when the profile card exists.
    engine::Button* badge = Btn("ProfileBadge", regular->transform(), "badge", nullptr);
    GameObject* face = Place("BadgeAvatar", badge->transform());
    menu->ProfileAvatar = face->AddComponent<engine::Image>();
    menu->ProfileAvatar->raycastTarget = false;
    menu->BadgeName = Words("BadgeName", badge->transform(), "hudText", TextAnchor::MiddleLeft);
    menu->BadgeRank = Words("BadgeRank", badge->transform(), "badgeSmall", TextAnchor::MiddleLeft);
    return regular;
}

// Builds two windows, the settings and the choice of controls opened from them. The controls
// window is made second under the same root, so it is drawn over the settings. It is handed back
// through controlsOut, because the keyboard layers need both.
GameObject* MenuBuilder::Settings(Transform* root, GameObject** controlsOut) {
    GameObject* panel = nullptr;
    Transform* box = Modal("SettingsPanel", root, &panel);
    Words("SettingsHeading", box, "heading");
    menu->SoundOnImage = Tinted("SoundOnImage", "button", "switchOn");
    menu->SoundOffImage = Tinted("SoundOffImage", "button", "switchOff");
    menu->LowGImage = Tinted("LowGImage", "button", "graphicsLow");
    menu->MedGImage = Tinted("MedGImage", "button", "graphicsMedium");
    menu->HighGImage = Tinted("HighGImage", "button", "graphicsHigh");
    // The number is the option SettingsChanged receives; it also decides the count of positions
    // and which menu fields are filled. Graphics, option 3, has three positions, and the other two
    // have two.
    const std::pair<const char*, int> rows[] = {{"Sound", 1}, {"Music", 2}, {"Graphics", 3}};
    for (const auto& [row, option] : rows) {
        const std::string r = row;
        Words(r + "Label", box, "label", TextAnchor::MiddleLeft);
        engine::Scrollbar* bar = Switch(r + "Bar", box, option == 3 ? 3 : 2);
        // Only the option number is passed on, not the bar's new value. The option is copied by
        // name in the capture because it comes from a structured binding of the loop.
        bar->onValueChanged.AddListener([m = engine::Ref<MenuManager>(menu), option = option](float) {
            if (m) m->SettingsChanged(option);
        });
        engine::Text* value = Words(r + "Text", box, "value", TextAnchor::MiddleLeft);
        if (option == 1) menu->SoundBar = bar, menu->SoundText = value;
        if (option == 2) menu->MusicBar = bar, menu->MusicText = value;
        if (option == 3) menu->GraphicsBar = bar, menu->GraphicsText = value;
    }
    menu->OnOffWords = {L("SwitchOn"), L("SwitchOff")};
    menu->GraphicsWords = {L("GraphicsLow"), L("GraphicsMedium"), L("GraphicsHigh")};

    GameObject* controls = nullptr;
    Transform* cbox = Modal("ControlsPanel", root, &controls);
    Words("ControlsHeading", cbox, "heading");
    for (int i = 0; i < 4; ++i) {
        const std::string name = "Control" + std::to_string(i);
        // The highlight frames the chosen layout from behind.
        GameObject* frame = Place(name, cbox);
        frame->name = name + "Highlight";
        auto* rt = frame->GetComponent<engine::RectTransform>();
        // The frame takes the same rect as its button and grows by 16 in all, so 8 shows on each
        // side of a centred rect. It is made before the button, which is then drawn over it.
        rt->sizeDelta = rt->sizeDelta + Vector2{16, 16};
        Picture(frame, "highlight")->raycastTarget = false;
        frame->SetActive(false);
        // Pushed in loop order, so entry i is the frame of the layout that ControlSelection(i)
        // picks.
        menu->ControlsHightlighted.push_back(frame);
        Btn(name, cbox, "button", On(menu, [i](MenuManager& m) { m.ControlSelection(i); }));
    }
    Btn("CloseControlsButton", cbox, "quiet", Hide(controls));

    // Added once the controls window is there, because the handler needs a reference to it. The
    // window is shown first and OpenControls runs after that.
    Btn("ControlsButton", box, "button", On(menu, [c = engine::Ref<GameObject>(controls)](MenuManager& m) {
        m.ShowPanel(c.get());
        m.OpenControls();
    }));
    Btn("CloseSettingsButton", box, "quiet", Hide(panel));
    *controlsOut = controls;
    return panel;
}

// Serves both the first profile and the later editing of it. The two differ in the name prefix,
// the list that collects the rings, the callback for a chosen face and the name field handed back.
// Each prefix needs its own set of rects in the data.
GameObject* MenuBuilder::ProfilePanel(Transform* root, const std::string& name,
                                      std::vector<engine::Ref<GameObject>>& highlights,
                                      const std::function<void(int)>& select, engine::Text** nameLabel) {
    GameObject* panel = nullptr;
    Transform* box = Modal(name, root, &panel);
    Words(name + "Heading", box, "heading");
    Words(name + "NameLabel", box, "label", TextAnchor::MiddleLeft);
    *nameLabel = Field(name + "NameField", box);
    Words(name + "AvatarLabel", box, "label");
    // At most six faces are offered, however many colours market.json lists.
    for (size_t i = 0; i < avatars.size() && i < 6; ++i) {
        const std::string id = name + "Avatar" + std::to_string(i + 1);
        GameObject* ring = Place(id, box);
        ring->name = id + "Highlight";
        auto* rt = ring->GetComponent<engine::RectTransform>();
        // The ring uses the face's rect enlarged by 18, and lies behind the face because it is
        // made first.
        rt->sizeDelta = rt->sizeDelta + Vector2{18, 18};
        Picture(ring, "ring")->raycastTarget = false;
        ring->SetActive(false);
        highlights.push_back(ring);
        GameObject* go = Place(id, box);
        auto* image = go->AddComponent<engine::Image>();
        image->sprite = avatars[i];
        auto* button = go->AddComponent<engine::Button>();
        // Avatar numbers start at 1, so the first face sends 1. select is copied into the
        // listener, as the reference parameter ends with this call.
        button->onClick.AddListener([select, i] { select(static_cast<int>(i) + 1); });
    }
    return panel;
}

// Has to run before the editing and first profile panels are made, since Build stores their fields
// and rings in the card.
GameObject* MenuBuilder::ProfileCard(Transform* root) {
    GameObject* panel = nullptr;
    Transform* box = Modal("ProfileCard", root, &panel);
    // The card starts hidden; its component must not run its start-up before the builder is done.
    card = panel->AddComponent<ProfileStats>();
    Words("CardHeading", box, "heading");
    card->ProfileAvatar = Place("CardAvatar", box)->AddComponent<engine::Image>();
    card->Avatars = avatars;
    card->UserName = Words("CardName", box, "heading");
    card->Rank = Words("CardRank", box, "value");
    // Pairs each rect name with the ProfileStats member its text goes into, so one loop fills the
    // four amounts. A further amount needs a row here plus rects for the value and for the same
    // name followed by Label.
    const std::pair<const char*, engine::Ref<engine::Text> ProfileStats::*> rows[] = {
        {"CardXP", &ProfileStats::TotalXP},
        {"CardCash", &ProfileStats::TotalCash},
        {"CardGold", &ProfileStats::TotalGC},
        {"CardSilver", &ProfileStats::TotalSC}};
    for (const auto& [row, field] : rows) {
        Words(std::string(row) + "Label", box, "label", TextAnchor::MiddleLeft);
        card->*field = Words(row, box, "value", TextAnchor::MiddleRight);
    }
    card->RankPrefix = L("RankPrefix");
    // The price in gold is copied into the handler, because the menu data is gone by the time the
    // button is pressed.
    Btn("EditProfileButton", box, "button",
        On(card, [gold = data.profileEditGold](ProfileStats& c) { c.EditProfileWithGC(gold); }));
    Btn("CloseCardButton", box, "quiet", Hide(panel));
    return panel;
}

// A yes or no window whose texts and buttons all take their names from the given prefix: QuitPanel
// needs QuitPanelHeading, QuitPanelMessage, QuitPanelNo and QuitPanelYes. The action is moved into
// the Yes button, and No only hides the window.
GameObject* MenuBuilder::Confirm(Transform* root, const std::string& name, std::function<void()> yes) {
    GameObject* panel = nullptr;
    Transform* box = Modal(name, root, &panel);
    Words(name + "Heading", box, "heading");
    Words(name + "Message", box, "message");
    Btn(name + "No", box, "quiet", Hide(panel));
    engine::Button* ok = Btn(name + "Yes", box, "danger", nullptr);
    // Added ahead of the action, so the window is closed when the action starts.
    ok->onClick.AddListener(Hide(panel));
    ok->onClick.AddListener(std::move(yes));
    return panel;
}

// Builds the tractor shop and fills TractorSelection. Names, views and prices go into three lists
// with the same index, so they must keep the order and length of data.tractors.
GameObject* MenuBuilder::Tractors(Transform* root) {
    GameObject* panel = Full("TSPanel", root);
    Transform* t = panel->transform();
    // The heading borrows the title style and only overrides its size.
    Words("TSHeading", t, "title")->fontSize = 44;
    ts->TractorName = Words("TractorName", t, "tractorName");
    for (const auto& tractor : data.tractors) ts->TractorNames.push_back(tractor.name);

    // Each row holds a box name, a coin colour and the member that receives the amount's text. The
    // 0 written into each box is a starting text.
    const std::tuple<const char*, const char*, engine::Ref<engine::Text> TractorSelection::*> wallet[] = {
        {"CashBox", "cash", &TractorSelection::TotalCash},
        {"GoldBox", "gold", &TractorSelection::TotalGC},
        {"SilverBox", "silver", &TractorSelection::TotalSC}};
    for (const auto& [name, colour, field] : wallet) {
        GameObject* box = Place(name, t);
        Picture(box, "box");
        engine::Image* coin = AddIcon(world, box->transform(), "coin", {34, 34}, data.colours.at(colour));
        // Anchored to the middle of the left edge, so the coin stays 28 from that edge whatever
        // the width of the box.
        coin->rectTransform()->anchorMin = coin->rectTransform()->anchorMax = {0, 0.5f};
        coin->rectTransform()->anchoredPosition = {28, 0};
        engine::Text* value = AddLabel(world, box->transform(), "0", S("hudText"), TextAnchor::MiddleRight, 14);
        ts->*field = value;
    }

    engine::Button* prev = Btn("PreviousTractorButton", t, "arrow", On(ts, [](TractorSelection& s) { s.PreviousTractor(); }));
    // Both buttons use the same arrow picture, turned 90 degrees one way here and the other way
    // for the next tractor.
    AddIcon(world, prev->transform(), "arrow", {44, 44}, engine::Color::white(), 90);
    engine::Button* next = Btn("NextTractorButton", t, "arrow", On(ts, [](TractorSelection& s) { s.NextTractor(); }));
    AddIcon(world, next->transform(), "arrow", {44, 44}, engine::Color::white(), -90);

    ts->BlackTick = Tinted("BlackTick", "check", "tickBlack");
    ts->GreenTick = Tinted("GreenTick", "check", "tickGreen");
    GameObject* owned = Place("Owned", t);
    Picture(owned, "owned");
    // The tick is its first child (layout::OwnedTick).
    GameObject* tick = engine::CreateUiObject(world, "Tick", owned->transform(), {}, {34, 34})->gameObject();
    tick->GetComponent<engine::RectTransform>()->anchorMin = tick->GetComponent<engine::RectTransform>()->anchorMax = {0, 0.5f};
    tick->GetComponent<engine::RectTransform>()->anchoredPosition = {30, 0};
    auto* tickImage = tick->AddComponent<engine::Image>();
    tickImage->sprite = ts->BlackTick;
    tickImage->raycastTarget = false;
    AddLabel(world, owned->transform(), L("Owned"), S("owned"), TextAnchor::MiddleCenter, 6);
    Sound(owned);
    // Sound has put the click on this object; the owned mark plays the coin sound instead.
    owned->GetComponent<engine::AudioSource>()->clip = StockSound("coin");
    ts->Owned = owned;

    GameObject* locked = Place("Locked", t);
    Picture(locked, "locked");
    AddLabel(world, locked->transform(), L("Locked"), S("locked"), TextAnchor::MiddleCenter, 6);
    ts->Locked = locked;

    GameObject* price = Place("TractorPrice", t);
    Picture(price, "price");
    // The label is its first child (layout::PriceLabel).
    engine::Text* priceLabel = AddLabel(world, price->transform(), "0", S("price"), TextAnchor::MiddleCenter, 6);
    // Added after the label, which has to remain the first child.
    engine::Image* coin = AddIcon(world, price->transform(), "coin", {30, 30}, data.colours.at("cash"));
    coin->rectTransform()->anchorMin = coin->rectTransform()->anchorMax = {0, 0.5f};
    coin->rectTransform()->anchoredPosition = {26, 0};
    ts->TractorPrice = price;
    // The handler passes the price label to BuyingTractor, so the label is made before this
    // button.
    ts->BuyButton = Btn("BuyButton", t, "button",
                        On(ts, [l = engine::Ref<engine::Text>(priceLabel)](TractorSelection& s) { s.BuyingTractor(l.get()); }))
                        ->gameObject();
    ts->SelectButton = Btn("SelectButton", t, "button", On(ts, [](TractorSelection& s) { s.SelectTractor(); }))->gameObject();
    ts->NextButton = Btn("NextButton", t, "play", On(ts, [](TractorSelection& s) { s.NextScene(); }))->gameObject();
    // The selection leaves first, then its panel is hidden and the menu comes back. The three
    // references are tested separately, so one missing object does not block the other steps. The
    // keyboard's tractor layer presses this same button, so both ways back take one path.
    Btn("BackToMenuButton", t, "quiet", [m = engine::Ref<MenuManager>(menu), s = engine::Ref<TractorSelection>(ts),
                                         p = engine::Ref<GameObject>(panel)] {
        if (s) s->BackToMenu();
        if (p) p->SetActive(false);
        if (m) {
            if (m->MenuPanel) m->MenuPanel->SetActive(true);
            m->DisplayRegularMenu();
        }
    });
    // Despite its name, Cameras receives the turntable views, not cameras.
    for (GameObject* view : tractorViews) ts->Cameras.push_back(view);
    for (const auto& tractor : data.tractors) ts->TractorsPrices.push_back(tractor.price);
    ts->XpPerTractor = data.xpPerTractor;
    panel->SetActive(false);
    menu->TSPanel = panel;
    return panel;
}

// Takes the kit's pop-up and gives it the menu's styles and words. The close button's name must
// also stand in the list BuildMenuScene gives to ReadUiSheet, from which the kit captions it.
GameObject* MenuBuilder::PopUp(Transform* root, const std::string& name, const std::string& close,
                               const std::string& title, const std::string& message) {
    GameObject* popUp = UiPopUp(world, sheet, name, close, root);
    Picture(popUp, "panel");
    // Like the menu's other boxes, it dims the menu behind it and keeps its buttons from being pressed.
    popUp->AddComponent<engine::ModalBackdrop>()->color = S("dim").color;
    Transform* texts = layout::PopUpTextsOf(popUp)->transform();
    // Relies on the kit naming its two texts title and mesg; a renamed child would break both
    // lookups.
    auto* heading = texts->Find("title")->gameObject()->GetComponent<engine::Text>();
    StyleText(heading, S("heading"), TextAnchor::MiddleCenter);
    heading->text = title;
    auto* mesg = texts->Find("mesg")->gameObject()->GetComponent<engine::Text>();
    StyleText(mesg, S("message"), TextAnchor::MiddleCenter);
    mesg->text = message;
    GameObject* button = layout::PopUpCloseOf(popUp);
    StyleImage(button->GetComponent<engine::Image>(), S("button"));
    // The caption is optional, so a close button without one only gets its picture styled.
    if (engine::Transform* caption = button->transform()->Find("Label"))
        StyleCaption(caption->gameObject(), S("button"), TextAnchor::MiddleCenter, 6);
    return popUp;
}

GameObject* MenuBuilder::Loading(Transform* root) {
    GameObject* loading = Full("LoadingImage", root);
    Picture(loading, "loading");
    ts->LoadingText = Words("LoadingText", loading->transform(), "loading");
    ts->LoadingCaption = L("LoadingText");
    GameObject* bar = Place("LoadingSlider", loading->transform());
    Picture(bar, "loadingBar");
    ts->LoadingSlider = bar->AddComponent<engine::Slider>();
    // The slider only displays progress and does not react to the player.
    ts->LoadingSlider->interactable = false;
    engine::RectTransform* fill = engine::CreateUiObject(world, "Fill", bar->transform());
    fill->anchorMin = {0, 0};
    fill->anchorMax = {1, 1};
    fill->sizeDelta = {-8, -8};
    auto* fillImage = fill->gameObject()->AddComponent<engine::Image>();
    StyleImage(fillImage, S("fill"));
    // Set after the style is applied, so the style cannot override it. A filled image is uncovered
    // bit by bit as loading goes on, where a plain one would be stretched.
    fillImage->type = engine::Image::Type::Filled;
    ts->LoadingSlider->fillRect = fill;
    loading->SetActive(false);
    ts->LoadingImage = loading;
    return loading;
}

// The order of steps matters. Avatars come before the panels that show them, the backdrop before
// the tractor panel that lists its views, and the managers before any handler that refers to them.
// Links between panels are tied at the end, when all of them exist.
void MenuBuilder::Build(const Backdrop& backdrop, const FarmLook& look) {
    avatars = FarmerAvatars(AvatarColours());
    // The titles are copied into static members because data does not live beyond BuildMenuScene.
    MenuWindowTitles::Game = data.windowGame;
    MenuWindowTitles::Screens = data.windowScreens;
    Backdrop3D(backdrop, look);

    // The menu's own market: only the wallet, read from the store.
    world.CreateGameObject("ShopsManager")->AddComponent<ShopsManager>()->Menu = true;
    world.CreateGameObject("OptimizeGame")->AddComponent<OptimizeGame>();

    GameObject* manager = world.CreateGameObject("MenuManager");
    menu = manager->AddComponent<MenuManager>();
    ts = manager->AddComponent<TractorSelection>();
    menu->TS = ts;
    menu->Avatars = avatars;
    menu->IntroSeconds = data.introSeconds;
    menu->FreeCash = data.freeCash;
    menu->RankPrefix = L("RankPrefix");

    GameObject* sounds = world.CreateGameObject("Sounds");
    menu->Sounds = sounds;
    GameObject* music = world.CreateGameObject("MenuMusic");
    auto* tune = music->AddComponent<engine::AudioSource>();
    tune->clip = StockSound("music");
    // The music starts by itself and repeats; the menu holds the object so that it can control it.
    tune->loop = tune->playOnAwake = true;
    tune->volume = 0.35f;
    menu->MenuMusic = music;

    GameObject* canvas = engine::CreateCanvas(world, "Canvas", 0, sheet.referenceResolution)->gameObject();
    GameObject* root = Full("MenuCanvas", canvas->transform());
    menu->MenuCanvas = root;
    Transform* r = root->transform();

    // Children made later are drawn over earlier ones, so the calls from here on also set the
    // stacking: the regular menu at the back, then the windows, the pop-ups, the fade and the
    // loading screen.
    GameObject* regular = Regular(r);
    regular->SetActive(false);
    GameObject* tractors = Tractors(r);
    GameObject* controls = nullptr;
    GameObject* settings = Settings(r, &controls);
    GameObject* cardPanel = ProfileCard(r);

    engine::Text* editLabel = nullptr;
    // Passes the card's own highlight list, so the rings made here mark the card's choice and not
    // the one of the first profile.
    GameObject* edit = ProfilePanel(r, "EditProfilePanel", card->AvatarHighlights,
                                    [c = engine::Ref<ProfileStats>(card)](int id) {
                                        if (c) c->SelectAvatar(id);
                                    },
                                    &editLabel);
    // Must be set before the Done button below is made, because that handler copies this reference
    // at once; the other way round it would keep an empty one.
    card->PlayerNameEdit = editLabel;
    card->ProfileCredForEditing = edit;
    // Box is the fixed name Modal gives to a panel's inner box.
    Transform* editBox = edit->transform()->Find("Box");
    card->ProfileDoneBtn = Btn("ProfileDoneBtn", editBox, "menuButton",
                               On(card, [l = card->PlayerNameEdit](ProfileStats& c) { c.ProfileSelected(l.get()); }));
    Btn("CancelEditButton", editBox, "quiet", On(card, [](ProfileStats& c) { c.CancelEdit(); }));

    engine::Text* nameLabel = nullptr;
    GameObject* profile = ProfilePanel(r, "PlayerProfilePanel", menu->AvatarHighlights,
                                       [m = engine::Ref<MenuManager>(menu)](int id) {
                                           if (m) m->SelectAvatar(id);
                                       },
                                       &nameLabel);
    menu->PlayerName = nameLabel;
    menu->PlayerProfilePanel = profile;
    menu->ProfileNextBtn = Btn("ProfileNextBtn", profile->transform()->Find("Box"), "menuButton",
                               On(menu, [l = engine::Ref<engine::Text>(nameLabel)](MenuManager& m) { m.ProfileSelected(l.get()); }));
    // Starts switched off, so the first profile cannot be confirmed straight away. Both the menu
    // and the card get a reference to this button.
    menu->ProfileNextBtn->interactable = false;
    // The card shares the first profile's panel, its Next button and its name field with the menu,
    // besides having an editing panel of its own.
    card->ProfileCred = profile;
    card->ProfileNextBtn = menu->ProfileNextBtn;
    card->PlayerName = nameLabel;

    // Like ContinueButton, it asks the menu for TSPanel at the time of the press.
    GameObject* newGame = Confirm(r, "NewGamePanel", On(menu, [](MenuManager& m) { m.StartNewGame(m.TSPanel.get()); }));
    GameObject* quit = Confirm(r, "QuitPanel", On(menu, [](MenuManager& m) { m.Quit(); }));

    FirstTime(r);
    GameObject* noCash = PopUp(r, "NotEnoughCashPopUp", "CloseNotEnoughCashButton", L("NotEnoughCashTitle"),
                               L("NotEnoughCashMessage"));
    ts->NotEnoughCashPopUp = noCash;
    // The card's change is paid in gold: its own pop-up says so.
    GameObject* noGold = PopUp(r, "NotEnoughGoldPopUp", "CloseNotEnoughGoldButton", L("NotEnoughGoldTitle"),
                               L("NotEnoughGoldMessage"));
    card->NotEnoughCashPopUp = noGold;
    // Made with empty title and message, unlike the two pop-ups before it, whose words come from
    // the labels.
    GameObject* noInternet = PopUp(r, "NoInternetPanel", "CloseNoInternetButton", "", "");
    menu->NoInternetPanel = noInternet;

    GameObject* fade = Full("FadeInOut", r);
    Picture(fade, "fade");
    // Fully transparent and inactive until used, so the fade neither hides the menu nor takes its
    // presses.
    fade->AddComponent<engine::CanvasGroup>()->alpha = 0;
    fade->AddComponent<ScreenFade>()->Duration = data.fadeSeconds;
    fade->SetActive(false);
    ts->FadeInOut = fade;
    // Made after the fade, so the loading screen lies in front of it.
    GameObject* loading = Loading(r);

    // The intro covers everything on a canvas of its own.
    GameObject* introCanvas = engine::CreateCanvas(world, "IntroCanvas", 10, sheet.referenceResolution)->gameObject();
    Intro(introCanvas->transform());

    // Buttons that open the panels made after them.
    auto find = [&](Transform* in, const std::string& name) {
        // The true includes inactive objects, which is needed because the regular menu and the
        // tractor panel are hidden by now. The first object with the name is taken, so button
        // names must be unique below the given root. No match stops the build with an error.
        for (auto* rt : in->gameObject()->GetComponentsInChildren<engine::RectTransform>(true))
            if (rt->gameObject()->name == name) return rt->gameObject()->GetComponent<engine::Button>();
        throw DataError("menu: no button " + name);
    };
    // These handlers join the empty ones given in MainButtons. They could not be bound there,
    // because the windows they open are made after the regular menu.
    find(r, "NewGameButton")->onClick.AddListener(On(menu, [p = engine::Ref<GameObject>(newGame)](MenuManager& m) { m.NewGame(p.get()); }));
    find(r, "SettingsButton")->onClick.AddListener(On(menu, [p = engine::Ref<GameObject>(settings)](MenuManager& m) { m.ShowPanel(p.get()); }));
    find(r, "QuitButton")->onClick.AddListener(On(menu, [p = engine::Ref<GameObject>(quit)](MenuManager& m) { m.WantToQuit(p.get()); }));
    find(r, "ProfileBadge")->onClick.AddListener(On(menu, [p = engine::Ref<GameObject>(cardPanel)](MenuManager& m) { m.ShowPanel(p.get()); }));

    // The keyboard: the panel in front first.
    auto* keysOn = manager->AddComponent<MenuKeyboard>();
    using Layer = MenuKeyboard::Layer;
    auto sel = [](engine::Button* b) { return engine::Ref<engine::Selectable>(b); };
    // Accepts null and objects without a Selectable, giving an empty reference in both cases.
    auto selObj = [](GameObject* go) { return engine::Ref<engine::Selectable>(go ? go->GetComponent<engine::Selectable>() : nullptr); };
    // Weak references copied into the handlers below, for the same reason as in On.
    const engine::Ref<MenuManager> m(menu);
    const engine::Ref<TractorSelection> s(ts);
    const engine::Ref<ProfileStats> c(card);
    // Front to back, so a window must stand before whatever can open it: quit comes ahead of
    // profile and regular, which both lead to it. Each row gives the panel, its handler, a list of
    // buttons, a flag set only for the intro and the first-time panel, and two handlers that only
    // the tractor panel fills, to step to the previous and next tractor. Loading has no handler at
    // all.
    keysOn->Layers = {
        Layer{menu->StudioVideo, [m] { if (m) m->RemoveVideo(); }, {}, true, {}, {}},
        Layer{loading, {}, {}, false, {}, {}},
        Layer{noInternet, Hide(noInternet), {}, false, {}, {}},
        Layer{noCash, Hide(noCash), {}, false, {}, {}},
        Layer{noGold, Hide(noGold), {}, false, {}, {}},
        Layer{menu->FirstTimePanel, [m] { if (m) m->TapToStart(); }, {}, true, {}, {}},
        Layer{quit, Hide(quit), {}, false, {}, {}},
        Layer{newGame, Hide(newGame), {}, false, {}, {}},
        Layer{edit, [c] { if (c) c->CancelEdit(); }, {}, false, {}, {}},
        // The first profile cannot be skipped: backing out of it asks whether to quit.
        Layer{profile, [m, q = engine::Ref<GameObject>(quit)] { if (m) m->WantToQuit(q.get()); }, {}, false, {}, {}},
        Layer{cardPanel, Hide(cardPanel), {}, false, {}, {}},
        Layer{controls, Hide(controls), {}, false, {}, {}},
        Layer{settings, Hide(settings), {}, false, {}, {}},
        Layer{tractors, [btn = engine::Ref<engine::Button>(find(tractors->transform(), "BackToMenuButton"))] { if (btn) btn->Press(); },
              {selObj(ts->NextButton.get()), selObj(ts->SelectButton.get()), selObj(ts->BuyButton.get())}, false,
              [s] { if (s) s->PreviousTractor(); }, [s] { if (s) s->NextTractor(); }},
        Layer{regular, [m, q = engine::Ref<GameObject>(quit)] { if (m) m->WantToQuit(q.get()); },
              {sel(menu->ConGameButton.get()), sel(find(r, "NewGameButton"))}, false, {}, {}},
    };
    // The advert card goes in front of every other layer and has no handler, so the menu behind it
    // is not operated while it shows. Without an advertising manager the list stays as it is.
    if (ads::AdvertisingManager* adverts = ads::AdvertisingManager::Instance())
        keysOn->Layers.insert(keysOn->Layers.begin(), Layer{adverts->AdvertCard, {}, {}, false, {}, {}});
}

} // namespace

// Reads the sheet, backdrop, menu data, look and styles before building, so an error in those
// leaves no half-made menu. Labels and avatar colours are looked up during the build itself.
void BuildMenuScene(engine::World& world) {
    const DataFile file("menu.json");
    const DataEntry root = file.root();
    const DataEntry ui = root["interface"];
    // The pop-ups' close buttons are made by the kit, which captions them from the sheet.
    const UiSheet sheet = ReadUiSheet(ui, ui["rects"].Keys(), {"CloseNotEnoughCashButton", "CloseNotEnoughGoldButton", "CloseNoInternetButton"});
    const Backdrop backdrop = ReadBackdrop(root["backdrop"]);
    // The tractor count is read from farm.json here, so the menu cannot be built with a list that
    // does not fit the farm.
    const MenuData data = ReadMenuData(root["menu"], FarmTractorCount());
    const FarmLook look = LoadFarmLook(); // the farm's colours and type
    const auto styles = ReadUiStyles(root["styles"], kMenuStyles);
    // Called ahead of the build, which asks for the advertising manager when it sets up the
    // keyboard layers.
    EnsureAdvertising(world);
    // Reuses an event system the world already has instead of adding a second one.
    world.GetOrAddSystem<engine::EventSystem>();
    // The builder is a temporary living for this one call, and its references point at the locals
    // above.
    world.Build([&] { MenuBuilder(world, sheet, styles, data, ui).Build(backdrop, look); });
}

} // namespace farm
