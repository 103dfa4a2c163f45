#pragma once
// A place on the farm the player drives into: a seed shop, the machine shop, the seed shed or the
// selling point. Its trigger volume and the marker over it are armed while the shop can be used.
// The right vehicle (and machine) brakes to a stop and the shop's screen opens; otherwise its
// pop-up says what is missing. At the selling point the full harvester unloads for a while and
// the sale pays gold coins and experience.
#include <string>

#include "farm/gameplay/Braking.h"
#include "farm/gameplay/GameManager.h"
#include "platform/engine/Engine.h"

namespace engine {
class BoxCollider;
class Collider;
} // namespace engine

namespace farm {

class Shop final : public engine::Component {
public:
    template <class T>
    using Ref = engine::Ref<T>;
    using GameObjectRef = Ref<engine::GameObject>;

    enum class shopType { Seeds = 0, Selling = 1, MachinesBuying = 2, Inventory = 3 };

    int ShopNumber = 1;
    GameObjectRef ShopUi;
    GameObjectRef PopUp;
    shopType TypeOfShop = shopType::Seeds;
    GameObjectRef CropCrate;
    GameObjectRef player;
    Ref<GameManager> GM;
    // The marker over the shop; the child named layout::ShopMarker when not set.
    GameObjectRef Marker;
    // The harvester's unloading pipe (animator bools "PlayLeft" and "PlayRight", child 0 the grain);
    // the object tagged tags::HarvesterPipe when not set.
    GameObjectRef HarviPipe;
    // The designers' numbers (data/shops.json).
    float SaleSeconds = 15;
    int XPPerSale = 25;
    // How far outside the zone the driven vehicle must be before the shop is armed again.
    float RearmMargin = 5;
    Braking Steps{0.8f, 0.1f, 2.f, 1.f, 0.2f};

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider* other) override;

    // Once a second: arms the shop again once the driven vehicle has left it.
    void CheckShopStatus();
    // Pays the sale, once per unloading of a full harvester.
    void SellingDone();
    void MuteTractor();
    engine::Routine DecreaseSpeed();

    bool Armed() const;
    bool SalePending() const { return salePending_; }

private:
    engine::BoxCollider* Zone() const;
    engine::GameObject* MarkerObject() const;
    engine::GameObject* Pipe() const;
    void Arm(bool armed);
    bool DrivenVehicleOutside() const;
    void OpenScreen(engine::GameObject* vehicle, bool playSound);
    void ShowPopUp(engine::GameObject* vehicle, const std::string& mesg);
    void StartUnloading(engine::GameObject* harvester);

    bool salePending_ = false;
    std::string pipeParameter_; // the pipe's parameter set when the unloading started
};

} // namespace farm
