#pragma once
// Where the farm's builders put the children components reach by position. Builders make the
// children in this order; components find them only through these accessors.
#include "farm/gameplay/ShowObjects.h"
#include "platform/engine/Engine.h"

namespace farm::layout {

// A pop-up: its frame, its texts ("title" and "mesg"), then its close button.
inline constexpr int PopUpFrame = 0;
inline constexpr int PopUpTexts = 1;
inline constexpr int PopUpClose = 2;
// A machine: its body (the body's colliders) comes first, then its tag and its effects.
inline constexpr int MachineBody = 0;
// A machine's or the harvester's tag: the "Owned" label, then the load label (machines only).
inline constexpr int TagOwned = 0;
inline constexpr int TagLoad = 1;
// A field: its ground tiles first, then its field parts and its farmers.
inline constexpr int FieldGround = 0;

// A shop zone: its marker is found by name, for its building, forecourt and side triggers come first.
inline constexpr const char* ShopMarker = "Marker";
// The harvester's unloading pipe: the grain it pours comes first.
inline constexpr int PipeGrain = 0;
// The selling point's crop crate holder: the crate that fills comes first.
inline constexpr int CrateFill = 0;
// A crop button of a shop screen: its highlight comes first.
inline constexpr int ButtonHighlight = 0;
// A farm worker's watering can: its water comes first.
inline constexpr int CanWater = 0;
// The tractor selection's badges: the owned badge's tick and the price tag's label come first.
inline constexpr int OwnedTick = 0;
inline constexpr int PriceLabel = 0;

inline engine::GameObject* ShopMarkerOf(const engine::GameObject* shop) {
    engine::Transform* t = shop ? shop->transform()->Find(ShopMarker) : nullptr;
    return t ? t->gameObject() : nullptr;
}
inline engine::GameObject* PipeGrainOf(const engine::GameObject* pipe) { return ChildOf(pipe, PipeGrain); }
inline engine::GameObject* CrateFillOf(const engine::GameObject* crate) { return ChildOf(crate, CrateFill); }
inline engine::GameObject* HighlightOf(const engine::GameObject* button) { return ChildOf(button, ButtonHighlight); }
inline engine::GameObject* CanWaterOf(const engine::GameObject* can) { return ChildOf(can, CanWater); }
inline engine::GameObject* PopUpFrameOf(const engine::GameObject* popUp) { return ChildOf(popUp, PopUpFrame); }
inline engine::GameObject* PopUpTextsOf(const engine::GameObject* popUp) { return ChildOf(popUp, PopUpTexts); }
inline engine::GameObject* PopUpCloseOf(const engine::GameObject* popUp) { return ChildOf(popUp, PopUpClose); }
inline engine::GameObject* MachineBodyOf(const engine::GameObject* machine) { return ChildOf(machine, MachineBody); }
inline engine::GameObject* TagOwnedOf(const engine::GameObject* tag) { return ChildOf(tag, TagOwned); }
inline engine::GameObject* TagLoadOf(const engine::GameObject* tag) { return ChildOf(tag, TagLoad); }
inline engine::GameObject* FieldGroundOf(const engine::GameObject* field) { return ChildOf(field, FieldGround); }
inline engine::GameObject* OwnedTickOf(const engine::GameObject* owned) { return ChildOf(owned, OwnedTick); }
inline engine::GameObject* PriceLabelOf(const engine::GameObject* price) { return ChildOf(price, PriceLabel); }

} // namespace farm::layout
