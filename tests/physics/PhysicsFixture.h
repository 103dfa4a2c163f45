/*
 * Gives the physics tests a fresh world, a helper that builds box objects and a component that
 * logs physics messages as text. A test places its boxes, advances time with Steps and then reads
 * the logs through Rec. Messages arrive while the world is stepped, so a log says nothing about a
 * change until a step has followed it.
 */
#pragma once
// Small scenes for physics tests: a world stepped at the fixed rate and an event recorder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/CleanProcessTest.h"

namespace physics_test {

using namespace engine;

// Records every physics message its object receives, with the other side's name.
class Recorder : public Component {
public:
    std::vector<std::string> log;
    // Holds a copy of each enter message only; stay and exit leave just a line in the log.
    std::vector<Collision> collisions;
    int Count(const std::string& kind) const {
        int n = 0;
        // Matches at the start of the entry and includes the colon, so "TriggerEnter" counts
        // "TriggerEnter:zone" but "Trigger" counts nothing.
        for (auto& l : log)
            if (l.rfind(kind + ":", 0) == 0) ++n;
        return n;
    }
    void OnTriggerEnter(Collider* o) override { log.push_back("TriggerEnter:" + o->gameObject()->name); }
    void OnTriggerStay(Collider* o) override { log.push_back("TriggerStay:" + o->gameObject()->name); }
    void OnTriggerExit(Collider* o) override { log.push_back("TriggerExit:" + o->gameObject()->name); }
    void OnCollisionEnter(const Collision& c) override {
        log.push_back("CollisionEnter:" + c.gameObject->name);
        collisions.push_back(c);
    }
    void OnCollisionStay(const Collision& c) override { log.push_back("CollisionStay:" + c.gameObject->name); }
    void OnCollisionExit(const Collision& c) override { log.push_back("CollisionExit:" + c.gameObject->name); }
};

enum class Motion { Static, Kinematic, Dynamic };

class PhysicsTest : public support::CleanProcessTest {
protected:
    World world;
    static constexpr float kStep = 0.02f;


    void Steps(int n) { world.StepFrames(n, kStep); }

    // Built the way scene builders do: fields are set before the components wake.
    GameObject* Box(const std::string& name, Vector3 pos, Vector3 size, Motion motion, bool trigger = false,
                    bool record = true) {
        world.BeginBuild();
        GameObject* go = world.CreateGameObject(name);
        go->transform()->localPosition = pos;
        auto* box = go->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        // A static box is one without a Rigidbody, so Body has nothing to find on it; the other
        // two kinds differ only in isKinematic.
        if (motion != Motion::Static) {
            auto* rb = go->AddComponent<Rigidbody>();
            rb->isKinematic = motion == Motion::Kinematic;
        }
        if (record) go->AddComponent<Recorder>();
        world.EndBuild();
        return go;
    }

    static Recorder* Rec(GameObject* go) { return go->GetComponent<Recorder>(); }
    static Rigidbody* Body(GameObject* go) { return go->GetComponent<Rigidbody>(); }
};

} // namespace physics_test
