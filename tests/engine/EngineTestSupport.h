/*
 * Turns engine callbacks into lines of text that a test can compare with an expected list.
 * Recorder and FrameProbe append to the one Log they are given, so component hooks and world hooks
 * end up in a single list in the order they ran. Debug output is collected apart from it, in the
 * fixture's `lines`. A test typically builds objects with Make and Rec, steps the world, then
 * checks the log.
 */
#pragma once
// Shared fixture for engine tests: a world per test, a component that logs every hook it receives,
// a frame probe system, captured log lines and readable printing of math types.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace engine {
// These overloads sit in namespace engine because GoogleTest finds PrintTo through the argument's
// own namespace.
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const Quaternion& q, std::ostream* os) {
    *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) {
    *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
} // namespace engine

namespace enginetest {
using namespace engine;

using Log = std::vector<std::string>;

inline bool Near(Vector3 a, Vector3 b, float eps = 1e-4f) { return (a - b).magnitude() <= eps; }
// Same rotation, either sign.
inline bool SameRotation(Quaternion a, Quaternion b, float eps = 1e-4f) {
    // The dot product is the cosine of half the angle between the two, so the default eps accepts
    // rotations up to about 1.6 degrees apart.
    return std::fabs(Quaternion::Dot(a.normalized(), b.normalized())) >= 1.f - eps;
}
#define EXPECT_VEC_NEAR(a, b) EXPECT_PRED2([](Vector3 x, Vector3 y) { return Near(x, y); }, a, b)
#define EXPECT_ROT_EQ(a, b) EXPECT_PRED2([](Quaternion x, Quaternion y) { return SameRotation(x, y); }, a, b)

inline long Count(const Log& log, const std::string& line) {
    long n = 0;
    for (auto& l : log) n += l == line;
    return n;
}
// Position of the first matching line, or -1.
inline long IndexOf(const Log& log, const std::string& line) {
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i] == line) return static_cast<long>(i);
    // -1 is below any real position, so a missing line passes a "comes before" check; test for its
    // presence as well.
    return -1;
}

// Writes "id:Hook" for every lifecycle hook.
class Recorder : public Component {
public:
    // The log is borrowed and must outlive the component, whose OnDestroy still writes to it.
    Recorder(Log* log, std::string id) : log_(log), id_(std::move(id)) {}
    void Note(const std::string& what) { log_->push_back(id_ + ":" + what); }
    const std::string& id() const { return id_; }

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

protected:
    Log* log_;
    std::string id_;
};

// Writes "frame:<hook>" for each world hook a subsystem gets.
class FrameProbe final : public WorldSystem {
public:
    explicit FrameProbe(Log* log) : log_(log) {}
    void OnFrameBegin() override { log_->push_back("frame:Begin"); }
    void OnFixedStep(float) override { log_->push_back("frame:FixedStep"); }
    void OnRender() override { log_->push_back("frame:Render"); }
    void OnFrameEnd() override { log_->push_back("frame:End"); }
    void OnSceneUnload() override { log_->push_back("frame:SceneUnload"); }

private:
    Log* log_;
};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    // Runs before the members are destroyed, so nothing logged while the world ends can reach
    // `lines` through the captured `this`.
    void TearDown() override { Debug::SetSink({}); }

    GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
        GameObject* go = world.CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent->transform(), false);
        return go;
    }
    template <class T = Recorder>
    T* Rec(GameObject* go, const std::string& id) {
        // Outside a Build, Awake and OnEnable have run by the time this returns; fields set on the
        // result come too late for them.
        return go->AddComponent<T>(&log, id);
    }
    bool Logged(const std::string& fragment) const {
        for (auto& l : lines)
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    }

    // Declared before `world` and so destroyed after it, which keeps the log valid for the last
    // OnDestroy hooks.
    Log log;
    std::vector<std::string> lines; // debug log output
    World world;
};

} // namespace enginetest
