/*
 * Builds a two-level camera rig: a parent that carries the follow script and a child with the
 * camera and the audio listener. The numbers come from the "camera" section of the race data,
 * while the caller supplies the start pose and the far clip distance. The returned script still
 * has no target from here, so the caller must set one for it to follow a car.
 */
#include "scenes/RaceCamera.h"

#include "platform/audio/AudioListener.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "scenes/FarmDataFile.h"

namespace racing {

Mako_CarCamera* BuildRaceCamera(engine::World& world, engine::Vector3 at, engine::Quaternion facing, float farClip) {
    const farm::DataFile file("racing/race.json");
    const farm::DataEntry c = file.root()["camera"];
    const engine::KeyCode key = engine::Input::KeyFromName(c["switchKey"].Text());
    // An unknown key name maps to None, which would leave the switch key dead, so it is reported
    // before any object is created.
    if (key == engine::KeyCode::None) c["switchKey"].Fail("expected a key name such as \"c\"");

    engine::GameObject* rig = world.CreateGameObject("Camera Rig");
    rig->transform()->SetPositionAndRotation(at, facing);
    engine::GameObject* chase = world.CreateGameObject("Main Camera");
    // Passing false keeps the child's local pose, so it starts exactly at the rig's position and
    // facing.
    chase->transform()->SetParent(rig->transform(), false);
    chase->tag = engine::Camera::MainCameraTag;
    auto* camera = chase->AddComponent<engine::Camera>();
    camera->farClipPlane = farClip;
    chase->AddComponent<engine::AudioListener>();

    auto* cam = rig->AddComponent<Mako_CarCamera>();
    cam->cameraSwitchKey = key;
    cam->carCamera = camera;
    cam->findCameraButton = true; // the race interface's button switches on every device
    cam->distance = c["distance"].FloatAbove0();
    cam->height = c["height"].Float();
    cam->rotationDamping = c["rotationDamping"].FloatAbove0();
    cam->heightDamping = c["heightDamping"].FloatAbove0();
    cam->zoomRatio = c["zoomRatio"].Float();
    cam->DefaultFOV = c["DefaultFOV"].FloatAbove0();
    // FloatAbove0 covers the lower bound; this adds the upper one.
    if (cam->DefaultFOV >= 150) c["DefaultFOV"].Fail("expected a field of view below 150 degrees");
    camera->fieldOfView = cam->DefaultFOV;
    cam->max = c["max"].Float();
    cam->minPivotMoveSpeed = c["minPivotMoveSpeed"].FloatAbove0();
    cam->maxPivotMoveSpeed = c["maxPivotMoveSpeed"].FloatAbove0();
    // The pivot speed starts at the lower end of its range.
    cam->pivotMoveSpeed = cam->minPivotMoveSpeed;
    return cam;
}

} // namespace racing
