/*
 * Plays a one-time intro and then types hints, stepping through the stored TutorialID. Start goes
 * past the avatar only while the id is 0: it sets it to 1, switches to the animation camera, holds
 * the driven vehicle still and schedules ShowTutorial. ShowTutorial undoes all that through
 * EndIntro, picks the hint for the current id, starts PrintText and schedules DisablePanel.
 * AttachMachine also calls it, after setting the id to 2, so each call first cancels what the
 * previous one left running.
 */
#include "farm/gameplay/TutorialScript.h"

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/GameOverPanel.h"
#include "farm/gameplay/Keys.h"
#include "farm/gameplay/ShowObjects.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/VehicleController.h"

namespace farm {

using engine::GameObject;

namespace {

struct Hint {
    const char* text;
    int fontSize;
};

const Hint kAttachPlough{"Please drive tractor to plougher to attach\nplougher on back of tractor", 55};
const Hint kFreshField{"Go to any fresh field to start ploughing! Fields from 1 to 6 are fresh fields! You can set "
                       "destination by opening map and setting marker to field you want to plough!",
                       45};

template <class T>
void EnableOn(GameObject* obj, bool on) {
    if (!obj) return;
    if (auto* c = obj->GetComponent<T>()) c->SetEnabled(on);
}

} // namespace

void TutorialScript::Start() {
    ShowChosenAvatar(TutorialAvatar.get(), Avatars);
    if (keys::TutorialID.Get() != 0) return;
    if (!GM) GM = gameObject()->world().FindObjectOfType<GameManager>();
    // Stored before the intro plays, so later starts skip it; ShowTutorial also needs the 1 to
    // pick the first hint.
    keys::TutorialID.Set(1);

    GameObject* cam = VehicleCam.get();
    EnableOn<engine::Camera>(cam, false);
    EnableOn<engine::AudioListener>(cam, false);
    Show(AnimationCam, true);
    if (keys::Music.Get() == 0 && AnimationCam)
        if (auto* music = AnimationCam->GetComponent<engine::AudioSource>()) music->Play();
    Show(DriveCanvas, false);
    // The keyboard would drive the tractor behind the intro: it stands until the first hint.
    if (GM && GM->Player)
        if (auto* vehicle = GM->Player->GetComponent<engine::VehicleController>(); vehicle && vehicle->enabled()) {
            // Only a vehicle that was enabled is remembered, so EndIntro does not switch on one
            // that was already off.
            heldStill_ = vehicle;
            vehicle->SetEnabled(false);
        }
    Invoke(&TutorialScript::ShowTutorial, IntroSeconds);
}

void TutorialScript::EndIntro() {
    // ShowTutorial can be called before the intro's time is up; the scheduled call would then run
    // it again and retype the hint.
    CancelInvoke(&TutorialScript::ShowTutorial);
    if (GM) GM->EnableVehicleSounds();
    GameObject* cam = VehicleCam.get();
    EnableOn<engine::AudioListener>(cam, true);
    Show(DriveCanvas, true);
    EnableOn<engine::Camera>(cam, true);
    if (AnimationCam) {
        if (auto* music = AnimationCam->GetComponent<engine::AudioSource>()) music->Stop();
        Show(AnimationCam, false);
    }
    // If the player is in another vehicle by now, the held one stays disabled. Clearing the
    // reference makes later EndIntro calls leave vehicles alone.
    if (heldStill_ && GM && GM->Player == heldStill_->gameObject()) heldStill_->SetEnabled(true);
    heldStill_ = nullptr;
}

engine::Text* TutorialScript::HintText() const {
    return uiText ? uiText->GetComponent<engine::Text>() : nullptr;
}

void TutorialScript::ShowTutorial() {
    EndIntro();
    // A new hint replaces the one still typing, and the old hint's close does not cut it short.
    if (typing_) StopCoroutine(typing_);
    typing_ = {};
    if (tick_sound_source) tick_sound_source->Stop();
    CancelInvoke(&TutorialScript::DisablePanel);

    Show(TutorialPanel, true);
    if (TutorialPanel && keys::SoundEffectsOn())
        if (auto* sound = TutorialPanel->GetComponent<engine::AudioSource>()) sound->Play();

    const Hint* hint = nullptr;
    switch (keys::TutorialID.Get()) {
    case 1:
        keys::TutorialTimer.Set(9);
        hint = &kAttachPlough;
        break;
    case 2: hint = &kFreshField; break;
    default: break;
    }
    // Read after the switch so that the 9 set for the first hint counts; the second uses what its
    // caller stored, which is 20 from AttachMachine.
    const float showFor = static_cast<float>(keys::TutorialTimer.Get());
    if (hint) {
        textEntered = hint->text;
        textEnteredSplit.assign(textEntered.begin(), textEntered.end());
        // A null character marks a position not typed yet; PrintText skips those when it rebuilds
        // the text.
        textToPrintSplit.assign(textEnteredSplit.size(), '\0');
        if (engine::Text* text = HintText()) {
            text->text.clear();
            text->fontSize = hint->fontSize;
        }
        typing_ = StartCoroutine(PrintText());
    }
    // The close counts from the start of typing, not its end: the first hint's 70 characters at
    // 0.04 s take at least 2.8 of its 9 seconds.
    Invoke(&TutorialScript::DisablePanel, showFor);
}

engine::Routine TutorialScript::PrintText() {
    Show(uiText, true);
    for (size_t i = 0; i < textEnteredSplit.size(); ++i) {
        if (!uiText || !uiText->activeInHierarchy()) {
            // The panel closed early: the rest of the hint is dropped, and so is the tick.
            if (tick_sound_source) tick_sound_source->Stop();
            // Nothing is awaited on this path, so the loop runs out at once and typing_ is cleared
            // below.
            continue;
        }
        textToPrintSplit[i] = textEnteredSplit[i];
        if (engine::Text* text = HintText()) {
            text->text.clear();
            for (char c : textToPrintSplit)
                if (c != '\0') text->text += c;
        }
        if (tick_sound_source && tick_sound_clip && keys::SoundEffectsOn()) tick_sound_source->PlayOneShot(tick_sound_clip);
        co_await engine::WaitForSeconds{charPrintDelay};
    }
    // Lets typing() report false and keeps ShowTutorial from stopping a routine that has already
    // ended.
    typing_ = {};
}

void TutorialScript::DisablePanel() { Show(TutorialPanel, false); }

void TutorialScript::MuteTractor() {
    if (!GM || !GM->Player) return;
    for (auto* sound : GM->Player->GetComponentsInChildren<engine::AudioSource>()) sound->Stop();
}

} // namespace farm
