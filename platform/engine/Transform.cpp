/*
 * Maintains the parent and child links of scene objects and converts between local and world
 * space. Only the local position, rotation and scale are stored; world values are worked out on
 * request by climbing the parent chain, so moving a parent carries its whole subtree along.
 * Changes to parent or sibling order raise the world's hierarchyVersion_, and SetParent also
 * brings the object's active state into line with its new parent.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <sstream>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace engine {

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf counts a transform as its own child. Refusing such parents keeps the chain free of
    // loops, without which root and the world-space getters would never finish.
    if (parent && (parent == this || parent->IsChildOf(this))) {
        Debug::LogError("cannot parent '" + gameObject()->name + "' under its own child");
        return;
    }
    ++gameObject()->world().hierarchyVersion_;
    Changed();
    // The world pose has to be read before parent_ changes, since these getters go through the
    // current parent.
    Vector3 pos = position();
    Quaternion rot = rotation();
    Vector3 scale = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        // Divides out the new parent's scale: world scale 6 under a parent of 2 becomes local 3.
        // An axis where the parent's scale is zero takes the world value, avoiding a division by
        // zero.
        localScale = Vector3{ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                             ps.z != 0 ? scale.z / ps.z : scale.z};
    }
    GameObject* go = gameObject();
    bool parentActive = parent_ ? parent_->gameObject()->activeInHierarchy() : true;
    // An object is active only if its parent is and its own flag is set. Trees are switched only
    // when that result differs from before, so moving between two active parents triggers neither
    // call.
    bool now = parentActive && go->activeSelf();
    if (now != go->activeInHierarchy()) {
        if (now) {
            go->RefreshActive(parentActive);
            go->world().ActivateTree(go);
        } else {
            go->world().DeactivateTree(go);
        }
    }
}

// Does not test queued_ itself: a second call while already queued adds a second entry.
void Transform::Queue() {
    queued_ = true;
    gameObject()->world().movedTransforms_.emplace_back(this);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Descends one level per name between slashes, so "Barn/Door" looks for Door under the direct
// child Barn. The first child with a matching name is taken with no backtracking, even if a later
// namesake holds the rest of the path. An empty path gives null.
Transform* Transform::Find(const std::string& path) const {
    const Transform* at = this;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject()->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    ++gameObject()->world().hierarchyVersion_;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // Clamped after the removal, when the list is one shorter: with three siblings, index 3
    // becomes 2, the last place. SetAsLastSibling relies on this.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(Vector3 p) { localPosition = parent_ ? parent_->InverseTransformPoint(p) : p; }

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }

void Transform::SetRotation(Quaternion q) {
    localRotation = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q.normalized();
}

// Multiplies scales axis by axis and ignores rotation, so it is only approximate when a rotated
// child sits under an unevenly scaled parent.
Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale) : localScale;
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    // Scale, then rotation, then offset; InverseTransformPoint undoes them in the opposite order,
    // outermost parent first.
    Vector3 local = localPosition + localRotation * Vector3::Scale(localScale, p);
    return parent_ ? parent_->TransformPoint(local) : local;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    Vector3 v = Quaternion::Inverse(localRotation) * (inParent - localPosition);
    const Vector3& s = localScale;
    // A zero scale has no inverse, so that axis gives 0. Otherwise, with offset 1 and scale 2, a
    // parent-space 5 gives (5 - 1) / 2 = 2.
    return {s.x != 0 ? v.x / s.x : 0.f, s.y != 0 ? v.y / s.y : 0.f, s.z != 0 ? v.z / s.z : 0.f};
}

void Transform::Translate(Vector3 d, bool worldSpace) {
    SetPosition(position() + (worldSpace ? d : TransformDirection(d)));
}

void Transform::Rotate(Vector3 e, bool worldSpace) {
    Quaternion q = Quaternion::Euler(e);
    if (worldSpace)
        SetRotation(q * rotation());
    else
        localRotation = (localRotation.value() * q).normalized();
}

void Transform::LookAt(Vector3 target, Vector3 up) {
    Vector3 d = target - position();
    // A target within about a millionth of a unit gives no usable direction, so the rotation is
    // kept.
    if (d.sqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(d, up));
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition, localRotation, localScale);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

} // namespace engine
