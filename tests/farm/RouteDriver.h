#pragma once
// Drives a vehicle through its own input axes, as a player's fingers would: straight stretches from
// one point to the next, aiming a little way ahead on the stretch as a driver keeps to a line.
#include <cmath>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/vehicle/VehicleController.h"

namespace farm::testing {

using engine::Vector3;

inline constexpr float kFrame = 0.02f;

// One stretch of a route: drive to `to` (x, z) forwards or backwards, at most `kmh`, until within
// `within` metres of it (or until `done` says so).
struct Leg {
    Vector3 to;
    bool reverse = false;
    float kmh = 15;
    float within = 4;
};

// Rows along Field1 at the working speed, each over two columns of field parts: down at x = 120, up
// at 140, down at 160, up at 180, across the top to 100, down, up at 80, and down at 60.
inline const std::vector<Leg>& Field1PloughRows() {
    static const std::vector<Leg> rows = {
        {{120, 0, 508}, false, 10, 2}, {{126, 0, 498}, false, 10, 3}, {{134, 0, 498}, false, 10, 3},
        {{140, 0, 508}, false, 10, 2}, {{140, 0, 612}, false, 10, 2}, {{146, 0, 622}, false, 10, 3},
        {{154, 0, 622}, false, 10, 3}, {{160, 0, 612}, false, 10, 2}, {{160, 0, 508}, false, 10, 2},
        {{166, 0, 498}, false, 10, 3}, {{174, 0, 498}, false, 10, 3}, {{180, 0, 508}, false, 10, 2},
        {{180, 0, 612}, false, 10, 2}, {{174, 0, 622}, false, 10, 3}, {{106, 0, 622}, false, 10, 3},
        {{100, 0, 612}, false, 10, 2}, {{100, 0, 508}, false, 10, 2}, {{94, 0, 498}, false, 10, 3},
        {{86, 0, 498}, false, 10, 3},  {{80, 0, 508}, false, 10, 2},  {{80, 0, 612}, false, 10, 2},
        {{74, 0, 622}, false, 10, 3},  {{66, 0, 622}, false, 10, 3},  {{60, 0, 612}, false, 10, 2},
        {{60, 0, 508}, false, 10, 2}};
    return rows;
}

class RouteDriver {
public:
    RouteDriver(engine::World& w, engine::VehicleController& v) : world(w), vehicle(v), from(Flat(v.transform()->position())) {}

    // Drives one leg; false when it took longer than `seconds`.
    template <class Done>
    bool Drive(const Leg& leg, Done done, double seconds = 120) {
        const int frames = static_cast<int>(seconds / kFrame);
        bool reached = false;
        for (int i = 0; i < frames && !reached; ++i) {
            if (done()) break;
            const Vector3 at = Flat(vehicle.transform()->position());
            if ((Flat(leg.to) - at).magnitude() < leg.within) {
                reached = true;
                break;
            }
            Steer(leg, at);
            world.Step(kFrame);
            if (i == frames - 1) return false;
        }
        from = Flat(leg.to);
        return true;
    }
    bool Drive(const Leg& leg, double seconds = 120) {
        return Drive(leg, [] { return false; }, seconds);
    }
    // Brakes to a standstill.
    void Stop() {
        engine::Input::SetAxis("Horizontal", 0);
        engine::Input::SetAxis("Vertical", 0);
        engine::Input::SetAxis("Brake", 1);
        for (int i = 0; i < 300 && (i < 2 || vehicle.speed > 0.3f); ++i) world.Step(kFrame);
        engine::Input::SetAxis("Brake", 0);
    }
    void Release() {
        for (const char* axis : {"Horizontal", "Vertical", "Brake"}) engine::Input::ClearAxis(axis);
    }

private:
    static Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }
    // Degrees from `from` to `to` about the up axis, positive to the right.
    static float SignedAngle(Vector3 a, Vector3 b) {
        const float cross = a.z * b.x - a.x * b.z;
        const float dot = a.x * b.x + a.z * b.z;
        return std::atan2(cross, dot) * engine::Mathf::Rad2Deg;
    }
    void Steer(const Leg& leg, Vector3 at) {
        // The point to aim at: 6 m on along the stretch from where the vehicle is beside it.
        const Vector3 line = Flat(leg.to) - from;
        const float length = line.magnitude();
        Vector3 aim = Flat(leg.to);
        if (length > 1e-3f) {
            const Vector3 dir = line / length;
            const float along = engine::Mathf::Clamp(Vector3::Dot(at - from, dir) + 6.f, 0.f, length);
            aim = from + dir * along;
        }
        Vector3 facing = Flat(vehicle.transform()->forward()).normalized();
        if (leg.reverse) facing = facing * -1.f;
        const float error = SignedAngle(facing, aim - at);
        // Backing up, the wheels turn the other way to bring the back round.
        float steer = engine::Mathf::Clamp(error / 20.f, -1.f, 1.f);
        if (leg.reverse) steer = -steer;
        float pedal = vehicle.speed < leg.kmh ? 1.f : 0.f;
        if (std::fabs(error) > 50 && vehicle.speed > 6) pedal = 0; // slow into a sharp turn
        engine::Input::SetAxis("Horizontal", steer);
        engine::Input::SetAxis("Vertical", leg.reverse ? -pedal : pedal);
        engine::Input::SetAxis("Brake", 0);
    }

    engine::World& world;
    engine::VehicleController& vehicle;
    Vector3 from; // where the current stretch starts
};

} // namespace farm::testing
