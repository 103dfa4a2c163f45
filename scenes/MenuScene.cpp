#include "scenes/MenuScene.h"

#include <cmath>

#include "farm/gameplay/Keys.h"
#include "farm/gameplay/Layouts.h"
#include "platform/render/Camera.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/Models.h"
#include "platform/ui/EventSystem.h"
#include "scenes/FarmAdvertising.h"
#include "scenes/FarmDressing.h"
#include "scenes/FarmInterfaceLook.h"
#include "scenes/FarmUiKit.h"
#include "scenes/MenuStart.h"

namespace farm {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// The chosen tractor turning slowly in front of the farm.
class Turntable final : public engine::Component {
public:
    float degreesPerSecond = 10;
    void Update() override { transform()->Rotate({0, degreesPerSecond * engine::Time::deltaTime(), 0}); }
};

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
    if (!(b.plantSpacing >= 0.3f)) field["plantSpacing"].Fail("expected 0.3 m or more");
    b.plantHeight = field["plantHeight"].Float();
    b.fieldEarth = field["earth"].Colour();
    b.crop = field["crop"].Colour();
    for (size_t i = 0; i < e["trees"].size(); ++i) b.trees.push_back(e["trees"][i].Vec2());
    for (size_t i = 0; i < e["fences"].size(); ++i)
        b.fences.push_back({e["fences"][i]["from"].Vec2(), e["fences"][i]["to"].Vec2()});
    return b;
}

// A corner of the farm behind the menu: meadow, a ripe field, a barn, trees and the chosen tractor.
void BuildBackdrop(engine::World& world, const Backdrop& b, const FarmLook& look) {
    using engine::Models;
    DressSky(world, look);
    GameObject* camera = world.CreateGameObject("Main Camera");
    camera->tag = engine::Camera::MainCameraTag;
    auto* lens = camera->AddComponent<engine::Camera>();
    lens->fieldOfView = b.fieldOfView;
    lens->farClipPlane = look.lens.farClip;
    camera->transform()->SetPosition(b.cameraPosition);
    camera->transform()->LookAt(b.cameraLookAt);

    GameObject* ground = world.CreateGameObject("Ground");
    BuildMeadow(world, b.groundSize, look.ground, ground->transform());

    engine::MeshBuilder earth;
    earth.Box({}, {b.fieldSize.x, 0.06f, b.fieldSize.y}, b.fieldEarth);
    GameObject* field = Models::Spawn(world, "Field", earth.Build("Field"));
    field->transform()->SetPosition(b.fieldCenter);
    auto* plants = field->AddComponent<engine::InstancedMeshRenderer>();
    plants->mesh = Models::CropPlant(engine::CropKind::Wheat, b.plantHeight);
    plants->material = Models::SharedMaterial();
    const int nx = static_cast<int>(b.fieldSize.x / b.plantSpacing), nz = static_cast<int>(b.fieldSize.y / b.plantSpacing);
    for (int i = 0; i < nx; ++i)
        for (int k = 0; k < nz; ++k) {
            const float x = (static_cast<float>(i) + 0.5f) * b.plantSpacing - b.fieldSize.x / 2;
            const float z = (static_cast<float>(k) + 0.5f) * b.plantSpacing - b.fieldSize.y / 2;
            const float turn = static_cast<float>((i * 7 + k * 13) % 360);
            plants->Add(engine::Matrix4x4::TRS({x, 0.03f, z}, engine::Quaternion::Euler(0, turn, 0), Vector3::one()), b.crop);
        }

    GameObject* barn = Models::Spawn(world, "Barn", Models::Barn(look.buildings.barnWalls, look.buildings.barnRoof));
    barn->transform()->SetPosition(b.barnPosition);
    barn->transform()->SetLocalEulerAngles({0, b.barnYaw, 0});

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
        fence->transform()->SetLocalEulerAngles({0, std::atan2(d.x, d.y) * engine::Mathf::Rad2Deg, 0});
    }

    GameObject* tractor = Models::Tractor(world, engine::TractorStyle(keys::VehicleId.Get()), "Tractor");
    tractor->transform()->SetPosition(b.tractorPosition);
    tractor->transform()->SetLocalEulerAngles({0, b.tractorYaw, 0});
    tractor->AddComponent<Turntable>()->degreesPerSecond = b.turnSpeed;
}

} // namespace

void BuildMenuScene(engine::World& world) {
    const DataFile file("menu.json");
    const DataEntry root = file.root();
    const DataEntry ui = root["interface"];
    const UiSheet sheet = ReadUiSheet(ui,
                                      {"Title", "Subtitle", "PlayButton", "LoadingImage", "LoadingSlider",
                                       "NoInternetPanel", "CloseNoInternetButton", "PopUpTitle", "PopUpMessage"},
                                      {"Title", "Subtitle", "PlayButton", "LoadingImage", "CloseNoInternetButton"});
    const Backdrop backdrop = ReadBackdrop(root["backdrop"]);
    const FarmLook look = LoadFarmLook(); // the farm's colours and type
    const auto styles = ReadUiStyles(root["styles"], {"title", "subtitle", "play", "playText"});
    EnsureAdvertising(world);
    world.GetOrAddSystem<engine::EventSystem>();
    world.Build([&] {
        BuildBackdrop(world, backdrop, look);
        engine::GameObject* canvas = engine::CreateCanvas(world, "Canvas", 0, sheet.referenceResolution)->gameObject();
        auto* menu = canvas->AddComponent<MenuStart>();
        auto caption = [](engine::GameObject* go) {
            engine::Transform* t = go->transform()->Find("Label");
            return t ? t->gameObject() : nullptr;
        };

        StyleCaption(caption(UiObject(world, sheet, "Title", canvas->transform())), styles.at("title"),
                     engine::TextAnchor::MiddleCenter, 0);
        StyleCaption(caption(UiObject(world, sheet, "Subtitle", canvas->transform())), styles.at("subtitle"),
                     engine::TextAnchor::MiddleCenter, 0);
        engine::Button* play = UiButton(world, sheet, "PlayButton", canvas->transform());
        StyleImage(play->GetComponent<engine::Image>(), styles.at("play"));
        StyleCaption(caption(play->gameObject()), styles.at("playText"), engine::TextAnchor::MiddleCenter, 8);
        play->onClick.AddListener([m = engine::Ref<MenuStart>(menu)] {
            if (m) m->Play();
        });

        engine::GameObject* loading = UiObject(world, sheet, "LoadingImage", canvas->transform());
        StyleImage(loading->AddComponent<engine::Image>(), look.Style("loading"));
        StyleCaption(caption(loading), look.Style("title"), engine::TextAnchor::MiddleCenter, 0);
        if (engine::GameObject* label = caption(loading))
            label->GetComponent<engine::Text>()->color = look.Style("loading").textColor;
        engine::GameObject* bar = UiObject(world, sheet, "LoadingSlider", loading->transform());
        StyleImage(bar->AddComponent<engine::Image>(), look.Style("loadingBar"));
        menu->LoadingSlider = bar->AddComponent<engine::Slider>();
        menu->LoadingSlider->interactable = false;
        engine::RectTransform* fill = engine::CreateUiObject(world, "Fill", bar->transform());
        fill->anchorMin = {0, 0};
        fill->anchorMax = {1, 1};
        fill->sizeDelta = {-8, -8};
        auto* fillImage = fill->gameObject()->AddComponent<engine::Image>();
        StyleImage(fillImage, look.Style("fill"));
        fillImage->type = engine::Image::Type::Filled;
        menu->LoadingSlider->fillRect = fill;
        loading->SetActive(false);
        menu->LoadingImage = loading;

        engine::GameObject* popUp = UiPopUp(world, sheet, "NoInternetPanel", "CloseNoInternetButton", canvas->transform());
        StyleImage(popUp->GetComponent<engine::Image>(), look.Style("panel"));
        engine::Transform* texts = farm::layout::PopUpTextsOf(popUp)->transform();
        StyleText(texts->Find("title")->gameObject()->GetComponent<engine::Text>(), look.Style("title"),
                  engine::TextAnchor::MiddleCenter);
        StyleText(texts->Find("mesg")->gameObject()->GetComponent<engine::Text>(), look.Style("message"),
                  engine::TextAnchor::MiddleCenter);
        engine::GameObject* close = farm::layout::PopUpCloseOf(popUp);
        StyleImage(close->GetComponent<engine::Image>(), look.Style("button"));
        StyleCaption(caption(close), look.Style("buttonText"), engine::TextAnchor::MiddleCenter, 4);
        menu->NoInternetPanel = popUp;
    });
}

} // namespace farm
