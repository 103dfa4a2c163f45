/*
 * Applies the stored sound and quality settings on waking, and writes each change back as it is
 * made. The toggle must take its stored value before UpdateAudio runs, because that method reads
 * the toggle and stores what it finds.
 */
#include "racing/garage/Mako_SettingsManager.h"

#include "platform/audio/AudioListener.h"
#include "platform/engine/QualitySettings.h"
#include "racing/garage/RacingKeys.h"

namespace racing {

using engine::QualitySettings;

void Mako_SettingsManager::Awake() {
    const std::string audio = keys::Audio.Get();
    if (audioToggle) {
        if (audio == "OFF") audioToggle->SetIsOnWithoutNotify(false);
        else if (audio == "ON") audioToggle->SetIsOnWithoutNotify(true);
    }
    QualitySettings::SetQualityLevel(keys::Quality.Get(), true);
    ShowQuality();
    UpdateAudio();
}

void Mako_SettingsManager::UpdateAudio() {
    // A missing toggle counts as sound on.
    const bool on = !audioToggle || audioToggle->isOn;
    engine::AudioListener::pause = !on;
    keys::Audio.Set(on ? "ON" : "OFF");
}

void Mako_SettingsManager::ShowQuality() {
    if (qualityText) qualityText->text = qualityTextPrefix + QualitySettings::currentName();
}

void Mako_SettingsManager::QualityUp() {
    QualitySettings::IncreaseLevel(true);
    ShowQuality();
    // The level is read back after the step, so the store holds the one actually in effect.
    keys::Quality.Set(QualitySettings::GetQualityLevel());
}

void Mako_SettingsManager::QualityDown() {
    QualitySettings::DecreaseLevel(true);
    ShowQuality();
    keys::Quality.Set(QualitySettings::GetQualityLevel());
}

} // namespace racing
