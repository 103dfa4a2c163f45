// The farm's vehicles made real: each tractor and the harvester on its model, driven on raycast
// wheels, with a driver figure per avatar and an engine that sounds while sound effects are on;
// and the on-screen driving controls in their four layouts.
#include <algorithm>

#include "farm/gameplay/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Models.h"
#include "platform/vehicle/DriverFigure.h"
#include "platform/vehicle/TouchControl.h"
#include "platform/vehicle/TouchControls.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSounds.h"
#include "scenes/FarmDressing.h"
#include "scenes/FarmInterfaceLook.h"

namespace farm {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// A farmer on the seat: legs, shirt, head and cap.
engine::MeshPtr DriverMesh(Color shirt) {
    // Measured from the seat, which is the origin here. The shirt is 0.56 high around y 0.38, so
    // it ends at 0.66, just where the head (radius 0.16 around 0.82) begins.
    engine::MeshBuilder b;
    const Color jeans{0.22f, 0.30f, 0.48f, 1}, skin{0.93f, 0.74f, 0.58f, 1}, cap{0.85f, 0.75f, 0.35f, 1};
    for (float x : {-0.12f, 0.12f}) b.Box({x, 0.05f, 0.22f}, {0.16f, 0.14f, 0.46f}, jeans);
    b.Box({0, 0.38f, 0}, {0.46f, 0.56f, 0.28f}, shirt);
    for (float x : {-0.28f, 0.28f}) b.Box({x, 0.36f, 0.18f}, {0.11f, 0.11f, 0.42f}, shirt);
    b.Sphere({0, 0.82f, 0.02f}, 0.16f, 6, 10, skin);
    b.Frustum({0, 0.92f, 0.02f}, 0.17f, 0.15f, 0.1f, 12, cap);
    b.Box({0, 0.93f, 0.17f}, {0.26f, 0.03f, 0.16f}, cap);
    return b.Build("Driver");
}

// Keeps references to the world, the manager and the look, so it must not outlive them;
// DressFarmVehicles uses it as a temporary for a single Dress call.
class VehicleDresser {
public:
    VehicleDresser(engine::World& w, GameManager& g, const FarmLook& k) : world(w), gm(g), look(k) {}

    // The model is attached before Rig runs, since Rig takes the wheels from it. The driver, the
    // sound and the touch controls do not depend on the model.
    void Dress() {
        for (size_t i = 0; i < gm.Vehicles.size(); ++i) {
            engine::VehicleController* v = gm.Vehicles[i].get();
            // An empty slot is skipped but still counted, so the harvester's index and the
            // tractors' paint numbers stay matched to their places in Vehicles.
            if (!v) continue;
            const bool harvester = static_cast<int>(i) == GameManager::HarvesterIndex;
            GameObject* model = harvester
                                    ? engine::Models::Harvester(world, engine::HarvesterStyle(), "Model")
                                    : engine::Models::Tractor(world, TractorLook(static_cast<int>(i)), "Model");
            model->transform()->SetParent(v->transform(), false);
            Rig(v, model, harvester ? look.harvesterRig : look.tractorRig, harvester);
            Driver(v->gameObject(), harvester ? look.harvesterRig.seat : look.tractorRig.seat);
            Sound(v);
        }
        Controls();
    }

private:
    engine::World& world;
    GameManager& gm;
    const FarmLook& look;

    // Each tractor its own paint, the same as in the menu.
    static engine::VehicleStyle TractorLook(int i) { return engine::TractorStyle(i); }

    // Tractors steer with the front wheels and drive all four; the harvester drives the front pair
    // and steers with the rear.
    void Rig(engine::VehicleController* v, GameObject* model, const RigLook& rig, bool harvester) {
        // Collider and body are tuned if present; a vehicle lacking either still gets its wheels
        // and driving values.
        if (auto* box = v->GetComponent<engine::BoxCollider>()) {
            box->center = rig.colliderCenter;
            box->size = rig.colliderSize;
        }
        if (auto* body = v->GetComponent<engine::Rigidbody>()) body->centerOfMass = rig.centerOfMass;
        // Emptied first, so the list ends up with wheels of this model and no earlier entries.
        v->wheels.clear();
        for (const char* name : {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"}) {
            Transform* t = model->transform()->Find(name);
            // A wheel the model does not have is left out, so the list may hold fewer than four.
            if (!t) continue;
            // Index 6 is the letter after "Wheel ", so "Wheel FL" gives 'F' and "Wheel RL" gives
            // 'R'. Renaming the wheels breaks this test as well as the Find above.
            const bool front = name[6] == 'F';
            engine::VehicleWheel w;
            w.wheel = t;
            auto* filter = t->gameObject()->GetComponent<engine::MeshFilter>();
            // The radius is the mesh's highest point above its own origin, which supposes the
            // origin lies at the hub: a mesh reaching y 0.8 gives 0.8. The floor of 0.1 keeps a
            // flat mesh from giving a radius of zero, and 0.5 stands in when there is no mesh.
            w.radius = filter && filter->mesh() ? std::max(filter->mesh()->boundsMax().y, 0.1f) : 0.5f;
            // Rear wheels must turn the opposite way to swing the vehicle to the same side, hence
            // -1 on the harvester's rear pair where a tractor has 1 on its front pair.
            w.steer = harvester ? (front ? 0.f : -1.f) : (front ? 1.f : 0.f);
            w.power = harvester ? front : true;
            v->wheels.push_back(w);
        }
        v->suspensionRestLength = rig.suspensionRestLength;
        v->suspensionStiffness = rig.suspensionStiffness;
        v->suspensionDamping = rig.suspensionDamping;
        v->tyreGrip = rig.tyreGrip;
        v->engineTorque = rig.engineTorque;
        v->brakeForce = rig.brakeForce;
        v->maxSteerAngle = rig.maxSteerAngle;
    }

    // Works on the vehicle's existing "Driver" child; without one, no DriverFigure is added.
    void Driver(GameObject* vehicle, Vector3 seat) {
        Transform* driver = vehicle->transform()->Find("Driver");
        if (!driver) return;
        driver->localPosition = seat;
        // The builder's first model stays the first avatar's; one more per further avatar.
        std::vector<GameObject*> models;
        for (Transform* t : driver->children()) models.push_back(t->gameObject());
        // With one model present and three shirts, two more are made. If there are already more
        // models than shirts, none is added and the shirts repeat.
        while (models.size() < look.driverShirts.size()) {
            GameObject* m = world.CreateGameObject("DriverModel");
            m->transform()->SetParent(driver, false);
            models.push_back(m);
        }
        auto* figure = vehicle->AddComponent<engine::DriverFigure>();
        for (size_t i = 0; i < models.size(); ++i) {
            const Color shirt = look.driverShirts[i % look.driverShirts.size()];
            engine::Models::Spawn(world, "Figure", DriverMesh(shirt), nullptr, models[i]->transform());
            // One figure shows at a time, and the first is the starting one.
            models[i]->SetActive(i == 0);
            // Pushed in the same order as the shirts, so an index into driverModels picks the
            // matching shirt.
            figure->driverModels.push_back(models[i]);
        }
    }

    // The engine hums on the vehicle's own source and a gear change clicks; no horn, since the
    // game plays every sound of the driven vehicle again whenever play resumes.
    void Sound(engine::VehicleController* v) {
        // The engine source must already be on the vehicle; without it the gear click and
        // VehicleSounds are left out too.
        auto* engineSound = v->GetComponent<engine::AudioSource>();
        if (!engineSound) return;
        engineSound->clip = StockSound("engine");
        engineSound->spatialBlend = 1;
        engineSound->minDistance = look.sounds.engineHearingDistance;
        // The click gets a child object with its own source, so it can sound without replacing the
        // engine's clip.
        GameObject* gear = world.CreateGameObject("GearSound");
        gear->transform()->SetParent(v->transform(), false);
        auto* gearSound = gear->AddComponent<engine::AudioSource>();
        gearSound->clip = StockSound("click");
        gearSound->playOnAwake = false;
        gearSound->spatialBlend = 1;
        gearSound->minDistance = look.sounds.engineHearingDistance;
        // Half the engine's level: an engineVolume of 0.6 gives a click at 0.3.
        gearSound->volume = look.sounds.engineVolume * 0.5f;
        auto* sounds = v->gameObject()->AddComponent<engine::VehicleSounds>();
        sounds->engineSound = engineSound;
        sounds->gearSound = gearSound;
        // Multiplied rather than assigned, so the component's own ratio of idle to full volume is
        // kept.
        sounds->idleVolume *= look.sounds.engineVolume;
        sounds->fullVolume *= look.sounds.engineVolume;
    }

    // ------------------------------------------------------------------ on-screen controls

    static engine::TouchControlKind KindOf(const std::string& k) {
        using K = engine::TouchControlKind;
        // Names must match those in NameOf and in the analog test in Controls; a new kind needs
        // adding in all three. The last return takes whatever the tests above did not.
        if (k == "gas") return K::Gas;
        if (k == "brake") return K::Brake;
        if (k == "left") return K::Left;
        if (k == "right") return K::Right;
        if (k == "gasPedal") return K::GasPedal;
        if (k == "brakePedal") return K::BrakePedal;
        return K::SteeringWheel;
    }

    // Gives the object's name in the scene, following the same list of kinds as KindOf.
    static std::string NameOf(const std::string& k) {
        if (k == "gas") return "GasButton";
        if (k == "brake") return "BrakeButton";
        if (k == "left") return "LeftButton";
        if (k == "right") return "RightButton";
        if (k == "gasPedal") return "GasPedal";
        if (k == "brakePedal") return "BrakePedal";
        return "SteeringWheel";
    }

    // Both anchors sit on one point of the parent, so the control keeps its size when the layout
    // grows or shrinks.
    engine::RectTransform* Place(const std::string& name, Transform* parent, const RectLayout& r) {
        engine::RectTransform* rt = engine::CreateUiObject(world, name, parent, r.position, r.size);
        rt->anchorMin = rt->anchorMax = r.anchor;
        return rt;
    }

    // Anchors on opposite corners with no offset and no extra size make the object fill its parent
    // at any size.
    engine::RectTransform* Stretch(const std::string& name, Transform* parent) {
        engine::RectTransform* rt = engine::CreateUiObject(world, name, parent, {}, {});
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        return rt;
    }

    // A control that is either pressed or not: it needs a kind but no widget, unlike those made by
    // Slider.
    void Button(const ControlLook& c, Transform* parent) {
        const UiStyle& style = look.Style("control");
        engine::RectTransform* rt = Place(NameOf(c.kind), parent, c.rect);
        GameObject* go = rt->gameObject();
        StyleImage(go->AddComponent<engine::Image>(), style);
        go->AddComponent<engine::Button>();
        go->AddComponent<engine::TouchControl>()->kind = KindOf(c.kind);
        // The arrow points up; turned for the other directions.
        const float turn = c.kind == "left" ? 90.f : c.kind == "right" ? -90.f : c.kind == "brake" ? 180.f : 0.f;
        // Half the shorter side, so the arrow stays square and inside the button: 160 by 120 gives
        // 60.
        const float icon = std::min(c.rect.size.x, c.rect.size.y) * 0.5f;
        AddIcon(world, rt->transform(), "arrow", {icon, icon}, look.Style("controlIcon").color, turn);
    }

    // Builds both the pedals and the steering wheel, which is a sideways slider with its rest in
    // the middle (-1 to 1). A pedal runs upwards from its rest at 0 to 1.
    void Slider(const ControlLook& c, Transform* parent) {
        const bool wheel = c.kind == "steeringWheel";
        engine::RectTransform* rt = Place(NameOf(c.kind), parent, c.rect);
        GameObject* go = rt->gameObject();
        auto* track = go->AddComponent<engine::Image>();
        StyleImage(track, look.Style("control"));
        auto* slider = go->AddComponent<engine::Slider>();
        slider->direction = wheel ? engine::Slider::Direction::LeftToRight : engine::Slider::Direction::BottomToTop;
        slider->minValue = wheel ? -1.f : 0.f;
        slider->maxValue = 1.f;
        slider->targetGraphic = track;
        // The fill shows how far a pedal is pressed. The wheel goes without, as its rest is not at
        // an end of the range.
        if (!wheel) {
            engine::RectTransform* fill = Stretch("Fill", rt->transform());
            auto* image = fill->gameObject()->AddComponent<engine::Image>();
            StyleImage(image, look.Style("fill"));
            image->type = engine::Image::Type::Filled;
            image->fillMethod = engine::Image::FillMethod::Vertical;
            // Touches pass through to the track, which carries the Slider and the TouchControl;
            // the same holds for the knob below.
            image->raycastTarget = false;
            slider->fillRect = fill;
        }
        // The wheel's handle is a square as high as the track. A pedal's spans the track's width
        // at half that height: a width of 120 gives 120 by 60.
        const Vector2 handleSize = wheel ? Vector2{c.rect.size.y, c.rect.size.y} : Vector2{c.rect.size.x, c.rect.size.x * 0.5f};
        engine::RectTransform* handle = engine::CreateUiObject(world, "Handle", rt->transform(), {}, handleSize);
        auto* knob = handle->gameObject()->AddComponent<engine::Image>();
        knob->sprite = engine::SpriteLibrary::Get(wheel ? "ring" : "button");
        if (!wheel) knob->type = engine::Image::Type::Sliced;
        knob->color = look.Style("controlIcon").color;
        knob->raycastTarget = false;
        slider->handleRect = handle;
        // Comes after the range and the fill and handle are set, so the value falls within the
        // right limits; no change is reported while the control is still being built.
        slider->SetValueWithoutNotify(0.f); // the wheel straight, the pedal up
        auto* control = go->AddComponent<engine::TouchControl>();
        control->kind = KindOf(c.kind);
        control->widget = slider;
    }

    // Fills the layout slots of the TouchControls component already on the manager's root object;
    // if the root or the component is absent, nothing is built.
    void Controls() {
        GameObject* root = gm.TractorControls.get();
        if (!root) return;
        auto* controls = root->GetComponent<engine::TouchControls>();
        if (!controls) return;
        // Stops at the shorter of the two lists, so a slot without designer data keeps what it
        // had.
        for (size_t i = 0; i < look.controlLayouts.size() && i < controls->layouts.size(); ++i) {
            engine::RectTransform* layoutRoot = Stretch("Layout" + std::to_string(i), root->transform());
            for (const ControlLook& c : look.controlLayouts[i]) {
                const bool analog = c.kind == "gasPedal" || c.kind == "brakePedal" || c.kind == "steeringWheel";
                if (analog) Slider(c, layoutRoot->transform());
                else Button(c, layoutRoot->transform());
            }
            // The layout picked by controlID is shown and the others are built but hidden. An ID
            // matching no layout hides all of those built here.
            layoutRoot->gameObject()->SetActive(static_cast<int>(i) == controls->controlID);
            controls->layouts[i] = layoutRoot->gameObject();
        }
    }
};

} // namespace

void DressFarmVehicles(engine::World& world, GameManager& gm, const FarmLayout&, const FarmLook& look) {
    VehicleDresser(world, gm, look).Dress();
}

} // namespace farm
