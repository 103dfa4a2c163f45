#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Watched.h"

namespace engine {

// Position, rotation and scale relative to the parent; world values are derived on demand.
class Transform final : public Component {
    void Changed() {
        ++changeCount_;
        if (watched_ && !queued_) Queue();
    }
    void Queue();

public:
    // Assigning any of these (directly or through the setters below) counts as a change.
    Watched<Vector3, Transform, &Transform::Changed> localPosition{this};
    Watched<Quaternion, Transform, &Transform::Changed> localRotation{this};
    Watched<Vector3, Transform, &Transform::Changed> localScale{this, Vector3::one()};

    // Moves on whenever this transform's local position, rotation, scale or parent changes. A
    // child's world pose also depends on its parents: compare theirs too.
    std::uint32_t changeCount() const { return changeCount_; }
    // A watched transform queues itself in its world's moved list once when it changes, until a
    // system takes the list (World::TakeMovedTransforms): mirrors of poses react to what moved
    // instead of looking at everything.
    bool watched() const { return watched_; }
    void SetWatched(bool on) { watched_ = on; }

    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // A child by name, or a path of names separated by '/'; inactive children included.
    Transform* Find(const std::string& path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform* other) const;

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 localEulerAngles() const { return localRotation.value().eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { localRotation = Quaternion::Euler(e); }
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    void Translate(Vector3 d, bool worldSpace = false);
    void Rotate(Vector3 eulerDeg, bool worldSpace = false);
    void LookAt(Vector3 target, Vector3 up = Vector3::up());
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }
    Matrix4x4 localToWorldMatrix() const;

private:
    friend class GameObject;
    friend class World;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    std::uint32_t changeCount_ = 0;
    bool watched_ = false;
    bool queued_ = false; // in the world's moved list
};

} // namespace engine
