/*
 * Turns a camera's settings and pose into matrices and converts points between world, viewport
 * (0..1) and screen pixels. World points go through the view-projection matrix, and the way back
 * uses its inverse to build a ray from the near to the far plane. The screen versions wrap the
 * viewport ones and add or remove the rectangle's offset. Enabled cameras sit in a registry, from
 * which the lookups build a list in drawing order.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace engine {
namespace {
std::uint64_t g_cameraOrder = 0;

// Clip-space point: x, y, z, w.
struct Clip {
    float x, y, z, w;
};
Clip ToClip(const Matrix4x4& m, Vector3 p) {
    return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
            m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
            m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3),
            m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3)};
}
Vector3 FromNdc(const Matrix4x4& inv, float x, float y, float z) {
    Clip c = ToClip(inv, {x, y, z});
    if (std::fabs(c.w) < 1e-12f) return {c.x, c.y, c.z};
    return {c.x / c.w, c.y / c.w, c.z / c.w};
}
} // namespace

void Camera::OnEnable() {
    // Zero means not yet numbered, so numbers start at 1. A camera switched off and on again keeps
    // its number, and so its place among cameras of equal depth.
    if (order_ == 0) order_ = ++g_cameraOrder;
    Registry<Camera>::Add(this);
}

int Camera::targetWidth() const {
    if (targetTexture) return targetTexture->width();
    return std::max(1, gameObject()->world().services.screen.width);
}
int Camera::targetHeight() const {
    if (targetTexture) return targetTexture->height();
    return std::max(1, gameObject()->world().services.screen.height);
}
// Rounds to the nearest pixel with a floor of 1, which keeps aspect() from dividing by zero. Half
// of a 1281 pixel target is 640.5, so 641.
int Camera::pixelWidth() const { return std::max(1, static_cast<int>(rect.width * static_cast<float>(targetWidth()) + 0.5f)); }
int Camera::pixelHeight() const { return std::max(1, static_cast<int>(rect.height * static_cast<float>(targetHeight()) + 0.5f)); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Matrix4x4 Camera::projectionMatrix() const {
    float n = std::max(1e-4f, nearClipPlane);
    // Keeps the two planes apart, as a projection divides by their distance: near 0 and far 0
    // become 0.0001 and 0.0011.
    float f = std::max(n + 1e-3f, farClipPlane);
    Matrix4x4 m;
    if (orthographic) {
        float h = std::max(1e-4f, orthographicSize), w = h * aspect();
        m = Matrix4x4::Ortho(-w, w, -h, h, n, f);
    } else {
        m = Matrix4x4::Perspective(Mathf::Clamp(fieldOfView, 1e-2f, 179.f), aspect(), n, f);
    }
    if (mirrored) m = m * Matrix4x4::TRS(Vector3::zero(), Quaternion::identity(), {-1, 1, 1});
    return m;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Inverse of the camera's rigid pose; scale does not affect what a camera sees.
    Quaternion q = transform()->rotation().normalized();
    Vector3 p = transform()->position();
    Vector3 r = q * Vector3::right(), u = q * Vector3::up(), f = q * Vector3::forward();
    Matrix4x4 m;
    // The rows are the camera's axes, so view z is the distance along forward: an unrotated camera
    // at z = -10 sees the world origin at z = 10.
    m.at(0, 0) = r.x; m.at(0, 1) = r.y; m.at(0, 2) = r.z; m.at(0, 3) = -Vector3::Dot(r, p);
    m.at(1, 0) = u.x; m.at(1, 1) = u.y; m.at(1, 2) = u.z; m.at(1, 3) = -Vector3::Dot(u, p);
    m.at(2, 0) = f.x; m.at(2, 1) = f.y; m.at(2, 2) = f.z; m.at(2, 3) = -Vector3::Dot(f, p);
    return m;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Clip c = ToClip(viewProjectionMatrix(), world);
    // Depth comes from the view matrix to be in world units. A point behind the camera still gets
    // an x and y, so callers must check the sign of z.
    float viewZ = worldToCameraMatrix().MultiplyPoint(world).z;
    if (std::fabs(c.w) < 1e-12f) return {0.5f, 0.5f, viewZ};
    return {(c.x / c.w + 1.f) * 0.5f, (c.y / c.w + 1.f) * 0.5f, viewZ};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = WorldToViewportPoint(world);
    float ox = rect.x * static_cast<float>(targetWidth()), oy = rect.y * static_cast<float>(targetHeight());
    return {ox + v.x * static_cast<float>(pixelWidth()), oy + v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
    // The point at view depth vp.z along the ray through the viewport point.
    Ray ray = ViewportPointToRay({vp.x, vp.y});
    Vector3 fwd = transform()->forward().normalized();
    float along = Vector3::Dot(ray.direction, fwd);
    if (std::fabs(along) < 1e-6f) return ray.origin;
    // The ray starts on the near plane, so that depth is taken off first: for depth 10 and near
    // 0.3, 9.7 remain. Dividing by `along` turns depth into a distance along the slanted ray.
    float nearZ = Vector3::Dot(ray.origin - transform()->position(), fwd);
    return ray.GetPoint((vp.z - nearZ) / along);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    float ox = rect.x * static_cast<float>(targetWidth()), oy = rect.y * static_cast<float>(targetHeight());
    return ViewportToWorldPoint({(s.x - ox) / static_cast<float>(pixelWidth()), (s.y - oy) / static_cast<float>(pixelHeight()), s.z});
}

Ray Camera::ViewportPointToRay(Vector2 vp) const {
    Matrix4x4 inv = viewProjectionMatrix().inverse();
    float x = vp.x * 2.f - 1.f, y = vp.y * 2.f - 1.f;
    Vector3 a = FromNdc(inv, x, y, -1.f), b = FromNdc(inv, x, y, 1.f);
    return Ray(a, b - a);
}

Ray Camera::ScreenPointToRay(Vector2 s) const {
    float ox = rect.x * static_cast<float>(targetWidth()), oy = rect.y * static_cast<float>(targetHeight());
    return ViewportPointToRay({(s.x - ox) / static_cast<float>(pixelWidth()), (s.y - oy) / static_cast<float>(pixelHeight())});
}

std::vector<Camera*> Camera::AllIn(const World& world) {
    auto cams = Registry<Camera>::InWorld(world);
    std::sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        // std::sort may reorder equals, so without this cameras of equal depth could swap places.
        return a->order_ < b->order_;
    });
    return cams;
}

// Of several tagged cameras the first in drawing order wins. If no camera is tagged and they all
// draw into textures, the first one still serves; null means the world has no enabled camera.
Camera* Camera::MainIn(const World& world) {
    auto cams = AllIn(world);
    for (Camera* c : cams)
        if (c->gameObject()->CompareTag(MainCameraTag)) return c;
    for (Camera* c : cams)
        if (!c->targetTexture) return c;
    return cams.empty() ? nullptr : cams.front();
}

Camera* Camera::main() { return MainIn(World::Current()); }

} // namespace engine
