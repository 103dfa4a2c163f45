#pragma once
// A farm worker: walks a loop of waypoints and, at each, pulls a plant, plants one or waters for a
// while, swapping pulling and planting after each full loop. Walking and the work are animator
// flags; the hand, the watering can and the plants are the worker's EnableProp.
#include <deque>
#include <string>
#include <vector>

#include "farm/fields/FieldPlatform.h"

namespace engine {
class Animator;
}

namespace farm {

class EnableProp;

class FarmerAnimation final : public engine::Component {
public:
    template <class T>
    using Ref = engine::Ref<T>;

    std::string WalkAnim;     // "PickWalk" when left empty
    std::string AnimToPlay;   // "PullPlant", "PlantingPlant" or "Watering"
    std::string AlternateAnim;
    Ref<engine::Animator> animator;
    std::vector<Ref<engine::Transform>> wayPointList;
    int currentWayPoint = 0;
    Ref<engine::Transform> targetWayPoint;
    float speed = 4;
    bool NotDoingWork = false;
    float TimeForWork = 5;
    bool OnlyDoWork = false;
    bool OnlyWalk = false;
    Ref<EnableProp> PropsRef;
    Ref<engine::GameObject> PlantInstantiated;
    // Seconds into the work: a plant appears in the hand, the hand lets go; how long a pulled plant lies.
    float PlantAppearsAfter = 1;
    float LetGoAfter = 3;
    float PulledPlantLies = 5;
    // Plants this worker keeps in the ground; the oldest goes when it puts in one more.
    int PlantsKept = 8;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void walk();
    void DoWork();
    void EnablePlant();
    void RemoveParent();
    void EnableCollider();
    void WorkFinishes();

    // The plants it has put in the ground and still keeps, oldest first.
    const std::deque<Ref<engine::GameObject>>& Planted() const { return planted_; }

private:
    void Flag(const std::string& name, bool on) const;
    void SetHand(bool on);
    void Keep(engine::GameObject* plant);

    std::deque<Ref<engine::GameObject>> planted_;
    Ref<engine::Rigidbody> handBody_; // while the hand is open
};

} // namespace farm
