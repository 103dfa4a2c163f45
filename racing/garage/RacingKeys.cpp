/*
 * Builds the list of stored key texts from a fixed set, then a group per car and a group per race.
 * Nothing is collected automatically: a key added to the header must be added here too, or the
 * version reset leaves it behind.
 */
#include "racing/garage/RacingKeys.h"

namespace racing::keys {

std::vector<std::string> AllKeyTexts(int cars, const std::vector<std::string>& raceNames) {
    std::vector<std::string> out{CURRENTVERSION.text, Currency.text,       VehicleNumber.text,  RaceNumber.text,
                                 RaceReward1.text,    RaceReward2.text,    RaceReward3.text,    AutoUnlockNextRace.text,
                                 GameMode.text,       Audio.text,          Quality.text,        NumberOfRaces.text,
                                 HOSTDROP.text};
    const KeyFamily<IntKey>* levels[] = {&CarUnlocked, &CarTopSpeedLevel, &CarTorqueLevel, &CarBrakeLevel,
                                         &CarTireTractionLevel, &CarSteerSensitivityLevel};
    const KeyFamily<FloatKey>* colours[] = {&Red,      &Green,      &Blue,      &RedGlow,   &GreenGlow, &BlueGlow,
                                            &RedBrake, &GreenBrake, &BlueBrake, &RedRim,    &GreenRim,  &BlueRim,
                                            &RedGlass, &GreenGlass, &BlueGlass, &AlphaGlass};
    // Each car adds 22 texts and each race 4 to the 13 fixed ones, so 2 cars and 3 races give 69.
    for (int v = 0; v < cars; ++v) {
        for (const auto* f : levels) out.push_back((*f)(v).text);
        for (const auto* f : colours) out.push_back((*f)(v).text);
    }
    const int races = static_cast<int>(raceNames.size());
    for (int r = 0; r < races; ++r) {
        out.push_back(RaceLaps(r).text);
        out.push_back(BestTime(r).text);
        out.push_back(RaceName(r).text);
        // Locks are keyed by name, so the names passed in must be those the locks were stored
        // under.
        out.push_back(RaceLock(raceNames[static_cast<size_t>(r)]).text);
    }
    return out;
}

} // namespace racing::keys
