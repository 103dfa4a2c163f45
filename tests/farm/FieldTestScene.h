#pragma once
// Small farms for field tests: the fields laid out as the farm builder lays them out, their
// behaviour put on by the real fields builder, a farm manager with the field pop-up, and a wall
// clock that starts at a chosen time and moves with game frames and when the test moves it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "farm/fields/InitializeCrops.h"
#include "farm/fields/RealTimer.h"
#include "farm/gameplay/Keys.h"
#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/Tags.h"
#include "scenes/FarmDressing.h"
#include "scenes/FieldsInScene.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm::testing {

inline engine::DateTime At(const std::string& text) { return *engine::DateTime::Parse(text); }

struct FieldSpec {
    std::string name = "Field1";
    fieldCurrentStatus status = fieldCurrentStatus::fresh;
    CropToGrow crop = CropToGrow::corn;
    int parts = 60;
};

class FieldTest : public FarmTest {
protected:
    static constexpr float kFieldSize = 100.f;

    FieldTest() {
        auto clock = std::make_unique<engine::SteppedWallClock>(At("2025-06-01 10:00:00"));
        wallClock = clock.get();
        world.services.clock = std::move(clock);
        world.services.random.Seed(7);
    }

    // The game running: game time and wall time pass together.
    void Play(double seconds) { world.StepSeconds(seconds, 0.25f); }

    // Builds the farm manager, its field pop-up and the given fields; the fields' creation steps
    // run when this returns.
    void Build(const std::vector<FieldSpec>& specs) {
        FarmLayout layout;
        world.Build([&] {
            engine::GameObject* manager = world.CreateGameObject("GameManager");
            gm = manager->AddComponent<GameManager>();
            gm->FieldPopUpStatus = popUp = MakePopUp();
            gm->JobPerText = Label("JobProgressBox", "JobPerText");
            gm->TimeLeftText = Label("TimeBox", "TimeLeftText");
            engine::GameObject* holder = world.CreateGameObject("Fields");
            for (const FieldSpec& s : specs) {
                LayOutField(holder, s);
                FieldLayout f;
                f.fieldName = s.name;
                f.status = s.status;
                f.crop = s.crop;
                f.timeForJobs = {240, 260, 180, 300};
                f.size = {kFieldSize, kFieldSize};
                layout.fields.push_back(f);
            }
            BuildFieldsInScene(world, *gm, layout, LoadFieldsData());
        });
        for (auto& f : gm->AllFields) fields.push_back(static_cast<InitializeCrops*>(f.get()));
    }
    void Build(const FieldSpec& field) { Build(std::vector<FieldSpec>{field}); }
    // Builds the fields and returns the log lines written while they restored themselves.
    std::vector<std::string> BuildLogged(const std::vector<FieldSpec>& specs) {
        std::vector<std::string> log;
        engine::Debug::SetQuiet(false);
        engine::Debug::SetSink([&log](std::string_view line) { log.emplace_back(line); });
        Build(specs);
        engine::Debug::SetSink({});
        engine::Debug::SetQuiet(true);
        return log;
    }

    InitializeCrops* field(size_t i = 0) const { return fields.at(i); }
    RealTimer* timer(size_t i = 0) const { return fields.at(i)->TimerReference.get(); }

    std::string Stored(size_t i = 0) const { return keys::CurrentStatus(field(i)->fieldName).Get(); }
    void Store(const std::string& name, fieldCurrentStatus s) const {
        keys::CurrentStatus(name).Set(std::string(StatusName(s)));
    }

    std::vector<engine::GameObject*> CropsOf(const InitializeCrops* f) const {
        std::vector<engine::GameObject*> out;
        for (engine::Transform* child : f->transform()->children())
            if (child->gameObject()->CompareTag(tags::Crop)) out.push_back(child->gameObject());
        return out;
    }
    // The material every ground tile shows, or null when the tiles differ.
    engine::Material* Ground(const InitializeCrops* f) const {
        engine::Material* shown = nullptr;
        for (engine::Transform* tile : layout::FieldGroundOf(f->gameObject())->transform()->children()) {
            engine::Material* m = tile->gameObject()->GetComponent<engine::MeshRenderer>()->sharedMaterial.get();
            if (shown && m != shown) return nullptr;
            shown = m;
        }
        return shown;
    }
    // Whether every field part's collider is on (1), off (0) or they differ (-1).
    int PartColliders(const InitializeCrops* f) const {
        int on = 0, n = 0;
        for (engine::Transform* part : f->FieldParts->transform()->children()) {
            ++n;
            on += part->gameObject()->GetComponent<engine::BoxCollider>()->enabled() ? 1 : 0;
        }
        return on == n ? 1 : on == 0 ? 0 : -1;
    }
    std::string Title() const { return Text("title"); }
    std::string Mesg() const { return Text("mesg"); }
    std::string Text(const char* label) const {
        return layout::PopUpTextsOf(popUp)->transform()->Find(label)->gameObject()->GetComponent<engine::Text>()->text;
    }

    // A tractor (tag "Player") with a body, an engine sound and a controller.
    engine::GameObject* MakeVehicle(const std::string& tag) {
        engine::GameObject* v = world.CreateGameObject(tag == "Player" ? "Tractor0" : "Harvestor");
        v->tag = tag;
        // Simulated, but away from gravity so only the braking changes its speed.
        v->AddComponent<engine::Rigidbody>()->useGravity = false;
        v->AddComponent<engine::VehicleController>();
        auto* engineSound = v->AddComponent<engine::AudioSource>();
        engineSound->clip = StockSound("engine");
        engineSound->loop = true;
        engineSound->Play();
        return v;
    }

    engine::SteppedWallClock* wallClock = nullptr;
    GameManager* gm = nullptr;
    engine::GameObject* popUp = nullptr;
    std::vector<InitializeCrops*> fields;

private:
    engine::GameObject* Child(engine::GameObject* parent, const std::string& name) {
        engine::GameObject* go = world.CreateGameObject(name);
        go->transform()->SetParent(parent->transform(), false);
        return go;
    }
    engine::GameObject* MakePopUp() {
        engine::GameObject* go = world.CreateGameObject("FieldPopUpStatus");
        auto* sound = go->AddComponent<engine::AudioSource>();
        sound->clip = StockSound("click");
        sound->playOnAwake = false;
        Child(go, "Frame");
        engine::GameObject* texts = Child(go, "Texts");
        Child(texts, "title")->AddComponent<engine::Text>();
        Child(texts, "mesg")->AddComponent<engine::Text>()->text = "an earlier message";
        go->SetActive(false);
        return go;
    }
    engine::Text* Label(const std::string& box, const std::string& name) {
        engine::GameObject* b = world.CreateGameObject(box);
        return Child(b, name)->AddComponent<engine::Text>();
    }
    // As the farm builder does: ground tiles in child 0, the parts, the farm workers' holder.
    void LayOutField(engine::GameObject* holder, const FieldSpec& s) {
        engine::GameObject* root = Child(holder, s.name);
        root->tag = tags::FieldEntrance;
        engine::GameObject* tiles = Child(root, "Ground");
        for (int i = 0; i < 4; ++i)
            Child(tiles, "Tile")->transform()->localPosition = {(i % 2 - 0.5f) * kFieldSize / 2, 0.03f,
                                                                (i / 2 - 0.5f) * kFieldSize / 2};
        engine::GameObject* parts = Child(root, "FieldParts");
        const int perRow = std::max(1, static_cast<int>(std::sqrt(static_cast<float>(s.parts))));
        const float spacing = kFieldSize / static_cast<float>(perRow);
        for (int i = 0; i < s.parts; ++i) {
            engine::GameObject* part = Child(parts, "FieldPart");
            part->tag = tags::FieldPart;
            part->transform()->localPosition = {(static_cast<float>(i % perRow) + 0.5f) * spacing - kFieldSize / 2, 0.5f,
                                                (static_cast<float>(i / perRow) + 0.5f) * spacing - kFieldSize / 2};
            part->AddComponent<engine::BoxCollider>()->isTrigger = true;
        }
        parts->SetActive(false);
        Child(root, "Farmers");
    }
};

} // namespace farm::testing
