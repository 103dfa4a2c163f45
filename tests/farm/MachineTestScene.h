#pragma once
// Small farms for machine tests, on real physics: a farm manager with the panels and buttons a
// machine uses, fields laid out by the farm builder as one row of parts with the fields' own
// behaviour and the machines' reach of their entrance, a tractor with its attach zone, towed
// machines and a harvester built as the farm builds them. Vehicles are kinematic bodies the test moves frame by
// frame, so every trigger event comes from the physics world.
#include <string>
#include <vector>

#include "farm/fields/InitializeCrops.h"
#include "farm/fields/RealTimer.h"
#include "farm/gameplay/Keys.h"
#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/Tags.h"
#include "farm/machinery/AttachMachine.h"
#include "farm/machinery/MachineJob.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleCameraSettings.h"
#include "platform/vehicle/VehicleController.h"
#include "scenes/FarmScene.h"
#include "tests/farm/FarmFields.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm::testing {

using engine::GameObject;
using engine::Vector3;

// A field centred at `at`, one part wide and `parts` long along +z, its parts 4 m apart; its gate
// lies on the -z side, 5 m off the field as on the farm.
struct FieldSpot {
    std::string name = "Field1";
    fieldCurrentStatus status = fieldCurrentStatus::fresh;
    CropToGrow crop = CropToGrow::corn;
    Vector3 at;
    int parts = 10;
};

// Moves a kinematic vehicle straight towards `target` at `speed` metres a second, turning its nose
// (or its back, when reversing) that way at a tractor's pace.
class Driven final : public engine::Component {
public:
    Vector3 target;
    float speed = 4;
    float turnRate = 90; // degrees a second
    bool moving = false;
    bool reverse = false;
    void FixedUpdate() override {
        if (!moving) return;
        engine::Transform* t = transform();
        Vector3 to = target - t->position();
        to.y = 0;
        const float dt = gameObject()->world().time.deltaTime;
        const float step = speed * dt;
        if (to.magnitude() <= step) {
            t->SetPosition({target.x, t->position().y, target.z});
            moving = false;
            return;
        }
        const Vector3 dir = to.normalized();
        t->SetPosition(t->position() + dir * step);
        const engine::Quaternion facing = engine::Quaternion::LookRotation(reverse ? dir * -1.f : dir);
        t->SetRotation(engine::Quaternion::RotateTowards(t->rotation(), facing, turnRate * dt));
    }
};

class MachineTest : public FarmTest {
protected:
    static constexpr float kPartSpacing = 4;

    MachineTest() {
        auto clock = std::make_unique<engine::SteppedWallClock>(*engine::DateTime::Parse("2025-06-01 10:00:00"));
        world.services.clock = std::move(clock);
        world.services.random.Seed(11);
    }

    // The farm manager, its interface, the ground, the fields and the follow camera.
    void BuildFarm(const std::vector<FieldSpot>& spots) {
        FarmLayout layout;
        world.Build([&] {
            gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
            gm->FieldPopUpStatus = popUp = MakePopUp();
            gm->JobPerText = Label("JobProgressBox", "JobPerText");
            gm->TimeLeftText = Label("TimeBox", "TimeLeftText");
            gm->JobPercentSlider = gm->JobPerText->transform()->parent()->gameObject()->AddComponent<engine::Image>();
            gm->DetachButton = Hidden("DetachButton");
            gm->plowingButton = Hidden("plowingButton");
            gm->seedingButton = Hidden("seedingButton");
            gm->sprayingButton = Hidden("sprayingButton");
            gm->harvestingButton = Hidden("harvestingButton");
            gm->trolleyButton = Hidden("trolleyButton");
            gm->GameWinPanel = Hidden("GameWinPanel");
            gm->GameOverPanel = Hidden("GameOverPanel");

            GameObject* ground = world.CreateGameObject("Ground");
            auto* box = ground->AddComponent<engine::BoxCollider>();
            box->size = {1000, 1, 1000};
            box->center = {0, -0.5f, 0};

            for (const FieldSpot& s : spots)
                layout.fields.push_back(TestField(s.name, s.status, s.crop, {s.at.x, s.at.z},
                                                  {kPartSpacing, kPartSpacing * static_cast<float>(s.parts)}));
            layout.fieldPartSpacing = kPartSpacing;
            BuildFarmFields(world, *gm, layout);

            GameObject* camera = world.CreateGameObject("VehicleCamera");
            cam = camera->AddComponent<engine::VehicleCamera>();
            cam->distance = 8;
            cam->height = 3;
        });
        for (auto& f : gm->AllFields) fields.push_back(static_cast<InitializeCrops*>(f.get()));
    }

    // Tractor 0 built by the farm builder, facing +z at `at` (turned by `yaw`), with its attach zone.
    GameObject* MakeTractor(Vector3 at, float yaw = 0) {
        GameObject* t = nullptr;
        world.Build([&] {
            VehicleLayout v;
            v.name = "Tractor0";
            v.position = at;
            v.yaw = yaw;
            v.mass = 2500;
            t = BuildVehicleObject(world, nullptr, v, tags::Tractor);
            t->GetComponent<engine::Rigidbody>()->isKinematic = true; // moved by the test, frame by frame
            t->AddComponent<Driven>();
            GameObject* zone = AddAttachZone(world, t);
            attachZone = zone->AddComponent<AttachMachine>();
            attachZone->GM = gm;
            auto* click = zone->AddComponent<engine::AudioSource>();
            click->playOnAwake = false;
            attachZone->AttachSound = click;
            gm->Vehicles = {t->GetComponent<engine::VehicleController>()};
            gm->Player = t;
        });
        tractor = t;
        return t;
    }

    // A towed machine built by the farm builder, standing on the ground at `at`.
    MachineJob* MakeMachine(JobToDo job, Vector3 at, bool unlocked = true, std::vector<Vector3> hitch = {}) {
        MachineJob* m = nullptr;
        world.Build([&] {
            GameObject* go = BuildMachineObject(world, std::string(JobName(job)) + "Machine", nullptr, at, {},
                                                MachineAnimation());
            m = go->AddComponent<MachineJob>();
            m->Job = job;
            m->Unlocked = unlocked;
            m->GM = gm;
            m->Tag = Child(go, "Tag", false);
            m->Effects = Child(go, "Effects", false);
            m->DistanceOfCam = 10;
            m->HeightOfCam = 4;
            m->DistanceForReAttaching = 6;
            m->AttachedPos = hitch.empty() ? std::vector<Vector3>(6, Vector3{0, 0.1f, -3.2f}) : hitch;
            switch (job) {
            case JobToDo::plowing: gm->plow = go; break;
            case JobToDo::seeding: gm->seeder = go; break;
            case JobToDo::spraying: gm->sprayer = go; break;
            case JobToDo::selling: gm->trolly = go; break;
            case JobToDo::harvesting: gm->harvestor = go; break;
            }
        });
        return m;
    }

    // The harvester built by the farm builder: a vehicle of its own (tag "Harvestor") that carries
    // its MachineJob.
    MachineJob* MakeHarvester(Vector3 at) {
        MachineJob* m = nullptr;
        world.Build([&] {
            VehicleLayout v;
            v.name = "Harvestor";
            v.position = at;
            GameObject* go = BuildHarvesterObject(world, nullptr, v, MachineAnimation());
            go->GetComponent<engine::Rigidbody>()->isKinematic = true; // moved by the test, frame by frame
            go->AddComponent<Driven>();
            m = go->AddComponent<MachineJob>();
            m->Job = JobToDo::harvesting;
            m->Unlocked = true;
            m->GM = gm;
            m->Tag = Child(go, "Tag", false);
            m->Effects = Child(go, "Effects", false);
            m->ThisMachineIsSelected = true;
            gm->Player = go;
            gm->harvestor = go;
        });
        m->Player = m->transform();
        return m;
    }

    // Hitches `m` behind the tractor as its attach zone does.
    void Hitch(MachineJob* m) {
        ASSERT_TRUE(attachZone->Attach(*m));
        Frames(2);
        GameManager::FreezeGamePlay = false;
    }

    // The vehicle that does `job` (the harvester itself, or a tractor with the machine hitched),
    // brought to field 0's gate and driven `depth` metres in.
    struct Arrival {
        GameObject* vehicle = nullptr;
        MachineJob* machine = nullptr;
    };
    Arrival ArriveWith(JobToDo job, float depth) {
        Arrival a;
        if (job == JobToDo::harvesting) {
            a.machine = MakeHarvester(Outside(0));
            a.vehicle = a.machine->gameObject();
        } else {
            a.vehicle = MakeTractor(Outside(0));
            a.machine = MakeMachine(job, Outside(0) + Vector3{0, 0, -8});
            Hitch(a.machine);
        }
        DriveTo(a.vehicle, Inside(0, depth));
        Frames(2);
        return a;
    }

    // Drives `vehicle` to `target` (x, z) at `speed`, stepping frames until it is there; a target
    // behind the vehicle is reached in reverse.
    void DriveTo(GameObject* vehicle, Vector3 target, float speed = 4) {
        auto* d = vehicle->GetComponent<Driven>();
        d->target = target;
        d->speed = speed;
        Vector3 to = target - vehicle->transform()->position();
        to.y = 0;
        d->reverse = Vector3::Dot(to, vehicle->transform()->forward()) < -0.1f * to.magnitude();
        d->moving = true;
        for (int i = 0; i < 20000 && d->moving; ++i) world.Step(0.02f);
        Frames(1); // the events of the last step are delivered
    }
    void DriveTo(Vector3 target, float speed = 4) { DriveTo(tractor, target, speed); }

    // Points of field `i` measured from where its entrance volume begins on the gate's side: one
    // `before` metres short of it, one `along` metres in, and how far in its part `k` lies.
    Vector3 Outside(size_t i, float before = 12) const { return Inside(i, -before); }
    Vector3 Inside(size_t i, float along) const {
        const Vector3 c = fields.at(i)->transform()->position();
        return {c.x, 0, EntranceStart(i) + along};
    }
    float PartAlong(size_t i, int k) const {
        return fields.at(i)->FieldParts->transform()->GetChild(k)->position().z - EntranceStart(i);
    }
    // Where crop or part `object` of field `i` lies, measured the same way.
    float Along(size_t i, const GameObject* object) const {
        return object->transform()->position().z - EntranceStart(i);
    }

    std::string Title() const { return PopUpText("title"); }
    std::string Mesg() const { return PopUpText("mesg"); }
    std::string PopUpText(const char* label) const {
        return layout::PopUpTextsOf(popUp)->transform()->Find(label)->gameObject()->GetComponent<engine::Text>()->text;
    }
    std::string Stored(size_t i = 0) const { return keys::CurrentStatus(fields.at(i)->fieldName).Get(); }
    std::vector<GameObject*> CropsOf(const InitializeCrops* f) const {
        std::vector<GameObject*> out;
        for (engine::Transform* child : f->transform()->children())
            if (child->gameObject()->CompareTag(tags::Crop)) out.push_back(child->gameObject());
        return out;
    }
    bool Shown(const engine::Ref<GameObject>& obj) const { return obj && obj->activeSelf(); }
    bool BoxesShown() const {
        return gm->JobPerText->transform()->parent()->gameObject()->activeSelf() &&
               gm->TimeLeftText->transform()->parent()->gameObject()->activeSelf();
    }
    float TopSpeed(GameObject* vehicle) const { return vehicle->GetComponent<engine::VehicleController>()->maxSpeed; }

    GameManager* gm = nullptr;
    GameObject* popUp = nullptr;
    GameObject* tractor = nullptr;
    AttachMachine* attachZone = nullptr;
    engine::VehicleCamera* cam = nullptr;
    std::vector<InitializeCrops*> fields;

private:
    GameObject* Child(GameObject* parent, const std::string& name, bool create = true) {
        if (!create) {
            engine::Transform* t = parent->transform()->Find(name);
            return t ? t->gameObject() : nullptr;
        }
        GameObject* go = world.CreateGameObject(name);
        go->transform()->SetParent(parent->transform(), false);
        return go;
    }
    GameObject* Hidden(const std::string& name) {
        GameObject* go = world.CreateGameObject(name);
        go->AddComponent<engine::Image>();
        go->SetActive(false);
        return go;
    }
    GameObject* MakePopUp() {
        GameObject* go = world.CreateGameObject("FieldPopUpStatus");
        go->AddComponent<engine::AudioSource>()->playOnAwake = false;
        Child(go, "Frame");
        GameObject* texts = Child(go, "Texts");
        Child(texts, "title")->AddComponent<engine::Text>();
        Child(texts, "mesg")->AddComponent<engine::Text>();
        go->SetActive(false);
        return go;
    }
    engine::Text* Label(const std::string& box, const std::string& name) {
        GameObject* b = world.CreateGameObject(box);
        b->SetActive(false);
        return Child(b, name)->AddComponent<engine::Text>();
    }
    float EntranceStart(size_t i) const {
        const auto* entrance = fields.at(i)->GetComponent<engine::BoxCollider>();
        return fields.at(i)->transform()->position().z + entrance->center.value().z - entrance->size.value().z / 2;
    }
};

} // namespace farm::testing
