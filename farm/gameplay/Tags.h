#pragma once
// Object tags the farm's components compare and its scene builders set, defined once. Several are
// the design's own spellings and stay as they are ("fieldEnterance", "Harvestor", "HarviCenter").
#include <string>

namespace farm::tags {

inline const std::string FieldEntrance = "fieldEnterance"; // a field's root: its entrance trigger
inline const std::string FieldPart = "fieldpart";          // one patch of a field a machine works
inline const std::string Crop = "crop";                    // one plant standing in a field
inline const std::string Machine = "Machine";              // a machine a tractor can hitch
inline const std::string Tractor = "Player";               // every drivable tractor
inline const std::string Harvester = "Harvestor";
inline const std::string HarvesterCenter = "HarviCenter";  // the point the selling sides sense
inline const std::string HarvesterPipe = "HarviPipe";      // the harvester's unloading pipe
inline const std::string Shop = "Shop";
inline const std::string SellingPoint = "SellingPoint";
inline const std::string SeedStorage = "SeedStorage";
inline const std::string MachineShop = "MachineShop";
inline const std::string Road = "Road";
inline const std::string Terrain = "Terrain";
inline const std::string Plant = "Plant";       // a seedling a farm worker's hand can take
inline const std::string Untagged = "Untagged"; // taken: no other hand can take it

} // namespace farm::tags
