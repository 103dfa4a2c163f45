/*
 * Reads the look and timing of the farm's fields into one checked record, then turns each field
 * the layout names into a working one: ground tiles that can be drawn and hit by rays, a crop
 * behaviour with its timer, and an instanced renderer for its plants. Loading stops at the first
 * bad entry, so building starts from a complete record. The farm's objects must already stand,
 * since fields are looked up by name under "Fields". Materials and plant meshes are made once per
 * build and shared between fields.
 */
#include "scenes/FieldsInScene.h"

#include <algorithm>
#include <cmath>

#include "farm/fields/Crop.h"
#include "farm/fields/CropInstancer.h"
#include "farm/fields/FieldGround.h"
#include "farm/fields/RealTimer.h"
#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/Tags.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Models.h"

namespace farm {

using engine::GameObject;

namespace {

// The phase each ground entry is for, in the order the field uses them.
constexpr int kFieldGroundLayer = 8;

// The place of a name is its index in FieldsData::ground and in each field's fieldPhaseMat, so the
// order here decides which phase gets which material.
constexpr std::array<const char*, InitializeCrops::PhaseCount> kPhases{"fresh",   "soiled",    "seeded",
                                                                        "sprayed", "harvested", "barren"};

int PositiveMinutes(const DataEntry& e) {
    const int v = e.Int();
    if (v <= 0) e.Fail("expected minutes above 0");
    return v;
}

// The result also indexes the mesh arrays in BuildFieldsInScene, which have 7 slots: six crops and
// Sprout. A field with no crop leaves the switch and gets Sprout, so it still has a slot of its
// own.
engine::CropKind PlantOf(CropToGrow crop) {
    switch (crop) {
    case CropToGrow::corn: return engine::CropKind::Corn;
    case CropToGrow::sunflower: return engine::CropKind::Sunflower;
    case CropToGrow::cotton: return engine::CropKind::Cotton;
    case CropToGrow::sugarcane: return engine::CropKind::Sugarcane;
    case CropToGrow::rice: return engine::CropKind::Rice;
    case CropToGrow::wheat: return engine::CropKind::Wheat;
    case CropToGrow::none: break;
    }
    return engine::CropKind::Sprout;
}

// One flat axis is enough to refuse the entry: 1, 0, 1 fails on y.
engine::Vector3 PositiveSize(const DataEntry& e) {
    const engine::Vector3 v = e.Vec3();
    if (v.x <= 0 || v.y <= 0 || v.z <= 0) e.Fail("expected sizes above 0");
    return v;
}

void RegisterCropTemplate(engine::World& world, const engine::MaterialPtr& look, engine::Vector3 colliderSize) {
    // The lambda copies the material and the size because it runs later, on Instantiate, when this
    // function's arguments are gone.
    world.RegisterTemplate(kCropTemplate, [look, colliderSize](engine::World& w) {
        GameObject* crop = w.CreateGameObject("Crop");
        crop->tag = tags::Crop;
        auto* box = crop->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->size = colliderSize;
        // Raises the box by half its height so its foot is at the crop's origin: a height of 2
        // gives a centre at 1 and a span from 0 to 2.
        box->center = {0, colliderSize.y / 2, 0};
        crop->AddComponent<Crop>();
        GameObject* plant = w.CreateGameObject("Plant");
        plant->transform()->SetParent(crop->transform(), false);
        plant->AddComponent<engine::MeshRenderer>()->SetMaterial(look);
        return crop;
    });
}

} // namespace

FieldsData LoadFieldsData(const DataFile& file) {
    const DataEntry root = file.root();
    FieldsData d;
    const DataEntry countdown = root["countdown"];
    d.sprayingMinutesToCount = PositiveMinutes(countdown["sprayingMinutesToCount"]);
    d.harvestingMinutesToCount = PositiveMinutes(countdown["harvestingMinutesToCount"]);

    const DataEntry ground = root["ground"];
    // Checked before the loop so that each index it uses exists in the file. The message spells
    // out the count and the names by hand and has to follow any change to kPhases.
    if (ground.size() != kPhases.size()) ground.Fail("expected 6 looks: fresh, soiled, seeded, sprayed, harvested, barren");
    for (size_t i = 0; i < kPhases.size(); ++i) {
        const DataEntry e = ground[i];
        // Entries are matched by place, not sorted by name: "seeded" in the second place fails
        // with expected "soiled".
        if (e["phase"].Text() != kPhases[i]) e["phase"].Fail(std::string("expected \"") + kPhases[i] + "\"");
        GroundLook& look = d.ground[i];
        look.name = e["name"].Text();
        if (look.name.empty()) e["name"].Fail("expected a name");
        look.color = e["color"].Colour();
        const auto pattern = GroundPatternFromName(e["pattern"].Text());
        if (!pattern) e["pattern"].Fail("expected grass, furrows, rows, wetRows or stubble");
        look.pattern = *pattern;
    }
    d.groundRepeat = root["groundRepeat"].FloatAbove0();

    const DataEntry crops = root["crops"];
    d.cropColor = crops["color"].Colour();
    d.sprayedCropColor = crops["sprayedColor"].Colour();
    d.cropColliderSize = PositiveSize(crops["colliderSize"]);
    d.plantsPerCrop = crops["plantsPerCrop"].Int();
    if (d.plantsPerCrop < 1 || d.plantsPerCrop > 100) crops["plantsPerCrop"].Fail("expected 1 to 100 plants");
    d.clumpRadius = crops["clumpRadius"].FloatAbove0();
    d.plantHeight = crops["plantHeight"].FloatAbove0();
    d.plantFarDistance = crops["plantFarDistance"].FloatAbove0();
    return d;
}

FieldsData LoadFieldsData() { return LoadFieldsData(DataFile("fields.json")); }

// A missing "Fields" object ends the build with nothing registered, while a single missing field
// is logged and skipped so that the others still get built.
void BuildFieldsInScene(engine::World& world, GameManager& gm, const FarmLayout& layout, const FieldsData& data) {
    GameObject* holder = world.Find("Fields");
    if (!holder) {
        engine::Debug::LogError("farm: no \"Fields\" object to put the fields' behaviour on");
        return;
    }
    std::array<engine::MaterialPtr, InitializeCrops::PhaseCount> ground;
    for (size_t i = 0; i < ground.size(); ++i) ground[i] = MakeGroundMaterial(data.ground[i], data.groundRepeat);
    const engine::MaterialPtr cropsMat = MakeCropMaterial("Crops", data.cropColor);
    const engine::MaterialPtr sprayedMat = MakeCropMaterial("SprayedCrops", data.sprayedCropColor);

    RegisterCropTemplate(world, cropsMat, data.cropColliderSize);
    // The ground tiles' layer: rays find it, wheels and bodies go through to the farm's ground below.
    world.layerNames[kFieldGroundLayer] = "FieldGround";
    // The loop takes in layer 8 itself, so the tiles ignore one another too.
    for (int layer = 0; layer < 32; ++layer) engine::Physics::IgnoreLayerCollision(kFieldGroundLayer, layer);
    // Instantiate goes by the template's name, so this has to follow RegisterCropTemplate.
    GameObject* cropTemplate = world.Instantiate(kCropTemplate);
    cropTemplate->name = "CropTemplate";
    cropTemplate->SetActive(false); // a template, never a plant of any field

    std::array<engine::MeshPtr, 7> plantMeshes; // one per kind of plant, shared by its fields
    std::array<engine::MeshPtr, 7> farPlantMeshes;
    for (const FieldLayout& f : layout.fields) {
        engine::Transform* root = holder->transform()->Find(f.fieldName);
        if (!root) {
            engine::Debug::LogError("farm: field " + f.fieldName + " was not laid out");
            continue;
        }
        GameObject* go = root->gameObject();
        // In this block ground means the tiles' parent and hides the material array of the same
        // name, which fieldPhaseMat takes further down. A field without a ground object skips the
        // block but still gets its behaviour.
        if (GameObject* ground = layout::FieldGroundOf(go)) {
            // The farm lays the ground out as a square of tiles covering the field.
            const auto& tiles = ground->transform()->children();
            // Tiles along one edge, from their count: 16 tiles give 4, so a 20 by 12 field gets
            // planes of 5 by 3. Rounding absorbs an inexact root, and the minimum of 1 avoids
            // dividing by zero when there are no tiles.
            const int side = std::max(1, static_cast<int>(std::lround(std::sqrt(static_cast<double>(tiles.size())))));
            const engine::MeshPtr plane = engine::MeshFactory::Plane(f.size.x / side, f.size.y / side, 1, 1);
            for (engine::Transform* tile : tiles) {
                GameObject* t = tile->gameObject();
                // Components a tile already has are kept as they are.
                if (!t->GetComponent<engine::MeshFilter>()) t->AddComponent<engine::MeshFilter>()->sharedMesh = plane;
                if (!t->GetComponent<engine::MeshRenderer>()) t->AddComponent<engine::MeshRenderer>();
                // What the machines' ground ray reads the painting place from; nothing drives on it.
                if (!t->GetComponent<engine::MeshCollider>()) t->AddComponent<engine::MeshCollider>()->sharedMesh = plane;
                t->layer = kFieldGroundLayer;
            }
            ground->AddComponent<FieldGround>();
        }

        auto* field = go->AddComponent<InitializeCrops>();
        auto* timer = go->AddComponent<RealTimer>();
        timer->SprayingMinutesToCount = data.sprayingMinutesToCount;
        timer->HarvestingMinutesToCount = data.harvestingMinutesToCount;

        // Either child may be absent; the field then gets a null pointer for it.
        engine::Transform* parts = root->Find("FieldParts");
        engine::Transform* farmers = root->Find("Farmers");
        field->FieldParts = parts ? parts->gameObject() : nullptr;
        field->TimeForJobs = f.timeForJobs;
        field->GM = &gm;
        field->fieldPhaseMat = ground;
        field->Crops = cropTemplate;
        field->CropsMat = cropsMat;
        field->SprayedCropsMat = sprayedMat;
        field->fieldName = f.fieldName;
        field->fieldStatus = f.status;
        field->cropType = f.crop;
        field->TimerReference = timer;
        field->Farmers = farmers ? farmers->gameObject() : nullptr;
        // The list follows the layout's order, minus the fields that were skipped.
        gm.AllFields.push_back(field);

        // After the farm's own children, so the ground tiles stay child 0.
        GameObject* plants = world.CreateGameObject("CropPlants");
        plants->transform()->SetParent(root, false);
        auto* drawn = plants->AddComponent<engine::InstancedMeshRenderer>();
        drawn->mesh = plantMeshes[static_cast<size_t>(PlantOf(f.crop))];
        // The first field of a kind builds the mesh and stores it in the slot; a second corn field
        // finds it there.
        if (!drawn->mesh) drawn->mesh = plantMeshes[static_cast<size_t>(PlantOf(f.crop))] =
                               engine::Models::CropPlant(PlantOf(f.crop), 1.f);
        // A reference to the slot, so the assignment below fills the cache as well.
        engine::MeshPtr& far = farPlantMeshes[static_cast<size_t>(PlantOf(f.crop))];
        if (!far) far = engine::Models::CropPlantFar(PlantOf(f.crop), 1.f);
        drawn->lodMesh = far;
        drawn->lodDistance = data.plantFarDistance;
        drawn->material = engine::Models::SharedMaterial();
        auto* instancer = plants->AddComponent<CropInstancer>();
        instancer->Field = go;
        instancer->Plants = drawn;
        instancer->PlantsPerCrop = data.plantsPerCrop;
        instancer->ClumpRadius = data.clumpRadius;
        instancer->PlantHeight = data.plantHeight;
    }
}

void BuildFieldsInScene(engine::World& world, GameManager& gm, const FarmLayout& layout) {
    BuildFieldsInScene(world, gm, layout, LoadFieldsData());
}

} // namespace farm
