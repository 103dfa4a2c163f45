#pragma once
// Low-poly sports cars whose colourable parts are separate renderers: "Body" (paint), "Glass",
// "Brake Light" and one "Rim" per wheel each draw with a material of their own, so recolouring one
// part is setting one material's colour; "Trim" (bumpers, grille, lamps, skirts) keeps the shared
// vertex-coloured material. The part meshes are white where the material's colour should show.
// +z is the front, y = 0 the ground; wheels are children "Wheel FL", "Wheel FR", "Wheel RL",
// "Wheel RR" so a vehicle controller can spin and steer them.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"

namespace engine {

class World;

enum class CarModel { Coupe, Roadster, Muscle, Hatch };

// The materials one car is drawn with; the race car and its garage model share one set.
struct CarMaterials {
    MaterialPtr body, rim, glass, brake;
    // White paint and rims, half-clear glass, red brake lamps.
    static CarMaterials Make(const std::string& carName);
};

// Where the cabin is, for seating a driver (car space, metres).
struct CarCabin {
    float beltLine = 0.66f;             // top of the lower body, where the glass starts
    float roofTop = 1.16f;              // top of the glass
    float front = 0.45f, rear = -1.35f; // z of the cabin's foot
    float width = 1.9f;
};

struct SportsCars {
    static constexpr int kModels = 4;
    static CarModel ModelOf(int index); // index modulo kModels
    static const char* ModelName(CarModel m);
    // The wheel radius of a model (its wheels' visual and suspension size).
    static float WheelRadius(CarModel m);
    static CarCabin Cabin(CarModel m);
    static GameObject* Build(World& world, CarModel model, const CarMaterials& materials, const std::string& name);
};

} // namespace engine
