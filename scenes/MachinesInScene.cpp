/*
 * Turns the numbers of data/machinery.json into checked structs and fits working behaviour onto
 * vehicles and machines already standing in the scene. LoadMachineryData reads and checks the
 * file; BuildMachinesInScene then makes one inactive track, whose trail is shared by the plough
 * and seeder, and sends the towed machines and the harvester through PutOnMachine. Attach zones,
 * the selling point's sides and the field triggers follow. A missing object, such as an absent
 * machine, zone or field, is passed over without stopping the build, while a bad entry in the data
 * does stop it.
 */
#include "scenes/MachinesInScene.h"

#include <algorithm>

#include "farm/fields/InitializeCrops.h"
#include "farm/gameplay/GameManager.h"
#include "farm/machinery/AttachMachine.h"
#include "farm/machinery/ComingDirection.h"
#include "farm/machinery/MachineJob.h"
#include "farm/machinery/TowedWheels.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/vehicle/VehicleController.h"

namespace farm {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

namespace {

// The loops over jobs use this list. Each value is also cast to an index into arrays of five, so
// the enumerators must lie in 0 to 4, and a sixth job needs this list and those array sizes to
// grow together.
constexpr std::array<JobToDo, 5> kJobs{JobToDo::plowing, JobToDo::seeding, JobToDo::spraying, JobToDo::harvesting,
                                       JobToDo::selling};

// The test is written as not (v >= 0) instead of v < 0 so that NaN, which fails every comparison,
// is refused along with negative numbers.
float NumberFrom0(const DataEntry& e) {
    const float v = e.Float();
    if (!(v >= 0)) e.Fail("expected a number of 0 or more");
    return v;
}

// A factor of 0 passes and 1 is refused. The interval must be above 0, while both hold times may
// be 0.
Braking ReadBraking(const DataEntry& e) {
    Braking b;
    b.factor = e["factor"].Float();
    if (!(b.factor >= 0 && b.factor < 1)) e["factor"].Fail("expected a factor from 0 up to 1");
    b.interval = e["interval"].FloatAbove0();
    b.holdStill = NumberFrom0(e["holdStill"]);
    b.holdKinematic = NumberFrom0(e["holdKinematic"]);
    return b;
}

// One number per job, under the job's name.
std::array<float, 5> PerJob(const DataEntry& e, float (*read)(const DataEntry&)) {
    // Slots are filled by the job's enum value, not by its place in kJobs, so readers can index
    // the result with a cast JobToDo.
    std::array<float, 5> out{};
    for (JobToDo job : kJobs) out[static_cast<size_t>(job)] = read(e[std::string(JobName(job))]);
    return out;
}

// Rate, lifetime and size must be above 0, because AddEffect divides by the size and sizes its
// particle limit from rate times lifetime. Speed and end size may be 0, and gravity may have
// either sign.
WorkingEffectData ReadEffect(const DataEntry& e) {
    WorkingEffectData d;
    d.name = e["name"].Text();
    if (d.name.empty()) e["name"].Fail("expected a name");
    d.position = e["position"].Vec3();
    d.rate = e["rate"].FloatAbove0();
    d.lifetime = e["lifetime"].FloatAbove0();
    d.speed = NumberFrom0(e["speed"]);
    d.size = e["size"].FloatAbove0();
    d.endSize = NumberFrom0(e["endSize"]);
    d.angle = e["angle"].Float();
    if (!(d.angle >= 0 && d.angle <= 180)) e["angle"].Fail("expected degrees from 0 to 180");
    d.gravity = e["gravity"].Float();
    d.color = e["color"].Colour();
    d.endColor = e["endColor"].Colour();
    return d;
}

// Across the track: opaque in the middle, fading out over its outer quarters, so the tyre marks
// have soft edges on the field.
engine::MaterialPtr SoftTrackMaterial() {
    // The texture is painted on the first call and shared by later ones; each call only wraps it
    // in a material.
    static const engine::TexturePtr soft = [] {
        const int across = 32;
        auto t = std::make_shared<engine::Texture2D>(4, across);
        t->name = "Soft track";
        for (int y = 0; y < across; ++y) {
            // Distance from the row's centre to the nearer edge, in units of a quarter of the
            // height (8 rows). Row 0 gives 0.5 / 8 = 0.0625 and row 7 gives 0.9375; from row 8 the
            // value passes 1 and is clamped. The half-pixel offsets make rows 0 and 31 mirror each
            // other.
            const float edge = std::min(static_cast<float>(y) + 0.5f, static_cast<float>(across - y) - 0.5f) /
                               (0.25f * static_cast<float>(across));
            const float a = std::clamp(edge, 0.f, 1.f);
            // The cubic leaves 0, 0.5 and 1 where they are but flattens the slope at both ends, so
            // no crease shows where the fade meets the opaque middle. Row 0 drops from 0.0625 to
            // about 0.011.
            for (int x = 0; x < 4; ++x) t->SetPixel(x, y, {1, 1, 1, a * a * (3 - 2 * a)});
        }
        t->Apply();
        return t;
    }();
    return engine::MakeMaterial(engine::Color::white(), soft);
}

// The lambda copies track, so the registered template does not depend on the caller's
// MachineryData staying alive.
void RegisterTrackTemplate(engine::World& world, const TrackData& track) {
    world.RegisterTemplate(kTrackTemplate, [track](engine::World& w) {
        GameObject* go = w.CreateGameObject("Track");
        auto* trail = go->AddComponent<engine::TrailRenderer>();
        trail->time = track.seconds;
        trail->startWidth = trail->endWidth = track.width;
        trail->startColor = track.color;
        // The same colour with alpha 0, so the old end of the trail fades out without shifting
        // towards another hue.
        trail->endColor = {track.color.r, track.color.g, track.color.b, 0};
        trail->minVertexDistance = track.minVertexDistance;
        trail->alignment = engine::LineAlignment::Flat;
        trail->material = SoftTrackMaterial();
        return go;
    });
}

// The working effect: particles behind the machine while its job runs.
void AddEffect(engine::World& world, GameObject* effects, const WorkingEffectData& d) {
    GameObject* go = world.CreateGameObject(d.name);
    go->transform()->SetParent(effects->transform(), false);
    go->transform()->localPosition = d.position;
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    ps->emissionRate = d.rate;
    ps->startLifetime = d.lifetime;
    ps->startSpeed = d.speed;
    ps->startSize = d.size;
    // The particle system wants a factor, not a size: 0.5 growing to 2 gives 4. ReadEffect already
    // refuses a size of 0; the guard serves data filled in by other means, and 1 then means no
    // change.
    ps->endSizeMultiplier = d.size > 0 ? d.endSize / d.size : 1.f;
    ps->shapeAngle = d.angle;
    ps->shapeRadius = 0.6f;
    ps->gravityModifier = d.gravity;
    ps->startColor = d.color;
    ps->endColor = d.endColor;
    ps->randomness = 0.3f;
    // Steady emission keeps about rate times lifetime particles alive. Half as many again plus 10
    // gives headroom: 40 per second living 2 seconds gives 120 + 10 = 130.
    ps->maxParticles = static_cast<int>(d.rate * d.lifetime * 1.5f) + 10;
}

// A null parent and a missing child both give null, so callers can chain lookups and test once.
GameObject* Child(GameObject* parent, const std::string& name) {
    Transform* t = parent ? parent->transform()->Find(name) : nullptr;
    return t ? t->gameObject() : nullptr;
}

// Adds one MachineJob to go and wires up what it needs. The effect and the ground ray become
// children of the machine, so their local positions move and turn with it. A null go is skipped,
// which leaves that job without behaviour in the scene.
void PutOnMachine(engine::World& world, GameManager& gm, GameObject* go, JobToDo job, bool unlocked, float camDistance,
                  float camHeight, const std::vector<Vector3>& hitch, const MachineryData& data,
                  engine::TrailRenderer* track) {
    if (!go) return;
    const MachineData& d = data.Machine(job);
    auto* m = go->AddComponent<MachineJob>();
    m->Job = job;
    m->Unlocked = unlocked;
    m->GM = &gm;
    m->Tag = Child(go, "Tag");
    m->Effects = Child(go, "Effects");
    m->DistanceOfCam = camDistance;
    m->HeightOfCam = camHeight;
    m->AttachedPos = hitch;
    m->DistanceForReAttaching = d.reattachDistance;
    m->mask = engine::Physics::DefaultRaycastLayers;
    m->Rules = data.work;
    if (job == JobToDo::plowing || job == JobToDo::seeding) m->Trail = track;
    // Paints the look its work gives the field, the very picture the field shows once done.
    auto* field = gm.AllFields.empty() ? nullptr : dynamic_cast<InitializeCrops*>(gm.AllFields.front().get());
    // The look index picks a material of the first field. With no field, or one that is not an
    // InitializeCrops, the machine gets no brush. The sign test has to come first, since -1 cast
    // to size_t would be a huge index.
    if (d.paintLook >= 0 && field && field->fieldPhaseMat[static_cast<size_t>(d.paintLook)]) {
        m->Brush = field->fieldPhaseMat[static_cast<size_t>(d.paintLook)]->mainTexture;
        m->PaintWidth = d.paintWidth;
        m->PaintEvery = d.paintSeconds;
    }

    // The ray's start sits half a metre above the machine's origin and 0.8 along its negative z.
    GameObject* ray = world.CreateGameObject("GroundRay");
    ray->transform()->SetParent(go->transform(), false);
    ray->transform()->localPosition = {0, 0.5f, -0.8f};
    m->ReferenceTransform = ray->transform();

    if (m->Effects) AddEffect(world, m->Effects.get(), d.effect);
    if (job != JobToDo::harvesting) m->WorkWidth = d.workWidth; // the harvester works with its own body

    // A towed machine's wheels roll with it.
    std::vector<engine::Ref<Transform>> wheels;
    // The top of the mesh bounds counts as the radius, which holds for a wheel modelled around its
    // axle. The larger wheel wins, and without any mesh the radius stays 0, so no TowedWheels is
    // added below.
    float radius = 0;
    for (const char* name : {"Model/Wheel L", "Model/Wheel R"})
        if (Transform* w = go->transform()->Find(name)) {
            wheels.push_back(w);
            auto* filter = w->gameObject()->GetComponent<engine::MeshFilter>();
            if (filter && filter->mesh()) radius = std::max(radius, filter->mesh()->boundsMax().y);
        }
    if (job != JobToDo::harvesting && !wheels.empty() && radius > 0) {
        auto* rolling = go->AddComponent<TowedWheels>();
        rolling->Wheels = wheels;
        rolling->Radius = radius;
    }
}

} // namespace

// Grows the trigger to the smallest box holding both its present area and the field's rectangle
// around the local origin. It never shrinks, so a second call changes nothing. A missing field, a
// missing collider or one that is not a trigger is left alone.
void CoverField(engine::World& world, const FieldLayout& f) {
    GameObject* holder = world.Find("Fields");
    Transform* root = holder ? holder->transform()->Find(f.fieldName) : nullptr;
    auto* box = root ? root->gameObject()->GetComponent<engine::BoxCollider>() : nullptr;
    if (!box || !box->isTrigger) return;
    const engine::Vector2 gateMin{box->center.value().x - box->size.value().x / 2, box->center.value().z - box->size.value().z / 2};
    const engine::Vector2 gateMax{box->center.value().x + box->size.value().x / 2, box->center.value().z + box->size.value().z / 2};
    // These Vector2 values hold x and z. A gate reaching from z -14 to -10 and a field 20 deep
    // (-10 to 10) join to -14 to 10, so the box ends up centred at z -2 with a depth of 24.
    const engine::Vector2 lo{std::min(gateMin.x, -f.size.x / 2), std::min(gateMin.y, -f.size.y / 2)};
    const engine::Vector2 hi{std::max(gateMax.x, f.size.x / 2), std::max(gateMax.y, f.size.y / 2)};
    box->center = {(lo.x + hi.x) / 2, box->center.value().y, (lo.y + hi.y) / 2};
    box->size = {hi.x - lo.x, box->size.value().y, hi.y - lo.y};
}

MachineryData LoadMachineryData(const DataFile& file) {
    const DataEntry root = file.root();
    MachineryData d;

    const DataEntry work = root["work"];
    d.work.completeAbovePercent = work["completeAbovePercent"].Float();
    // 0 passes but 100 is refused, as no share can rise above it.
    if (!(d.work.completeAbovePercent >= 0 && d.work.completeAbovePercent < 100))
        work["completeAbovePercent"].Fail("expected a share from 0 up to 100");
    d.work.workingTopSpeed = PerJob(work["workingTopSpeed"], [](const DataEntry& e) { return e.FloatAbove0(); });
    d.work.roadTopSpeed = work["roadTopSpeed"].FloatAbove0();
    d.work.effectsDelay = PerJob(work["effectsDelay"], NumberFrom0);
    d.work.seededCropOneIn = work["seededCropOneIn"].Int();
    if (d.work.seededCropOneIn < 1) work["seededCropOneIn"].Fail("expected 1 or more");
    d.work.seededCropHeight = work["seededCropHeight"].Float();
    d.work.braking = ReadBraking(work["braking"]);
    d.work.cameraSeconds = work["cameraSeconds"].FloatAbove0();
    d.work.sprayerFoldSeconds = NumberFrom0(work["sprayerFoldSeconds"]);

    const DataEntry attach = root["attach"];
    d.attach.cameraSeconds = attach["cameraSeconds"].FloatAbove0();
    d.attach.freezeSeconds = NumberFrom0(attach["freezeSeconds"]);
    d.attach.braking = ReadBraking(attach["braking"]);

    const DataEntry track = root["track"];
    d.track.width = track["width"].FloatAbove0();
    d.track.seconds = track["seconds"].FloatAbove0();
    d.track.minVertexDistance = track["minVertexDistance"].FloatAbove0();
    d.track.color = track["color"].Colour();

    const DataEntry machines = root["machines"];
    for (JobToDo job : kJobs) {
        const DataEntry m = machines[std::string(JobName(job))];
        MachineData& md = d.machines[static_cast<size_t>(job)];
        md.reattachDistance = NumberFrom0(m["reattachDistance"]);
        // Read before the paint block, which copies this width for towed machines. The harvester
        // has no such entry and keeps 0.
        if (job != JobToDo::harvesting) md.workWidth = m["workWidth"].FloatAbove0();
        md.effect = ReadEffect(m["effect"]);
        if (m.Has("paint")) {
            const DataEntry paint = m["paint"];
            // The position here is the number stored in paintLook and later used to index
            // fieldPhaseMat, so this order must match that array: seeded gives 2.
            static constexpr const char* looks[] = {"fresh", "soiled", "seeded", "sprayed", "harvested", "barren"};
            const std::string look = paint["look"].Text();
            for (int k = 0; k < static_cast<int>(std::size(looks)); ++k)
                if (look == looks[k]) md.paintLook = k;
            // paintLook starts at -1, so a value still negative means no name matched.
            if (md.paintLook < 0) paint["look"].Fail("expected fresh, soiled, seeded, sprayed, harvested or barren");
            // A towed machine paints as wide as it works, so the ground shows what its rows count.
            md.paintWidth = job == JobToDo::harvesting ? paint["width"].FloatAbove0() : md.workWidth;
            md.paintSeconds = paint["seconds"].FloatAbove0();
        }
    }
    return d;
}

MachineryData LoadMachineryData() { return LoadMachineryData(DataFile("machinery.json")); }

// The track comes first because PutOnMachine stores its pointer in the machines.
void BuildMachinesInScene(engine::World& world, GameManager& gm, const FarmLayout& layout, const MachineryData& data) {
    world.Build([&] {
        RegisterTrackTemplate(world, data.track);
        GameObject* trackTemplate = world.Instantiate(kTrackTemplate);
        trackTemplate->name = "TrackTemplate";
        trackTemplate->SetActive(false); // a template, never a track of its own
        auto* track = trackTemplate->GetComponent<engine::TrailRenderer>();

        for (const MachineLayout& m : layout.machines)
            PutOnMachine(world, gm, gm.MachineOf(m.job), m.job, m.unlocked, m.cameraDistance, m.cameraHeight, m.hitch,
                         data, track);
        const VehicleLayout& h = layout.harvester;
        PutOnMachine(world, gm, gm.harvestor.get(), JobToDo::harvesting, h.unlocked, h.cameraDistance, h.cameraHeight,
                     {}, data, nullptr);

        auto click = engine::AudioClip::Synth("click");
        // Stopping before HarvesterIndex keeps attach zones off the harvester. An empty vehicle
        // slot, or a vehicle without an AttachZone child, is skipped.
        for (size_t i = 0; i < gm.Vehicles.size() && static_cast<int>(i) < GameManager::HarvesterIndex; ++i) {
            GameObject* zone = gm.Vehicles[i] ? Child(gm.Vehicles[i]->gameObject(), "AttachZone") : nullptr;
            if (!zone) continue;
            auto* attach = zone->AddComponent<AttachMachine>();
            attach->GM = &gm;
            attach->Rules = data.attach;
            auto* sound = zone->AddComponent<engine::AudioSource>();
            sound->clip = click;
            sound->playOnAwake = false;
            attach->AttachSound = sound;
        }

        if (GameObject* selling = world.Find(layout.sellingPoint.name))
            for (const char* side : {"RightSide", "LeftSide"})
                if (GameObject* s = Child(selling, side)) s->AddComponent<ComingDirection>();

        for (const FieldLayout& f : layout.fields) CoverField(world, f);
    });
}

// The file is read before the build begins, so bad data throws while this part of the scene is
// still untouched.
void BuildMachinesInScene(engine::World& world, GameManager& gm, const FarmLayout& layout) {
    BuildMachinesInScene(world, gm, layout, LoadMachineryData());
}

} // namespace farm
