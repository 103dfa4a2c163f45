#pragma once
// The farm's full-screen map: one button opens and closes it. Open, it shows the farm centred on the
// driven vehicle (braked and silent meanwhile), every field's button in its status's colour, the
// shops' buttons and a legend that slides in; a field or shop picked on it can be marked on the
// corner minimap as the destination.
#include <vector>

#include "farm/fields/MapScreen.h"
#include "farm/gameplay/Braking.h"
#include "farm/gameplay/FarmNames.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ProcessState.h"
#include "platform/minimap/MiniMapItem.h"
#include "platform/minimap/MiniMapView.h"
#include "platform/ui/Ui.h"

namespace engine {
class VehicleController;
}

namespace farm {

class GameManager;

class MapController final : public MapScreen {
public:
    template <class T>
    using Ref = engine::Ref<T>;
    using GameObjectRef = Ref<engine::GameObject>;

    // Legend colours: 0 fresh, 1 soiled, 2 seeded, 3 sprayed or ready to harvest, 4 harvested.
    std::vector<engine::Color> FieldStatusColor;
    Ref<engine::Button> SetMarkerBtn;
    Ref<engine::Button> RemoveMarkerBtn; // its Animation draws attention to it
    GameObjectRef BigMapParent;          // its parent is the map root
    GameObjectRef Map;                   // the map's content, moved to centre the player
    GameObjectRef PlayerIcon;
    std::vector<GameObjectRef> Fields;   // each with InitializeCrops and a MiniMapItem
    std::vector<GameObjectRef> ShopsRef;
    std::vector<Ref<engine::Button>> FieldsBtns; // index-matched with Fields
    std::vector<Ref<engine::Button>> Shops;      // index-matched with ShopsRef
    static inline bool IsMapOn = false;
    std::vector<Ref<engine::MiniMapItem>> AllDestinations;
    Ref<engine::MiniMapItem> MarkerSelected;
    std::vector<GameObjectRef> DestMarkers; // index-matched with AllDestinations
    GameObjectRef Background;
    GameObjectRef LegendPanel;
    GameObjectRef MiniMap; // the corner minimap's destination layer
    Ref<GameManager> GM;
    float MapStartPosX = 0, MapStartPosY = 0;
    // The full-screen map's view (Map is its content) and the corner minimap's views, which
    // follow the driven vehicle.
    Ref<engine::MiniMapView> BigMapView;
    std::vector<Ref<engine::MiniMapView>> CornerViews;
    // The corner minimap with its frame: out of the way while the full-screen map is open.
    GameObjectRef CornerMap;
    // How the driven vehicle is braked while the map is open.
    Braking braking;

    static void ResetStatics() { IsMapOn = false; }
    static inline const bool registered_ = engine::ProcessState::Register("MapController", &MapController::ResetStatics);

    // The legend colour of a stored status, or -1 for a status that keeps the colour it has.
    static int ColorIndex(fieldCurrentStatus status);

    bool MapIsOpen() const override { return IsMapOn; }
    void ToggleMap() override;
    void ToggleLegends();
    void SetDestination(engine::MiniMapItem* Destination);
    void SetMarker();
    void RemoveMarker();
    // Back to the driven vehicle in the middle, at zoom 1.
    void CentreMap();
    // Gives every field's button and minimap icon its status's colour.
    void ColourFields();

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    void OpenMap();
    void CloseMap();
    void DisableLegend();
    void MuteTractor();
    engine::Routine DecreaseSpeed();
    engine::VehicleController* DrivenVehicle() const;
    void SetOn(bool on) const;
};

} // namespace farm
