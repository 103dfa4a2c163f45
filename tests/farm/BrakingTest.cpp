// Every braking routine of the farm stops a tractor whose pedal is held down, and keeps it standing
// while its reason lasts.
#include <functional>

#include "farm/gameplay/GameManager.h"
#include "farm/machinery/AttachMachine.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/VehicleController.h"
#include "scenes/FarmScene.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

using engine::GameObject;
using engine::Vector3;

struct BrakeCase {
    const char* name;
    std::function<void()> store;                           // written before the farm loads
    // Once the tractor is under way; when empty, the tractor drives on into Field7's gate.
    std::function<void(engine::World&, GameManager&)> now;
};

void PrintTo(const BrakeCase& c, std::ostream* os) { *os << c.name; }

class HeldPedalTest : public testing::FarmTest, public ::testing::WithParamInterface<BrakeCase> {};

// The tractor starts on the road north of Field7 and drives south, straight at its gate. Nothing
// closes the pop-ups or panels: the reason to brake stays.
TEST_P(HeldPedalTest, TheBrakingWinsOverTheHeldPedal) {
    const BrakeCase& c = GetParam();
    keys::LastPos.Set(1.f);
    keys::LastXPos.Set(120.f); // Field7's gate is at (120, 360)
    keys::LastYPos.Set(0.15f);
    keys::LastZPos.Set(400.f);
    keys::LastYRot.Set(180.f);
    keys::TutorialID.Set(3); // a later start: no intro holding the tractor
    if (c.store) c.store();
    world.services.advertsAvailable = false;
    world.GetOrAddSystem<engine::InputSystem>();
    RegisterFarmScenes(world);
    world.LoadScene(kFarmSceneIndex);
    Frames(2);
    auto* gm = world.FindObjectOfType<GameManager>();
    ASSERT_NE(gm, nullptr);
    engine::VehicleController* tractor = gm->ChosenTractor();
    ASSERT_NE(tractor, nullptr);

    engine::Input::SetAxis("Vertical", 1);
    Seconds(4);
    ASSERT_GT(tractor->speed, 10.f) << "under way before anything brakes";
    if (c.now) {
        c.now(world, *gm);
    } else {
        for (int i = 0; i < 1000 && !gm->FieldPopUpStatus->activeSelf(); ++i) Frames(1);
        ASSERT_TRUE(gm->FieldPopUpStatus->activeSelf()) << "drove into the field";
        ASSERT_GT(tractor->speed, 10.f) << "and came in at speed";
    }
    Seconds(4.8);
    EXPECT_LT(tractor->speed, 1.f) << "stopped although the pedal is held";
    EXPECT_EQ(tractor->throttleInput, 0.f);
    const Vector3 stood = tractor->transform()->position();
    Seconds(2);
    EXPECT_LT(Vector3::Distance(tractor->transform()->position(), stood), 0.2f) << "and it stays standing";
}

const BrakeCase kBrakeCases[] = {
    // No machine at a fresh field: "Wrong Machinery!" from the field itself.
    {"FieldPopUp", nullptr, nullptr},
    // The plough at a seeded field: the machine's own pop-up freezes play.
    {"MachineAtWrongField",
     [] {
         keys::MachineAttached.Set(1);
         keys::MachineName.Set("plowing");
         keys::CurrentStatus("Field7").Set("seeded");
     },
     nullptr},
    // The rescue panel while driving along the lane.
    {"ManagerPanel", nullptr,
     [](engine::World& w, GameManager&) {
         GameObject* button = w.Find("RescueButton");
         ASSERT_NE(button, nullptr);
         ASSERT_TRUE(button->GetComponent<engine::Button>()->Press());
     }},
    // The attach zone's short brake, for as long as play stays frozen.
    {"AttachZone", nullptr,
     [](engine::World&, GameManager& gm) {
         GameManager::FreezeGamePlay = true;
         auto* zone = gm.ChosenTractor()->gameObject()->GetComponentInChildren<AttachMachine>();
         ASSERT_NE(zone, nullptr);
         zone->StartCoroutine(zone->DecreaseSpeed());
     }},
};

INSTANTIATE_TEST_SUITE_P(Variants, HeldPedalTest, ::testing::ValuesIn(kBrakeCases),
                         [](const ::testing::TestParamInfo<BrakeCase>& i) { return std::string(i.param.name); });

} // namespace
} // namespace farm
