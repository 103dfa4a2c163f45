/*
 * Opens and closes the full-screen map, colours its fields and handles the destination marker. The
 * static IsMapOn is the state the rest hangs on: opening sets it, starts the braking that holds
 * only while it is true, and schedules the freeze and mute; closing clears it and undoes them.
 * Field colours are read from the stored statuses at start and at each opening. A destination goes
 * through SetDestination, then SetMarker, and RemoveMarker returns the screen to the state where
 * the next one can be picked.
 */
#include "farm/map/MapController.h"

#include "farm/fields/InitializeCrops.h"
#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/Keys.h"
#include "farm/gameplay/ShowObjects.h"
#include "farm/presentation/UI_SlideIn.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/TouchControls.h"
#include "platform/vehicle/VehicleController.h"

namespace farm {

using engine::GameObject;
using Status = fieldCurrentStatus;

int MapController::ColorIndex(Status status) {
    switch (status) {
    case Status::fresh: return 0;
    case Status::soiled: return 1;
    case Status::seeded: return 2;
    case Status::sprayed:
    case Status::canstartharvesting: return 3;
    case Status::harvested: return 4;
    case Status::canstartspraying:
    case Status::barren: return -1;
    }
    return -1;
}

// The flag is static and outlives the component, so a new controller clears it; otherwise a scene
// left with the map open would begin with the first press closing it.
void MapController::Awake() { IsMapOn = false; }

void MapController::Start() { ColourFields(); }

// Null when there is no manager, when the selected index lies outside Vehicles or when its slot is
// empty, so callers must check the result.
engine::VehicleController* MapController::DrivenVehicle() const {
    if (!GM) return nullptr;
    const int id = GameManager::selectedVehicleID;
    if (id < 0 || id >= static_cast<int>(GM->Vehicles.size())) return nullptr;
    return GM->Vehicles[id].get();
}

void MapController::LateUpdate() {
    // The corner minimap follows whichever vehicle is driven.
    engine::VehicleController* driven = DrivenVehicle();
    engine::Transform* follow = driven ? driven->transform() : nullptr;
    // Written only on a change. With no driven vehicle the target becomes null rather than staying
    // on the last one.
    for (auto& view : CornerViews)
        if (view && view->Follow.get() != follow) view->Follow = follow;
}

void MapController::SetOn(bool on) const {
    Show(BigMapParent.get(), on);
    if (auto* animator = BigMapParent ? BigMapParent->GetComponent<engine::Animator>() : nullptr)
        animator->SetBool("On", on);
}

void MapController::ToggleMap() {
    if (IsMapOn) CloseMap();
    else OpenMap();
}

void MapController::CloseMap() {
    IsMapOn = false;
    if (GM) Show(GM->TractorControls.get(), true);
    Show(CornerMap.get(), true);
    engine::AudioListener::volume = 1.f;
    if (Shown(LegendPanel.get())) {
        if (auto* slide = LegendPanel->GetComponent<UI_SlideIn>()) slide->CloseWindow();
        // A hide still pending from ToggleLegends is dropped first, so the legend gets the full
        // second to slide out.
        CancelInvoke(&MapController::DisableLegend);
        Invoke(&MapController::DisableLegend, 1.f);
    }
    Show(Background.get(), false);
    SetOn(false);
    GameManager::FreezeGamePlay = false;
    if (GM) GM->EnableVehicleSounds();
}

void MapController::OpenMap() {
    // Not over a pop-up or panel that holds play: closing would let play go on behind it.
    if (GameManager::FreezeGamePlay) return;
    IsMapOn = true;
    if (GM && GM->TractorControls) {
        // Pressed controls are released before they are hidden, so a pedal held while the map
        // opens does not stay pressed under it.
        for (auto* controls : GM->TractorControls->GetComponentsInChildren<engine::TouchControls>(true)) controls->ReleaseAll();
        // Nothing to drive with under the map; closing it brings them back.
        Show(GM->TractorControls.get(), false);
    }
    Show(CornerMap.get(), false);
    // IsMapOn must already be true here, because the braking holds the vehicle only while it is.
    StartCoroutine(DecreaseSpeed());

    engine::VehicleController* driven = DrivenVehicle();
    engine::MiniMapView* view = BigMapView.get();
    if (driven && view) {
        const engine::Vector3 at = driven->transform()->position();
        if (PlayerIcon) {
            const engine::Vector2 p = view->MapPosition(at);
            PlayerIcon->transform()->localPosition = {p.x, p.y, 0};
            // The yaw is negated to become a roll on the flat map: a vehicle heading of 90 degrees
            // turns the icon by -90.
            PlayerIcon->transform()->localRotation =
                engine::Quaternion::Euler(0, 0, -driven->transform()->localEulerAngles().y);
        }
    }
    CentreMap();
    // Play is frozen inside this delayed call, not here; until it runs, only IsMapOn tells that
    // the map is open.
    Invoke(&MapController::MuteTractor, 0.f);

    ColourFields();
    for (size_t j = 0; j < Shops.size() && j < ShopsRef.size(); ++j) {
        if (!Shops[j] || !ShopsRef[j] || !view) continue;
        const engine::Vector2 p = view->MapPosition(ShopsRef[j]->transform()->position());
        Shops[j]->GetComponent<engine::RectTransform>()->anchoredPosition = p;
    }
    SetOn(true);
    Show(Background.get(), true);
}

// Without a driven vehicle or a view, zoom and position stay as they are. MapStartPosX and
// MapStartPosY are read after centring, so they hold the centred offset.
void MapController::CentreMap() {
    engine::VehicleController* driven = DrivenVehicle();
    engine::MiniMapView* view = BigMapView.get();
    if (!driven || !view) return;
    view->Zoom = 1.f;
    view->CentreOn(driven->transform()->position());
    MapStartPosX = view->Offset().x;
    MapStartPosY = view->Offset().y;
}

void MapController::ColourFields() {
    engine::MiniMapView* view = BigMapView.get();
    for (size_t i = 0; i < Fields.size() && i < FieldsBtns.size(); ++i) {
        GameObject* field = Fields[i].get();
        engine::Button* button = FieldsBtns[i].get();
        if (!field || !button) continue;
        if (view) button->GetComponent<engine::RectTransform>()->anchoredPosition = view->MapPosition(field->transform()->position());
        auto* crops = field->GetComponent<InitializeCrops>();
        if (!crops) continue;
        const auto status = StatusFromName(keys::CurrentStatus(crops->fieldName).Get());
        const int index = status ? ColorIndex(*status) : -1;
        // A status without a colour, or one beyond the end of FieldStatusColor, leaves button and
        // icon as they were: canstartspraying gives -1, so a field coloured as seeded keeps that
        // colour. The button has already been placed by then.
        if (index < 0 || index >= static_cast<int>(FieldStatusColor.size())) continue;
        const engine::Color colour = FieldStatusColor[static_cast<size_t>(index)];
        if (auto* item = field->GetComponentInChildren<engine::MiniMapItem>(true)) item->SetIconColor(colour);
        if (auto* image = button->GetComponent<engine::Image>()) image->color = colour;
    }
}

// Runs after OpenMap has returned, so it must look at IsMapOn again. Freezing after CloseMap has
// cleared FreezeGamePlay would hold play with no map on screen, and OpenMap would then refuse to
// open.
void MapController::MuteTractor() {
    if (!IsMapOn) return; // closed again within the frame
    GameManager::FreezeGamePlay = true;
    if (engine::VehicleController* driven = DrivenVehicle())
        for (auto* sound : driven->GetComponentsInChildren<engine::AudioSource>()) sound->Stop();
}

engine::Routine MapController::DecreaseSpeed() {
    engine::VehicleController* driven = DrivenVehicle();
    Ref<engine::Rigidbody> body = driven ? driven->GetComponent<engine::Rigidbody>() : nullptr;
    // Held only while the map is open: closing it at once lets the vehicle go at once.
    return BrakeToStop(body, [] { return IsMapOn; }, braking);
}

void MapController::ToggleLegends() {
    GameObject* legend = LegendPanel.get();
    if (!legend) return;
    auto* slide = legend->GetComponent<UI_SlideIn>();
    // A legend that is still visible but already sliding shut counts as closed, so a press during
    // the slide opens it again.
    if (Shown(legend) && !(slide && slide->closePanel)) {
        if (slide) slide->CloseWindow();
        CancelInvoke(&MapController::DisableLegend);
        Invoke(&MapController::DisableLegend, 0.5f);
    } else {
        // The hide planned by the closing press must be cancelled, or it would switch the reopened
        // legend off up to half a second later.
        CancelInvoke(&MapController::DisableLegend);
        if (Shown(legend) && slide) slide->OpenWindow();
        Show(legend, true);
    }
}

void MapController::DisableLegend() { Show(LegendPanel.get(), false); }

// The set button is visible only while no destination is marked. Once one is, a new pick leaves
// the markers alone and pulses the remove button instead; RemoveMarker then forgets that pick, so
// it has to be made again.
void MapController::SetDestination(engine::MiniMapItem* Destination) {
    if (SetMarkerBtn && Shown(SetMarkerBtn->gameObject())) {
        for (auto& marker : DestMarkers) Show(marker.get(), false);
        // The pressed button's marker: the one at the destination's place in the list.
        for (size_t i = 0; i < AllDestinations.size() && i < DestMarkers.size(); ++i)
            if (AllDestinations[i].get() == Destination) Show(DestMarkers[i].get(), true);
    } else if (RemoveMarkerBtn) {
        if (auto* pulse = RemoveMarkerBtn->GetComponent<engine::Animation>()) pulse->Play();
    }
    if (SetMarkerBtn) SetMarkerBtn->interactable = Destination != nullptr;
    MarkerSelected = Destination;
}

void MapController::SetMarker() {
    engine::MiniMapItem* chosen = MarkerSelected.get();
    if (!chosen) return; // nothing picked yet
    Show(MiniMap.get(), true);
    // This switches off every enabled destination, the chosen one included, so it has to come
    // before chosen->Show().
    for (auto& item : AllDestinations)
        if (item && item->IsEnabled()) item->SetItemEnabled(false);
    chosen->Show();
    // One marker at a time: the remove button takes the set button's place until it is removed.
    if (SetMarkerBtn) Show(SetMarkerBtn->gameObject(), false);
    if (RemoveMarkerBtn) Show(RemoveMarkerBtn->gameObject(), true);
}

void MapController::RemoveMarker() {
    if (SetMarkerBtn) {
        // The selection is cleared below, so the set button comes back disabled until
        // SetDestination gets a new pick.
        SetMarkerBtn->interactable = false;
        Show(SetMarkerBtn->gameObject(), true);
    }
    if (RemoveMarkerBtn) Show(RemoveMarkerBtn->gameObject(), false);
    if (GameObject* layer = MiniMap.get()) {
        auto* view = layer->GetComponent<engine::MiniMapView>();
        // The icons sit under the view's Content when there is one, otherwise directly under the
        // layer.
        engine::Transform* icons = view && view->Content ? view->Content->transform() : layer->transform();
        for (engine::Transform* icon : icons->children()) icon->gameObject()->SetActive(false);
        layer->SetActive(false);
    }
    for (size_t i = 0; i < AllDestinations.size(); ++i) {
        if (AllDestinations[i]) AllDestinations[i]->SetItemEnabled(false);
        if (i < DestMarkers.size()) Show(DestMarkers[i].get(), false);
    }
    MarkerSelected = nullptr;
}

} // namespace farm
