#pragma once
// Runs one single-player race: spawns the player and the computer racers on the start slots, counts
// down, runs the clock, counts waypoints and laps, ranks the racers, warns of the wrong way, finishes
// each racer after its last lap, pays the player's podium reward, keeps the best time and unlocks the
// next race. The waypoints and the computer racers' helpers report to it.
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/ProcessState.h"
#include "platform/engine/Transform.h"
#include "racing/garage/AudioData.h"
#include "racing/garage/InputData.h"
#include "racing/garage/OpponentVehicles.h"
#include "racing/garage/PlayableVehicles.h"
#include "racing/garage/RaceData.h"
#include "racing/race/ManagerReference.h"
#include "racing/race/RaceTags.h"
#include "racing/race/RacerInfo.h"

namespace racing {

class Mako_Waypoint;

class Mako_SceneManager final : public engine::Component {
public:
    enum class Switch { Off = 0, On = 1 };

    // Automation: the player's car is driven by the computer driver too (documented in automation.md).
    static inline bool computerDrivesPlayer = false;
    static void ResetStatics() { computerDrivesPlayer = false; }

    RaceData* raceData = nullptr;
    PlayableVehicles* playableVehicles = nullptr;
    OpponentVehicles* opponentVehicles = nullptr;
    AudioData* audioData = nullptr;
    InputData* inputData = nullptr;

    float readyTime = 3;
    bool canCalculatePosition = false;
    std::vector<RacerInfo> racerInfo;
    std::vector<engine::Ref<engine::GameObject>> spawnPoints;
    ManagerReference managerReference;
    Switch configureMode = Switch::Off;
    int TotalWaypoints = 0;
    std::vector<engine::Ref<engine::Transform>> Waypoints;
    std::vector<engine::Ref<Mako_Waypoint>> waypointScripts;
    // The circuit's centre line the cars' route followers follow (the line through the waypoints).
    std::vector<engine::Vector3> route;
    std::string racerTag = tags::Opponent; // every racer's car carries it: what the helpers steer round
    engine::Ref<engine::GameObject> audioContainer, emptyObject;
    engine::Ref<engine::AudioSource> raceMusicAudioSource;
    engine::AudioClipPtr raceTimerClip;
    float gameTime = 0;
    std::string timeString;
    bool wrongWay = false, gamePaused = false, gameStarted = false, readyTimer = true, countUp = false,
         countDown = true, playedRaceTimerAudio = false;
    std::vector<int> toSort;
    std::vector<float> toSort2;

    // Whole run values read at the start.
    int raceNumber = 0, vehicleNumber = 0, racers = 0;
    float finishTime = 0;
    std::string playerCar; // the template the player's car came from

    void Awake() override;
    void Start() override;
    void Update() override;

    void StartGame();
    void GetPlayerData();
    void SpawnVehicles();
    void AudioMusic();
    void PlayNextAudioTrack();
    void CalculateRacerPositions();
    std::string GenTimeSpanFromSeconds(double seconds);
    void ChangeTarget(int racerNumber, int waypointNumber);
    // A waypoint passed by the car named `name`: every racer of that name is reported.
    void ReportPassed(const std::string& name, int waypointNumber);

    void PauseButton();
    void RestartButton();
    void LoadGarageButton();
    void LoadNextLevelButton();
    void ResetLostPlayer(int playerNumber);

    // The racer's entry, or null outside the list.
    RacerInfo* Racer(int k) { return k >= 0 && k < static_cast<int>(racerInfo.size()) ? &racerInfo[static_cast<size_t>(k)] : nullptr; }
    // The laps of this race.
    int Laps() const;
    bool playerFinished() const { return !racerInfo.empty() && racerInfo[0].finishedRace; }

    // The clock as a race shows it: never negative, whole minutes however many.
    static std::string FormatTime(double seconds);

private:
    void FinishPlayer();
    void FitStandings();
    void HoldCars(bool hold);
    void Tick(float dt);
    std::vector<engine::Ref<engine::AudioSource>> pausedSources_;

    static inline const bool registered_ = engine::ProcessState::Register("Mako_SceneManager", &Mako_SceneManager::ResetStatics);
};

} // namespace racing
