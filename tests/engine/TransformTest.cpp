// Transform: local and world values through rotated and scaled parents, reparenting, hierarchy.
#include "tests/engine/EngineTestSupport.h"

#include <functional>

namespace enginetest {
namespace {

// Checks positions, rotations and scales that are read or written through a chain of two parents,
// then the hierarchy calls and the change list kept for watched transforms. SetUp gives each test
// a new yard and shed whose turns add up to 180 degrees and whose scales cancel, 2 times 0.5, so
// the expected world values are round numbers. The tests mostly write in one space, local or
// world, and read the result back in the other. The last test works on the change counter and on
// the list of moved transforms, which is kept over stepped frames until it is taken.
class TransformTest : public WorldTest {
protected:
    // A yard turned a quarter right and scaled 2, with a shed inside turned again and scaled 0.5.
    void SetUp() override {
        WorldTest::SetUp();
        yard = Make("yard")->transform();
        yard->localPosition = {10, 0, 0};
        yard->localRotation = Quaternion::Euler(0, 90, 0);
        yard->localScale = {2, 2, 2};
        shed = Make("shed", yard->gameObject())->transform();
        shed->localPosition = {0, 1, 1};
        shed->localRotation = Quaternion::Euler(0, 90, 0);
        shed->localScale = {0.5f, 0.5f, 0.5f};
    }
    Transform* yard = nullptr;
    Transform* shed = nullptr;
};

TEST_F(TransformTest, WorldValuesComposeThroughParents) {
    // yard: (0,1,1) local -> scaled (0,2,2) -> turned (2,2,0) -> moved (12,2,0)
    EXPECT_VEC_NEAR(shed->position(), Vector3(12, 2, 0));
    // Two quarter turns make a half turn, so forward reads as back and right as left, while the
    // scales 2 and 0.5 multiply to 1.
    EXPECT_ROT_EQ(shed->rotation(), Quaternion::Euler(0, 180, 0));
    EXPECT_VEC_NEAR(shed->lossyScale(), Vector3(1, 1, 1));
    EXPECT_VEC_NEAR(shed->forward(), Vector3::back());
    EXPECT_VEC_NEAR(shed->right(), Vector3::left());
    EXPECT_VEC_NEAR(shed->eulerAngles(), Vector3(0, 180, 0));

    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 2, -3}};
    for (Vector3 p : points) {
        // The way out and back must cancel, and the point method must agree with the matrix, so
        // that neither can drift from the other.
        EXPECT_VEC_NEAR(shed->InverseTransformPoint(shed->TransformPoint(p)), p);
        EXPECT_VEC_NEAR(shed->TransformPoint(p), shed->localToWorldMatrix().MultiplyPoint(p));
    }
    // At world scale 1 and turned half round, one unit along the shed's x is one unit along the
    // world's minus x: 12 - 1 = 11.
    EXPECT_VEC_NEAR(shed->TransformPoint({1, 0, 0}), Vector3(11, 2, 0));
    EXPECT_VEC_NEAR(shed->TransformDirection(Vector3::forward()), Vector3::back()); // no scale
    EXPECT_VEC_NEAR(shed->InverseTransformDirection(Vector3::back()), Vector3::forward());

    // The world setters store a local value, so the yard's move, turn and scale all have to be
    // undone first.
    shed->SetPosition({0, 0, 0});
    EXPECT_VEC_NEAR(shed->position(), Vector3::zero());
    EXPECT_VEC_NEAR(shed->localPosition, Vector3(0, 0, -5)); // 10 back along the yard's x, halved
    // The local turn has to cancel the yard's quarter turn, hence -90 and not 0.
    shed->SetRotation(Quaternion::identity());
    EXPECT_ROT_EQ(shed->rotation(), Quaternion::identity());
    EXPECT_ROT_EQ(shed->localRotation, Quaternion::Euler(0, -90, 0));
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalPoseAsAsked) {
    Transform* cart = Make("cart")->transform();
    cart->localPosition = {1, 2, 3};
    cart->localRotation = Quaternion::Euler(0, 45, 0);
    cart->localScale = {2, 2, 2};

    // With true the world pose stays, so the local values have to be worked out again against the
    // shed, which stands at (12,2,0) turned 180.
    cart->SetParent(shed, true);
    EXPECT_EQ(cart->parent(), shed);
    EXPECT_VEC_NEAR(cart->position(), Vector3(1, 2, 3));
    EXPECT_ROT_EQ(cart->rotation(), Quaternion::Euler(0, 45, 0));
    EXPECT_VEC_NEAR(cart->lossyScale(), Vector3(2, 2, 2));

    // Without a parent, local and world values are the same, so this also shows that nothing was
    // lost on the way in and out.
    cart->SetParent(nullptr, true);
    EXPECT_EQ(cart->parent(), nullptr);
    EXPECT_VEC_NEAR(cart->localPosition, Vector3(1, 2, 3));
    EXPECT_VEC_NEAR(cart->localScale, Vector3(2, 2, 2));

    // With false the local numbers stay and the world pose jumps: the cart's turn becomes 45 + 90
    // = 135.
    cart->SetParent(yard, false);
    EXPECT_VEC_NEAR(cart->localPosition, Vector3(1, 2, 3));
    EXPECT_ROT_EQ(cart->localRotation, Quaternion::Euler(0, 45, 0));
    EXPECT_VEC_NEAR(cart->position(), Vector3(16, 4, -2)); // (1,2,3)*2 turned right, moved
    EXPECT_ROT_EQ(cart->rotation(), Quaternion::Euler(0, 135, 0));
}

TEST_F(TransformTest, ParentingUnderItselfOrADescendantIsRefused) {
    Transform* tool = Make("tool", shed->gameObject())->transform();
    // The tool hangs under the shed and the shed under the yard, so accepting this would close a
    // loop with no root at its top.
    yard->SetParent(tool);
    EXPECT_EQ(yard->parent(), nullptr);
    yard->SetParent(yard);
    EXPECT_EQ(yard->parent(), nullptr);
    EXPECT_TRUE(Logged("yard"));
    EXPECT_EQ(tool->root(), yard);
    EXPECT_EQ(yard->childCount(), 1);
    EXPECT_VEC_NEAR(yard->position(), Vector3(10, 0, 0));
}

TEST_F(TransformTest, ChildrenStayOrderedAndFindable) {
    Transform* a = Make("a", shed->gameObject())->transform();
    Transform* b = Make("b", shed->gameObject())->transform();
    Transform* deep = Make("deep", b->gameObject())->transform();
    b->gameObject()->SetActive(false); // Find includes inactive children
    EXPECT_EQ(yard->Find("shed/b/deep"), deep);
    EXPECT_EQ(shed->Find("b"), b);
    EXPECT_EQ(shed->Find("nope"), nullptr);
    EXPECT_EQ(shed->Find(""), nullptr);
    EXPECT_EQ(shed->GetChild(1), b);
    // An index past either end gives null; a negative one does not count from the back.
    EXPECT_EQ(shed->GetChild(2), nullptr);
    EXPECT_EQ(shed->GetChild(-1), nullptr);
    EXPECT_TRUE(deep->IsChildOf(yard));
    EXPECT_FALSE(yard->IsChildOf(deep));

    // Moving b to the front pushes a from 0 to 1. With two children, the 99 below is then clamped
    // to the last index, 1.
    b->SetAsFirstSibling();
    EXPECT_EQ(shed->GetChild(0), b);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    b->SetSiblingIndex(99);
    EXPECT_EQ(b->GetSiblingIndex(), 1);

    // b already holds deep, so it ends up with two children and the shed keeps only b.
    a->SetParent(b);
    EXPECT_EQ(shed->childCount(), 1);
    EXPECT_EQ(b->childCount(), 2);
    EXPECT_FALSE(a->gameObject()->activeInHierarchy()); // b is inactive
}

TEST_F(TransformTest, TranslateRotateAndLookAtInLocalOrWorldSpace) {
    Transform* t = Make("t")->transform();
    t->SetRotation(Quaternion::Euler(0, 90, 0));
    // Without the flag the step goes along t's own forward, which is world x after the quarter
    // turn; with true it goes along world z.
    t->Translate(Vector3::forward());
    EXPECT_VEC_NEAR(t->position(), Vector3(1, 0, 0));
    t->Translate(Vector3::forward(), true);
    EXPECT_VEC_NEAR(t->position(), Vector3(1, 0, 1));

    t->Rotate({90, 0, 0}); // pitch about its own right axis (world back)
    EXPECT_VEC_NEAR(t->forward(), Vector3::down());
    t->SetRotation(Quaternion::Euler(0, 90, 0));
    // Forward already lies on the world x axis and stays put; only up tips over, from y to z.
    t->Rotate({90, 0, 0}, true); // about the world x axis
    EXPECT_VEC_NEAR(t->forward(), Vector3::right());
    EXPECT_VEC_NEAR(t->up(), Vector3::forward());

    t->SetPosition({0, 0, 0});
    t->LookAt({0, 0, -5});
    EXPECT_VEC_NEAR(t->forward(), Vector3::back());
    EXPECT_VEC_NEAR(t->up(), Vector3::up());
    t->LookAt(t->position()); // nowhere to look: unchanged
    EXPECT_VEC_NEAR(t->forward(), Vector3::back());
}

struct ChangeCase {
    const char* what;
    // Called with the shed first and the yard second; only the case that parents the shed back
    // uses the yard.
    std::function<void(Transform* shed, Transform* yard)> change;
    // Expected of both the counter and the moved list.
    bool changes;
};

// Every way a pose is changed counts, a write of the value already there does not, and a watched
// transform is listed once however often it changed, until the list is taken.
TEST_F(TransformTest, ChangesAreCountedAndWatchedOnesListedOnce) {
    Transform* barn = Make("barn")->transform();
    // The cases run in order on one shed and some lean on earlier ones: minus zero follows a plain
    // 0 in x, which a float == would call equal, and the same-parent case needs a shed that
    // already has no parent.
    const ChangeCase cases[] = {
        {"local position", [](Transform* t, Transform*) { t->localPosition = Vector3{0, 2, 1}; }, true},
        {"same local position", [](Transform* t, Transform*) { t->localPosition = t->localPosition; }, false},
        {"minus zero", [](Transform* t, Transform*) { t->localPosition = Vector3{-0.f, 2, 1}; }, true},
        {"local rotation", [](Transform* t, Transform*) { t->localRotation = Quaternion::Euler(0, 10, 0); }, true},
        {"local scale", [](Transform* t, Transform*) { t->localScale = Vector3{3, 3, 3}; }, true},
        {"local euler angles", [](Transform* t, Transform*) { t->SetLocalEulerAngles({0, 45, 0}); }, true},
        {"world position", [](Transform* t, Transform*) { t->SetPosition({5, 5, 5}); }, true},
        {"world rotation", [](Transform* t, Transform*) { t->SetRotation(Quaternion::Euler(30, 0, 0)); }, true},
        {"translate", [](Transform* t, Transform*) { t->Translate({1, 0, 0}); }, true},
        {"rotate", [](Transform* t, Transform*) { t->Rotate({0, 5, 0}); }, true},
        {"look at", [](Transform* t, Transform*) { t->LookAt({100, 0, 0}); }, true},
        {"added to", [](Transform* t, Transform*) { t->localPosition += Vector3{0, 1, 0}; }, true},
        {"parent", [](Transform* t, Transform*) { t->SetParent(nullptr); }, true},
        {"parent, same one", [](Transform* t, Transform*) { t->SetParent(nullptr); }, false},
        {"parent back", [](Transform* t, Transform* y) { t->SetParent(y, false); }, true},
        {"sibling order", [](Transform* t, Transform*) { t->SetAsFirstSibling(); }, false},
    };
    shed->SetWatched(true);
    std::vector<Transform*> moved;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared only for a difference, because the second call may write what is already there
        // and add nothing.
        const std::uint32_t before = shed->changeCount();
        c.change(shed, yard);
        c.change(shed, yard); // twice: still listed once
        barn->localPosition = barn->localPosition.value() + Vector3{1, 0, 0}; // not watched
        EXPECT_EQ(shed->changeCount() != before, c.changes);
        // Taking empties the list, so each case starts from nothing; the reused vector must be
        // overwritten and not added to.
        world.TakeMovedTransforms(moved);
        EXPECT_EQ(moved, c.changes ? std::vector<Transform*>{shed} : std::vector<Transform*>{});
    }
    // Listed again after a take; a watched transform destroyed before the take is left out.
    shed->localPosition = Vector3{9, 9, 9};
    yard->SetWatched(true);
    yard->localPosition = Vector3{1, 1, 1};
    // The shed is already listed when it is destroyed, and the frame stepped next lets the
    // destruction take effect before the take.
    world.Destroy(shed->gameObject());
    world.StepFrames(1, 0.02f);
    world.TakeMovedTransforms(moved);
    EXPECT_EQ(moved, std::vector<Transform*>{yard});
}

} // namespace
} // namespace enginetest
