// One fixed step of a farm-sized scene (7 vehicles driving in circles, 200 static boxes, 400 trigger
// volumes on the ground) through our engine, beside the same world stepped with bare Bullet calls.
#include <benchmark/benchmark.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/detail/Bullet.h"
#include "platform/vehicle/VehicleController.h"

namespace {

using namespace engine;

// Compares the cost of a step through the engine with the cost in plain Bullet, and separately
// measures what unmoving colliders add. The constants and placement functions here feed both
// BuildEngineScene and RawScene, so the two worlds share one layout and the gap between their
// times reflects the engine's own work. A change to one scene's vehicles, inputs or colliders
// needs its counterpart in the other, or the comparison loses its meaning. Each benchmark steps
// its world for a while before timing, so start-up work stays out of the figures.
constexpr int kVehicles = 7;
constexpr int kBoxes = 200;
constexpr int kTriggers = 400;
constexpr float kStep = 0.02f;

// Where things stand: boxes on a ring outside the vehicles' circles, triggers as a carpet of
// field parts under them.
Vector3 VehicleStart(int i) { return {static_cast<float>(i) * 30.f - 90.f, 0.6f, 0.f}; }
// The angle step is about a 200th of a full turn, so the boxes go round once, with radii cycling
// from 150 to 174. Box 100 lands at about x -150, z 0.
Vector3 BoxAt(int i) {
    float a = static_cast<float>(i) * 0.0314159f * 1.0f;
    float r = 150.f + static_cast<float>(i % 5) * 6.f;
    return {std::cos(a) * r, 1.f, std::sin(a) * r};
}
// Forty columns and, for 400 triggers, ten rows, 5 units apart; a size of 4 leaves gaps of 1.
// Trigger 85 is column 5, row 2, so x -75, z -15.
Vector3 TriggerAt(int i) {
    int col = i % 40, row = i / 40;
    return {static_cast<float>(col) * 5.f - 100.f, 0.5f, static_cast<float>(row) * 5.f - 25.f};
}
const Vector3 kTriggerSize{4.f, 1.f, 4.f};
const Vector3 kBoxSize{2.f, 2.f, 2.f};
const Vector3 kChassisCenter{0, 0.7f, 0};
const Vector3 kChassisSize{2, 0.8f, 4};
// Front pair first: both scenes steer the wheels with index below 2, so the order matters.
const Vector3 kCorners[4] = {{-0.9f, 0, 1.4f}, {0.9f, 0, 1.4f}, {-0.9f, 0, -1.4f}, {0.9f, 0, -1.4f}};
constexpr float kMass = 1500, kRadius = 0.45f, kRest = 0.3f;

void BuildEngineScene(World& world) {
    world.BeginBuild();
    GameObject* ground = world.CreateGameObject("ground");
    // Half the ground's height of 1, which puts its top at y 0.
    ground->transform()->localPosition = {0, -0.5f, 0};
    ground->AddComponent<BoxCollider>()->size = {1000, 1, 1000};
    for (int i = 0; i < kBoxes; ++i) {
        GameObject* b = world.CreateGameObject("box");
        b->transform()->localPosition = BoxAt(i);
        b->AddComponent<BoxCollider>()->size = kBoxSize;
    }
    for (int i = 0; i < kTriggers; ++i) {
        GameObject* t = world.CreateGameObject("part");
        t->transform()->localPosition = TriggerAt(i);
        auto* c = t->AddComponent<BoxCollider>();
        c->size = kTriggerSize;
        c->isTrigger = true;
    }
    for (int v = 0; v < kVehicles; ++v) {
        GameObject* go = world.CreateGameObject("vehicle");
        go->transform()->localPosition = VehicleStart(v);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass = kMass;
        rb->centerOfMass = {0, 0.2f, 0};
        auto* box = go->AddComponent<BoxCollider>();
        box->center = kChassisCenter;
        box->size = kChassisSize;
        auto* vc = go->AddComponent<VehicleController>();
        vc->maxSpeed = 30;
        vc->suspensionRestLength = kRest;
        for (int i = 0; i < 4; ++i) {
            GameObject* w = world.CreateGameObject("wheel");
            w->transform()->SetParent(go->transform(), false);
            w->transform()->localPosition = kCorners[i];
            VehicleWheel vw;
            vw.wheel = w->transform();
            vw.radius = kRadius;
            vw.steer = i < 2 ? 1.f : 0.f;
            vc->wheels.push_back(vw);
        }
    }
    world.EndBuild();
}

void BM_PhysicsSceneStep(benchmark::State& state) {
    Debug::SetQuiet(true);
    // Input is set through static calls and outlives the world, so it is reset here and again at
    // the end to keep the held axes out of other benchmarks.
    Input::Reset();
    Input::SetAxis("Vertical", 1);
    // The same 0.4 appears in RawScene::Step as a share of 35 degrees; both vehicles should be
    // steered alike.
    Input::SetAxis("Horizontal", 0.4f);
    World world;
    BuildEngineScene(world);
    world.StepFrames(100, kStep); // up to speed, pairs formed
    for (auto _ : state) world.Step(kStep);
    auto s = world.GetSystem<PhysicsWorld>()->stats();
    state.counters["pairs"] = s.overlappingPairs;
    state.counters["colliders"] = s.colliders;
    Input::Reset();
}
BENCHMARK(BM_PhysicsSceneStep)->Unit(benchmark::kMicrosecond);

// ---- the same world with bare Bullet calls

struct RawRaycaster final : btVehicleRaycaster {
    // Not owned; RawScene fills in both pointers before the vehicle uses the raycaster.
    btDynamicsWorld* world;
    const btRigidBody* self;
    struct Cb final : btCollisionWorld::ClosestRayResultCallback {
        const btRigidBody* self;
        Cb(const btVector3& a, const btVector3& b, const btRigidBody* s) : ClosestRayResultCallback(a, b), self(s) {}
        // Replaces Bullet's usual group filter. The ray starts within its own chassis's reach and
        // passes through the trigger carpet, so both are skipped; otherwise the wheels would rest
        // on them instead of on the ground.
        bool needsCollision(btBroadphaseProxy* p) const override {
            auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
            return o != self && o->hasContactResponse();
        }
    };
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& r) override {
        Cb cb(from, to, self);
        world->rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        r.m_hitPointInWorld = cb.m_hitPointWorld;
        r.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        r.m_distFraction = cb.m_closestHitFraction;
        auto* body = const_cast<btRigidBody*>(btRigidBody::upcast(cb.m_collisionObject));
        // The vehicle reads a null result as a wheel in the air. The static objects here are not
        // rigid bodies, so upcast gives null for them, and Bullet's fixed body is returned to keep
        // the hit.
        return body ? body : &btTypedConstraint::getFixedBody();
    }
};

struct RawScene {
    // Declaration order matters: the world refers to the members above it, and members are
    // destroyed in reverse. The vehicles therefore go before their raycasters and bodies, and the
    // bodies before their shapes.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // These vectors own what Bullet holds only by raw pointer. Moving a unique_ptr into them
    // leaves the object where it is, so pointers handed out earlier stay valid.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> chassis;
    std::vector<std::unique_ptr<RawRaycaster>> rays;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    btRaycastVehicle::btVehicleTuning tuning;

    void AddStatic(Vector3 pos, Vector3 size, bool trigger) {
        // Bullet boxes take half extents, so the 1000-wide ground becomes 500.
        shapes.push_back(std::make_unique<btBoxShape>(bt::To(size * 0.5f)));
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shapes.back().get());
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt::To(pos)));
        // Triggers still form overlapping pairs but push nothing.
        if (trigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Together with setForceUpdateAllAabbs(false), sleeping objects keep their bounds instead
        // of having them recomputed each step; that spares 601 objects here.
        o->setActivationState(ISLAND_SLEEPING);
        // The mask leaves out the static group, so static objects never pair with each other.
        world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        statics.push_back(std::move(o));
    }

    RawScene() {
        world.setForceUpdateAllAabbs(false);
        world.setGravity(btVector3(0, -9.81f, 0));
        AddStatic({0, -0.5f, 0}, {1000, 1, 1000}, false);
        for (int i = 0; i < kBoxes; ++i) AddStatic(BoxAt(i), kBoxSize, false);
        for (int i = 0; i < kTriggers; ++i) AddStatic(TriggerAt(i), kTriggerSize, true);
        const btVector3 com(0, 0.2f, 0);
        for (int v = 0; v < kVehicles; ++v) {
            auto box = std::make_unique<btBoxShape>(bt::To(kChassisSize * 0.5f));
            auto compound = std::make_unique<btCompoundShape>();
            // Bullet puts a body's origin at its centre of mass, so shapes and wheels shift by
            // -com and the start pose by +com. The chassis centre at 0.7 becomes 0.5 in the body;
            // a body starting at 0.6 + 0.2 = 0.8 puts it at 1.3, the same as 0.6 + 0.7.
            compound->addChildShape(btTransform(btQuaternion::getIdentity(), bt::To(kChassisCenter) - com), box.get());
            btVector3 inertia;
            // Needs the child shape in place, since the inertia comes from the compound's bounds.
            compound->calculateLocalInertia(kMass, inertia);
            // With no motion state, Bullet takes the start pose from m_startWorldTransform, set
            // next.
            btRigidBody::btRigidBodyConstructionInfo ci(kMass, nullptr, compound.get(), inertia);
            ci.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), bt::To(VehicleStart(v)) + com);
            auto body = std::make_unique<btRigidBody>(ci);
            body->setSleepingThresholds(0.05f, 0.05f);
            // Bullet scales spin by (1 - damping) to the power of the step time, so this value
            // gives a decay of exp(-0.05 t), whatever the step length.
            body->setDamping(0, 1.f - std::exp(-0.05f));
            world.addRigidBody(body.get());
            auto ray = std::make_unique<RawRaycaster>();
            ray->world = &world;
            ray->self = body.get();
            auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), ray.get());
            // Axis indices for right, up and forward: x, y and z.
            vehicle->setCoordinateSystem(0, 1, 2);
            for (int i = 0; i < 4; ++i) {
                // The suspension hangs down from its mount, so the mount sits one rest length
                // above the wheel corner: 0 + 0.3 - 0.2 = 0.1 in body space.
                btWheelInfo& w = vehicle->addWheel(bt::To(kCorners[i] + Vector3{0, kRest, 0}) - com, btVector3(0, -1, 0),
                                                   btVector3(-1, 0, 0), kRest, kRadius, tuning, i < 2);
                w.m_suspensionStiffness = 30;
                w.m_wheelsDampingCompression = 2.4f;
                w.m_wheelsDampingRelaxation = 3;
                w.m_frictionSlip = 2;
                w.m_rollInfluence = 0.1f;
                w.m_maxSuspensionForce = 1e9f;
                // This field is in centimetres: 0.3 becomes 30, letting the wheel travel its whole
                // rest length.
                w.m_maxSuspensionTravelCm = kRest * 100.f;
            }
            // As an action, the vehicle is updated inside each stepSimulation call.
            world.addAction(vehicle.get());
            shapes.push_back(std::move(box));
            shapes.push_back(std::move(compound));
            chassis.push_back(std::move(body));
            rays.push_back(std::move(ray));
            vehicles.push_back(std::move(vehicle));
        }
    }
    // The world is destroyed after the vectors, so everything is taken out of it first; its own
    // destructor would otherwise touch freed objects.
    ~RawScene() {
        for (auto& v : vehicles) world.removeAction(v.get());
        for (auto& b : chassis) world.removeRigidBody(b.get());
        for (auto& o : statics) world.removeCollisionObject(o.get());
    }

    // The driving inputs a vehicle controller would give: drive up to 30 km/h, steer, roll.
    void Step() {
        for (auto& v : vehicles) {
            float kmh = std::fabs(v->getCurrentSpeedKmHour());
            // Full force is 9800 / 0.45, about 21778, and fades over the last 1.2 km/h: at 29.4
            // km/h half of it is left, at 30 none.
            float drive = kmh < 30.f ? 700.f * 4.f * 3.5f / kRadius * std::clamp((30.f - kmh) / 1.2f, 0.f, 1.f) : 0.f;
            for (int i = 0; i < 4; ++i) {
                v->applyEngineForce(drive / 4.f, i);
                // Bullet treats the brake as an impulse per step, hence the factor kStep. Rolling
                // resistance is thus about 1.1 per wheel, and applies only while there is no
                // drive.
                v->setBrake(drive > 0 ? 0.f : kMass * 9.81f * 0.015f / 4.f * kStep, i);
                v->setSteeringValue(i < 2 ? 0.4f * 35.f * SIMD_RADS_PER_DEG : 0.f, i);
            }
        }
        // Zero substeps makes Bullet take exactly one step of the given length, with no leftover
        // time carried over.
        world.stepSimulation(kStep, 0, kStep);
        // Wheel poses for drawing, as the engine hands them to the wheel visuals.
        for (auto& v : vehicles)
            for (int i = 0; i < v->getNumWheels(); ++i) v->updateWheelTransform(i, false);
    }
};

void BM_RawBulletStep(benchmark::State& state) {
    RawScene scene;
    for (int i = 0; i < 100; ++i) scene.Step();
    for (auto _ : state) scene.Step();
}
BENCHMARK(BM_RawBulletStep)->Unit(benchmark::kMicrosecond);

// ---- what standing static colliders cost a step

// Balls rolling on a ground with a gate swinging on its post, beside `range(0)` static crates a
// farmyard holds (a third of them hung under sheds) that nothing moves. Against the same world
// with no crates, so the crates' share of a step shows as a ratio. Set TF_BENCH_ITERATIONS for a
// fixed count (callgrind: --toggle-collect='*MeasuredStatics*').
__attribute__((noinline)) void MeasuredStatics(benchmark::State& state, World& world) {
    // Found by name, so it must match the object created in BM_PhysicsStepStatics. The lookup
    // stays outside the timed loop.
    Transform* hinge = world.Find("hinge")->transform();
    float angle = 0;
    for (auto _ : state) {
        // Wraps from 89 back to 0, so the gate moves on every step and is the one static collider
        // that has to be followed.
        angle = std::fmod(angle + 1.f, 90.f);
        hinge->localRotation = Quaternion::Euler(0, angle, 0);
        world.Step(kStep);
    }
}

void BM_PhysicsStepStatics(benchmark::State& state) {
    Debug::SetQuiet(true);
    World world;
    world.BeginBuild();
    GameObject* ground = world.CreateGameObject("ground");
    ground->transform()->localPosition = {0, -0.5f, 0};
    ground->AddComponent<BoxCollider>()->size = {1000, 1, 1000};
    Transform* hinge = world.CreateGameObject("hinge")->transform();
    GameObject* gate = world.CreateGameObject("gate");
    gate->transform()->SetParent(hinge, false);
    // Half the gate's width of 4, so one edge lies on the hinge and the gate turns about it.
    gate->transform()->localPosition = {2, 1, 0};
    gate->AddComponent<BoxCollider>()->size = {4, 2, 0.2f};
    for (int i = 0; i < 12; ++i) {
        GameObject* ball = world.CreateGameObject("ball");
        ball->transform()->localPosition = {static_cast<float>(i % 4) * 3.f - 4.f, 0.5f, static_cast<float>(i / 4) * 3.f - 9.f};
        ball->AddComponent<SphereCollider>()->radius = 0.5f;
        ball->AddComponent<Rigidbody>()->velocity = {0.5f, 0, 1.f};
    }
    const int crates = static_cast<int>(state.range(0));
    Transform* shed = nullptr;
    for (int i = 0; i < crates; ++i) {
        // True for crate 0 as well, so a shed exists before any crate is hung under one.
        if (i % 30 == 0) {
            shed = world.CreateGameObject("shed")->transform();
            shed->localPosition = {static_cast<float>(i / 30) * 40.f - 400.f, 0, 300};
        }
        GameObject* crate = world.CreateGameObject("crate");
        Vector3 at{static_cast<float>(i % 40) * 20.f - 400.f, 0.5f, static_cast<float>(i / 40) * 20.f - 450.f};
        if (i % 3 == 0) {
            crate->transform()->SetParent(shed, false);
            // Overrides the grid place with one relative to the shed: crate 33 is 3.6 along shed
            // 1, which stands at x -360, so it ends at x -356.4.
            at = {static_cast<float>(i % 30) * 1.2f, 0.5f, 0};
        }
        crate->transform()->localPosition = at;
        auto* box = crate->AddComponent<BoxCollider>();
        box->size = {1, 1, 1};
        // Odd crates are triggers, so both solid and trigger colliders are in the mix.
        box->isTrigger = i % 2 == 1;
    }
    world.EndBuild();
    // Lets the first handling of the new colliders pass before timing starts.
    world.StepFrames(50, kStep);
    MeasuredStatics(state, world);
    state.counters["colliders"] = world.GetSystem<PhysicsWorld>()->stats().colliders;
}
BENCHMARK(BM_PhysicsStepStatics)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond)->Apply([](benchmark::internal::Benchmark* b) {
    // If the variable is unset, zero or not a number, the library picks the iteration count
    // itself.
    if (const char* n = std::getenv("TF_BENCH_ITERATIONS"); n && std::atoi(n) > 0) b->Iterations(std::atoi(n));
});

} // namespace
