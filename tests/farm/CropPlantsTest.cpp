// The crop plants as drawn: one instanced clump per crop that follows its size and look.
#include <cmath>

#include "farm/fields/CropInstancer.h"
#include "tests/farm/FieldTestScene.h"

namespace farm {
namespace {

using Status = fieldCurrentStatus;
using testing::FieldSpec;
using testing::FieldTest;

class CropPlantsTest : public FieldTest {
protected:
    // The instanced renderer sits on the field's "CropPlants" child. The result of Find is used
    // unchecked, so this needs a field that Build has already set up.
    engine::InstancedMeshRenderer* Plants() const {
        return field()->transform()->Find("CropPlants")->gameObject()->GetComponent<engine::InstancedMeshRenderer>();
    }
    // Elements 4 to 6 are where the matrix sends the local y axis. Their length is the height
    // scale, whichever way the plant is turned.
    static float Height(const engine::Matrix4x4& m) { return std::sqrt(m.m[4] * m.m[4] + m.m[5] * m.m[5] + m.m[6] * m.m[6]); }
    float TallestPlant() const {
        float h = 0;
        for (const auto& m : Plants()->matrices) h = std::max(h, Height(m));
        return h;
    }
};

TEST_F(CropPlantsTest, PlantsFollowTheirCropsAndAreRedrawnOnlyOnChange) {
    Store("Field1", Status::soiled);
    Build(FieldSpec{});
    Store("Field1", Status::seeded);
    field()->StartRealTimer();
    field()->FieldStatus(true); // sown crops, as after a restart in the seeded status
    world.Step(0.02f);
    const int perCrop = field()->transform()->Find("CropPlants")->gameObject()->GetComponent<CropInstancer>()->PlantsPerCrop;
    const auto crops = CropsOf(field());
    ASSERT_FALSE(crops.empty());
    EXPECT_EQ(Plants()->count(), static_cast<int>(crops.size()) * perCrop);
    const float sprouts = TallestPlant();
    EXPECT_GT(sprouts, 0.f);
    EXPECT_LT(sprouts, 0.3f);

    const auto version = Plants()->version();
    world.StepFrames(3, 0.02f);
    EXPECT_EQ(Plants()->version(), version) << "nothing changed, nothing redrawn";

    // The sprayer gives a crop the sprayed look.
    crops[0]->GetComponentInChildren<engine::MeshRenderer>(true)->SetMaterial(field()->SprayedCropsMat);
    world.Step(0.02f);
    // Colours lie in crop order, so the front one belongs to crops[0] and the back one to a crop
    // that kept its own look. This takes at least two crops.
    EXPECT_EQ(Plants()->colors.front(), field()->SprayedCropsMat->color);
    EXPECT_NE(Plants()->colors.back(), field()->SprayedCropsMat->color);

    // 3031 s takes in the growth check that sees 50 minutes and the one 30 s after it.
    Play(50 * 60 + 31);
    EXPECT_NEAR(TallestPlant() / sprouts, 0.70000005f / 0.112f, 0.01f) << "plants grow with the crop's size";

    Store("Field1", Status::harvested);
    field()->FieldStatus(true);
    // Removed crops go at the end of a frame, so the plants get a second frame to follow.
    world.StepFrames(2, 0.02f);
    EXPECT_EQ(Plants()->count(), 0);
}

} // namespace
} // namespace farm
