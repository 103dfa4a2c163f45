/*
 * Gives vehicle tests a world with input, a ground, a ready-made vehicle and a way to move
 * simulated time on. Each object is put together between BeginBuild and EndBuild, and a test can
 * still adjust the returned components before it first steps the world. Nothing here advances time
 * except Seconds, so a test decides itself how long a vehicle gets to settle.
 */
#pragma once
// A flat ground box and a four-wheeled vehicle on it, stepped at the fixed rate.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastVehicle.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/CleanProcessTest.h"

namespace vehicle_test {

using namespace engine;

class VehicleTest : public support::CleanProcessTest {
protected:
    World world;
    static constexpr float kStep = 0.02f;

    void SetUp() override {
        CleanProcessTest::SetUp();
        world.GetOrAddSystem<InputSystem>();
    }

    void Seconds(float s) { world.StepSeconds(s, kStep); }

    GameObject* Ground() {
        world.BeginBuild();
        GameObject* g = world.CreateGameObject("ground");
        // Half the box's height of 1 below zero, which puts the surface at y = 0.
        g->transform()->localPosition = {0, -0.5f, 0};
        g->AddComponent<BoxCollider>()->size = {1000, 1, 1000};
        world.EndBuild();
        return g;
    }

    // A 1.5 t tractor: wheels at the corners, front ones steering, all four driven.
    VehicleController* Tractor(const std::string& name = "tractor", Vector3 at = {0, 0.6f, 0}) {
        world.BeginBuild();
        GameObject* go = world.CreateGameObject(name);
        go->transform()->localPosition = at;
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass = 1500;
        // Lower than the middle of the box at 0.7, which makes the vehicle harder to tip over.
        rb->centerOfMass = {0, 0.2f, 0};
        auto* box = go->AddComponent<BoxCollider>();
        box->center = {0, 0.7f, 0};
        box->size = {2, 0.8f, 4};
        auto* vc = go->AddComponent<VehicleController>();
        const Vector3 corners[] = {{-0.9f, 0, 1.4f}, {0.9f, 0, 1.4f}, {-0.9f, 0, -1.4f}, {0.9f, 0, -1.4f}};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = world.CreateGameObject(name + "_wheel" + std::to_string(i));
            w->transform()->SetParent(go->transform(), false);
            w->transform()->localPosition = corners[i];
            VehicleWheel vw;
            vw.wheel = w->transform();
            vw.radius = 0.45f;
            // The first two corners lie at z = 1.4, the front, so wheels 0 and 1 steer while 2 and
            // 3 stay straight.
            vw.steer = i < 2 ? 1.f : 0.f;
            vc->wheels.push_back(vw);
        }
        world.EndBuild();
        return vc;
    }

    // Position along the world's z axis, which is the way forward for a vehicle that has not
    // turned.
    static float Z(VehicleController* v) { return v->transform()->position().z; }
};

} // namespace vehicle_test
