#pragma once
// A farm worker's props and hand: one accessory of a few shown at random, the watering can (its
// child 0 the water), the plant shown in the hand (also the template of what is planted) and the
// plant grabbed while pulling. The object's trigger collider is the hand.
#include <vector>

#include "farm/fields/FieldPlatform.h"

namespace farm {

class EnableProp final : public engine::Component {
public:
    template <class T>
    using Ref = engine::Ref<T>;

    bool EnableRandomProp = false;
    std::vector<Ref<engine::GameObject>> Props;
    Ref<engine::GameObject> WateringCan;
    Ref<engine::GameObject> PlantToHold;
    Ref<engine::GameObject> PlantToPull;

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override { Grab(ObjectOf(other)); }

    // A body in the hand: a plant tagged "Plant" is taken, unless one is held already.
    void Grab(engine::GameObject* body);
    void DestroyIt();

    // The hand's trigger collider, or null.
    engine::Collider* Hand() const;
    // The water under the watering can (its child 0), or null.
    engine::GameObject* Water() const;
};

} // namespace farm
