/*
 * Builds the garage scene from its data file: a showroom with an orbiting camera, the cars on a
 * turntable, the interface, and the managers behind it. The file is read first, and the interface
 * is checked for the elements and operations the code asks for, before objects are created. Tables
 * of names tie interface elements to the manager's fields, and a map from names to callables ties
 * buttons to methods. Inside the build the order matters: the camera must exist before the drag
 * area looks for it, the interface before references are bound, and both managers before the
 * buttons are.
 */
#include "scenes/GarageScene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/audio/AudioListener.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/Models.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SportsCars.h"
#include "platform/ui/Ui.h"
#include "racing/garage/AudioData.h"
#include "racing/garage/KitNames.h"
#include "racing/garage/Mako_GarageManager.h"
#include "racing/garage/Mako_MainMenu.h"
#include "racing/garage/Mako_RotateAround.h"
#include "racing/garage/Mako_SettingsManager.h"
#include "racing/garage/PlayableVehicles.h"
#include "racing/garage/RaceData.h"
#include "racing/garage/VehicleColourData.h"
#include "racing/network/Mako_NetworkLobbyManager.h"
#include "scenes/FarmDataFile.h"
#include "scenes/KitUi.h"
#include "scenes/RaceTrack.h"
#include "scenes/RacingCars.h"
#include "scenes/RacingData.h"

namespace racing {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using farm::DataEntry;

// Used only in the messages of CheckSheet; the file itself is opened in BuildGarageScene as
// "racing/garage.json", so the two paths have to change together.
constexpr const char* kFile = "data/racing/garage.json";

struct Showroom {
    Vector3 cameraPosition, cameraLookAt;
    float fieldOfView = 40;
    Color background, floor, platform, platformRim, wall, neonA, neonB, ambientSky, ambientGround;
    float xSpeed = 250, ySpeed = 120, yMinLimit = 5, yMaxLimit = 40, rotationSpeed = 1.6f; // the orbit camera
    Vector3 sunEuler;
    float sunIntensity = 1;
    GlowLook glow;
};

// Entries are read in turn and the first bad one fails, so a returned Showroom is complete. The
// orbit speeds and the glow's speed, height and particle count get no range check here.
Showroom ReadShowroom(const DataEntry& e) {
    Showroom s;
    s.cameraPosition = e["camera"]["position"].Vec3();
    s.cameraLookAt = e["camera"]["lookAt"].Vec3();
    s.fieldOfView = e["camera"]["fieldOfView"].Float();
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(s.fieldOfView >= 10 && s.fieldOfView <= 120)) e["camera"]["fieldOfView"].Fail("expected 10 to 120 degrees");
    s.background = e["background"].Colour();
    s.floor = e["floor"].Colour();
    s.platform = e["platform"].Colour();
    s.platformRim = e["platformRim"].Colour();
    s.wall = e["wall"].Colour();
    s.neonA = e["neon"][0].Colour();
    s.neonB = e["neon"][1].Colour();
    s.ambientSky = e["ambient"]["sky"].Colour();
    s.ambientGround = e["ambient"]["ground"].Colour();
    const DataEntry o = e["orbit"];
    s.xSpeed = o["xSpeed"].Float();
    s.ySpeed = o["ySpeed"].Float();
    s.yMinLimit = o["yMinLimit"].Float();
    s.yMaxLimit = o["yMaxLimit"].Float();
    // Staying within 89 degrees keeps the camera short of straight up or down, where its view
    // direction would line up with the up axis. Equal limits pass, such as 20 and 20.
    if (!(s.yMinLimit >= -89 && s.yMinLimit <= s.yMaxLimit && s.yMaxLimit <= 89))
        o["yMaxLimit"].Fail("expected pitch limits from -89 to 89 degrees, the lower first");
    s.rotationSpeed = o["rotationSpeed"].Float();
    s.sunEuler = e["sun"]["euler"].Vec3();
    s.sunIntensity = e["sun"]["intensity"].FloatAbove0();
    const DataEntry g = e["glow"];
    s.glow.emissionRate = g["emissionRate"].FloatAbove0();
    s.glow.lifetime = g["lifetime"].FloatAbove0();
    s.glow.speed = g["speed"].Float();
    s.glow.size = g["size"].FloatAbove0();
    s.glow.radius = g["radius"].FloatAbove0();
    s.glow.height = g["height"].Float();
    s.glow.maxParticles = g["maxParticles"].Int();
    return s;
}

// Unlit keeps the colour the same whatever the sun and the ambient light are set to, which the rim
// and the neon strips rely on.
engine::MaterialPtr Glowing(Color c) {
    auto m = engine::MakeMaterial(c);
    m->unlit = true;
    m->emission = c;
    return m;
}

// Floor, stand and wall have fixed sizes round the world's origin; only the colours, the camera,
// the orbit and the lighting come from the data.
void BuildShowroom(engine::World& world, const Showroom& s) {
    using engine::Models;
    // Render settings are global rather than part of the world, so whatever another scene left
    // there has to be overwritten.
    engine::RenderSettings::fog = false;
    engine::RenderSettings::ambientSkyColor = s.ambientSky;
    engine::RenderSettings::ambientGroundColor = s.ambientGround;
    GameObject* camera = world.CreateGameObject("Main Camera");
    camera->tag = engine::Camera::MainCameraTag;
    auto* lens = camera->AddComponent<engine::Camera>();
    lens->fieldOfView = s.fieldOfView;
    lens->clearFlags = engine::CameraClearFlags::SolidColor;
    lens->backgroundColor = s.background;
    camera->transform()->SetPosition(s.cameraPosition);
    // Must follow SetPosition, because the direction is worked out from where the camera stands.
    camera->transform()->LookAt(s.cameraLookAt);
    camera->AddComponent<engine::AudioListener>();
    // It circles the stand's centre from where it starts, and is dragged round by the "Orbit Area".
    GameObject* centre = world.CreateGameObject("Orbit Target");
    centre->transform()->SetPosition(s.cameraLookAt);
    auto* orbit = camera->AddComponent<Mako_RotateAround>();
    orbit->target = centre->transform();
    // The orbit's radius is the starting distance, so the two views agree: from 0, 3, -4 looking
    // at 0, 0, 0 it is 5.
    orbit->distance = (s.cameraPosition - s.cameraLookAt).magnitude();
    orbit->xSpeed = s.xSpeed;
    orbit->ySpeed = s.ySpeed;
    orbit->yMinLimit = s.yMinLimit;
    orbit->yMaxLimit = s.yMaxLimit;
    orbit->rotationSpeed = s.rotationSpeed;

    GameObject* sun = world.CreateGameObject("Showroom Light");
    auto* light = sun->AddComponent<engine::Light>();
    light->intensity = s.sunIntensity;
    light->shadowStrength = 0.55f;
    light->shadowDistance = 30;
    sun->transform()->SetRotation(engine::Quaternion::Euler(s.sunEuler));

    // Floor, a round stand with a lit rim, and a curved wall of panels with neon strips behind.
    GameObject* floor = Models::Spawn(world, "Floor", engine::MeshFactory::Plane(80, 80, 8, 8, s.floor));
    auto* ground = floor->AddComponent<engine::BoxCollider>();
    // A box 1 high centred at -0.5 has its top at 0, level with the drawn floor.
    ground->center = {0, -0.5f, 0};
    ground->size = {80, 1, 80};
    engine::MeshBuilder stand;
    // 0.06 is half of the 0.12 height, so the stand's top is at 0.12, the height at which
    // BuildGarageScene puts the turntable. Change them together.
    stand.Cylinder({0, 0.06f, 0}, 3.6f, 0.12f, 48, s.platform);
    GameObject* standObject = Models::Spawn(world, "Stand", stand.Build("Stand"));
    standObject->transform()->SetPosition({0, 0, 0});
    engine::MeshBuilder rim;
    // A radius of 3.75 reaches 0.15 beyond the stand's 3.6, which leaves a thin ring in view. The
    // mesh is white so that the glowing material sets the colour.
    rim.Cylinder({0, 0.02f, 0}, 3.75f, 0.05f, 48, Color::white());
    Models::Spawn(world, "Stand Rim", rim.Build("Stand Rim"), Glowing(s.platformRim));
    // A ring of wall panels round the stand, so the orbiting camera sees the showroom from every side.
    constexpr int kPanels = 28;
    // The heading from the camera through the origin, so panel 0 stands opposite the camera: with
    // the camera at 0, 2, -6 it is atan2(0, 6) = 0, which puts panel 0 at z = 13.
    const float facing = std::atan2(-s.cameraPosition.x, -s.cameraPosition.z);
    for (int i = 0; i < kPanels; ++i) {
        // The 28 panels are 360 / 28, about 12.86 degrees, apart; at radius 13 that is about 2.9
        // along the circle. The panels are 3.1 wide, so neighbours overlap and leave no gap. Fewer
        // panels or a larger radius need wider ones.
        const float a = facing + static_cast<float>(i) * (360.f / kPanels) * engine::Mathf::Deg2Rad;
        const Vector3 at{std::sin(a) * 13.f, 0, std::cos(a) * 13.f};
        engine::MeshBuilder panel;
        panel.Box({0, 3.5f, 0}, {3.1f, 7.f, 0.3f}, s.wall);
        GameObject* p = Models::Spawn(world, "Wall", panel.Build("Wall"));
        p->transform()->SetPosition(at);
        // Turns the panel's local z axis away from the centre, so its negative z side faces the
        // stand.
        p->transform()->SetLocalEulerAngles({0, a * engine::Mathf::Rad2Deg, 0});
        engine::MeshBuilder strip;
        strip.Box({0, 0, 0}, {3.0f, 0.08f, 0.05f}, Color::white());
        for (float y : {0.6f, 4.6f}) {
            // Even panels take neonB and odd ones neonA; as 28 is even, the last panel, 27, still
            // differs from panel 0 beside it.
            GameObject* n = Models::Spawn(world, "Neon", strip.Build("Neon"), Glowing(i % 2 ? s.neonA : s.neonB));
            n->transform()->SetParent(p->transform(), false);
            // Half the wall's 0.3 thickness is 0.15, so at -0.2 the 0.05 thick strip lies from
            // -0.225 to -0.175, just off the inner face.
            n->transform()->localPosition = {0, y, -0.2f};
        }
    }
}

using R = Mako_GarageManager::GarageSceneReference;

// The interface references of the manager, by element name: the names are the fields' own.
const std::pair<const char*, engine::Ref<engine::Text> R::*> kTexts[] = {
    {"currencyText", &R::currencyText}, {"raceNameText", &R::raceNameText}, {"carNameText", &R::carNameText},
    {"carSpeedText", &R::carSpeedText}, {"rewardText", &R::rewardText}, {"lapText", &R::lapText},
    {"numberOfRacersText", &R::numberOfRacersText}, {"selectRaceText", &R::selectRaceText},
    {"selectCarText", &R::selectCarText}, {"selectPaintText", &R::selectPaintText}, {"selectGlowText", &R::selectGlowText},
    {"selectBrakeColorText", &R::selectBrakeColorText}, {"selectRimColorText", &R::selectRimColorText},
    {"selectGlassTintText", &R::selectGlassTintText}, {"topSpeedPriceText", &R::topSpeedPriceText},
    {"accelerationPriceText", &R::accelerationPriceText}, {"brakePowerPriceText", &R::brakePowerPriceText},
    {"tireTractionPriceText", &R::tireTractionPriceText}, {"steerSensetivityPriceText", &R::steerSensetivityPriceText},
    {"buyCarText", &R::buyCarText}, {"buyPaintText", &R::buyPaintText}, {"buyGlowText", &R::buyGlowText},
    {"buyGlassTintText", &R::buyGlassTintText}, {"buyBrakeColorText", &R::buyBrakeColorText},
    {"buyRimColorText", &R::buyRimColorText}, {"unlockLevelButtonText", &R::unlockLevelButtonText},
    {"unlockLevelText", &R::unlockLevelText}, {"upgradeConfirmText", &R::upgradeConfirmText}, {"qualityText", nullptr}};
// Each entry needs a real member, because BindReferences uses it without a test. In the text and
// object tables nullptr marks an element that must exist but is not bound to the manager. The
// strings have to match the file letter for letter.
const std::pair<const char*, engine::Ref<engine::Slider> R::*> kSliders[] = {
    {"redSlider", &R::redSlider}, {"blueSlider", &R::blueSlider}, {"greenSlider", &R::greenSlider},
    {"redGlowSlider", &R::redGlowSlider}, {"blueGlowSlider", &R::blueGlowSlider}, {"greenGlowSlider", &R::greenGlowSlider},
    {"redBrakeSlider", &R::redBrakeSlider}, {"blueBrakeSlider", &R::blueBrakeSlider}, {"greenBrakeSlider", &R::greenBrakeSlider},
    {"redGlassSlider", &R::redGlassSlider}, {"blueGlassSlider", &R::blueGlassSlider}, {"greenGlassSlider", &R::greenGlassSlider},
    {"alphaGlassSlider", &R::alphaGlassSlider}, {"redRimSlider", &R::redRimSlider}, {"blueRimSlider", &R::blueRimSlider},
    {"greenRimSlider", &R::greenRimSlider}, {"topSpeedSlider", &R::topSpeedSlider},
    {"accelerationSlider", &R::accelerationSlider}, {"brakePowerSlider", &R::brakePowerSlider},
    {"tireTractionSlider", &R::tireTractionSlider}, {"steerSensitivitySlidetr", &R::steerSensitivitySlidetr}};
// buyCarConfirmWindow and carConfirmWindow are one window here.
const std::pair<const char*, engine::Ref<engine::GameObject> R::*> kObjects[] = {
    {"mainMenuWindow", &R::mainMenuWindow}, {"menuWindow", &R::menuWindow}, {"garageWindow", &R::garageWindow},
    {"settingsMenuWindow", &R::settingsMenuWindow}, {"garageUI", &R::garageUI}, {"quitConfirmWindow", &R::quitConfirmWindow},
    {"carConfirmWindow", &R::buyCarConfirmWindow}, {"priceUI", &R::priceUI}, {"buyCarButton", &R::buyCarButton},
    {"unlockedVehicleOptions", &R::unlockedVehicleOptions}, {"carConfirmWindow", &R::carConfirmWindow},
    {"paintWindow", &R::paintWindow}, {"rimColorWindow", &R::rimColorWindow}, {"glassColorWindow", &R::glassColorWindow},
    {"brakeColorWindow", &R::brakeColorWindow}, {"paintConfirmWindow", &R::paintConfirmWindow},
    {"rimColorConfirmWindow", &R::rimColorConfirmWindow}, {"glassColorConfirmWindow", &R::glassColorConfirmWindow},
    {"brakeColorConfirmWindow", &R::brakeColorConfirmWindow}, {"glowWindow", &R::glowWindow},
    {"glowConfirmWindow", &R::glowConfirmWindow}, {"upgradesWindow", &R::upgradesWindow},
    {"upgradesConfirmWindow", &R::upgradesConfirmWindow}, {"raceDetailsWindow", &R::raceDetailsWindow},
    {"unlockRaceConfirmWindow", &R::unlockRaceConfirmWindow}, {"loadingWindow", &R::loadingWindow},
    {"raceDetails", &R::raceDetails}, {"racesWindow", &R::racesWindow}, {"multiplayerWindow", &R::multiplayerWindow},
    {"raceLockedIcon", &R::raceLockedIcon}, {"unlockRaceButton", &R::unlockRaceButton},
    {"upgradeTopSpeedButton", &R::upgradeTopSpeedButton}, {"upgradeAccelerationButton", &R::upgradeAccelerationButton},
    {"upgradeBrakePowerButton", &R::upgradeBrakePowerButton}, {"upgradeTireTractionButton", &R::upgradeTireTractionButton},
    {"upgradeSteerSensitivityButton", &R::upgradeSteerSensitivityButton}, {"previousCarButton", &R::previousCarButton},
    {"nextCarButton", &R::nextCarButton}, {"raceImages", nullptr}, {kLobbyPlace, nullptr}};

// Every element the manager and the settings need is there and of its kind, and every operation a
// button names exists: checked on the file before anything is built.
void CheckSheet(const KitUiSheet& sheet, const std::vector<std::string>& operations) {
    // One flat map for the whole tree, so nesting does not matter to the checks. Of two elements
    // with the same name, the one visited last counts.
    std::map<std::string, KitUiElement::Type> kinds;
    std::function<void(const KitUiElement&)> walk = [&](const KitUiElement& x) {
        kinds[x.name] = x.type;
        // Such an element's caption is itself the name of a text, so it is entered here for the
        // kTexts check to find.
        if (x.namedCaption) kinds[x.caption] = KitUiElement::Type::Text;
        for (const auto& c : x.children) walk(c);
    };
    for (const auto& x : sheet.elements) walk(x);
    // Tests presence first, then the kind if one is given; std::nullopt accepts an element of any
    // kind.
    auto need = [&](const char* name, std::optional<KitUiElement::Type> type, const char* what) {
        auto it = kinds.find(name);
        if (it == kinds.end()) throw farm::DataError(std::string(kFile) + ": interface: no element \"" + name + "\"");
        if (type && it->second != *type)
            throw farm::DataError(std::string(kFile) + ": interface: \"" + name + "\" is not a " + what);
    };
    for (const auto& [name, field] : kTexts) need(name, KitUiElement::Type::Text, "text");
    for (const auto& [name, field] : kSliders) need(name, KitUiElement::Type::Slider, "slider");
    for (const auto& [name, field] : kObjects) need(name, std::nullopt, "");
    need("audioToggle", KitUiElement::Type::Toggle, "toggle");
    // Catches a misspelt operation while loading, not when the button is pressed.
    for (const std::string& op : sheet.operations)
        if (std::find(operations.begin(), operations.end(), op) == operations.end())
            throw farm::DataError(std::string(kFile) + ": interface: no operation \"" + op + "\" in this scene");
}

// Must run after BuildKitUi has filled ui. Entries with a null member are passed over: qualityText
// goes to the settings manager, and raceImages is fetched by BuildGarageScene. CheckSheet has
// already tested the names and, for texts and sliders, the kinds.
void BindReferences(const KitUi& ui, R& r) {
    for (const auto& [name, field] : kTexts)
        if (field) r.*field = ui.Get<engine::Text>(name);
    for (const auto& [name, field] : kSliders) r.*field = ui.Get<engine::Slider>(name);
    for (const auto& [name, field] : kObjects)
        if (field) r.*field = ui.Object(name);
}

// Maps the operation names a button may carry in the file to calls on the managers. Null arguments
// are allowed: BuildGarageScene passes them to collect the names alone, and each callable tests
// its reference first, so running one without its manager does nothing.
std::map<std::string, std::function<void()>> Operations(Mako_GarageManager* gm, Mako_SettingsManager* settings) {
    using M = Mako_GarageManager;
    std::map<std::string, std::function<void()>> ops;
    const std::pair<const char*, void (M::*)()> methods[] = {
        {"Button_Play", &M::Button_Play}, {"Button_Settings", &M::Button_Settings}, {"Button_QuitGame", &M::Button_QuitGame},
        {"Button_QuitConfirm", &M::Button_QuitConfirm}, {"Button_Review", &M::Button_Review}, {"Button_More", &M::Button_More},
        {"Button_Paint", &M::Button_Paint}, {"Button_BrakeColor", &M::Button_BrakeColor}, {"Button_RimColor", &M::Button_RimColor},
        {"Button_GlassColor", &M::Button_GlassColor}, {"Button_Glow", &M::Button_Glow}, {"SelectPaint", &M::SelectPaint},
        {"SelectBrakeColor", &M::SelectBrakeColor}, {"SelectRimColor", &M::SelectRimColor},
        {"SelectGlassColor", &M::SelectGlassColor}, {"SelectGlow", &M::SelectGlow},
        {"AcceptPurchasePaint", &M::AcceptPurchasePaint}, {"AcceptPurchaseBrakeColor", &M::AcceptPurchaseBrakeColor},
        {"AcceptPurchaseRimColor", &M::AcceptPurchaseRimColor}, {"AcceptPurchaseGlassColor", &M::AcceptPurchaseGlassColor},
        {"AcceptPurchaseGlow", &M::AcceptPurchaseGlow}, {"Button_Upgrades", &M::Button_Upgrades},
        {"Button_TopSpeed", &M::Button_TopSpeed}, {"Button_Acceleration", &M::Button_Acceleration},
        {"Button_BrakePower", &M::Button_BrakePower}, {"Button_TireTraction", &M::Button_TireTraction},
        {"Button_SteerSensitivity", &M::Button_SteerSensitivity}, {"Button_AcceptUpgrade", &M::Button_AcceptUpgrade},
        {"NextCar", &M::NextCar}, {"PreviousCar", &M::PreviousCar}, {"Button_BuyCar", &M::Button_BuyCar},
        {"AcceptPurchase", &M::AcceptPurchase}, {"DeclinePurchase", &M::DeclinePurchase},
        {"Button_RaceSelection", &M::Button_RaceSelection}, {"NextRace", &M::NextRace}, {"PreviousRace", &M::PreviousRace},
        {"LapIncrease", &M::LapIncrease}, {"LapDecrease", &M::LapDecrease},
        {"NumberOfRacersIncrease", &M::NumberOfRacersIncrease}, {"NumberOfRacersDecrease", &M::NumberOfRacersDecrease},
        {"UnlockRaceButton", &M::UnlockRaceButton}, {"AcceptPurchaseUnlockRace", &M::AcceptPurchaseUnlockRace},
        {"SelectRace", &M::SelectRace}, {"LoadOpenWorldButton", &M::LoadOpenWorldButton},
        {"Button_MultiplayerGame", &M::Button_MultiplayerGame}, {"Button_BackLobby", &M::Button_BackLobby},
        {"ReloadGarageScene", &M::ReloadGarageScene}};
    // Each callable copies the method pointer and holds its own reference, because the table and
    // the arguments are gone by the time a button is pressed.
    for (const auto& [name, method] : methods)
        ops[name] = [m = engine::Ref<M>(gm), method = method] {
            if (m) (m.get()->*method)();
        };
    // The lobby window's buttons reach the lobby manager, which is made after the scene is built.
    using L = Mako_NetworkLobbyManager;
    const std::pair<const char*, void (L::*)()> lobbyMethods[] = {
        {"Lobby_Host", &L::HostMatch}, {"Lobby_Join", &L::JoinMatch}, {"Lobby_Ready", &L::ToggleReady}, {"Lobby_Leave", &L::LeaveMatch}};
    for (const auto& [name, method] : lobbyMethods)
        ops[name] = [m = engine::Ref<M>(gm), method = method] {
            // Looked up by name on each press, so a lobby manager created or replaced after the
            // build is picked up. With no such object, or without its component, the press does
            // nothing. The garage manager serves here only to reach the world.
            engine::GameObject* go = m ? m->gameObject()->world().Find(kNetworkManager) : nullptr;
            if (auto* lobby = go ? go->GetComponent<L>() : nullptr) (lobby->*method)();
        };
    using S = Mako_SettingsManager;
    const std::pair<const char*, void (S::*)()> settingsMethods[] = {
        {"UpdateAudio", &S::UpdateAudio}, {"QualityUp", &S::QualityUp}, {"QualityDown", &S::QualityDown}};
    for (const auto& [name, method] : settingsMethods)
        ops[name] = [s = engine::Ref<S>(settings), method = method] {
            if (s) (s.get()->*method)();
        };
    return ops;
}

// The match is exact, so "on" or "ON" fails. There is no return after Fail, so the function relies
// on Fail throwing.
Mako_GarageManager::Switch SwitchOf(const DataEntry& e) {
    const std::string s = e.Text();
    if (s == "On") return Mako_GarageManager::Switch::On;
    if (s == "Off") return Mako_GarageManager::Switch::Off;
    e.Fail("expected On or Off");
}

} // namespace

void BuildGarageScene(engine::World& world) {
    const RacingData data = ReadRacingData();
    const farm::DataFile file("racing/garage.json");
    const DataEntry root = file.root();
    const Showroom showroom = ReadShowroom(root["showroom"]);
    const DataEntry manager = root["manager"];
    const DataEntry ui = root["interface"];
    const KitUiSheet sheet = ReadKitUi(ui);
    {
        std::vector<std::string> known;
        // Asking Operations itself for the names keeps the check in step with its tables: an
        // operation added there is accepted here without further change.
        for (const auto& [name, op] : Operations(nullptr, nullptr)) known.push_back(name);
        CheckSheet(sheet, known);
    }
    const engine::Vector2 resolution = ui["referenceResolution"].Vec2Above0();
    const engine::Vector2 picture = ui["racePictureSize"].Vec2Above0();
    const Mako_GarageManager::Switch levelUnlock = SwitchOf(manager["purchaseLevelUnlock"]);
    const Mako_GarageManager::Switch autoUnlock = SwitchOf(manager["autoUnlockNextRace"]);
    const std::string lockButtonText = manager["lockButtonText"].Text();
    const std::string openWorldName = manager["openWorldName"].Text();
    const float carAlpha = manager["carAlpha"].Float();
    if (!(carAlpha >= 0 && carAlpha <= 1)) manager["carAlpha"].Fail("expected 0 to 1");
    const std::string developerAddress = manager["developerAddress"].Text();
    const std::string reviewAddress = manager["reviewAddress"].Text();
    const std::string qualityTextPrefix = manager["qualityTextPrefix"].Text();
    KitUi kit;
    // Comes before the build because the loops there run over numberOfCars and numberOfRaces in
    // the shared records.
    FillRacingRecords(data);
    world.GetOrAddSystem<engine::EventSystem>();

    // The lambda captures the locals by reference, so it has to have run by the time this function
    // returns.
    world.Build([&] {
        BuildShowroom(world, showroom);
        PlayableVehicles& pv = PlayableVehicles::Shared();
        RaceData& rd = RaceData::Shared();

        GameObject* managerObject = world.CreateGameObject(kGarageManager);
        auto* gm = managerObject->AddComponent<Mako_GarageManager>();
        // The manager gets pointers to the shared records, not copies, so a change to a record
        // shows up here too.
        gm->raceData = &rd;
        gm->playableVehicles = &pv;
        gm->vehicleColourData = &VehicleColourData::Shared();
        gm->audioData = &AudioData::Shared();
        gm->purchaseLevelUnlock = levelUnlock;
        gm->autoUnlockNextRace = autoUnlock;
        gm->lockButtonText = lockButtonText;
        gm->openWorldName = openWorldName;
        gm->carAlpha = carAlpha;
        gm->uI.developerAddress = developerAddress;
        gm->uI.reviewAddress = reviewAddress;

        GameObject* menu = world.CreateGameObject("Main Menu");
        // Takes the name of a template, not an object; no network manager is made at this point.
        menu->AddComponent<Mako_MainMenu>()->netmanager = kNetworkManagerTemplate;

        // Every car on the stand, one shown at a time, in the materials its race car uses.
        GameObject* stand = world.CreateGameObject("Turntable");
        stand->transform()->SetPosition({0, 0.12f, 0});
        // Glow lights and models are added in car order, so index v means the same car in
        // sceneCarGlowLight, sceneCarModel, the PlayableVehicles arrays and data.cars. That needs
        // data.cars to hold at least numberOfCars entries.
        for (int v = 0; v < pv.numberOfCars; ++v) {
            const auto i = static_cast<size_t>(v);
            const engine::CarMaterials m{pv.carMaterial[i], pv.rimMaterial[i], pv.glassMaterial[i], pv.brakeMaterial[i]};
            GameObject* car = engine::SportsCars::Build(world, data.cars[i].model, m, "Garage Car " + std::to_string(v));
            car->transform()->SetParent(stand->transform(), false);
            gm->sceneCarGlowLight.push_back(AddGlow(world, car->transform(), showroom.glow, {0, 0, 0, 0.1f}));
            gm->sceneCarModel.push_back(car);
        }

        engine::Canvas* canvas = engine::CreateCanvas(world, "Canvas", 0, resolution);
        // Behind every window: a clear rectangle over the whole screen whose drags turn the orbit camera.
        engine::RectTransform* area = engine::CreateUiObject(world, "Orbit Area", canvas->transform());
        // Anchors from 0, 0 to 1, 1 with no extra size stretch the rectangle over its parent at
        // whatever resolution.
        area->anchorMin = {0, 0};
        area->anchorMax = {1, 1};
        area->sizeDelta = {0, 0};
        // Alpha 0 hides the image, yet leaves something for the pointer to hit.
        area->gameObject()->AddComponent<engine::Image>()->color = {0, 0, 0, 0};
        // Relies on BuildShowroom having put the component on the camera; without one the area
        // gets no pointer handler.
        if (auto* orbit = world.FindObjectOfType<Mako_RotateAround>())
            orbit->dragArea = area->gameObject()->AddComponent<engine::PointerHandler>();
        // Comes after the drag area, so the windows are later siblings, drawn over it and first to
        // get the pointer.
        BuildKitUi(world, sheet, canvas->transform(), kit);
        BindReferences(kit, gm->uI);
        GameObject* frame = kit.Object("raceImages");
        // One picture per race, all stretched over the same frame; index r in gm->raceImage is the
        // race's index.
        for (int r = 0; r < rd.numberOfRaces; ++r) {
            engine::RectTransform* rt = engine::CreateUiObject(world, "Race Image " + std::to_string(r), frame->transform());
            rt->anchorMin = {0, 0};
            rt->anchorMax = {1, 1};
            rt->sizeDelta = {0, 0};
            auto* image = rt->gameObject()->AddComponent<engine::RawImage>();
            image->texture = TrackPicture(data.races[static_cast<size_t>(r)], static_cast<int>(picture.x), static_cast<int>(picture.y));
            // Keeps the pictures from taking clicks meant for controls they overlap.
            image->raycastTarget = false;
            // Puts the picture behind what the frame already holds. With three races their child
            // order ends as 2, 1, 0, while gm->raceImage stays 0, 1, 2, so look pictures up there
            // and not by child index.
            rt->transform()->SetAsFirstSibling();
            gm->raceImage.push_back(rt->gameObject());
        }

        GameObject* settingsObject = world.CreateGameObject("Settings Manager");
        auto* settings = settingsObject->AddComponent<Mako_SettingsManager>();
        settings->audioToggle = kit.Get<engine::Toggle>("audioToggle");
        settings->qualityText = kit.Get<engine::Text>("qualityText");
        settings->qualityTextPrefix = qualityTextPrefix;
        // Comes last, since the callables need both managers and the buttons exist only after
        // BuildKitUi.
        kit.Bind(Operations(gm, settings));
    });
}

} // namespace racing
