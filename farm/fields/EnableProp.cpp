#include "farm/fields/EnableProp.h"

#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/ShowObjects.h"
#include "farm/gameplay/Tags.h"

namespace farm {

void EnableProp::Awake() {
    // An empty list has nothing to show.
    if (!EnableRandomProp || Props.empty()) return;
    const int pick = gameObject()->world().services.random.Range(0, static_cast<int>(Props.size()));
    if (Props[static_cast<size_t>(pick)]) Props[static_cast<size_t>(pick)]->SetActive(true);
}

engine::Collider* EnableProp::Hand() const { return GetComponent<engine::Collider>(); }

engine::GameObject* EnableProp::Water() const { return layout::CanWaterOf(WateringCan.get()); }

void EnableProp::Grab(engine::GameObject* body) {
    if (!body || !body->CompareTag(tags::Plant)) return;
    // One plant at a time: a second one taken in the same pull would stay in the hand for good.
    if (PlantToPull) return;
    body->transform()->SetParent(transform(), false);
    body->transform()->localPosition = PlantToHold ? PlantToHold->transform()->localPosition : engine::Vector3{};
    body->transform()->localRotation = PlantToHold ? PlantToHold->transform()->localRotation
                                                   : engine::Quaternion::identity();
    PlantToPull = body;
    body->tag = tags::Untagged; // no other hand can take it now
}

void EnableProp::DestroyIt() {
    if (PlantToPull) engine::Destroy(PlantToPull.get());
}

} // namespace farm
