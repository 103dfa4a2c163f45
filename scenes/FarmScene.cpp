/*
 * Builds the farm scene from a layout and data files, and registers it beside the menu scene.
 * BuildFarmScene reads the data, has FarmBuilder make the basic objects inside one world.Build
 * call, then hands the resulting GameManager to the market, shop, map, tutorial and HUD builders
 * in turn. The GameManager is the shared state: it is made before the rest, later steps store
 * their objects in it, and buttons call back into it. The free functions placed between the
 * builder's methods make single objects, such as a field, vehicle or machine, and need no
 * GameManager, so they also work outside a full farm.
 */
#include "scenes/FarmScene.h"

#include <cmath>
#include <functional>

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/SavePosition.h"
#include "farm/gameplay/Tags.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/SelfRighting.h"
#include "platform/vehicle/TouchControls.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleCameraSettings.h"
#include "platform/vehicle/VehicleController.h"
#include "scenes/FarmAdvertising.h"
#include "scenes/FarmDressing.h"
#include "scenes/FarmHud.h"
#include "scenes/FarmMap.h"
#include "scenes/FarmMarket.h"
#include "scenes/FarmPresentation.h"
#include "scenes/FarmShops.h"
#include "scenes/FarmWorkers.h"
#include "scenes/FarmProfileCard.h"
#include "farm/menus/MenuWindow.h"
#include "farm/menus/OptimizeGame.h"
#include "scenes/FieldsInScene.h"
#include "scenes/MachinesInScene.h"
#include "scenes/MenuScene.h"
#include "scenes/TutorialAndPause.h"

namespace farm {

using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

// Carries the state one Build call needs while it makes the objects. The steps share gm and
// canvas, so they depend on the order in Build. Listeners hold their own weak references and never
// the builder, which lets it be a temporary.
class FarmBuilder {
public:
    // Keeps references to the layout and data, not copies, so the caller's objects must outlive
    // the builder.
    FarmBuilder(engine::World& w, const FarmLayout& l, const FarmLook& k, const FieldsData& f, const MachineryData& m,
                const WorkersData& wd)
        : world(w), layout(l), look(k), fieldsData(f), machineryData(m), workersData(wd) {}

    GameManager* Build();

private:
    engine::World& world;
    const FarmLayout& layout;
    const FarmLook& look;
    const FieldsData& fieldsData;
    const MachineryData& machineryData;
    const WorkersData& workersData;
    // Null until Build adds the manager. Vehicles, Machines, Scenery and Interface write through
    // it unchecked, and a button bound earlier would capture null and do nothing when pressed.
    GameManager* gm = nullptr;
    // Set by the first line of Interface. Panel and PopUp use it as their parent, so neither may
    // be called before that.
    Transform* canvas = nullptr;
    // The machines' working switch: "On" moves them from idle to working.
    engine::AnimatorControllerPtr machineAnimation = MachineAnimation();

    // Parents first, without keeping the world position, and then sets the local position, so
    // local is measured from the parent. With a null parent the object is a root and local is its
    // world position.
    GameObject* Make(const std::string& name, Transform* parent, Vector3 local = {}) {
        GameObject* go = world.CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent, false);
        go->transform()->localPosition = local;
        return go;
    }

    // The centre is relative to the object's origin. Pass trigger as true for zones that vehicles
    // drive into, and false for things that must stop them.
    engine::BoxCollider* Box(GameObject* go, Vector3 size, bool trigger, Vector3 center = {}) {
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->size = size;
        box->center = center;
        box->isTrigger = trigger;
        return box;
    }

    // ---------------------------------------------------------------- world
    void Ground();
    void Fields();
    void Vehicles();
    void Machines();
    void Places();
    void Scenery();

    // ---------------------------------------------------------------- interface
    GameObject* Ui(const std::string& name, Transform* parent) {
        GameObject* go = Make(name, parent);
        // The name serves both as the object's name and as the key of its rectangle in the layout,
        // so renaming an element here means renaming its layout entry too.
        const RectLayout& r = layout.Rect(name);
        auto* rect = go->AddComponent<engine::RectTransform>();
        // Both anchors sit on one point, so sizeDelta below is the element's full size and does
        // not stretch with the parent.
        rect->anchorMin = rect->anchorMax = r.anchor;
        rect->anchoredPosition = r.position;
        rect->sizeDelta = r.size;
        return go;
    }
    // Here element is the key of the text in the layout, not the text itself.
    void Caption(GameObject* go, const std::string& element) {
        GameObject* label = Make("Label", go->transform());
        label->AddComponent<engine::Text>()->text = layout.Label(element);
    }
    // The name is used twice as a layout key, for the rectangle and for the caption. Pass shown as
    // false for a button that should appear only in certain states; it is still fully built and
    // can be bound while hidden.
    engine::Button* MakeButton(const std::string& name, Transform* parent, bool shown = true) {
        GameObject* go = Ui(name, parent);
        go->AddComponent<engine::Image>();
        auto* button = go->AddComponent<engine::Button>();
        Caption(go, name);
        go->SetActive(shown);
        return button;
    }
    // A manager handler on a button; the manager is held weakly like every scene reference.
    void Bind(engine::Button* button, std::function<void(GameManager&)> handler) {
        // The listener keeps its own copy of the handler and checks the manager at each press, so
        // a press after the manager is gone does nothing.
        button->onClick.AddListener([m = engine::Ref<GameManager>(gm), handler] {
            if (m) handler(*m);
        });
    }
    // Only shows the panel. Where the manager must react as well, as with pause and seed rates,
    // the same button also gets a Bind.
    static void BindShow(engine::Button* button, GameObject* panel) {
        button->onClick.AddListener([p = engine::Ref<GameObject>(panel)] {
            if (p) p->SetActive(true);
        });
    }
    // Returns the panel hidden and holding at most its caption; the caller adds buttons to it
    // afterwards. Its sound source does not play by itself.
    GameObject* Panel(const std::string& name, bool captioned = true) {
        GameObject* go = Ui(name, canvas);
        go->AddComponent<engine::Image>();
        go->AddComponent<engine::AudioSource>()->playOnAwake = false;
        if (captioned) Caption(go, name);
        go->SetActive(false);
        return go;
    }
    // The pop-up layout (layout::PopUpFrame, PopUpTexts, PopUpClose).
    GameObject* PopUp(const std::string& name, const std::string& closeName) {
        GameObject* go = Ui(name, canvas);
        go->AddComponent<engine::Image>();
        go->AddComponent<engine::AudioSource>()->playOnAwake = false;
        Make("Frame", go->transform())->AddComponent<engine::Image>();
        GameObject* texts = Make("Texts", go->transform());
        // The two texts are made under their layout keys, which Ui needs to find their rectangles,
        // and only then renamed to the names they carry in the scene. Giving Ui the short name
        // would look up a different key.
        Ui("PopUpTitle", texts->transform())->name = "title";
        Ui("PopUpMessage", texts->transform())->name = "mesg";
        // Gives a Text to every child of Texts, which at this point are just the title and the
        // message. A child added above this loop would get one too.
        for (engine::Transform* t : texts->transform()->children()) t->gameObject()->AddComponent<engine::Text>();
        engine::Button* close = MakeButton(closeName, go->transform());
        // Uses the manager, so a pop-up can be built only once gm is set. The panel is held
        // weakly, because the button is its own child.
        Bind(close, [p = engine::Ref<GameObject>(go)](GameManager& m) { m.ClosePanel(p); });
        go->SetActive(false);
        return go;
    }
    void Interface();
};

void FarmBuilder::Ground() {
    GameObject* ground = Make("Ground", nullptr, layout.groundCenter);
    ground->tag = tags::Terrain;
    // The slab is 0.2 thick and centred 0.1 below the object, so its top face lies exactly at the
    // object's own height: -0.1 + 0.1 = 0.
    Box(ground, {layout.groundSize.x, 0.2f, layout.groundSize.y}, false, {0, -0.1f, 0});
    GameObject* roads = Make("Roads", nullptr);
    for (const auto& road : layout.roads) {
        // Raised 0.02 above zero to keep the road off the ground surface. Roads get a tag here but
        // no collider, so wheels rest on the ground slab.
        GameObject* r = Make(road.name, roads->transform(), {road.center.x, 0.02f, road.center.y});
        r->tag = tags::Road;
    }
}

void FarmBuilder::Fields() {
    GameObject* holder = Make("Fields", nullptr);
    for (const FieldLayout& f : layout.fields) LayOutField(world, holder->transform(), f, layout.fieldPartSpacing);
}

// Fills gm->Vehicles with the tractors in layout order and the harvester last: with three tractors
// they hold 0 to 2 and the harvester 3. Code that uses positions in this list depends on that
// order.
void FarmBuilder::Vehicles() {
    GameObject* holder = Make("Vehicles", nullptr);
    auto vehicle = [&](const VehicleLayout& v, const std::string& tag) {
        GameObject* go = BuildVehicleObject(world, holder->transform(), v, tag);
        gm->Vehicles.push_back(go->GetComponent<engine::VehicleController>());
        return go;
    };
    // Taken by value on purpose: the farm's common camera distance and height overwrite the
    // tractor's own, and the layout is const. The harvester is passed unchanged and keeps its own
    // camera values.
    for (VehicleLayout t : layout.tractors) {
        t.cameraDistance = layout.cameraDistance;
        t.cameraHeight = layout.cameraHeight;
        GameObject* tractor = vehicle(t, tags::Tractor);
        AddAttachZone(world, tractor);
        tractor->SetActive(false); // the chosen one is shown at farm start
    }
    // Does not go through the vehicle lambda above, since it needs more parts than a plain
    // vehicle, so it is added to the list by hand.
    GameObject* harvester = BuildHarvesterObject(world, holder->transform(), layout.harvester, machineAnimation);
    gm->Vehicles.push_back(harvester->GetComponent<engine::VehicleController>());
    // Unlike the tractors, the harvester stays visible in the scene from the start; only its
    // controller is off.
    harvester->GetComponent<engine::VehicleController>()->SetEnabled(false);
    // A separate marker that stays behind when the harvester drives away, so the starting place is
    // not lost. It has no parent, while the harvester sits under Vehicles; the two positions agree
    // because that holder is at the origin.
    GameObject* harvesterHome = Make(layout.harvester.objectName + "Home", nullptr, layout.harvester.position);
    harvesterHome->transform()->SetLocalEulerAngles({0, layout.harvester.yaw, 0});
    auto* harvesterPlace = harvester->AddComponent<SavePosition>();
    harvesterPlace->StartingPos = harvesterHome->transform();
    harvesterPlace->ObjectName = layout.harvester.objectName;
    harvesterPlace->IsHarvestor = true;
    harvesterPlace->GM = gm;
    gm->harvestor = harvester;

    // Starts 3 above the first tractor and 8 back along world z, whatever the tractor's yaw. The
    // layout must have at least one tractor.
    GameObject* camera = Make("VehicleCamera", nullptr, layout.tractors[0].position + Vector3{0, 3, -8});
    auto* follow = camera->AddComponent<engine::VehicleCamera>();
    follow->distance = layout.cameraDistance;
    follow->height = layout.cameraHeight;
    camera->AddComponent<engine::AudioListener>();
}

} // namespace

// Makes one field with its origin at the field's centre at height 0, so all positions inside run
// from minus half to plus half the size. A null parent leaves the field a root. The caller gets it
// active, with its parts switched off.
GameObject* LayOutField(engine::World& world, Transform* parent, const FieldLayout& f, float partSpacing) {
    auto make = [&](const std::string& n, Transform* p, Vector3 local = {}) {
        GameObject* go = world.CreateGameObject(n);
        go->transform()->SetParent(p, false);
        go->transform()->localPosition = local;
        return go;
    };
    auto trigger = [](GameObject* go, Vector3 size, Vector3 center = {}) {
        auto* b = go->AddComponent<engine::BoxCollider>();
        b->size = size;
        b->center = center;
        b->isTrigger = true;
    };
    GameObject* field = world.CreateGameObject(f.fieldName);
    if (parent) field->transform()->SetParent(parent, false);
    field->transform()->localPosition = {f.center.x, 0, f.center.y};
    field->tag = tags::FieldEntrance;
    // The entrance trigger sits at the gate on the lane.
    trigger(field, {14, 3, 6}, {f.entrance.x - f.center.x, 1.5f, f.entrance.y - f.center.y});

    GameObject* tiles = make("Ground", field->transform()); // layout::FieldGround
    const int tx = 2, tz = 2;
    // Four tiles, each centred in its quarter. With a width of 40, the centres are at 0.5 * 20 -
    // 20 = -10 and 1.5 * 20 - 20 = 10.
    for (int i = 0; i < tx; ++i)
        for (int k = 0; k < tz; ++k)
            make("Tile", tiles->transform(),
                 {(i + 0.5f) * f.size.x / tx - f.size.x / 2, 0.03f, (k + 0.5f) * f.size.y / tz - f.size.y / 2});

    GameObject* parts = make("FieldParts", field->transform());
    // The spacing is a minimum, not the exact step: the count is rounded down and the parts then
    // spread evenly over the whole side. A width of 20 with spacing 3 gives 6 parts, each 3.33
    // wide, the first centred at -8.33. A field narrower than the spacing still gets one part. The
    // spacing must be above zero.
    const int nx = std::max(1, static_cast<int>(f.size.x / partSpacing));
    const int nz = std::max(1, static_cast<int>(f.size.y / partSpacing));
    for (int i = 0; i < nx; ++i)
        for (int k = 0; k < nz; ++k) {
            GameObject* part = make("FieldPart", parts->transform(),
                                    {(i + 0.5f) * f.size.x / nx - f.size.x / 2, 0.5f,
                                     (k + 0.5f) * f.size.y / nz - f.size.y / 2});
            part->tag = tags::FieldPart;
            // Covers 80 percent of the part's cell each way, leaving a gap between neighbours so
            // their triggers do not touch. A cell 3.33 wide gets a trigger 2.67 wide.
            trigger(part, {f.size.x / nx * 0.8f, 1, f.size.y / nz * 0.8f});
        }
    parts->SetActive(false); // active only while a machine stands in the field

    make("Farmers", field->transform());
    return field;
}

// The base shared by tractors and the harvester: body, controller, righting, camera settings,
// engine sound, collider and driver. It adds no attach zone and no save position; the caller does
// that. A null parent leaves the vehicle a root.
GameObject* BuildVehicleObject(engine::World& world, Transform* parent, const VehicleLayout& v, const std::string& tag) {
    GameObject* go = world.CreateGameObject(v.name);
    if (parent) go->transform()->SetParent(parent, false);
    go->transform()->localPosition = v.position;
    go->tag = tag;
    go->transform()->SetLocalEulerAngles({0, v.yaw, 0});
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->mass = v.mass;
    // Smooths the drawn movement between physics steps. Without the flag the body keeps its
    // default.
    if (v.interpolate) body->interpolation = engine::RigidbodyInterpolation::Interpolate;
    auto* controller = go->AddComponent<engine::VehicleController>();
    controller->maxSpeed = v.topSpeed;
    controller->maxReverseSpeed = v.reverseTopSpeed;
    auto* righting = go->AddComponent<engine::SelfRighting>();
    righting->seconds = v.rightingSeconds;
    righting->lift = v.rightingLift;
    auto* cam = go->AddComponent<engine::VehicleCameraSettings>();
    cam->distance = v.cameraDistance;
    cam->height = v.cameraHeight;
    auto* engineSound = go->AddComponent<engine::AudioSource>(); // started by the vehicle's sounds
    engineSound->loop = true;
    engineSound->playOnAwake = false;
    auto* box = go->AddComponent<engine::BoxCollider>();
    // Half the height equals the centre's height, so the box starts at the vehicle's origin and
    // the position in the layout is where its underside rests.
    box->size = {2.4f, 2.4f, 4.2f};
    box->center = {0, 1.2f, 0};
    GameObject* driver = world.CreateGameObject("Driver");
    driver->transform()->SetParent(go->transform(), false);
    driver->transform()->localPosition = {0, 1.6f, 0};
    world.CreateGameObject("DriverModel")->transform()->SetParent(driver->transform(), false);
    return go;
}

// Extends the plain vehicle with what only the harvester has: the working animation, an owned tag,
// effects and a centre trigger. The parts are found by name or tag later, so keep those names.
GameObject* BuildHarvesterObject(engine::World& world, Transform* parent, const VehicleLayout& v,
                                 const engine::AnimatorControllerPtr& animation) {
    auto make = [&](const std::string& n, Transform* p, Vector3 local = {}) {
        GameObject* go = world.CreateGameObject(n);
        go->transform()->SetParent(p, false);
        go->transform()->localPosition = local;
        return go;
    };
    GameObject* harvester = BuildVehicleObject(world, parent, v, tags::Harvester);
    harvester->AddComponent<engine::Animator>()->controller = animation;
    GameObject* tag = make("Tag", harvester->transform(), {0, 5, 0});
    make("Owned", tag->transform())->AddComponent<engine::Text>(); // its machine says whether it is owned
    GameObject* effects = make("Effects", harvester->transform());
    // Hidden until work starts; the animation and the effects are separate, and nothing here ties
    // them together.
    effects->SetActive(false);
    GameObject* centre = make("HarviCenter", harvester->transform());
    centre->tag = tags::HarvesterCenter;
    // What the selling point and its sides feel: a body of its own riding along, so what it touches
    // in the fields is not told to the harvester's own work as well.
    auto* box = centre->AddComponent<engine::BoxCollider>();
    box->size = {1.5f, 2, 1.5f};
    box->center = {0, 1, 0};
    box->isTrigger = true;
    // Kinematic, so forces and gravity do not move it and it simply follows the harvester as its
    // child.
    centre->AddComponent<engine::Rigidbody>()->isKinematic = true;
    return harvester;
}

// The zone reaches from 1.9 to 2.9 behind the tractor's origin. The tractor's own box ends at 2.1,
// so 0.8 of the zone sticks out at the back, where a machine can touch it.
GameObject* AddAttachZone(engine::World& world, GameObject* tractor) {
    GameObject* zone = world.CreateGameObject("AttachZone");
    zone->transform()->SetParent(tractor->transform(), false);
    zone->transform()->localPosition = {0, 0.8f, -2.4f};
    auto* box = zone->AddComponent<engine::BoxCollider>();
    box->size = {2, 1.5f, 1};
    box->isTrigger = true;
    return zone;
}

// One controller is made per farm and shared by the harvester and all machines. Each object has
// its own Animator that points to it.
engine::AnimatorControllerPtr MachineAnimation() {
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddBoolSwitch("On", "Idle", "Working");
    return c;
}

// Makes a pulled machine without a home or save position, which Machines adds. The position and
// angles are local to the parent, or world values when the parent is null.
GameObject* BuildMachineObject(engine::World& world, const std::string& name, Transform* parent, Vector3 at,
                               Vector3 eulerAngles, const engine::AnimatorControllerPtr& animation) {
    auto make = [&](const std::string& n, Transform* p, Vector3 local = {}) {
        GameObject* go = world.CreateGameObject(n);
        if (p) go->transform()->SetParent(p, false);
        go->transform()->localPosition = local;
        return go;
    };
    auto box = [](GameObject* go, Vector3 size, Vector3 center) {
        auto* b = go->AddComponent<engine::BoxCollider>();
        b->size = size;
        b->center = center;
    };
    GameObject* go = make(name, parent, at);
    go->transform()->SetLocalEulerAngles(eulerAngles);
    go->tag = tags::Machine;
    // Slightly larger than the body's box below on every side but the bottom, which both have at
    // height 0. Neither is made a trigger.
    box(go, {2.6f, 1.4f, 2.2f}, {0, 0.7f, 0});
    go->AddComponent<engine::Rigidbody>()->mass = 800;
    go->AddComponent<engine::Animator>()->controller = animation;
    GameObject* body = make("Body", go->transform()); // layout::MachineBody: the body's colliders
    box(body, {2.4f, 1.2f, 2}, {0, 0.6f, 0});
    GameObject* tag = make("Tag", go->transform(), {0, 3, 0});
    make("Owned", tag->transform())->AddComponent<engine::Text>(); // layout::TagOwned, written by its machine
    make("Load", tag->transform())->AddComponent<engine::Text>();  // layout::TagLoad
    make("Effects", go->transform())->SetActive(false);
    return go;
}

namespace {

// Makes a home marker and a machine at the same place for each layout entry. They are siblings, so
// moving the machine leaves its home where it was.
void FarmBuilder::Machines() {
    GameObject* holder = Make("Machines", nullptr);
    for (const MachineLayout& m : layout.machines) {
        GameObject* home = Make(m.objectName + "Home", holder->transform(), m.home);
        home->transform()->SetLocalEulerAngles(m.homeRotation);
        GameObject* go = BuildMachineObject(world, m.name, holder->transform(), m.home, m.homeRotation, machineAnimation);
        if (layout.interpolateMachines)
            go->GetComponent<engine::Rigidbody>()->interpolation = engine::RigidbodyInterpolation::Interpolate;
        auto* place = go->AddComponent<SavePosition>();
        place->StartingPos = home->transform();
        place->ObjectName = m.objectName;
        place->GM = gm;
        // Files the machine in the manager's slot for its job. Each job has a single slot, so with
        // two machines of one job the later entry wins. Harvesting stores nothing, because
        // Vehicles sets gm->harvestor.
        switch (m.job) {
        case JobToDo::plowing: gm->plow = go; break;
        case JobToDo::seeding: gm->seeder = go; break;
        case JobToDo::spraying: gm->sprayer = go; break;
        case JobToDo::selling: gm->trolly = go; break;
        case JobToDo::harvesting: break;
        }
    }
}

// Each place is a trigger 4 high standing on the ground (centre 2, from 0 to 4), so vehicles can
// drive in. The tag tells the kinds of place apart.
void FarmBuilder::Places() {
    GameObject* holder = Make("Shops", nullptr);
    for (const PlaceLayout& s : layout.shops) {
        GameObject* shop = Make(s.name, holder->transform(), s.position);
        shop->tag = tags::Shop;
        Box(shop, {s.size.x, 4, s.size.y}, true, {0, 2, 0});
    }
    BuildSellingPoint(world, layout.sellingPoint, layout.sellingSideOffset);
    const PlaceLayout& shed = layout.seedShed;
    GameObject* storage = Make(shed.name, nullptr, shed.position);
    storage->tag = tags::SeedStorage;
    Box(storage, {shed.size.x, 4, shed.size.y}, true, {0, 2, 0});
    const PlaceLayout& ms = layout.machineShop;
    GameObject* machineShop = Make(ms.name, nullptr, ms.position);
    machineShop->tag = tags::MachineShop;
    Box(machineShop, {ms.size.x, 4, ms.size.y}, true, {0, 2, 0});
}

} // namespace

// Makes the selling point as a root object with a trigger on each side. The sides carry no tag, so
// they can be told apart only by name.
GameObject* BuildSellingPoint(engine::World& world, const PlaceLayout& sp, float sideOffset) {
    auto trigger = [](GameObject* go, Vector3 size) {
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->size = size;
        box->center = {0, 2, 0};
        box->isTrigger = true;
    };
    GameObject* selling = world.CreateGameObject(sp.name);
    selling->transform()->localPosition = sp.position;
    selling->tag = tags::SellingPoint;
    trigger(selling, {sp.size.x, 4, sp.size.y});
    for (const char* side : {"RightSide", "LeftSide"}) {
        GameObject* s = world.CreateGameObject(side);
        s->transform()->SetParent(selling->transform(), false);
        // Measured from the centre of the selling point. With an offset of 6, RightSide is centred
        // at x 6 and, being 4 wide, covers 4 to 8; LeftSide mirrors it at -6.
        s->transform()->localPosition = {std::string(side) == "RightSide" ? sideOffset : -sideOffset, 0, 0};
        trigger(s, {4, 4, sp.size.y});
    }
    return selling;
}

namespace {

void FarmBuilder::Scenery() {
    GameObject* fences = Make("Fences", nullptr);
    for (const auto& [from, to] : layout.fences) {
        const Vector2 d = to - from;
        const Vector2 mid = (from + to) / 2;
        GameObject* fence = Make("Fence", fences->transform(), {mid.x, 0.6f, mid.y});
        // The fence's box runs along its local z, so the yaw is measured from z, with x as the
        // first argument of atan2. A fence from (0, 0) to (10, 0) gets its middle at (5, 0), a yaw
        // of 90 degrees and a length of 10.
        fence->transform()->SetLocalEulerAngles({0, std::atan2(d.x, d.y) * engine::Mathf::Rad2Deg, 0});
        Box(fence, {0.2f, 1.2f, d.magnitude()}, false);
    }
    GameObject* trees = Make("Trees", nullptr);
    for (const Vector2& t : layout.trees) Box(Make("Tree", trees->transform(), {t.x, 0, t.y}), {1, 6, 1}, false, {0, 3, 0});

    GameObject* sounds = Make("Sounds", nullptr);
    auto* ambience = Make("Ambience", sounds->transform())->AddComponent<engine::AudioSource>();
    ambience->loop = ambience->playOnAwake = true;
    sounds->SetActive(false); // shown at farm start while sound effects are on
    gm->Sounds = sounds;
}

// Makes the canvas and everything on it, storing in the manager the elements it must reach later.
// Much of it starts hidden, waiting for the state that calls for it.
void FarmBuilder::Interface() {
    canvas = engine::CreateCanvas(world, "Canvas", 0, layout.referenceResolution)->transform();

    // Both sprites are shared: the manager gets the same two objects that the job buttons use, so
    // it can swap a button's look without making new ones.
    auto jobOn = std::make_shared<engine::Sprite>(engine::Sprite{"JobOnBtn", nullptr, layout.jobOnColor});
    auto jobOff = std::make_shared<engine::Sprite>(engine::Sprite{"JobOffBtn", nullptr, layout.jobOffColor});
    gm->JobOnBtn = jobOn;
    gm->JobOffBtn = jobOff;

    GameObject* controls = Ui("TractorControls", canvas);
    controls->AddComponent<engine::TouchControls>();
    gm->TractorControls = controls;

    engine::Button* switching = MakeButton("SwitchingButton", canvas, false);
    gm->SwitchTractorImage = Ui("SwitchTractorImage", switching->transform());
    gm->SwitchHarviImage = Ui("SwitchHarviImage", switching->transform());
    gm->SwitchTractorImage->AddComponent<engine::Image>();
    gm->SwitchHarviImage->AddComponent<engine::Image>();
    gm->SwitchingButton = switching->gameObject();
    Bind(switching, [](GameManager& m) { m.SwitchBetweenTractorAndHarvi(); });

    GameObject* progressBox = Ui("JobProgressBox", canvas);
    auto* fill = Ui("JobPercentSlider", progressBox->transform())->AddComponent<engine::Image>();
    fill->type = engine::Image::Type::Filled;
    // Filled images show a share from 0 to 1, so the bar starts empty.
    fill->fillAmount = 0;
    gm->JobPercentSlider = fill;
    gm->JobPerText = Ui("JobPerText", progressBox->transform())->AddComponent<engine::Text>();
    // Hides the bar and its text together. The manager is given those two but not this box, which
    // has to be shown for either to be seen.
    progressBox->SetActive(false);
    GameObject* timeBox = Ui("TimeBox", canvas);
    gm->TimeLeftText = Ui("TimeLeftText", timeBox->transform())->AddComponent<engine::Text>();
    timeBox->SetActive(false);

    engine::Button* detach = MakeButton("DetachButton", canvas, false);
    Bind(detach, [](GameManager& m) { m.DetachMachine(); });
    gm->DetachButton = detach->gameObject();

    const std::pair<JobToDo, const char*> jobButtons[] = {{JobToDo::plowing, "plowingButton"},
                                                          {JobToDo::seeding, "seedingButton"},
                                                          {JobToDo::spraying, "sprayingButton"},
                                                          {JobToDo::harvesting, "harvestingButton"},
                                                          {JobToDo::selling, "trolleyButton"}};
    // All five buttons start hidden and in the off look, and share one handler. It is not told
    // which button was pressed, so the manager has to know the current job itself.
    for (const auto& [job, name] : jobButtons) {
        engine::Button* b = MakeButton(name, canvas, false);
        b->GetComponent<engine::Image>()->sprite = jobOff;
        Bind(b, [](GameManager& m) { m.StartingJobToggle(); });
        switch (job) {
        case JobToDo::plowing: gm->plowingButton = b->gameObject(); break;
        case JobToDo::seeding: gm->seedingButton = b->gameObject(); break;
        case JobToDo::spraying: gm->sprayingButton = b->gameObject(); break;
        case JobToDo::harvesting: gm->harvestingButton = b->gameObject(); break;
        case JobToDo::selling: gm->trolleyButton = b->gameObject(); break;
        }
    }

    // Panels before the buttons that open them.
    GameObject* pause = Panel("PausePanel");
    gm->PausePanel = pause;
    engine::Button* resume = MakeButton("ResumeButton", pause->transform());
    Bind(resume, [p = engine::Ref<GameObject>(pause)](GameManager& m) { m.ClosePanel(p); });
    Bind(MakeButton("PauseHomeButton", pause->transform()), [](GameManager& m) { m.Home(); });
    engine::Button* pauseButton = MakeButton("PauseButton", canvas);
    // Two listeners on one button: this one shows the panel, the next hands the same panel to the
    // manager to pause the game. The seed rates button below works the same way.
    BindShow(pauseButton, pause);
    Bind(pauseButton, [p = engine::Ref<GameObject>(pause)](GameManager& m) { m.PauseGame(p); });

    GameObject* seeds = Panel("SeedsPanel");
    Bind(MakeButton("CloseSeedsButton", seeds->transform()),
         [p = engine::Ref<GameObject>(seeds)](GameManager& m) { m.ClosePanel(p); });
    engine::Button* seedRates = MakeButton("SeedRatesButton", canvas);
    BindShow(seedRates, seeds);
    Bind(seedRates, [p = engine::Ref<GameObject>(seeds)](GameManager& m) { m.ShowSeedRates(p); });

    GameObject* rescue = Panel("RescuePanel");
    // A rescue chosen: the panel goes and play comes back; the rescue follows the watched advert.
    Bind(MakeButton("RescueCurrentButton", rescue->transform()), [p = engine::Ref<GameObject>(rescue)](GameManager& m) {
        m.ClosePanel(p);
        m.RescueCurrent();
    });
    Bind(MakeButton("RescueAllButton", rescue->transform()), [p = engine::Ref<GameObject>(rescue)](GameManager& m) {
        m.ClosePanel(p);
        m.RescueAll();
    });
    Bind(MakeButton("CloseRescueButton", rescue->transform()),
         [p = engine::Ref<GameObject>(rescue)](GameManager& m) { m.ClosePanel(p); });
    Bind(MakeButton("RescueButton", canvas),
         [p = engine::Ref<GameObject>(rescue)](GameManager& m) { m.ShowRescuePanel(p); });

    engine::Button* freeCoins = MakeButton("FreeCoinsButton", canvas);
    // The button passes itself to the manager, so the handler can act on the very button that was
    // pressed.
    Bind(freeCoins, [b = engine::Ref<GameObject>(freeCoins->gameObject())](GameManager& m) { m.FreeCoins(b); });

    gm->FieldPopUpStatus = PopUp("FieldPopUpStatus", "ClosePopUpButton");
    gm->NoInternetPanel = PopUp("NoInternetPanel", "CloseNoInternetButton");

    GameObject* win = Panel("GameWinPanel");
    Bind(MakeButton("DoubleRewardButton", win->transform()), [](GameManager& m) { m.DoubleReward(); });
    // Next job: the panel goes, play and sound come back.
    Bind(MakeButton("WinNextJobButton", win->transform()), [p = engine::Ref<GameObject>(win)](GameManager& m) {
        m.ClosePanel(p);
        m.NextJob();
    });
    Bind(MakeButton("WinHomeButton", win->transform()), [](GameManager& m) { m.Home(); });
    gm->GameWinPanel = win;

    GameObject* fail = Panel("GameOverPanel");
    // Next job: the panel goes, play and sound come back.
    Bind(MakeButton("FailNextJobButton", fail->transform()), [p = engine::Ref<GameObject>(fail)](GameManager& m) {
        m.ClosePanel(p);
        m.NextJob();
    });
    Bind(MakeButton("FailHomeButton", fail->transform()), [](GameManager& m) { m.Home(); });
    gm->GameOverPanel = fail;

    // Left almost empty here. BuildFarmProfileCard lays out their contents at the end of
    // BuildFarmScene, so both must exist by then.
    gm->ProfileStats = Panel("ProfileStats");
    gm->ProfileSelectionPanel = Panel("ProfileSelectionPanel");

    GameObject* loading = Panel("LoadingImage");
    GameObject* sliderObj = Ui("LoadingSlider", loading->transform());
    gm->LoadingSlider = sliderObj->AddComponent<engine::Slider>();
    gm->LoadingImage = loading;
}

// Runs the steps in a fixed order. The manager comes first because the others write to it; fields
// exist before BuildFieldsInScene and BuildFarmWorkers, and vehicles, machines and the interface
// before DressFarm and BuildMachinesInScene. Returns the manager, which belongs to its object in
// the world.
GameManager* FarmBuilder::Build() {
    world.Build([&] {
        GameObject* manager = Make("GameManager", nullptr);
        gm = manager->AddComponent<GameManager>();
        gm->FarmCenter = layout.groundCenter;
        gm->FarmSize = layout.groundSize;
        gm->SavedPlaceReach = layout.savedPlaceReach;
        gm->RescuePosition = layout.rescuePosition;
        gm->RescueEulerAngles = layout.rescueRotation;
        gm->RescueTopSpeed = layout.rescueTopSpeed;
        gm->SavePlaceSeconds = layout.savePlaceSeconds;
        gm->SavePlaceAfterDetachSeconds = layout.savePlaceAfterDetachSeconds;
        Ground();
        Fields();
        BuildFieldsInScene(world, *gm, layout, fieldsData);
        BuildFarmWorkers(world, layout, workersData);
        Vehicles();
        Machines();
        Places();
        Scenery();
        Interface();
        DressFarm(world, *gm, layout, look);
        BuildMachinesInScene(world, *gm, layout, machineryData);
    });
    return gm;
}

} // namespace

GameManager* BuildFarmScene(engine::World& world, const FarmLayout& layout) {
    // Every data file is read before the first object is made: a bad one builds nothing.
    const MarketData market = LoadMarketData();
    const FarmLook look = LoadFarmLook();
    const FieldsData fieldsData = LoadFieldsData();
    const MachineryData machineryData = LoadMachineryData();
    const WorkersData workersData = LoadWorkersData();
    const TutorialData tutorial = LoadTutorialData();
    const ShopsData shopsData = LoadShopsData();
    const MapData mapData = LoadMapData();
    const HudData hud = LoadHudData();
    const PresentationData presentation = LoadPresentationData();
    // Done before EnsureAdvertising and the builder, so a layout that does not fit the market's
    // shop count is caught while nothing has been made yet.
    CheckSeedShops(layout, market.totalShops);
    EnsureAdvertising(world);
    // The builder is a temporary that ends with this statement; the objects it made stay in the
    // world.
    GameManager* gm = FarmBuilder(world, layout, look, fieldsData, machineryData, workersData).Build();
    // The market comes before the shops, since BuildFarmShops needs the ShopsManager it returns.
    ShopsManager* shops = BuildFarmMarket(world, *gm, layout, market);
    BuildFarmShops(world, *gm, layout, shops, shopsData, look);
    BuildFarmMap(world, *gm, layout, look, mapData);
    BuildFarmPresentation(world, *gm, presentation);
    BuildTutorialAndPause(world, *gm, look, AvatarPictures(market.avatarColors), tutorial);
    BuildFarmHud(world, *gm, look, hud);
    DressFarmTexts(*gm, look);
    BuildFarmProfileCard(world, *gm);
    world.Build([&] { world.CreateGameObject("OptimizeGame")->AddComponent<OptimizeGame>(); });
    SetMenuWindowTitle(world, MenuWindow::Farm);
    return gm;
}

// Used when the scene is loaded by the world: reads the standard layout and drops the returned
// manager. Call the other overload to supply a layout or to get the manager.
void BuildFarmScene(engine::World& world) {
    const FarmLayout layout = LoadFarmLayout();
    BuildFarmScene(world, layout);
}

// Only registers the two builders; nothing is built until the world runs one of them. Call it
// before loading either scene.
void RegisterFarmScenes(engine::World& world) {
    world.RegisterScene(kMenuSceneIndex, kMenuSceneName, [](engine::World& w) { BuildMenuScene(w); });
    world.RegisterScene(kFarmSceneIndex, kFarmSceneName, [](engine::World& w) { BuildFarmScene(w); });
}

} // namespace farm
