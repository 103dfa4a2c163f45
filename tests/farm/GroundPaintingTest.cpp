// Ground painting and tracks: a working machine marks the ground of its job's field on a picture of
// that field's own, inside the picture, in one chain of steps; the next look of the field undoes it;
// the track sinks when work stops and comes up again when it resumes.
#include <gtest/gtest.h>

#include <cmath>

#include "farm/fields/FieldGround.h"
#include "farm/fields/InitializeCrops.h"
#include "farm/gameplay/Layouts.h"
#include "farm/machinery/MachineJob.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Ui.h"
#include "scenes/FarmScene.h"
#include "scenes/SceneRegistry.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

using engine::GameObject;
using engine::Vector3;

// Two grounds of two tiles side by side (10 m × 10 m each), sharing one repeated look.
class GroundPaintingTest : public testing::FarmTest {
protected:
    void SetUp() override {
        auto look = std::make_shared<engine::Texture2D>(8, 8, engine::Color{0, 1, 0, 1});
        shared = engine::MakeMaterial(engine::Color::white(), look);
        shared->mainTextureScale = {4, 4};
        brush = std::make_shared<engine::Texture2D>(8, 8, engine::Color{1, 0, 0, 1});
        for (auto* ground : {&a, &b}) {
            *ground = world.CreateGameObject("Ground")->AddComponent<FieldGround>();
            for (float x : {-5.f, 5.f}) {
                GameObject* tile = world.CreateGameObject("Tile");
                tile->transform()->SetParent((*ground)->transform(), false);
                tile->transform()->localPosition = {x, 0, 0};
                tile->AddComponent<engine::MeshFilter>()->sharedMesh = engine::MeshFactory::Plane(10, 10, 1, 1);
                tile->AddComponent<engine::MeshRenderer>()->SetMaterial(shared);
            }
        }
    }
    engine::MeshRenderer* Tile(FieldGround* g, int i) const {
        return g->transform()->GetChild(i)->gameObject()->GetComponent<engine::MeshRenderer>();
    }
    static int Red(const engine::Texture2D& t) {
        int n = 0;
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x) n += t.GetPixel(x, y).r > 0.5f;
        return n;
    }
    engine::MaterialPtr shared;
    engine::TexturePtr brush;
    FieldGround* a = nullptr;
    FieldGround* b = nullptr;
};

TEST_F(GroundPaintingTest, AMarkLandsOnThisGroundOnlyInsideItsPictureAndGoesWithTheSharedLook) {
    // 2 m across at the right edge of the left tile (u wrapped from a repeated 3.97).
    const int written = a->Stamp(*Tile(a, 0), 3.97f, 0.5f, 2.f, 0, *brush);
    EXPECT_GT(written, 0);
    EXPECT_EQ(a->OwnTiles(), 2) << "the mark reached over the edge into the next tile";
    engine::Texture2D* left = Tile(a, 0)->sharedMaterial->mainTexture.get();
    engine::Texture2D* right = Tile(a, 1)->sharedMaterial->mainTexture.get();
    EXPECT_EQ(left->width(), 32) << "the look laid out once across the tile: 8 texels × 4";
    EXPECT_EQ(Red(*left) + Red(*right), written);
    EXPECT_GT(Red(*right), 0);
    EXPECT_EQ(Tile(b, 0)->sharedMaterial, shared) << "the other field keeps the shared look";
    EXPECT_EQ(Red(*shared->mainTexture), 0) << "nothing painted on the shared picture";

    // Not a number, or a mark too small: nothing.
    EXPECT_EQ(a->Stamp(*Tile(a, 0), NAN, 0.5f, 2.f, 0, *brush), 0);
    EXPECT_EQ(a->Stamp(*Tile(a, 0), 0.5f, INFINITY, 2.f, 0, *brush), 0);
    EXPECT_EQ(a->Stamp(*Tile(a, 0), 0.5f, 0.5f, 0.f, 0, *brush), 0);
    // A huge mark stays inside the pictures.
    EXPECT_LE(a->Stamp(*Tile(a, 0), 0.5f, 0.5f, 1000.f, 0, *brush), 2 * 32 * 32);

    // The field laid out again: the shared look is back and the paint is gone.
    Tile(a, 0)->SetMaterial(shared);
    Tile(a, 1)->SetMaterial(shared);
    EXPECT_EQ(a->OwnTiles(), 0);
    a->Stamp(*Tile(a, 0), 0.5f, 0.5f, 1.f, 0, *brush);
    EXPECT_NE(Tile(a, 0)->sharedMaterial->mainTexture.get(), left) << "a fresh picture of the look it shows";
}

TEST_F(GroundPaintingTest, AMarksWholeWidthIsPaintedAndOnlyItsRimIsRagged) {
    // 4 m across in the middle of a 10 m tile of 32 texels: 12.8 texels.
    a->Stamp(*Tile(a, 0), 0.5f, 0.5f, 4.f, 0, *brush);
    const engine::Texture2D& t = *Tile(a, 0)->sharedMaterial->mainTexture;
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {1, 1}})
        for (int k = -6; k <= 5; ++k) {
            const int x = 16 + k * dx, y = 16 + k * dy;
            // Within the width along a row, a column or (nearly) a diagonal.
            if (std::hypot((x + 0.5f - 16) * dx, (y + 0.5f - 16) * dy) > 6.2f) continue;
            EXPECT_GT(t.GetPixel(x, y).r, 0.5f) << x << "," << y;
        }
    EXPECT_LT(Red(t), 32 * 32 / 4) << "the rim stays close to the width";
}

// ------------------------------------------------------------------ on the farm

class PaintingOnTheFarm : public testing::FarmTest {
protected:
    void SetUp() override {
        // The plough hangs on tractor 0 from the start.
        keys::MachineAttached.Set(1);
        keys::MachineName.Set("plowing");
        keys::JobToDo.Set("plowing");
        keys::TutorialID.Set(3); // a later start: no intro holding the tractor
        gm = OpenFarm();
        ASSERT_NE(gm, nullptr);
        plough = gm->plow->GetComponent<MachineJob>();
        tractor = gm->ChosenTractor();
        ASSERT_TRUE(plough && tractor);
        ASSERT_EQ(plough->transform()->parent(), tractor->transform());
        field1 = Field("Field1");
        field2 = Field("Field2");
    }
    InitializeCrops* Field(const std::string& name) const {
        return world.Find(name)->GetComponent<InitializeCrops>();
    }
    static FieldGround* Ground(InitializeCrops* f) { return layout::FieldGroundOf(f->gameObject())->GetComponent<FieldGround>(); }
    // Into Field1 near its gate, heading down the field, and the job switched on.
    void StartPloughing() {
        tractor->transform()->SetPositionAndRotation({140, 0.3f, 604}, engine::Quaternion::Euler(0, 180, 0));
        Frames(10);
        ASSERT_EQ(keys::CurrentJobField.Get(), "Field1");
        ASSERT_TRUE(GameManager::CanStartJob);
        ASSERT_TRUE(Press("ClosePopUpButton"));
        ASSERT_TRUE(Press("plowingButton"));
        ASSERT_TRUE(GameManager::StartJob);
        engine::Input::SetAxis("Vertical", 1);
    }
    // Texels of Field1's own pictures showing the ploughed look where the fresh look was.
    int Ploughed() const {
        int n = 0;
        const engine::Texture2D& fresh = *field1->fieldPhaseMat[0]->mainTexture;
        const engine::Texture2D& soiled = *field1->fieldPhaseMat[1]->mainTexture;
        for (engine::Transform* t : layout::FieldGroundOf(field1->gameObject())->transform()->children()) {
            const auto* r = t->gameObject()->GetComponent<engine::MeshRenderer>();
            const engine::Texture2D& p = *r->sharedMaterial->mainTexture;
            if (&p == &fresh) continue;
            for (int y = 0; y < p.height(); ++y)
                for (int x = 0; x < p.width(); ++x) {
                    const auto c = p.GetPixel(x, y);
                    if (c == soiled.GetPixel(x % 64, y % 64) && !(c == fresh.GetPixel(x % 64, y % 64))) ++n;
                }
        }
        return n;
    }
    GameManager* gm = nullptr;
    MachineJob* plough = nullptr;
    engine::VehicleController* tractor = nullptr;
    InitializeCrops* field1 = nullptr;
    InitializeCrops* field2 = nullptr;
};

TEST_F(PaintingOnTheFarm, TheWorkingPloughMarksItsFieldOnlyAndTheNextLookUndoesIt) {
    const std::uint64_t freshVersion = field1->fieldPhaseMat[0]->mainTexture->version;
    StartPloughing();
    Seconds(1);
    const int early = Ploughed();
    Seconds(5);
    EXPECT_GT(Ploughed(), early + 1000) << "the mark grows as the plough goes";
    EXPECT_GE(Ground(field1)->OwnTiles(), 1);
    EXPECT_EQ(Ground(field2)->OwnTiles(), 0);
    for (engine::Transform* t : layout::FieldGroundOf(field2->gameObject())->transform()->children())
        EXPECT_EQ(t->gameObject()->GetComponent<engine::MeshRenderer>()->sharedMaterial, field2->fieldPhaseMat[0]);
    EXPECT_EQ(field1->fieldPhaseMat[0]->mainTexture->version, freshVersion) << "the shared look is never painted";

    // Switched off, the plough marks nothing more.
    ASSERT_TRUE(Press("plowingButton"));
    const int stopped = Ploughed();
    Seconds(2);
    EXPECT_EQ(Ploughed(), stopped);

    // Laid out again (as at completion and at time-out), the field shows its look and no paint.
    field1->FieldStatus(true);
    EXPECT_EQ(Ground(field1)->OwnTiles(), 0);
    EXPECT_EQ(Ploughed(), 0);
    engine::Input::ClearAxis("Vertical");
}

TEST_F(PaintingOnTheFarm, OnePaintingChainHoweverOftenItIsStarted) {
    StartPloughing();
    engine::Input::SetAxis("Vertical", 0.4f);
    Seconds(1);
    for (int i = 0; i < 5; ++i) plough->StartTexturing();
    // A step updates the tile under the plough once: about ten a second in one chain, six times that in six.
    std::uint64_t before = 0;
    engine::Texture2D* tile = nullptr;
    for (engine::Transform* t : layout::FieldGroundOf(field1->gameObject())->transform()->children()) {
        auto* r = t->gameObject()->GetComponent<engine::MeshRenderer>();
        if (r->sharedMaterial != field1->fieldPhaseMat[0] && t->localPosition.value().x > 0) tile = r->sharedMaterial->mainTexture.get();
    }
    ASSERT_NE(tile, nullptr);
    before = tile->version;
    Seconds(2);
    const auto steps = tile->version - before;
    EXPECT_GE(steps, 14u); // every 0.1 s, on whole frames of 0.02 s
    EXPECT_LE(steps, 22u);
    engine::Input::ClearAxis("Vertical");
}

TEST_F(PaintingOnTheFarm, TheTrackSinksWhenWorkStopsAndComesUpWhenItResumes) {
    StartPloughing();
    Seconds(2);
    ASSERT_TRUE(plough->CurrentTrail);
    const auto height = [&] { return plough->CurrentTrail->transform()->position().y; };
    EXPECT_NEAR(height(), 0.03f, 0.02f) << "on the field's ground";

    ASSERT_TRUE(Press("plowingButton")); // off
    Seconds(0.7);
    EXPECT_LT(height(), -0.2f);
    EXPECT_GT(height(), -0.5f) << "sinking, not gone at once";
    Seconds(1.5);
    EXPECT_NEAR(height(), -0.5f, 1e-3f) << "under the ground while not working";

    ASSERT_TRUE(Press("plowingButton")); // on again
    Seconds(0.7);
    EXPECT_GT(height(), -0.5f);
    EXPECT_LT(height(), -0.1f) << "rising";
    Seconds(1.2);
    EXPECT_NEAR(height(), 0.03f, 0.02f) << "back on the ground";
    engine::Input::ClearAxis("Vertical");
}

} // namespace
} // namespace farm
