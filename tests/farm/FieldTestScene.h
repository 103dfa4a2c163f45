#pragma once
// Small farms for field tests: the fields laid out by the farm builder in a row, their behaviour
// put on by the real fields builder, a farm manager with the field pop-up, and a wall clock that
// starts at a chosen time and moves with game frames and when the test moves it.
#include <string>
#include <vector>

#include "farm/fields/InitializeCrops.h"
#include "farm/fields/RealTimer.h"
#include "farm/gameplay/Keys.h"
#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/Tags.h"
#include "scenes/FarmDressing.h"
#include "scenes/FarmScene.h"
#include "tests/farm/FarmFields.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm::testing {

inline engine::DateTime At(const std::string& text) { return *engine::DateTime::Parse(text); }

// A field of `size` (x, z); the farm builder lays its parts 10 m apart: 10 × 6 of them by default.
struct FieldSpec {
    std::string name = "Field1";
    fieldCurrentStatus status = fieldCurrentStatus::fresh;
    CropToGrow crop = CropToGrow::corn;
    engine::Vector2 size{100, 60};
    bool bare = false; // its parts taken away: nothing for a crop to stand on
};

class FieldTest : public FarmTest {
protected:
    static constexpr float kPartSpacing = 10.f;
    static constexpr float kFieldsApart = 20.f;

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
            layout.fieldPartSpacing = kPartSpacing;
            float x = 0;
            for (const FieldSpec& s : specs) {
                layout.fields.push_back(TestField(s.name, s.status, s.crop, {x + s.size.x / 2, 0}, s.size));
                x += s.size.x + kFieldsApart;
            }
            BuildFarmFields(world, *gm, layout);
            for (size_t i = 0; i < specs.size(); ++i)
                if (specs[i].bare) {
                    engine::Transform* holder = world.Find("Fields")->transform()->Find(specs[i].name)->Find("FieldParts");
                    const std::vector<engine::Transform*> parts = holder->children();
                    for (engine::Transform* part : parts) {
                        part->SetParent(nullptr, false); // out of the field before it counts them
                        engine::Destroy(part->gameObject());
                    }
                }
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

    // A tractor (tag "Player") or the harvester built as the farm builds vehicles, its engine
    // running, standing away from the fields: the test says when it enters one.
    engine::GameObject* MakeVehicle(const std::string& tag) {
        VehicleLayout layout;
        layout.name = tag == tags::Tractor ? "Tractor0" : "Harvestor";
        layout.position = {0, 0, -1000};
        engine::GameObject* v = BuildVehicleObject(world, nullptr, layout, tag);
        // Simulated, but away from gravity so only the braking changes its speed.
        v->GetComponent<engine::Rigidbody>()->useGravity = false;
        auto* engineSound = v->GetComponent<engine::AudioSource>();
        engineSound->clip = StockSound("engine");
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
};

} // namespace farm::testing
