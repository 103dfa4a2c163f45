// Collider shapes: built from a collider's description, placed in a body's compound or as objects of their own.
#include "platform/physics/detail/PhysicsImpl.h"

namespace engine {

// Makes a shape from the collider's description and world scale, or logs and returns null for
// values Bullet cannot work with. The scale loses its sign, so mirrored objects get unmirrored
// shapes. needConvex matters only to meshes.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::BuildShape(ColliderRec& r, bool needConvex) {
    const ColliderShape& d = r.desc;
    Vector3 s = Abs(r.scale);
    auto bad = [&](const std::string& why) -> std::unique_ptr<btCollisionShape> {
        Debug::LogError("physics: collider on '" + r.col->gameObject()->name + "' " + why);
        return nullptr;
    };
    if (!Finite(s) || !Finite(d.center)) return bad("has a non-finite scale or center");
    switch (d.kind) {
    case ColliderShape::Kind::Box: {
        if (!Finite(d.size)) return bad("has a non-finite size");
        // Half extents with a floor, so a flat box keeps some thickness: size (2,0,4) at scale
        // (1,1,0.5) gives (1, kTinyExtent, 1).
        Vector3 h = Vector3::Max(Abs(Vector3::Scale(d.size, s)) * 0.5f, Vector3{kTinyExtent, kTinyExtent, kTinyExtent});
        return std::make_unique<btBoxShape>(To(h));
    }
    case ColliderShape::Kind::Sphere: {
        if (!std::isfinite(d.radius)) return bad("has a non-finite radius");
        // A sphere cannot be stretched, so the largest axis wins: radius 0.5 at scale (1,3,2)
        // becomes 1.5.
        float r0 = std::max(std::fabs(d.radius) * std::max({s.x, s.y, s.z}), kTinyExtent);
        return std::make_unique<btSphereShape>(r0);
    }
    case ColliderShape::Kind::Capsule: {
        if (!std::isfinite(d.radius) || !std::isfinite(d.height)) return bad("has a non-finite radius or height");
        int axis = std::clamp(d.direction, 0, 2);
        float along = s[axis];
        float across = axis == 0 ? std::max(s.y, s.z) : (axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
        float radius = std::max(std::fabs(d.radius) * across, kTinyExtent);
        // Height includes both round caps, while Bullet takes the straight part alone. Radius 0.5
        // and height 2 leave 1; height 0.5 would give -0.5 and is cut to 0, which is a sphere.
        float cylinder = std::max(std::fabs(d.height) * along - 2.f * radius, 0.f);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
    case ColliderShape::Kind::Mesh: return BuildMesh(r, needConvex || d.convex);
    }
    return nullptr;
}

// Checks the whole mesh before copying it, as Bullet follows indices without testing them. The
// copy goes to r.mesh because a triangle shape reads its vertices from there for as long as it
// exists.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::BuildMesh(ColliderRec& r, bool convex) {
    auto* mc = r.col;
    const Mesh* m = r.desc.mesh;
    auto fail = [&](const std::string& why) -> std::unique_ptr<btCollisionShape> {
        // Logs once per mesh version, however often the collider is placed again. The version is
        // stored plus one, and Place makes the same comparison to hold back its hull warning.
        if (r.badMeshVersion != r.desc.meshVersion + 1) {
            r.badMeshVersion = r.desc.meshVersion + 1;
            Debug::LogError("physics: mesh collider on '" + mc->gameObject()->name + "' " + why);
        }
        return nullptr;
    };
    if (!m) return fail("has no mesh");
    if (m->vertices.empty() || m->triangles.empty()) return fail("has an empty mesh");
    if (m->triangles.size() % 3 != 0) return fail("has a triangle list whose length is not a multiple of 3");
    for (auto i : m->triangles)
        if (i >= m->vertices.size()) return fail("has a triangle index past the vertex list");
    for (const auto& v : m->vertices)
        if (!Finite(v)) return fail("has a non-finite vertex");
    // MeshChanged compares mesh addresses; while this reference is held, a new mesh cannot turn up
    // at the old one's address.
    if (auto* owner = dynamic_cast<MeshCollider*>(mc)) r.meshKeep = owner->sharedMesh; // keeps the address unique
    auto data = std::make_unique<MeshData>();
    data->positions.reserve(m->vertices.size() * 3);
    for (const auto& v : m->vertices) {
        data->positions.push_back(v.x);
        data->positions.push_back(v.y);
        data->positions.push_back(v.z);
    }
    data->indices.assign(m->triangles.begin(), m->triangles.end());
    if (m->uv.size() == m->vertices.size()) data->uv = m->uv;
    Vector3 s = Abs(r.scale);
    std::unique_ptr<btCollisionShape> shape;
    if (convex) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (size_t i = 0; i + 2 < data->positions.size(); i += 3)
            hull->addPoint(btVector3(data->positions[i], data->positions[i + 1], data->positions[i + 2]), false);
        // The points were added without updating the bounds, so they are worked out once here.
        hull->recalcLocalAabb();
        hull->setMargin(0.005f);
        hull->setLocalScaling(To(s));
        shape = std::move(hull);
    } else {
        // The part points into the vectors of `data`, which must not be resized from here on.
        // Moving the unique_ptr into r.mesh leaves the MeshData where it is, so the pointers stay
        // good.
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(data->indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data->indices.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = static_cast<int>(m->vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(data->positions.data());
        part.m_vertexStride = 3 * sizeof(float);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        data->array = std::make_unique<btTriangleIndexVertexArray>();
        data->array->addIndexedMesh(part, PHY_INTEGER);
        auto tri = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true);
        tri->setLocalScaling(To(s));
        tri->setMargin(0.01f);
        shape = std::move(tri);
    }
    r.mesh = std::move(data);
    return shape;
}

// The nearest Rigidbody wins, starting at the collider's own object. Null means the collider is
// static.
Rigidbody* PhysicsWorld::Impl::FindOwner(const Collider* c) {
    for (Transform* t = c->transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

// Records the local transforms from the collider up to its body, the body's own excluded, or up to
// the root for a static one. Only static colliders watch these transforms; those on bodies are
// polled by GatherColliders every step anyway.
void PhysicsWorld::Impl::BuildKey(ColliderRec& r) {
    r.linkCount = 0;
    r.extraLinks.clear();
    const Transform* stop = r.owner ? r.owner->rb->transform() : nullptr;
    for (const Transform* t = r.tr; t && t != stop; t = t->parent())
        r.AddLink({t, t->localPosition, t->localRotation, t->localScale});
    if (stop) r.ownerScale = LossyScale(stop);
    if (r.owner)
        Unwatch(r);
    else
        Watch(r);
}

void PhysicsWorld::Impl::Watch(ColliderRec& r) {
    // An unchanged chain returns early, which spares the map and the transforms needless work.
    bool same = r.watching.size() == r.linkCount;
    for (size_t i = 0; same && i < r.linkCount; ++i) same = r.watching[i] == r.link(i).t;
    if (same) return;
    Unwatch(r);
    for (size_t i = 0; i < r.linkCount; ++i) {
        auto* t = const_cast<Transform*>(r.link(i).t);
        t->SetWatched(true);
        dependents[t].push_back(&r);
        r.watching.push_back(t);
    }
}

// Only the records are touched: a transform named here may already be gone.
void PhysicsWorld::Impl::Unwatch(ColliderRec& r) {
    for (const Transform* t : r.watching) {
        auto it = dependents.find(t);
        if (it == dependents.end()) continue;
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), &r), v.end());
        // Dropping the empty entry is what lets GatherColliders notice that nothing depends on a
        // moved transform and stop watching it.
        if (v.empty()) dependents.erase(it);
    }
    r.watching.clear();
}

void PhysicsWorld::Impl::SetPolled(ColliderRec& r, bool on) {
    // The flag mirrors membership in the list, so a collider is never in it twice and switching
    // off is free for one that was not.
    if (r.polled == on) return;
    r.polled = on;
    if (on)
        polled.push_back(&r);
    else
        polled.erase(std::remove(polled.begin(), polled.end(), &r), polled.end());
}

void PhysicsWorld::Impl::MarkDirty(ColliderRec& r) {
    // One entry until GatherColliders takes it, however many settings change in between.
    if (r.dirty) return;
    r.dirty = true;
    dirtyColliders.push_back(&r);
}

// A static mesh collider's mesh changes its vertices without telling: compare what the shape was
// built from (the rest of it is watched like any static collider's).
static bool MeshChanged(const ColliderRec& r) {
    // The cast holds because GatherColliders asks only about polled colliders without an owner,
    // and Place polls those only for mesh descriptions. r.desc.mesh is compared, never followed.
    const auto* mc = static_cast<const MeshCollider*>(r.col);
    const Mesh* m = mc->sharedMesh.get();
    return m != r.desc.mesh || (m ? m->version : 0) != r.desc.meshVersion || mc->convex != r.desc.convex;
}

// This step's colliders to look at, in the order of the world's list (as when every one was
// looked at): those on bodies, static meshes whose mesh changed, those whose settings or layer
// changed, those hanging on a moved transform.
void PhysicsWorld::Impl::GatherColliders() {
    auto& list = syncList;
    list.clear();
    auto add = [&](ColliderRec* r) {
        // A collider may come from several of the sources below; the flag lets it in once and is
        // cleared after sorting, ready for the next step.
        if (r->queued) return;
        r->queued = true;
        list.push_back(r);
    };
    for (ColliderRec* r : polled)
        if (r->owner || MeshChanged(*r)) add(r);
    // layersSeen runs parallel to colliders, so the same index names the same collider in both.
    for (size_t i = 0; i < layersSeen.size(); ++i)
        if (layersSeen[i].go->layer != layersSeen[i].layer) add(colliders[i].get());
    for (ColliderRec* r : dirtyColliders) {
        r->dirty = false;
        add(r);
    }
    dirtyColliders.clear();
    if (world) world->TakeMovedTransforms(moved);
    for (Transform* t : moved) {
        auto it = dependents.find(t);
        if (it == dependents.end()) {
            t->SetWatched(false); // nothing hangs on it any more
            continue;
        }
        for (ColliderRec* r : it->second) add(r);
    }
    if (list.size() > 1)
        std::sort(list.begin(), list.end(), [](const ColliderRec* a, const ColliderRec* b) { return a->slot < b->slot; });
    for (ColliderRec* r : list) {
        r->queued = false;
        if (!r->owner) ++staticSyncs;
    }
}

// Pose of the shape: static colliders in the world, body colliders relative to the body's object.
void PhysicsWorld::Impl::ShapePose(const ColliderRec& r, Vector3& p, Quaternion& q, Vector3& s) const {
    // A collider on the body's own object needs only its scaled center. That short path skips the
    // trip through world space and back, along with its rounding.
    const Transform* t = r.col->transform();
    if (r.owner && r.owner->rb->transform() == t) {
        s = t->localScale;
        // Scales multiply up the chain: (1,2,1) under a parent at 3 gives (3,6,3).
        for (const Transform* a = t->parent(); a; a = a->parent()) s = Vector3::Scale(a->localScale, s);
        p = Vector3::Scale(r.desc.center, s);
        q = Quaternion::identity();
        return;
    }
    WorldPose(t, p, q, s);
    p = p + q * Vector3::Scale(r.desc.center, s);
    if (r.owner) {
        Vector3 bp, bs;
        Quaternion bq;
        WorldPose(r.owner->rb->transform(), bp, bq, bs);
        Quaternion inv = Quaternion::Inverse(bq);
        // Takes the body's pose back out: with an unrotated body at x=10 and the shape at x=12, p
        // becomes x=2.
        p = inv * (p - bp);
        q = (inv * q).normalized();
    }
}

// Expects a collider that is not placed, as after Unplace. Owner comes first, since the key, the
// pose and the choice between compound and own object all depend on it; then description and
// scale, which the shape is built from.
void PhysicsWorld::Impl::Place(ColliderRec& r) {
    Collider* c = r.col;
    Rigidbody* ownerRb = FindOwner(c);
    r.placing = true;
    r.owner = ownerRb ? EnsureBody(ownerRb) : nullptr;
    r.placing = false;
    BuildKey(r);
    // Stores the layer unclamped, as GatherColliders compares it with the raw one. A clamped copy
    // would look changed at every step if the layer were out of range.
    layersSeen[r.slot].layer = r.go->layer;
    r.layer = std::clamp(r.go->layer, 0, 31);
    // The clamp to 0..31 keeps this shift and the matrix index in range; layer 3 gives 8.
    r.layerBits = 1u << r.layer;
    r.collideMask = matrix[static_cast<size_t>(r.layer)];
    r.trigger = c->isTrigger;
    r.desc = c->Describe();
    SetPolled(r, r.owner || r.desc.kind == ColliderShape::Kind::Mesh);
    ShapePose(r, r.pos, r.rot, r.scale);
    bool compound = InCompound(r);
    bool needConvex = compound && r.desc.kind == ColliderShape::Kind::Mesh && !r.desc.convex;
    if (needConvex && r.badMeshVersion != r.desc.meshVersion + 1)
        Debug::LogWarning("physics: a concave mesh collider on dynamic body '" + r.owner->rb->gameObject()->name +
                          "' uses its convex hull");
    r.shape = BuildShape(r, needConvex);
    r.hasShape = r.shape != nullptr;
    // Without a shape the collider still keeps its owner, key and watches, so a later change can
    // bring it back here.
    if (!r.hasShape) return;
    r.shape->setUserPointer(&r);
    if (compound) {
        BodyRec& b = *r.owner;
        b.compound->addChildShape(ChildTransform(b, r), r.shape.get());
        // The compound appends its children, so child number and place in solids are the same.
        // Hits are traced back to colliders by that number, and Unplace has to preserve it.
        r.child = static_cast<int>(b.solids.size());
        b.solids.push_back(&r);
        b.massDirty = true;
        RefreshBodyLayers(b);
        dyn.updateSingleAabb(b.body.get());
        return;
    }
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(r.shape.get());
    obj->setUserPointer(&r);
    obj->setUserIndex(static_cast<int>(ProxyKind::Collider));
    int flags = r.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    // A collider with an owner but outside the compound follows its body, so it is kinematic and
    // kept from falling asleep. One without an owner does not move by itself and starts asleep.
    if (r.owner) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        obj->setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        obj->setActivationState(ISLAND_SLEEPING);
    }
    obj->setCollisionFlags(flags);
    r.object = std::move(obj);
    // Set before the object joins the world, which works out its bounds on entry.
    r.object->setWorldTransform(SingleTransform(r));
    dyn.addCollisionObject(r.object.get());
    if (r.owner) r.owner->singles.push_back(&r);
}

// Undoes Place for either kind of placement and does no harm to a collider that has none. The
// shape is freed only after the compound or world has let go of it, and the mesh data after the
// shape that reads it.
void PhysicsWorld::Impl::Unplace(ColliderRec& r) {
    SetPolled(r, false);
    Unwatch(r);
    if (r.child >= 0 && r.owner) {
        BodyRec& b = *r.owner;
        int i = r.child;
        // Bullet fills the gap with the last child, and solids does the same below. Removing child
        // 1 from A, B, C, D leaves A, D, C in both, with D's child number now 1.
        b.compound->removeChildShapeByIndex(i);
        b.compound->recalculateLocalAabb();
        int last = static_cast<int>(b.solids.size()) - 1;
        if (i != last) {
            b.solids[static_cast<size_t>(i)] = b.solids[static_cast<size_t>(last)];
            b.solids[static_cast<size_t>(i)]->child = i;
        }
        b.solids.pop_back();
        b.massDirty = true;
        RefreshBodyLayers(b);
        // The body may already be gone while its record still lists colliders.
        if (b.body) dyn.updateSingleAabb(b.body.get());
    } else if (r.object) {
        dyn.removeCollisionObject(r.object.get());
        r.object.reset();
        if (r.owner) {
            auto& s = r.owner->singles;
            s.erase(std::remove(s.begin(), s.end(), &r), s.end());
        }
    }
    r.child = -1;
    r.owner = nullptr;
    r.shape.reset();
    r.mesh.reset();
    r.hasShape = false;
}

// Builds the collider anew instead of patching it; an inactive or disabled one stays out of the
// world.
void PhysicsWorld::Impl::Replace(ColliderRec& r) {
    Unplace(r);
    if (r.col->isActiveAndEnabled()) Place(r);
}

// A body filters as one object, so it carries the union of its solids' layers and masks: layers 2
// and 5 give 4 | 32 = 36. Colliders with their own objects are not counted, and a body without
// solids ends up with zero for both.
void PhysicsWorld::Impl::RefreshBodyLayers(BodyRec& b) {
    std::uint32_t bits = 0, mask = 0;
    for (ColliderRec* c : b.solids) {
        bits |= c->layerBits;
        mask |= c->collideMask;
    }
    if (bits != b.layerBits || mask != b.collideMask) {
        // Grown layers need the broadphase to look at existing overlaps again.
        if ((bits & ~b.layerBits) || (mask & ~b.collideMask)) b.reinsert = true;
        // Stored after the comparison above, which needs the old bits to tell growth from
        // shrinking.
        b.layerBits = bits;
        b.collideMask = mask;
    }
}

} // namespace engine
