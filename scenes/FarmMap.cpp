/*
 * Builds the farm's two maps, a small one in the screen's corner and a large one that opens over
 * the game, and wires them to a MapController. LoadMapData reads the colours, sizes and captions
 * from map.json, and BuildFarmMap then runs a Builder inside World::Build. The Builder first puts
 * minimap items on fields, shops, vehicles and machines, and in doing so collects the fields and
 * shops that later get buttons on the large map. Both maps draw the same ground and roads, each at
 * its own scale. Clicks reach the MapController through listeners added while building, and it
 * finds the finished parts in the lists and pointers filled here.
 */
#include "scenes/FarmMap.h"

#include "farm/fields/InitializeCrops.h"
#include "farm/gameplay/GameManager.h"
#include "farm/map/MapController.h"
#include "farm/market/Shop.h"
#include "farm/presentation/AlphaFade.h"
#include "farm/presentation/UI_SlideIn.h"
#include "platform/anim/Animation.h"
#include "platform/minimap/MiniMapDrag.h"
#include "platform/minimap/MiniMapItem.h"
#include "platform/minimap/MiniMapView.h"
#include "platform/ui/SpriteLibrary.h"
#include "scenes/FarmInterfaceLook.h"

namespace farm {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Transform;
using engine::Vector2;

namespace {

// Which views draw an item.
constexpr int kCornerView = 1, kDestinationView = 2, kBigView = 4;

// LoadMapData asks ReadUiSheet for these names, and Element and Button look them up in the
// resulting sheet. A new element built by name below belongs in this list too.
const std::vector<std::string> kElements{"CornerMap",      "MapButton",       "Background",         "BigMapParent",
                                         "BigMapTitle",    "BigMapView",      "CloseMapButton",     "LegendButton",
                                         "SetMarkerButton", "RemoveMarkerButton", "ZoomInButton",   "ZoomOutButton",
                                         "CentreButton",   "LegendPanel"};
// Each of these is also in kElements. The four left out, CornerMap, Background, BigMapParent and
// BigMapView, are frames and holders without text.
const std::vector<std::string> kCaptioned{"MapButton",          "BigMapTitle",  "CloseMapButton", "LegendButton",
                                          "SetMarkerButton",    "RemoveMarkerButton", "ZoomInButton", "ZoomOutButton",
                                          "CentreButton",       "LegendPanel"};

// Made for a single Build call: Items appends to fields and shops, so a second call would list
// them twice. It holds references to the layout, look and data, which must outlive it.
class Builder {
public:
    Builder(engine::World& w, GameManager& g, const FarmLayout& l, const FarmLook& k, const MapData& d)
        : world(w), gm(g), layout(l), look(k), data(d) {}

    MapController* Build() {
        // The map shares the canvas of the driving controls, so these have to exist and hang under
        // a parent before the map is built.
        canvas = gm.TractorControls ? gm.TractorControls->transform()->parent() : nullptr;
        if (!canvas) throw DataError("farm scene: no canvas for the map");
        GameObject* holder = world.CreateGameObject("MapController");
        map = holder->AddComponent<MapController>();
        map->GM = &gm;
        map->FieldStatusColor = data.statusColors;
        // Items comes first because BigMap makes its buttons from the fields and shops that Items
        // collects.
        Items();
        Corner();
        BigMap();
        return map;
    }

private:
    engine::World& world;
    GameManager& gm;
    const FarmLayout& layout;
    const FarmLook& look;
    const MapData& data;
    Transform* canvas = nullptr;
    MapController* map = nullptr;
    // Filled by Items and walked by BigMap; their order becomes the order of the buttons and
    // destinations.
    std::vector<GameObject*> fields, shops;

    GameObject* Element(const std::string& name, Transform* parent) { return UiObject(world, data.sheet, name, parent); }

    // A plain picture for decoration. It takes no pointer hits, so dragging the map works across
    // ground and roads. Without a sprite it is a rectangle of one colour.
    engine::Image* Block(const std::string& name, Transform* parent, Vector2 at, Vector2 size, Color colour,
                         const std::string& sprite = "") {
        engine::RectTransform* rt = engine::CreateUiObject(world, name, parent, at, size);
        auto* image = rt->gameObject()->AddComponent<engine::Image>();
        if (!sprite.empty()) image->sprite = engine::SpriteLibrary::Get(sprite);
        image->color = colour;
        image->raycastTarget = false;
        return image;
    }

    // Gives null when the element has no "Label" child. The size is set after StyleCaption so that
    // it wins over the style's own fontSize.
    engine::Text* Caption(GameObject* go, const std::string& style, int size) {
        Transform* label = go->transform()->Find("Label");
        if (!label) return nullptr;
        StyleCaption(label->gameObject(), look.Style(style), TextAnchor::MiddleCenter, 4);
        auto* text = label->gameObject()->GetComponent<engine::Text>();
        text->fontSize = size;
        text->raycastTarget = false;
        return text;
    }

    // The button comes back without a listener; the caller adds what a click does.
    engine::Button* Button(const std::string& name, Transform* parent, int fontSize = 24) {
        engine::Button* b = UiButton(world, data.sheet, name, parent);
        StyleImage(b->GetComponent<engine::Image>(), look.Style("button"));
        Caption(b->gameObject(), "buttonText", fontSize);
        return b;
    }

    // The mask is a sum of view bits: kCornerView | kBigView is 1 + 4 = 5 and puts an item on both
    // maps. The order values used below run from 0 for field ground to 5 for the destination star.
    // An empty sprite leaves no icon, as for the field areas, which are drawn by areaSize.
    static engine::MiniMapItem* Item(GameObject* on, const std::string& sprite, Vector2 size, Color colour, int mask, int order) {
        auto* item = on->AddComponent<engine::MiniMapItem>();
        item->icon = sprite.empty() ? nullptr : engine::SpriteLibrary::Get(sprite);
        item->iconSize = size;
        item->iconColor = colour;
        item->viewMask = mask;
        item->order = order;
        return item;
    }

    // Minimap items on what the player looks for: fields (their ground), shops, machines, vehicles.
    void Items() {
        for (const auto& field : gm.AllFields) {
            auto* crops = dynamic_cast<InitializeCrops*>(field.get());
            // The cast gives null both for an empty entry and for a field of another type, and
            // both are skipped.
            if (!crops) continue;
            GameObject* go = crops->gameObject();
            fields.push_back(go);
            // Stays null when the layout has no field of this name; the area then falls back to
            // 100 by 100 metres. BigMap repeats this lookup, so the fallback has to stay the same
            // in both.
            const FieldLayout* laid = nullptr;
            for (const auto& f : layout.fields)
                if (f.fieldName == crops->fieldName) laid = &f;
            GameObject* icon = world.CreateGameObject("MapArea");
            icon->transform()->SetParent(go->transform(), false);
            // Each area starts in the first status colour whatever the field's state; the buttons
            // of the large map choose theirs by status in BigMap.
            auto* area = Item(icon, "", {}, data.statusColors.front(), kCornerView, 0);
            area->areaSize = laid ? laid->size : Vector2{100, 100};
        }
        for (Shop* shop : world.FindObjectsOfType<Shop>()) shops.push_back(shop->gameObject());
        // The same order every run, by name; a shop without a caption is not on the map.
        std::vector<GameObject*> ordered;
        // This walk sets the order and filters at once: a caption without a shop adds nothing, and
        // a shop without a caption is not copied over. The names compared are those of the game
        // objects, not the captions.
        for (const auto& [name, caption] : data.shopCaptions)
            for (GameObject* s : shops)
                if (s->name == name) ordered.push_back(s);
        shops = ordered;
        for (GameObject* s : shops) Item(s, "coin", {data.shopIconSize, data.shopIconSize}, data.shopColor, kCornerView, 2);
        for (const auto& vehicle : gm.Vehicles) {
            if (!vehicle) continue;
            // The harvester gets a colour of its own and an order of 3, one below the tractors' 4.
            const bool harvester = vehicle.get() == gm.Harvester();
            auto* item = Item(vehicle->gameObject(), "arrow", {data.playerIconSize, data.playerIconSize},
                              harvester ? data.harvesterColor : data.playerColor, kCornerView, harvester ? 3 : 4);
            // Lets the arrow show which way the vehicle is heading.
            item->turnsWithObject = true;
        }
        // Any of the four may be absent. Machines are the one kind of item here that the large
        // map's view draws too; there, fields and shops have buttons and the player has an icon.
        for (GameObject* machine : {gm.plow.get(), gm.seeder.get(), gm.sprayer.get(), gm.trolly.get()})
            if (machine)
                Item(machine, "circle", {data.machineIconSize, data.machineIconSize}, data.machineColor,
                     kCornerView | kBigView, 1);
    }

    // The ground, its roads and the outside, drawn into a view's content at `scale` pixels a metre.
    void Picture(Transform* content, float scale) {
        // Turns ground x and z into pixels from the ground's centre. With a centre x of 50 and a
        // scale of 3, a road at x 80 lands at 3 * (80 - 50) = 90.
        auto at = [&](Vector2 xz) {
            return Vector2{scale * (xz.x - layout.groundCenter.x), scale * (xz.y - layout.groundCenter.z)};
        };
        // Laid down before the roads so that they lie on top of it.
        engine::Image* ground = Block("Ground", content, {}, layout.groundSize * scale, data.groundColor);
        ground->cornerRadius = 6;
        for (const auto& road : layout.roads) Block(road.name, content, at(road.center), road.size * scale, data.roadColor);
    }

    // The scale must be the one given to Picture for the same view, or the items would not line up
    // with the roads drawn under them. Content has no size of its own, so all its anchors fall on
    // one point and its children are placed from there.
    engine::MiniMapView* View(GameObject* go, float scale, int mask) {
        go->AddComponent<engine::RectMask2D>();
        engine::RectTransform* content = engine::CreateUiObject(world, "Content", go->transform(), {}, {0, 0});
        auto* view = go->AddComponent<engine::MiniMapView>();
        view->Content = content;
        // The map's y is the world's z, here as in Picture.
        view->WorldCentre = {layout.groundCenter.x, layout.groundCenter.z};
        view->WorldSize = layout.groundSize;
        view->Scale = scale;
        view->ViewMask = mask;
        return view;
    }

    void Corner() {
        // A framed, clipped square in the top-right corner, always on while driving.
        GameObject* frame = Element("CornerMap", canvas);
        StyleImage(frame->AddComponent<engine::Image>(), look.Style("box"));
        // The corner map is for looking at; touches pass through its frame and its ground.
        frame->GetComponent<engine::Image>()->raycastTarget = false;
        engine::RectTransform* inner = engine::CreateUiObject(world, "CornerView", frame->transform());
        inner->Stretch(6);
        auto* outside = inner->gameObject()->AddComponent<engine::Image>();
        outside->color = data.outsideColor;
        outside->raycastTarget = false;
        engine::MiniMapView* corner = View(inner->gameObject(), data.cornerScale, kCornerView);
        Picture(corner->Content->transform(), data.cornerScale);
        map->CornerViews.push_back(corner);
        map->CornerMap = frame;

        // The destination layer above it: shown once a marker is set.
        engine::RectTransform* layer = engine::CreateUiObject(world, "MiniMap", inner->transform());
        layer->Stretch();
        engine::MiniMapView* destinations = View(layer->gameObject(), data.cornerScale, kDestinationView);
        destinations->BorderMargin = 4;
        map->CornerViews.push_back(destinations);
        map->MiniMap = layer->gameObject();
        layer->gameObject()->SetActive(false);
    }

    // Makes the two halves of a destination: a button on the large map and a star item on the
    // place itself. The button is created at the centre of the content and is not moved to its
    // place here; the caller records which place it belongs to.
    engine::Button* Destination(GameObject* place, Transform* parent, const std::string& name, const std::string& text,
                                Vector2 size, Color colour, int fontSize) {
        engine::RectTransform* rt = engine::CreateUiObject(world, name, parent, {}, size);
        auto* image = rt->gameObject()->AddComponent<engine::Image>();
        image->sprite = engine::SpriteLibrary::Get("button");
        image->type = engine::Image::Type::Sliced;
        image->color = colour;
        auto* button = rt->gameObject()->AddComponent<engine::Button>();
        // Child 0: the marker shown while this is the destination picked.
        GameObject* marker = AddIcon(world, rt->transform(), "star", {30, 30}, data.destinationColor)->gameObject();
        marker->name = "DestMarker";
        // Both anchors on the top right corner keep the marker there whatever the size of the
        // button.
        marker->GetComponent<engine::RectTransform>()->anchorMin = marker->GetComponent<engine::RectTransform>()->anchorMax = {1, 1};
        marker->SetActive(false);
        engine::Text* label = AddLabel(world, rt->transform(), text, look.Style("hudText"), TextAnchor::MiddleCenter, 2);
        label->fontSize = fontSize;
        label->raycastTarget = false;

        // The star gets an object of its own because a shop already carries a minimap item, its
        // coin.
        GameObject* spot = world.CreateGameObject("Destination");
        spot->transform()->SetParent(place->transform(), false);
        auto* item = Item(spot, "star", {data.destinationIconSize, data.destinationIconSize}, data.destinationColor,
                          kDestinationView, 5);
        // A place beyond the reach of the corner map still has to be pointed at, so its star is
        // held within the view.
        item->keepInsideView = true;
        item->SetItemEnabled(false);
        // AllDestinations and DestMarkers grow together, so one index names the same destination
        // in both: the fields first, then the shops.
        map->AllDestinations.push_back(item);
        map->DestMarkers.push_back(marker);
        // The click comes long after this method has returned, so the listener copies its
        // references and tests the controller before using it.
        button->onClick.AddListener([m = engine::Ref<MapController>(map), i = engine::Ref<engine::MiniMapItem>(item)] {
            if (m) m->SetDestination(i.get());
        });
        return button;
    }

    void BigMap() {
        GameObject* root = world.CreateGameObject("MapRoot");
        root->transform()->SetParent(canvas, false);
        root->AddComponent<engine::RectTransform>()->Stretch();
        gm.MapRoot = root;

        // The button that opens the map sits beside BigMapParent, not inside it, so it stays
        // usable while the large map is hidden.
        engine::Button* open = Button("MapButton", root->transform(), 20);
        StyleImage(open->GetComponent<engine::Image>(), look.Style("hudButton"));
        // Set after StyleImage so that this picture stands whatever sprite the style names.
        open->GetComponent<engine::Image>()->sprite = engine::SpriteLibrary::Get("button");
        open->GetComponent<engine::Image>()->type = engine::Image::Type::Sliced;
        open->onClick.AddListener([m = engine::Ref<MapController>(map)] {
            if (m) m->ToggleMap();
        });

        GameObject* background = Element("Background", root->transform());
        auto* dim = background->AddComponent<engine::Image>();
        dim->color = data.backgroundColor;
        // The farm behind darkens as the map comes up.
        auto* fade = background->AddComponent<AlphaFade>();
        fade->alphaImage = dim;
        fade->fillRate = data.backgroundFadeRate;
        background->SetActive(false);
        map->Background = background;

        GameObject* big = Element("BigMapParent", root->transform());
        map->BigMapParent = big;
        // The result is used without a test, so BigMapTitle has to keep its caption and stay in
        // kCaptioned.
        Caption(Element("BigMapTitle", big->transform()), "title", 40)->color = Color::white();

        GameObject* frame = Element("BigMapView", big->transform());
        StyleImage(frame->AddComponent<engine::Image>(), look.Style("box"));
        engine::RectTransform* inner = engine::CreateUiObject(world, "MapView", frame->transform());
        inner->Stretch(8);
        // Unlike its counterpart in Corner, this image keeps its pointer hits: it is the surface
        // MiniMapDrag works on.
        auto* outside = inner->gameObject()->AddComponent<engine::Image>();
        outside->color = data.outsideColor;
        engine::MiniMapView* view = View(inner->gameObject(), data.scale, kBigView);
        view->Pannable = true;
        view->MinZoom = data.minZoom;
        view->MaxZoom = data.maxZoom;
        view->ZoomStep = data.zoomStep;
        inner->gameObject()->AddComponent<engine::MiniMapDrag>()->targetGraphic = outside;
        map->BigMapView = view;
        Transform* content = view->Content->transform();
        map->Map = content->gameObject();
        // Drawn before the buttons are made, so that ground and roads lie beneath them.
        Picture(content, data.scale);

        // A button per field, covering its ground, in its status's colour.
        for (GameObject* field : fields) {
            // Not null: Items collected just the objects that carry this component.
            auto* crops = field->GetComponent<InitializeCrops>();
            const FieldLayout* laid = nullptr;
            for (const auto& f : layout.fields)
                if (f.fieldName == crops->fieldName) laid = &f;
            // Metres times pixels a metre: a field of 40 by 30 at a scale of 5 gets a button of
            // 200 by 150.
            const Vector2 size = (laid ? laid->size : Vector2{100, 100}) * data.scale;
            std::string number = crops->fieldName;
            // "Field3" is shown as "3"; a name that does not begin with "Field" is shown whole.
            if (number.rfind("Field", 0) == 0) number = number.substr(5);
            int index = laid ? MapController::ColorIndex(laid->status) : 0;
            // A field that keeps its colour starts in the colour of the work done on it last.
            if (laid && laid->status == fieldCurrentStatus::canstartspraying) index = 2;
            // Index 4 is the harvested colour and the 2 above is the seeded one, in the order
            // LoadMapData expects of statusColors.
            if (laid && laid->status == fieldCurrentStatus::barren) index = 4;
            // A negative index would turn into a huge one in the cast to size_t, so it is raised
            // to 0, the fresh colour.
            engine::Button* b = Destination(field, content, crops->fieldName + "Button", number, size,
                                            data.statusColors[static_cast<size_t>(std::max(index, 0))], 34);
            // Fields and FieldsBtns are matched by index, so they must be filled together;
            // ShopsRef and Shops work the same way.
            map->Fields.push_back(field);
            map->FieldsBtns.push_back(b);
        }
        for (GameObject* shop : shops) {
            // at() finds a caption for each shop here, since Items dropped those without one.
            engine::Button* b = Destination(shop, content, shop->name + "Button", data.shopCaptions.at(shop->name),
                                            {86, 28}, data.shopColor, 13);
            map->ShopsRef.push_back(shop);
            map->Shops.push_back(b);
        }
        // Made after the buttons so that it lies over them, and a fifth larger than in the corner:
        // 20 becomes 24.
        engine::Image* player = Block("PlayerIcon", content, {}, {data.playerIconSize * 1.2f, data.playerIconSize * 1.2f},
                                      data.playerColor, "arrow");
        player->preserveAspect = true;
        map->PlayerIcon = player->gameObject();

        engine::Button* close = Button("CloseMapButton", big->transform(), 30);
        close->onClick.AddListener([m = engine::Ref<MapController>(map)] {
            if (m) m->ToggleMap();
        });
        Button("LegendButton", big->transform())->onClick.AddListener([m = engine::Ref<MapController>(map)] {
            if (m) m->ToggleLegends();
        });
        engine::Button* set = Button("SetMarkerButton", big->transform());
        // No destination is picked yet, so there is nothing to set a marker on.
        set->interactable = false;
        set->onClick.AddListener([m = engine::Ref<MapController>(map)] {
            if (m) m->SetMarker();
        });
        map->SetMarkerBtn = set;
        engine::Button* remove = Button("RemoveMarkerButton", big->transform(), 21);
        remove->onClick.AddListener([m = engine::Ref<MapController>(map)] {
            if (m) m->RemoveMarker();
        });
        // A pulse that draws the eye to it.
        auto pulse = std::make_shared<engine::AnimationClip>("Pulse", 0.6f, false);
        // Swells to 1.15, dips to 0.95 and ends at 1 just as the clip's 0.6 seconds run out, so
        // the button is left at its normal size.
        pulse->Scale("", 0.f, {1, 1, 1}).Scale("", 0.2f, {1.15f, 1.15f, 1}).Scale("", 0.4f, {0.95f, 0.95f, 1}).Scale("", 0.6f, {1, 1, 1});
        remove->gameObject()->AddComponent<engine::Animation>()->clip = pulse;
        map->RemoveMarkerBtn = remove;
        remove->gameObject()->SetActive(false); // until a marker is set
        Button("ZoomInButton", big->transform(), 36)->onClick.AddListener([v = engine::Ref<engine::MiniMapView>(view)] {
            if (v) v->ZoomBy(v->ZoomStep);
        });
        // Zooming out divides by the step that zooming in multiplies by, so one undoes the other
        // within the zoom limits: a step of 1.25 gives 0.8 here.
        Button("ZoomOutButton", big->transform(), 36)->onClick.AddListener([v = engine::Ref<engine::MiniMapView>(view)] {
            if (v) v->ZoomBy(1.f / v->ZoomStep);
        });
        Button("CentreButton", big->transform())->onClick.AddListener([m = engine::Ref<MapController>(map)] {
            if (m) m->CentreMap();
        });

        GameObject* legend = Element("LegendPanel", big->transform());
        StyleImage(legend->AddComponent<engine::Image>(), look.Style("panel"));
        Caption(legend, "title", 26);
        // Caption centres the text in the panel, where the colour rows go. This moves it into a
        // strip along the top edge, 40 high and 8 below the border.
        if (Transform* label = legend->transform()->Find("Label")) {
            auto* rt = label->gameObject()->GetComponent<engine::RectTransform>();
            rt->anchorMin = {0, 1};
            rt->anchorMax = {1, 1};
            rt->pivot = {0.5f, 1};
            rt->anchoredPosition = {0, -8};
            rt->sizeDelta = {0, 40};
        }
        for (size_t i = 0; i < data.statusColors.size(); ++i) {
            // Rows go down in steps of 38 from 60, so the five colours sit at 60, 22, -16, -54 and
            // -92.
            const float y = 60.f - 38.f * static_cast<float>(i);
            engine::Image* swatch = Block("Swatch" + std::to_string(i), legend->transform(), {-110, y}, {34, 26},
                                          data.statusColors[i], "button");
            swatch->type = engine::Image::Type::Sliced;
            engine::RectTransform* row = engine::CreateUiObject(world, "Colour" + std::to_string(i), legend->transform(),
                                                                {25, y}, {200, 30});
            auto* text = row->gameObject()->AddComponent<engine::Text>();
            StyleText(text, look.Style("message"), TextAnchor::MiddleLeft);
            // LoadMapData makes sure there are as many captions as colours, so the index fits both
            // lists.
            text->text = data.legend[i];
            text->fontSize = 20;
            text->raycastTarget = false;
        }
        auto* slide = legend->AddComponent<UI_SlideIn>();
        slide->slideType = SlideType::FromRight;
        slide->smooth = 0.25f;
        legend->SetActive(false);
        map->LegendPanel = legend;
        // The large map starts closed, like its background; MapButton and CloseMapButton both go
        // through ToggleMap.
        big->SetActive(false);
    }
};

} // namespace

MapData LoadMapData(const DataFile& file) {
    const DataEntry root = file.root();
    const DataEntry m = root["map"];
    MapData d;
    d.scale = m["scale"].FloatAbove0();
    d.minZoom = m["minZoom"].FloatAbove0();
    d.maxZoom = m["maxZoom"].FloatAbove0();
    // Equal limits are accepted and hold the zoom at one value.
    if (d.maxZoom < d.minZoom) m["maxZoom"].Fail("expected a number not below minZoom");
    d.zoomStep = m["zoomStep"].FloatAbove0();
    d.cornerScale = m["cornerScale"].FloatAbove0();
    const DataEntry colours = m["statusColors"];
    const DataEntry legend = m["legend"];
    // The count is fixed because colours are picked by position: BigMap uses indexes 2 and 4
    // directly and takes others from MapController::ColorIndex.
    if (colours.size() != 5) colours.Fail("expected 5 colours: fresh, soiled, seeded, sprayed or ready, harvested");
    if (legend.size() != colours.size()) legend.Fail("expected one caption per status colour");
    for (size_t i = 0; i < colours.size(); ++i) {
        d.statusColors.push_back(colours[i].Colour());
        d.legend.push_back(legend[i].Text());
    }
    d.groundColor = m["groundColor"].Colour();
    d.roadColor = m["roadColor"].Colour();
    d.outsideColor = m["outsideColor"].Colour();
    d.backgroundColor = m["backgroundColor"].Colour();
    d.backgroundFadeRate = m["backgroundFadeRate"].Int();
    if (d.backgroundFadeRate < 1 || d.backgroundFadeRate > 1000) m["backgroundFadeRate"].Fail("expected a whole number from 1 to 1000");
    d.playerColor = m["playerColor"].Colour();
    d.harvesterColor = m["harvesterColor"].Colour();
    d.machineColor = m["machineColor"].Colour();
    d.shopColor = m["shopColor"].Colour();
    d.destinationColor = m["destinationColor"].Colour();
    d.playerIconSize = m["playerIconSize"].FloatAbove0();
    d.machineIconSize = m["machineIconSize"].FloatAbove0();
    d.shopIconSize = m["shopIconSize"].FloatAbove0();
    d.destinationIconSize = m["destinationIconSize"].FloatAbove0();
    const DataEntry shops = m["shops"];
    // The keys must match the names of the shops' game objects, since Items finds the shops by
    // them. A key without a shop does no harm.
    for (const std::string& name : shops.Keys()) d.shopCaptions[name] = shops[name].Text();
    // The places on screen are in a section of their own beside "map", not inside it.
    d.sheet = ReadUiSheet(root["interface"], kElements, kCaptioned);
    return d;
}

MapData LoadMapData() { return LoadMapData(DataFile("map.json")); }

// The lambda hands the controller back through a local captured by reference, so this relies on
// World::Build running it before it returns. Vehicles, machines, fields, shops and driving
// controls have to be in the world already, because the Builder looks them up once.
MapController* BuildFarmMap(engine::World& world, GameManager& gm, const FarmLayout& layout, const FarmLook& look,
                            const MapData& data) {
    MapController* map = nullptr;
    world.Build([&] { map = Builder(world, gm, layout, look, data).Build(); });
    return map;
}

} // namespace farm
