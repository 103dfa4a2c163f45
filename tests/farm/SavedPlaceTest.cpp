// A saved place or turn that no farm could have left (a NaN, an infinity, a place kilometres off the
// ground) counts as no saved place: the vehicle starts where the scene puts it, and the next save
// writes sound numbers back.
#include <cmath>
#include <functional>
#include <limits>

#include "farm/gameplay/GameManager.h"
#include "platform/vehicle/VehicleController.h"
#include "scenes/FarmScene.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

using engine::Vector3;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// The farm's 800 m square ground, from data/farm.json.
bool OnGround(Vector3 p) { return p.x >= 0 && p.x <= 800 && p.z >= 0 && p.z <= 800 && std::fabs(p.y) < 10; }

struct PlaceCase {
    const char* name;
    std::function<void()> store;
    bool atSceneStart; // the tractor starts at its place in the scene (else at the saved place)
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class SavedPlaceTest : public testing::FarmTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(SavedPlaceTest, OnlyASoundPlaceOnTheFarmIsRestored) {
    const PlaceCase& c = GetParam();
    // A sound saved place: by the plough's yard, facing north.
    keys::LastPos.Set(1.f);
    keys::LastXPos.Set(300.f);
    keys::LastYPos.Set(0.15f);
    keys::LastZPos.Set(300.f);
    keys::LastYRot.Set(90.f);
    c.store();
    RegisterFarmScenes(world);
    world.LoadScene(kFarmSceneIndex);
    Frames(2);
    auto* gm = world.FindObjectOfType<GameManager>();
    ASSERT_NE(gm, nullptr);
    engine::Transform* tractor = gm->ChosenTractor()->transform();
    EXPECT_TRUE(Finite(tractor->position()));
    EXPECT_TRUE(Finite(tractor->eulerAngles()));
    const Vector3 expected = c.atSceneStart ? Vector3{395, 0.15f, 478} : Vector3{300, 0.15f, 300};
    EXPECT_LT(Vector3::Distance(tractor->position(), expected), 1.f) << tractor->position().x << ", "
                                                                    << tractor->position().z;
    // The plough's saved place is read the same way.
    EXPECT_TRUE(OnGround(gm->plow->transform()->position()));
    EXPECT_TRUE(Finite(gm->plow->transform()->eulerAngles()));

    Seconds(31); // one cycle of saving the tractor's place
    for (const engine::FloatKey* k : {&keys::LastXPos, &keys::LastYPos, &keys::LastZPos, &keys::LastXRot,
                                      &keys::LastYRot, &keys::LastZRot})
        EXPECT_TRUE(std::isfinite(engine::PlayerPrefs::GetFloat(k->text, kNaN))) << k->text;
    EXPECT_TRUE(OnGround({keys::LastXPos.Get(), keys::LastYPos.Get(), keys::LastZPos.Get()}));
}

const PlaceCase kPlaceCases[] = {
    {"Sound", [] {}, false},
    {"NaNTurn", [] { engine::PlayerPrefs::SetFloat("LastYRot", kNaN); }, false},
    {"InfiniteTurn", [] { engine::PlayerPrefs::SetFloat("LastYRot", kInf); }, false},
    {"NaNPlace", [] { engine::PlayerPrefs::SetFloat("LastZPos", kNaN); }, true},
    {"FarAway", [] { keys::LastXPos.Set(1e7f); }, true},
    {"FarBelow", [] { keys::LastYPos.Set(-5000.f); }, true},
    {"PloughFarAway",
     [] {
         keys::Xpos("Plough").Set(-4e6f);
         engine::PlayerPrefs::SetFloat("Yrot" + std::string("Plough"), kInf);
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Saves, SavedPlaceTest, ::testing::ValuesIn(kPlaceCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& i) { return std::string(i.param.name); });

} // namespace
} // namespace farm
