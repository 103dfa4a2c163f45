#include "scenes/FieldsInScene.h"

#include "farm/fields/Crop.h"
#include "farm/fields/RealTimer.h"
#include "farm/gameplay/GameManager.h"

namespace farm {

using engine::GameObject;

namespace {

// The phase each ground entry is for, in the order the field uses them.
constexpr std::array<const char*, InitializeCrops::PhaseCount> kPhases{"fresh", "soiled", "seeded", "sprayed",
                                                                        "harvested"};

int PositiveMinutes(const DataEntry& e) {
    const int v = e.Int();
    if (v <= 0) e.Fail("expected minutes above 0");
    return v;
}

engine::Vector3 PositiveSize(const DataEntry& e) {
    const engine::Vector3 v = e.Vec3();
    if (v.x <= 0 || v.y <= 0 || v.z <= 0) e.Fail("expected sizes above 0");
    return v;
}

void RegisterCropTemplate(engine::World& world, const engine::MaterialPtr& look, engine::Vector3 colliderSize) {
    world.RegisterTemplate(kCropTemplate, [look, colliderSize](engine::World& w) {
        GameObject* crop = w.CreateGameObject("Crop");
        crop->tag = "crop";
        auto* box = crop->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->size = colliderSize;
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
    if (ground.size() != kPhases.size()) ground.Fail("expected 5 looks: fresh, soiled, seeded, sprayed, harvested");
    for (size_t i = 0; i < kPhases.size(); ++i) {
        const DataEntry e = ground[i];
        if (e["phase"].Text() != kPhases[i]) e["phase"].Fail(std::string("expected \"") + kPhases[i] + "\"");
        GroundLook& look = d.ground[i];
        look.name = e["name"].Text();
        if (look.name.empty()) e["name"].Fail("expected a name");
        look.color = e["color"].Colour();
        const auto pattern = GroundPatternFromName(e["pattern"].Text());
        if (!pattern) e["pattern"].Fail("expected grass, furrows, rows, wetRows or stubble");
        look.pattern = *pattern;
    }
    d.groundRepeat = root["groundRepeat"].Float();
    if (d.groundRepeat <= 0) root["groundRepeat"].Fail("expected a number above 0");

    const DataEntry crops = root["crops"];
    d.cropColor = crops["color"].Colour();
    d.sprayedCropColor = crops["sprayedColor"].Colour();
    d.cropColliderSize = PositiveSize(crops["colliderSize"]);
    return d;
}

FieldsData LoadFieldsData() { return LoadFieldsData(DataFile("fields.json")); }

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
    GameObject* cropTemplate = world.Instantiate(kCropTemplate);
    cropTemplate->name = "CropTemplate";
    cropTemplate->SetActive(false); // a template, never a plant of any field

    for (const FieldLayout& f : layout.fields) {
        engine::Transform* root = holder->transform()->Find(f.fieldName);
        if (!root) {
            engine::Debug::LogError("farm: field " + f.fieldName + " was not laid out");
            continue;
        }
        GameObject* go = root->gameObject();
        if (root->childCount() > 0)
            for (engine::Transform* tile : root->GetChild(0)->children())
                if (!tile->gameObject()->GetComponent<engine::MeshRenderer>())
                    tile->gameObject()->AddComponent<engine::MeshRenderer>();

        auto* field = go->AddComponent<InitializeCrops>();
        auto* timer = go->AddComponent<RealTimer>();
        timer->SprayingMinutesToCount = data.sprayingMinutesToCount;
        timer->HarvestingMinutesToCount = data.harvestingMinutesToCount;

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
        gm.AllFields.push_back(field);
    }
}

void BuildFieldsInScene(engine::World& world, GameManager& gm, const FarmLayout& layout) {
    BuildFieldsInScene(world, gm, layout, LoadFieldsData());
}

} // namespace farm
