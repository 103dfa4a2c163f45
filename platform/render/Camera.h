#pragma once
// A view of the world: perspective or orthographic, drawn into a rectangle of the screen or into a
// RenderTexture. Screen points are pixels with the origin at the bottom left; their z is the
// distance in front of the camera in world units.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/Ray.h"
#include "platform/engine/Registry.h"
#include "platform/render/RenderTexture.h"
#include "platform/engine/Rect.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera final : public Component, public Registered<Camera> {
public:
    // The tag that makes a camera Camera::main().
    static inline const std::string MainCameraTag = "MainCamera";
    bool orthographic = false;
    float fieldOfView = 60.f;     // vertical, degrees
    float orthographicSize = 5.f; // half the view height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    Rect rect{0, 0, 1, 1};       // viewport, as parts (0..1) of the target
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = {0.19f, 0.30f, 0.47f, 1};
    float depth = 0.f;         // cameras draw in rising depth order
    int cullingMask = ~0;      // layers drawn
    bool allowShadows = true;
    bool allowFog = true;      // off for map views looking down from far above
    RenderTexturePtr targetTexture;
    // Draws the picture mirrored left to right (projection times a -1 x scale, faces culled the
    // other way round so they still face the camera).
    bool mirrored = false;

    // Size of what the camera draws into, in pixels.
    int targetWidth() const;
    int targetHeight() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    // `screen.z` is the distance in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    // From the near plane through the screen point.
    Ray ScreenPointToRay(Vector2 screen) const;
    Ray ViewportPointToRay(Vector2 viewport) const;

    // The enabled camera tagged "MainCamera" in the current world, else the first enabled one that
    // draws to the screen.
    static Camera* main();
    static Camera* MainIn(const World& world);
    // Enabled cameras of `world`, in drawing order (depth, then creation).
    static std::vector<Camera*> AllIn(const World& world);

    void OnEnable() override;
    void OnDisable() override { Registry<Camera>::Remove(this); }
    void OnDestroy() override { Registry<Camera>::Remove(this); }

private:
    std::uint64_t order_ = 0;
};

} // namespace engine
