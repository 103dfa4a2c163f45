#pragma once
// Low-poly models of the farm: vehicles, towed machines, buildings, fences, trees and crop plants.
// Mesh functions return one vertex-coloured mesh; object functions build a small hierarchy (wheels
// as their own children so vehicle code can spin and steer them). +z is the model's front, y = 0
// the ground.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Mesh.h"
#include "platform/render/Material.h"

namespace engine {

class World;

struct VehicleStyle {
    Color body = {0.80f, 0.12f, 0.10f, 1};    // bonnet, tank, hopper
    Color trim = {0.95f, 0.95f, 0.92f, 1};    // roof, stripes
    Color chassis = {0.16f, 0.16f, 0.17f, 1};
    Color rim = {0.95f, 0.78f, 0.15f, 1};
    Color tyre = {0.10f, 0.10f, 0.10f, 1};
    Color glass = {0.55f, 0.72f, 0.80f, 1};
};

// Distinct looks for the six tractors and the harvester.
VehicleStyle TractorStyle(int index);
VehicleStyle HarvesterStyle();

enum class CropKind { Sprout, Corn, Sunflower, Cotton, Sugarcane, Rice, Wheat };
enum class TreeKind { Pine, Round };
enum class MachineKind { Plough, Seeder, Sprayer, Trolley };

struct Models {
    // The white, vertex-coloured material every model uses.
    static MaterialPtr SharedMaterial();

    // Along the x axis, centred on the origin.
    static MeshPtr Wheel(float radius, float width, Color tyre, Color rim);
    static MeshPtr TractorBody(const VehicleStyle& s);
    static MeshPtr HarvesterBody(const VehicleStyle& s);
    static MeshPtr Machine(MachineKind kind, const VehicleStyle& s);
    static MeshPtr Barn(Color walls = {0.70f, 0.14f, 0.11f, 1}, Color roof = {0.28f, 0.28f, 0.30f, 1});
    static MeshPtr Shop(Color walls = {0.93f, 0.88f, 0.74f, 1}, Color awning = {0.15f, 0.50f, 0.80f, 1});
    static MeshPtr Shed(Color walls = {0.62f, 0.64f, 0.66f, 1}, Color roof = {0.42f, 0.45f, 0.48f, 1});
    // A run of posts every 2 m with two rails, along +z from the origin.
    static MeshPtr Fence(float length, Color wood = {0.55f, 0.40f, 0.25f, 1});
    static MeshPtr Tree(TreeKind kind, float height = 6.f, Color leaves = {0.20f, 0.48f, 0.20f, 1});
    // A single plant about `height` tall, for instancing by the thousand (a few triangles), and
    // its one-triangle stand-in for distant fields. Draw both with CropMaterial().
    static MeshPtr CropPlant(CropKind kind, float height = 1.f);
    static MeshPtr CropPlantFar(CropKind kind, float height = 1.f);
    static MaterialPtr CropMaterial();

    // An object with a MeshFilter and MeshRenderer (shared material when `material` is null).
    static GameObject* Spawn(World& world, const std::string& name, MeshPtr mesh, MaterialPtr material = nullptr,
                             Transform* parent = nullptr);
    // Root "name" with children "Body", "Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR" and an empty
    // "Hitch" at the back.
    static GameObject* Tractor(World& world, const VehicleStyle& s, const std::string& name = "Tractor");
    static GameObject* Harvester(World& world, const VehicleStyle& s, const std::string& name = "Harvester");
    // Root with "Body", its wheels ("Wheel L", "Wheel R") and an empty "Hitch" at the front.
    static GameObject* TowedMachine(World& world, MachineKind kind, const VehicleStyle& s, const std::string& name);
};

} // namespace engine
