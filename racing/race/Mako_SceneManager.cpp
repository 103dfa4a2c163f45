/*
 * Runs a race from grid to results: it loads the shared race data, spawns the player and the
 * opponents, counts down, ranks the field each frame and handles finish, pause and scene changes.
 * Awake fixes the number of racers and sizes the per-racer arrays, Start delays StartGame a
 * moment, and Update does nothing until StartGame has finished. Slot 0 of racerInfo is the player
 * and the other slots are opponents. Waypoint passes come in through ReportPassed and change lap
 * and score in ChangeTarget, while Tick moves the clock and turns the scores into places.
 */
#include "racing/race/Mako_SceneManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/audio/AudioListener.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/WholeNumbers.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/vehicle/ComputerDriver.h"
#include "platform/vehicle/RouteFollower.h"
#include "platform/vehicle/VehicleController.h"
#include "racing/garage/RacingKeys.h"
#include "racing/garage/StoredValues.h"
#include "racing/race/Mako_AIHelper.h"
#include "racing/race/Mako_Waypoint.h"

namespace racing {

using engine::GameObject;
using engine::Vector3;

namespace {
// Show and SetText skip an empty reference, so a scene may leave out a window or label without the
// callers having to check.
void Show(const engine::Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}
void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (engine::Text* x = t.get()) x->text = s;
}
// The marker mesh of a waypoint: its first child.
void ShowMarker(engine::Transform* waypoint, bool on) {
    // A racer without a current waypoint gives null here. All the children are switched, not just
    // the first one.
    if (!waypoint) return;
    for (engine::Transform* c : waypoint->children()) c->gameObject()->SetActive(on);
}
} // namespace

// At least 1 whatever the data holds: a missing list, a race number outside it or a stored 0 all
// give a one-lap race.
int Mako_SceneManager::Laps() const {
    if (!raceData || raceNumber < 0 || raceNumber >= static_cast<int>(raceData->raceLaps.size())) return 1;
    return std::max(1, raceData->raceLaps[static_cast<size_t>(raceNumber)]);
}

// Everything later depends on the sizes fixed here. An empty race list still passes a count of 1
// for the index, and the field then falls back to one racer.
void Mako_SceneManager::Awake() {
    raceData = &RaceData::Shared();
    playableVehicles = &PlayableVehicles::Shared();
    opponentVehicles = &OpponentVehicles::Shared();
    audioData = &AudioData::Shared();
    inputData = &InputData::Shared();
    const int races = static_cast<int>(raceData->numberOfRacers.size());
    raceNumber = StoredValues::Index(keys::RaceNumber, std::max(races, 1));
    raceData->raceNumber = raceNumber;
    int n = races > 0 ? raceData->numberOfRacers[static_cast<size_t>(raceNumber)] : 1;
    // What the race needs and nothing else checks: a name, a car and a start slot for every
    // opponent, a standings line for every racer. Race with what fits.
    const int fits = std::min({static_cast<int>(opponentVehicles->opponentNames.size()) + 1,
                               static_cast<int>(opponentVehicles->vehicles.size()) + 1,
                               static_cast<int>(spawnPoints.size()),
                               static_cast<int>(managerReference.positionText.size())});
    // Opponents exclude the player, hence the + 1 on names and cars. With 6 racers asked for, 4
    // names, 3 cars, 8 start slots and 6 standings lines, fits is min(5, 4, 8, 6) = 4. With no
    // start slots it is 0, and the race still keeps one entry for the player.
    if (n > fits) {
        engine::Debug::LogWarning("race " + std::to_string(raceNumber) + " asks for " + std::to_string(n) +
                                  " racers but the scene has room for " + std::to_string(fits) + "; racing with " +
                                  std::to_string(std::max(fits, 1)));
        n = std::max(fits, 1);
    }
    racers = std::max(n, 1);
    // These three arrays always have one entry per racer, and racers is at least 1, so
    // racerInfo[0] can be used without a check.
    racerInfo.assign(static_cast<size_t>(racers), RacerInfo{});
    toSort.assign(static_cast<size_t>(racers), 0);
    toSort2.assign(static_cast<size_t>(racers), 0.f);
    TotalWaypoints = static_cast<int>(Waypoints.size());
}

void Mako_SceneManager::Start() {
    // A time scale of 0 left by a pause would otherwise carry into the race.
    engine::Time::SetTimeScale(1);
    Invoke(&Mako_SceneManager::StartGame, 0.3f);
}

// The order matters: GetPlayerData sets the player's name and vehicle number, which SpawnVehicles
// uses, and the audio container must exist before AudioMusic parents the music to it. gameStarted
// comes last because it lets Update begin ticking.
void Mako_SceneManager::StartGame() {
    for (int i = 0; i < racers; ++i) {
        if (static_cast<size_t>(i) < managerReference.positionText.size())
            if (engine::Text* t = managerReference.positionText[static_cast<size_t>(i)].get()) t->gameObject()->SetActive(true);
        // Places start in grid order, so each standings line has one racer before the first
        // ranking.
        racerInfo[static_cast<size_t>(i)].position = i + 1;
    }
    FitStandings();
    GetPlayerData();
    SpawnVehicles();
    GameObject* container = gameObject()->world().CreateGameObject("Audio Container");
    audioContainer = container;
    AudioMusic();
    canCalculatePosition = true;
    gameStarted = true;
}

// The standings box holds the lines of this field only, its top edge kept where it is.
void Mako_SceneManager::FitStandings() {
    GameObject* box = managerReference.racePositionWindow.get();
    auto* rt = box ? box->GetComponent<engine::RectTransform>() : nullptr;
    if (!rt || managerReference.positionText.size() < 2) return;
    auto* first = managerReference.positionText[0].get();
    auto* second = managerReference.positionText[1].get();
    auto* a = first ? first->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    auto* b = second ? second->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    if (!a || !b) return;
    // The spacing of the first two lines stands for all of them. With lines at -20 and -50 the
    // step is 30, and four racers need 20 + 90 + 22.5 = 132.5.
    const float step = a->anchoredPosition.y - b->anchoredPosition.y;
    const float height = -a->anchoredPosition.y + step * static_cast<float>(racers - 1) + step * 0.75f;
    // The box only ever shrinks; a field that needs the full height or more leaves it alone.
    if (!(step > 0) || !(height > 0) || height >= rt->sizeDelta.y) return;
    // The anchored position is taken as the middle of the box. A box 200 high at 0 has its top at
    // 100, so at height 132.5 its middle moves to 33.75.
    const float top = rt->anchoredPosition.y + rt->sizeDelta.y / 2;
    rt->sizeDelta.y = height;
    rt->anchoredPosition.y = top - height / 2;
}

// Must run before the cars are spawned, and after Awake has set raceNumber. It copies the stored
// settings into the shared race data, which FinishPlayer and Laps then read.
void Mako_SceneManager::GetPlayerData() {
    engine::AudioListener::pause = keys::Audio.Get() == "OFF";
    racerInfo[0].racerName = playableVehicles->playerName;
    RaceData& rd = *raceData;
    const int races = static_cast<int>(rd.raceLaps.size());
    if (raceNumber < races) {
        // A race without its own lap limit gets 99, and the limit handed on is never below 1.
        const int limit = raceNumber < static_cast<int>(rd.lapLimit.size()) ? rd.lapLimit[static_cast<size_t>(raceNumber)] : 99;
        rd.raceLaps[static_cast<size_t>(raceNumber)] =
            StoredValues::Count(keys::RaceLaps(raceNumber), rd.raceLaps[static_cast<size_t>(raceNumber)], std::max(limit, 1));
    }
    vehicleNumber = StoredValues::Index(keys::VehicleNumber, std::max<int>(1, static_cast<int>(playableVehicles->vehicles.size())));
    rd.vehicleNumber = vehicleNumber;
    rd.currency = keys::Currency.Get(playableVehicles->startingCurrency);
    // FinishPlayer indexes this list by place, 1 to 3, so it must hold exactly three entries.
    rd.raceRewards.resize(3, 0);
    const engine::IntKey* rewards[3] = {&keys::RaceReward1, &keys::RaceReward2, &keys::RaceReward3};
    for (int i = 0; i < 3; ++i)
        rd.raceRewards[static_cast<size_t>(i)] = std::max(0, rewards[i]->Get(rd.raceRewards[static_cast<size_t>(i)]));
    rd.bestTime = keys::BestTime(raceNumber).Get();
    // A NaN would make the comparison in FinishPlayer false every time, and no new best time could
    // be stored.
    if (!std::isfinite(rd.bestTime)) rd.bestTime = 9999.99f;
}

// Computer drivers have their own hold flag, while a vehicle's drive input is held only where its
// source is Player. Racers whose car could not be placed are skipped. SpawnVehicles sets the hold
// and Tick lifts it when the countdown ends.
void Mako_SceneManager::HoldCars(bool hold) {
    for (RacerInfo& r : racerInfo) {
        GameObject* car = r.racer.get();
        if (!car) continue;
        if (auto* d = car->GetComponent<engine::ComputerDriver>()) d->hold = hold;
        if (auto* v = car->GetComponent<engine::VehicleController>(); v && v->inputSource == engine::VehicleInputSource::Player)
            v->HoldDriveInput(hold);
    }
}

void Mako_SceneManager::SpawnVehicles() {
    readyTimer = true;
    countDown = true;
    gameTime = readyTime;
    engine::World& world = gameObject()->world();
    // Returns null, after logging, when the start slot is empty or the template is unknown. That
    // racer then stays in the standings without a car, so code that uses racer has to check it.
    auto place = [&](int slot, const std::string& templ) -> GameObject* {
        GameObject* s = spawnPoints[static_cast<size_t>(slot)].get();
        if (!s || !world.HasTemplate(templ)) {
            engine::Debug::LogError("race cannot place racer " + std::to_string(slot) + " ('" + engine::Debug::Echo(templ) + "')");
            return nullptr;
        }
        s->SetActive(false);
        return world.Instantiate(templ, s->transform()->position(), s->transform()->rotation());
    };
    // Common setup for the player's car and the opponents'. The car object takes the racer's name,
    // the same text ReportPassed compares with, so racerName must be filled in before this is
    // called.
    auto fit = [&](GameObject* car, RacerInfo& info, bool computer) {
        car->name = info.racerName;
        car->tag = racerTag;
        info.racer = car;
        info.lap = 1;
        info.positionScore = 0;
        info.currentWaypoint = Waypoints.empty() ? engine::Ref<engine::Transform>() : Waypoints[0];
        // A computer car gets a route follower if its template has none; the player's car uses one
        // only if it already has it.
        auto* follower = car->GetComponent<engine::RouteFollower>();
        if (!follower && computer) follower = car->AddComponent<engine::RouteFollower>();
        if (follower) {
            follower->route = route;
            follower->Relocate();
            info.waypointController = engine::Ref<engine::Component>(follower);
        }
        if (computer) {
            if (!car->GetComponent<engine::ComputerDriver>()) car->AddComponent<engine::ComputerDriver>();
            auto* helper = car->GetComponent<Mako_AIHelper>();
            if (!helper) {
                engine::Debug::LogWarning("computer car '" + engine::Debug::Echo(info.racerName) + "' came without a helper; one is added");
                helper = car->AddComponent<Mako_AIHelper>();
            }
            info.aIHelper = helper;
            if (auto* v = car->GetComponent<engine::VehicleController>()) {
                v->inputSource = engine::VehicleInputSource::Computer;
                v->SetEnabled(true);
            }
        }
    };
    if (!spawnPoints.empty() && !playableVehicles->vehicles.empty()) {
        if (GameObject* car = place(0, playableVehicles->vehicles[static_cast<size_t>(vehicleNumber)])) {
            playerCar = playableVehicles->vehicles[static_cast<size_t>(vehicleNumber)];
            fit(car, racerInfo[0], false);
            // fit was told this is not a computer car, so it may have left the follower out; it is
            // added here before the driver.
            if (computerDrivesPlayer) {
                if (!car->GetComponent<engine::RouteFollower>()) {
                    auto* f = car->AddComponent<engine::RouteFollower>();
                    f->route = route;
                    f->Relocate();
                    racerInfo[0].waypointController = engine::Ref<engine::Component>(f);
                }
                car->AddComponent<engine::ComputerDriver>();
            }
        }
    }
    for (int k = 1; k < racers; ++k) {
        RacerInfo& info = racerInfo[static_cast<size_t>(k)];
        // Opponent k takes name and vehicle k - 1 but start slot k, since slot 0 is the player's.
        // That is why the first two tests use > and the last uses >=: opponent 3 needs 3 names, 3
        // vehicles and 4 slots.
        if (static_cast<size_t>(k) > opponentVehicles->opponentNames.size() || static_cast<size_t>(k) > opponentVehicles->vehicles.size() ||
            static_cast<size_t>(k) >= spawnPoints.size())
            break; // checked at creation; a list changed since races with what fits
        info.racerName = opponentVehicles->opponentNames[static_cast<size_t>(k - 1)];
        if (GameObject* car = place(k, opponentVehicles->vehicles[static_cast<size_t>(k - 1)])) {
            fit(car, info, true);
            if (info.aIHelper) info.aIHelper->opponentNumber = k;
        }
    }
    // Comes after the spawning because it walks the cars stored in racerInfo.
    HoldCars(true); // nobody moves before the start
    // Only the first waypoint's marker is lit; ChangeTarget then passes the light along as the
    // player advances.
    for (int i = 0; i < TotalWaypoints; ++i) ShowMarker(Waypoints[static_cast<size_t>(i)].get(), i == 0);
}

void Mako_SceneManager::AudioMusic() {
    if (!audioData || audioData->music.empty()) return;
    GameObject* go = gameObject()->world().CreateGameObject("Audio Clip: Music");
    if (audioContainer) go->transform()->SetParent(audioContainer->transform(), false);
    emptyObject = go;
    auto* source = go->AddComponent<engine::AudioSource>();
    // Without looping the track comes to an end, which is how Update knows to start the next one.
    source->loop = false;
    source->clip = audioData->music[0];
    source->Play();
    raceMusicAudioSource = source;
    audioData->currentAudioTrack = 0;
}

void Mako_SceneManager::PlayNextAudioTrack() {
    if (!audioData || audioData->music.empty() || !raceMusicAudioSource) return;
    const int count = static_cast<int>(audioData->music.size());
    // List order wraps round: with 3 tracks, track 2 is followed by (2 + 1) % 3 = 0. The random
    // choice may pick the track that has just ended.
    if (audioData->musicSelection == AudioData::MusicSelection::ListOrder)
        audioData->currentAudioTrack = (audioData->currentAudioTrack + 1) % count;
    else
        audioData->currentAudioTrack = gameObject()->world().services.random.Range(0, count);
    raceMusicAudioSource->clip = audioData->music[static_cast<size_t>(audioData->currentAudioTrack)];
    raceMusicAudioSource->Play();
}

void Mako_SceneManager::Update() {
    if (!gameStarted) return;
    // A paused source is not playing either, so without the two pause checks a pause would skip to
    // the next track.
    if (raceMusicAudioSource && !gamePaused && !raceMusicAudioSource->isPlaying() && !raceMusicAudioSource->isPaused())
        PlayNextAudioTrack();
    if (inputData && inputData->pauseKey != engine::KeyCode::None && engine::Input::GetKeyDown(inputData->pauseKey)) PauseButton();
    Tick(engine::Time::deltaTime());
}

// One frame of the race. The clock is moved before it is shown, and the ranking comes last, so the
// place shown at the top is the one from the frame before.
void Mako_SceneManager::Tick(float dt) {
    const ManagerReference& ui = managerReference;
    SetText(ui.playerPositionText, std::to_string(racerInfo[0].position) + "/" + std::to_string(racers));
    SetText(ui.playerLapText, "Lap     " + std::to_string(std::min(racerInfo[0].lap, Laps())) + " / " + std::to_string(Laps()));
    // The end of the countdown is noticed one frame after the clock crosses zero. From 0.01 with a
    // dt of 0.02 it goes to -0.01, which is shown as zero; the next frame resets it to 0, frees
    // the cars and begins counting up.
    if (readyTimer && gameTime <= 0) {
        countDown = false;
        readyTimer = false;
        gameTime = 0;
        countUp = true;
        HoldCars(false);
    }
    if (countUp) gameTime += dt;
    if (countDown) {
        gameTime -= dt;
        // The flag makes the sound start once, when two seconds or less remain, not on every later
        // frame of the countdown.
        if (gameTime <= 2.f && !playedRaceTimerAudio) {
            playedRaceTimerAudio = true;
            GameObject* go = gameObject()->world().CreateGameObject("Audio Clip - Race Timer");
            if (audioContainer) go->transform()->SetParent(audioContainer->transform(), false);
            if (raceTimerClip) {
                auto* s = go->AddComponent<engine::AudioSource>();
                s->clip = raceTimerClip;
                s->Play();
            }
        }
    }
    // The clock stops at the player's finish; the others' times still run on gameTime.
    SetText(ui.timerText, GenTimeSpanFromSeconds(racerInfo[0].finishedRace ? finishTime : gameTime));

    // The arrow to the next waypoint and the wrong-way warning.
    GameObject* car = racerInfo[0].racer.get();
    engine::Transform* next = racerInfo[0].currentWaypoint.get();
    // The arrow is looked up by name until it is found, and starts turning on the frame after.
    if (!managerReference.WaypointArrow) {
        if (GameObject* arrow = gameObject()->world().Find("Waypoint Arrow")) managerReference.WaypointArrow = arrow->transform();
    } else if (car && next && !racerInfo[0].finishedRace) {
        Vector3 d = next->position() - car->transform()->position();
        // Dropping the height keeps the arrow level. Right above or below the waypoint no
        // direction is left to look along, so the arrow keeps its last rotation.
        d.y = 0;
        if (d.sqrMagnitude() > 1e-6f) managerReference.WaypointArrow->SetRotation(engine::Quaternion::LookRotation(d));
    }
    if (car && next) {
        const Vector3 d = next->position() - car->transform()->position();
        // A negative dot product means the waypoint lies more than 90 degrees from where the car
        // points. The result is false during the countdown and after the finish, which also hides
        // the warning then.
        wrongWay = countUp && !racerInfo[0].finishedRace && Vector3::Dot(car->transform()->forward(), d) < 0;
        Show(ui.wrongWayWarning, wrongWay);
    }
    if (canCalculatePosition) CalculateRacerPositions();
}

std::string Mako_SceneManager::FormatTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // Time is cut to whole milliseconds, not rounded. The tiny addition rescues products that land
    // just under a whole number: 1.005 * 1000 comes out as 1004.9999999999999 and would otherwise
    // show .004.
    const long long ms = static_cast<long long>(std::floor(seconds * 1000.0 + 1e-6));
    char buf[48];
    // Minutes do not roll over into hours: 83.4567 seconds gives 01:23.456 and 3661 seconds gives
    // 61:01.000.
    std::snprintf(buf, sizeof buf, "%02lld:%02lld.%03lld", ms / 60000, (ms / 1000) % 60, ms % 1000);
    return buf;
}

// Writes the race clock label as well as returning the text; use FormatTime for a time meant for
// another label.
std::string Mako_SceneManager::GenTimeSpanFromSeconds(double seconds) {
    timeString = FormatTime(seconds);
    SetText(managerReference.timerText, timeString);
    return timeString;
}

// Racers are told apart by name alone, so names should be unique: a pass counts for every racer
// that has the name.
void Mako_SceneManager::ReportPassed(const std::string& name, int waypointNumber) {
    for (int k = 0; k < racers; ++k)
        if (racerInfo[static_cast<size_t>(k)].racerName == name) ChangeTarget(k, waypointNumber);
}

void Mako_SceneManager::ChangeTarget(int k, int w) {
    RacerInfo* r = Racer(k);
    // nextWP is how many waypoints the racer has passed this lap, and w counts from 1. With nextWP
    // at 2 only waypoint 3 is accepted; passing 2 again or jumping to 4 changes nothing, so
    // waypoints must be taken in order.
    if (!r || w != r->nextWP + 1) return;
    if (k >= 1 && r->aIHelper) r->aIHelper->timer = 0;
    // With no waypoints in the scene this returns before the list is indexed.
    if (r->nextWP >= TotalWaypoints) return;
    r->nextWP += 1;
    // Two points a waypoint and 100 more for each new lap. On a 10-waypoint course, three
    // waypoints into lap 2 make 20 + 100 + 6 = 126.
    r->positionScore += 2;
    if (k == 0) ShowMarker(Waypoints[static_cast<size_t>(r->nextWP - 1)].get(), false);
    if (r->nextWP < TotalWaypoints) {
        r->currentWaypoint = Waypoints[static_cast<size_t>(r->nextWP)];
    } else {
        // The last waypoint closes the lap. If laps remain, the target goes back to the first one;
        // otherwise the racer finishes once, with the place from the latest ranking and the
        // current race time.
        r->nextWP = 0;
        if (r->lap < Laps()) {
            r->currentWaypoint = Waypoints[0];
            r->lap += 1;
            r->positionScore += 100;
        } else if (!r->finishedRace) {
            r->finishedRace = true;
            r->finalStanding = r->position;
            r->finishTime = gameTime;
            if (k == 0) FinishPlayer();
        }
    }
    // Comes after the passed marker is hidden, so on a course with a single waypoint the marker is
    // lit again for the next lap.
    if (k == 0) ShowMarker(r->currentWaypoint.get(), !r->finishedRace);
}

void Mako_SceneManager::FinishPlayer() {
    const ManagerReference& ui = managerReference;
    RaceData& rd = *raceData;
    Show(ui.miniMapBorder, false);
    Show(ui.miniMap, false);
    const int place = racerInfo[0].position;
    SetText(ui.finalStanding, "Final Standing: " + std::to_string(place));
    // Tick shows this value from now on, while gameTime runs on for the opponents.
    finishTime = gameTime;
    timeString = FormatTime(finishTime);
    SetText(ui.completeTime, "Finish Time: " + timeString);
    if (finishTime < rd.bestTime) {
        keys::BestTime(raceNumber).Set(finishTime);
        rd.bestTime = finishTime;
    }
    // Only the first three places are paid, and the unlocking of the next race sits inside the
    // same condition. GetPlayerData made sure there are three rewards to index.
    if (place >= 1 && place <= 3) {
        const int reward = rd.raceRewards[static_cast<size_t>(place - 1)];
        rd.currency = engine::AddSaturated(rd.currency, reward);
        keys::Currency.Set(rd.currency);
        SetText(ui.rewardText, "Reward: $" + std::to_string(reward));
        // The last race is the last of the races the garage offers, not of the names listed.
        const int last = std::min(rd.numberOfRaces, static_cast<int>(rd.raceNames.size())) - 1;
        if (keys::AutoUnlockNextRace.Get() == "TRUE") {
            // With 5 races offered and 8 names, last is 4: finishing race 3 unlocks race 4, and
            // race 4 has no successor. The comparison also keeps raceNumber + 1 inside raceNames.
            if (raceNumber >= last) {
                Show(ui.nextLevelButton, false);
            } else {
                keys::RaceNumber.Set(raceNumber + 1);
                Show(ui.nextLevelButton, true);
                keys::RaceLock(rd.raceNames[static_cast<size_t>(raceNumber + 1)]).Set(keys::kUnlocked);
            }
        } else {
            Show(ui.nextLevelButton, false);
        }
    }
    Show(ui.raceCompleteWindow, true);
    Show(ui.racePositionWindow, false);
    if (ui.WaypointArrow) ui.WaypointArrow->gameObject()->SetActive(false);
}

// Scores every racer, writes the standings, then ranks. The lines are written from the places
// found on the previous call, so the list trails the scores by one call.
void Mako_SceneManager::CalculateRacerPositions() {
    canCalculatePosition = false;
    const size_t n = racerInfo.size();
    for (RacerInfo& r : racerInfo) {
        GameObject* car = r.racer.get();
        engine::Transform* wp = r.currentWaypoint.get();
        r.checkpointDistance = car && wp ? Vector3::Distance(car->transform()->position(), wp->position()) : 0.f;
        // Breaks ties between racers with equal points: the nearer one loses less. At 250 units
        // the loss is 0.25 and at 500 it is 1; it outweighs a waypoint's 2 points only beyond
        // about 707 units.
        r.distanceScore = -std::pow(r.checkpointDistance / 500.f, 2.f);
        r.totalScore = r.positionScore + r.distanceScore;
    }
    for (size_t i = 0; i < n; ++i) {
        const int p = racerInfo[i].position;
        if (p >= 1 && static_cast<size_t>(p) <= managerReference.positionText.size())
            SetText(managerReference.positionText[static_cast<size_t>(p - 1)], std::to_string(p) + "   " + racerInfo[i].racerName);
    }
    for (size_t i = 0; i < n; ++i) toSort2[i] = racerInfo[i].totalScore;
    std::sort(toSort2.begin(), toSort2.end(), std::greater<float>());
    for (size_t i = 0; i < n; ++i) {
        // A finished racer keeps the place it finished in.
        if (racerInfo[i].finishedRace) continue;
        int place = 0;
        // Finds the racer's own score in the descending list; the exact comparison works because
        // the list holds copies of the same floats. Equal scores all take the last of their
        // places: 104, 102, 102 gives 1, 3, 3.
        for (size_t j = 0; j < n; ++j)
            if (toSort2[j] == racerInfo[i].totalScore) place = static_cast<int>(j) + 1;
        racerInfo[i].position = place;
        toSort[i] = place;
    }
    canCalculatePosition = true;
}

// Switches between paused and running, for both the key and the button. The sources it stops are
// remembered, because on resuming those that were already silent must stay so.
void Mako_SceneManager::PauseButton() {
    if (!gamePaused) {
        gamePaused = true;
        engine::Time::SetTimeScale(0);
        pausedSources_.clear();
        for (engine::AudioSource* s : gameObject()->world().FindObjectsOfType<engine::AudioSource>())
            if (s->isPlaying()) {
                s->Pause();
                pausedSources_.push_back(s);
            }
        Show(managerReference.pauseWindow, true);
    } else {
        Show(managerReference.pauseWindow, false);
        gamePaused = false;
        engine::Time::SetTimeScale(1);
        // Only what the pause stopped plays on, from where it stopped.
        for (auto& s : pausedSources_)
            if (engine::AudioSource* a = s.get()) a->UnPause();
        pausedSources_.clear();
    }
}

void Mako_SceneManager::RestartButton() {
    // The scene may be left while paused, so the time scale goes back to 1 before loading here and
    // in the other two load methods.
    engine::Time::SetTimeScale(1);
    gameObject()->world().LoadScene(gameObject()->world().activeScene().name);
}

void Mako_SceneManager::LoadGarageButton() {
    engine::Time::SetTimeScale(1);
    gameObject()->world().LoadScene("Garage");
}

void Mako_SceneManager::LoadNextLevelButton() {
    RaceData& rd = *raceData;
    const int next = raceNumber + 1;
    const int count = std::min(rd.numberOfRaces, static_cast<int>(rd.raceNames.size()));
    // Nothing is loaded after the last race.
    if (next >= count) return;
    // The next race pays its own prizes: written as the garage's race selection writes them.
    const auto i = static_cast<size_t>(next);
    // The lists read here need an entry for every race below count, which itself measures only the
    // race names.
    const int laps = StoredValues::Count(keys::RaceLaps(next), rd.raceLaps[i], std::max(rd.lapLimit[i], 1));
    const int field = rd.numberOfRacers[i];
    // The prize grows with laps and racers: 100 over 3 laps with 4 racers stores 1200. Saturating
    // steps keep a huge product from overflowing. GetPlayerData reads these values back in the
    // next race.
    keys::RaceReward1.Set(engine::MultiplySaturated(engine::MultiplySaturated(rd.firstPrize[i], laps), field));
    keys::RaceReward2.Set(engine::MultiplySaturated(engine::MultiplySaturated(rd.secondPrize[i], laps), field));
    keys::RaceReward3.Set(engine::MultiplySaturated(engine::MultiplySaturated(rd.thirdPrize[i], laps), field));
    keys::RaceNumber.Set(next);
    engine::Time::SetTimeScale(1);
    gameObject()->world().LoadScene(rd.SceneName(next));
}

void Mako_SceneManager::ResetLostPlayer(int k) {
    RacerInfo* r = Racer(k);
    if (!r || !r->racer || Waypoints.empty()) return;
    // Goes back to the last waypoint passed. With 10 waypoints, nextWP 4 gives index 3, and 0, at
    // the start of a lap, gives index 9.
    const int i = r->nextWP == 0 ? TotalWaypoints - 1 : r->nextWP - 1;
    const Vector3 at = Waypoints[static_cast<size_t>(i)]->position();
    if (auto* body = r->racer->GetComponent<engine::Rigidbody>()) {
        // Both velocities are cleared so the car does not carry its old motion away from the new
        // spot. Its rotation is left as it was.
        body->velocity = {};
        body->angularVelocity = {};
        body->SetPosition(at);
    } else {
        r->racer->transform()->SetPosition(at);
    }
}

} // namespace racing
