/*
 * Checks sound from the playing source down to the mixed samples, with no sound device opened.
 * Source tests start a clip in a world, step it in fixed frames and read back the play state, the
 * time or the voices the source hands out. Mixer tests leave the world aside: they pass voices to
 * Sync, let Render fill a buffer and measure its loudness. The headless system test joins both
 * halves, and there a world step has to come between a change to a source and the render that
 * should show it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "tests/support/CleanProcessTest.h"

using namespace engine;

namespace {

// An eighth of a second is exact in binary, so eight frames add up to precisely 1 s and a clip
// ends on the expected frame, not one beside it.
constexpr float kDt = 0.125f;

// Root mean square of the samples from `from` on, used as loudness. Callers skip the start of a
// buffer so that a gain still settling does not count. With nothing left to measure it returns 0
// instead of dividing by zero.
float Rms(const std::vector<float>& v, size_t from = 0) {
    double s = 0;
    for (size_t i = from; i < v.size(); ++i) s += static_cast<double>(v[i]) * v[i];
    return v.size() > from ? static_cast<float>(std::sqrt(s / static_cast<double>(v.size() - from))) : 0.f;
}

class AudioTest : public support::CleanProcessTest {
protected:
    // The component is already enabled when AddComponent returns, so playOnAwake set here acts
    // only at the next enabling.
    AudioSource* Source(AudioClipPtr clip, bool playOnAwake = false) {
        GameObject* go = world.CreateGameObject("Speaker");
        auto* s = go->AddComponent<AudioSource>();
        s->playOnAwake = playOnAwake;
        s->clip = std::move(clip);
        return s;
    }
    static AudioClipPtr Second() { return AudioClip::Tone("a", 440.f, 1.f); }
    World world;
};

TEST_F(AudioTest, PlayingLastsTheClipLengthDividedByPitch) {
    struct Case {
        float pitch;
        // One second divided by pitch, in frames: pitch 0.5 stretches the clip to 2 s, which is 16
        // frames.
        int framesPlaying; // of 1/8 s
    } cases[] = {{1.f, 8}, {2.f, 4}, {0.5f, 16}, {4.f, 2}};
    for (auto c : cases) {
        SCOPED_TRACE(c.pitch);
        AudioSource* s = Source(Second());
        s->pitch = c.pitch;
        s->Play();
        // Stops one frame short of the end, so the two checks around the next step pin the exact
        // frame on which the sound ends.
        world.StepFrames(c.framesPlaying - 1, kDt);
        EXPECT_TRUE(s->isPlaying());
        world.Step(kDt);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_FLOAT_EQ(s->time(), 0.f);
    }
}

TEST_F(AudioTest, LoopsWrapAndTimeScaleDoesNotStopSound) {
    AudioSource* s = Source(Second());
    s->loop = true;
    s->Play();
    world.time.timeScale = 0.f; // the game's pause: sounds go on
    world.StepFrames(42, kDt);    // 5.25 s
    EXPECT_TRUE(s->isPlaying());
    // Five whole passes of the one-second clip leave 0.25 s. Had the clock followed timeScale, the
    // time would still be 0.
    EXPECT_NEAR(s->time(), 0.25f, 1e-4f);
}

TEST_F(AudioTest, PauseHoldsTheTimeAndStopStartsOver) {
    AudioSource* s = Source(Second());
    s->Play();
    world.StepFrames(2, kDt);
    s->Pause();
    // 2.5 s is longer than the clip, so a pause that let time run on could not go unnoticed.
    world.StepFrames(20, kDt);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 1e-4f);
    s->UnPause();
    world.StepFrames(2, kDt);
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.f);
    // Leaves 0.25 s of the clip, which the next two frames use up.
    s->SetTime(0.75f);
    world.StepFrames(2, kDt);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, SetTimeIgnoresNotANumber) {
    AudioSource* s = Source(Second());
    s->Play();
    s->SetTime(0.5f);
    // Not-a-number fails every ordered comparison and can slip through a plain range check, so the
    // call must leave the earlier 0.5 in place.
    s->SetTime(std::nanf(""));
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    // The mixer is handed a position it can read samples at.
    std::vector<AudioSource::Voice> voices;
    s->CollectVoices(voices);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_NEAR(voices[0].position, 0.5, 1e-4);
}

TEST_F(AudioTest, OneShotsPlayOverTheClipAndEndOnTheirOwn) {
    AudioSource* s = Source(nullptr);
    s->Play(); // no clip: nothing happens
    EXPECT_FALSE(s->isPlaying());
    s->PlayOneShot(AudioClip::Tone("blip", 880.f, 0.25f), 0.5f);
    EXPECT_TRUE(s->isPlaying());
    std::vector<AudioSource::Voice> voices;
    s->CollectVoices(voices);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_FLOAT_EQ(voices[0].gain, 0.5f);
    // Two frames cover the 0.25 s blip, which ends without a Stop.
    world.StepFrames(2, kDt);
    EXPECT_FALSE(s->isPlaying());
    s->PlayOneShot(nullptr);
    EXPECT_FALSE(s->isPlaying());

    s->clip = Second();
    s->Play();
    s->PlayOneShot(AudioClip::Tone("blip", 880.f, 0.25f));
    // Drops the voice collected earlier, so the count of two is the clip plus the one-shot over
    // it.
    voices.clear();
    s->CollectVoices(voices);
    EXPECT_EQ(voices.size(), 2u);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PlayOnAwakeAndHidingTheObject) {
    AudioSource* s = Source(Second(), true);
    // Switching the object off and on gives the source a fresh enabling with playOnAwake already
    // set.
    s->gameObject()->SetActive(false);
    s->gameObject()->SetActive(true); // enabling plays a play-on-awake source
    EXPECT_TRUE(s->isPlaying());
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, StockSoundsAreAudibleAndLoopsJoinSmoothly) {
    for (const auto& name : AudioClip::SynthNames()) {
        SCOPED_TRACE(name);
        AudioClipPtr c = AudioClip::Synth(name);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->name, name);
        ASSERT_GT(c->sampleCount(), 1000);
        EXPECT_GT(Rms(c->samples), 0.03f);
        for (float v : c->samples) ASSERT_LE(std::fabs(v), 1.f);
    }
    for (const char* loop : {"engine", "music"}) {
        AudioClipPtr c = AudioClip::Synth(loop);
        // The jump from the last sample back to the first is what a listener hears at the seam. It
        // may be at most 1.5 times the largest step between neighbours inside the clip; a bigger
        // one would click on each pass.
        float step = std::fabs(c->samples.front() - c->samples.back());
        float typical = 0;
        for (size_t i = 1; i < c->samples.size(); ++i) typical = std::max(typical, std::fabs(c->samples[i] - c->samples[i - 1]));
        EXPECT_LE(step, typical * 1.5f) << loop;
    }
    EXPECT_GT(AudioClip::Synth("music")->length(), 4.f);
    EXPECT_EQ(AudioClip::Synth("no such sound"), nullptr);
}

TEST_F(AudioTest, TonesHaveTheirPitchAndLength) {
    AudioClipPtr t = AudioClip::Tone("t", 220.f, 0.5f, Waveform::Sine, 0.5f, 0.f, 0.f);
    EXPECT_NEAR(t->length(), 0.5f, 1e-4f);
    int crossings = 0;
    for (size_t i = 1; i < t->samples.size(); ++i) crossings += (t->samples[i - 1] < 0.f) != (t->samples[i] < 0.f);
    // A sine changes sign twice a cycle: 220 Hz for 0.5 s is 110 cycles, so 220 changes, give or
    // take the ends.
    EXPECT_NEAR(crossings, 220, 2);
    AudioClipPtr n = AudioClip::Noise("n", 0.2f, 0.4f, 0.5f);
    float peak = 0;
    for (float v : n->samples) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.4f, 1e-4f);
    AudioClip mixed;
    mixed.Mix(*t, 1.f);
    // Mixing the 0.5 s tone in at 1 s makes the empty clip grow to 1.5 s.
    EXPECT_NEAR(mixed.length(), 1.5f, 1e-3f);
}

TEST_F(AudioTest, MixerDropsVoicesItCannotPlayInsteadOfReadingPastTheClip) {
    AudioClipPtr clip = AudioClip::Tone("a", 440.f, 0.5f, Waveform::Sine, 0.8f);
    auto empty = std::make_shared<AudioClip>();
    std::vector<float> out(512);
    struct Case {
        const char* what;
        AudioClipPtr clip;
        double position;
        float pitch;
    } cases[] = {
        {"not-a-number pitch", clip, 0.0, std::nanf("")},
        {"infinite pitch", clip, 0.0, INFINITY},
        {"backwards pitch", clip, 0.1, -1.f},
        {"not-a-number position", clip, std::nan(""), 1.f},
        {"empty looping clip", empty, 0.0, 1.f},
    };
    for (const auto& c : cases) {
        AudioMixer mixer(44100);
        // The voices loop, so none can vanish by reaching its end: a count of 0 means the mixer
        // refused it.
        mixer.Sync({{1, c.clip, c.position, 1.f, c.pitch, true}}, 1.f);
        mixer.Render(out.data(), static_cast<int>(out.size()));
        EXPECT_EQ(mixer.voiceCount(), 0) << c.what;
        for (float v : out) ASSERT_TRUE(std::isfinite(v)) << c.what;
    }
}

TEST_F(AudioTest, MixerFollowsVoicesGainAndPitch) {
    AudioMixer mixer(44100);
    AudioClipPtr clip = AudioClip::Tone("a", 440.f, 0.5f, Waveform::Sine, 0.8f);
    std::vector<float> out(4410);
    mixer.Sync({{1, clip, 0.0, 1.f, 1.f, false}}, 1.f);
    mixer.Render(out.data(), 4410);
    float loud = Rms(out, 2000);
    EXPECT_GT(loud, 0.3f);

    // Voice id 1 carries on from 0.1 s, which is where 4410 samples at 44100 Hz have brought it.
    // The first render lets the gain settle and the second is measured.
    mixer.Sync({{1, clip, 0.1, 0.25f, 1.f, false}}, 1.f); // same voice, quieter
    mixer.Render(out.data(), 4410);
    mixer.Render(out.data(), 4410);
    EXPECT_NEAR(Rms(out, 2000) / loud, 0.25f, 0.05f);

    mixer.Sync({{1, clip, 0.3, 1.f, 1.f, false}}, 0.f); // listener volume 0
    mixer.Render(out.data(), 4410);
    mixer.Render(out.data(), 4410);
    EXPECT_LT(Rms(out, 2000), 0.01f);

    // Double pitch ends a half-second clip after a quarter second of output.
    mixer.Sync({{2, clip, 0.0, 1.f, 2.f, false}}, 1.f);
    EXPECT_EQ(mixer.voiceCount(), 1);
    // 0.25 s is 11025 samples; the ten extra carry the voice past its end within this one render.
    std::vector<float> quarter(11025 + 10);
    mixer.Render(quarter.data(), static_cast<int>(quarter.size()));
    EXPECT_EQ(mixer.voiceCount(), 0);

    // Many loud voices stay inside -1..1.
    std::vector<AudioSource::Voice> crowd;
    // Thirty copies start at the same position, so their waves line up and add instead of
    // cancelling, the hardest case for the limit.
    for (std::uint64_t i = 10; i < 40; ++i) crowd.push_back({i, clip, 0.0, 1.f, 1.f, true});
    mixer.Sync(crowd, 1.f);
    mixer.Render(out.data(), 4410);
    for (float v : out) ASSERT_LE(std::fabs(v), 1.f);
    // Voices missing from a Sync are dropped, even looping ones.
    mixer.Sync({}, 1.f);
    EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST_F(AudioTest, HeadlessSystemMixesSourcesWithoutADevice) {
    AudioSystem& audio = AudioSystem::Attach(world, false);
    EXPECT_FALSE(audio.hasDevice());
    AudioSource* s = Source(AudioClip::Synth("engine"));
    s->loop = true;
    s->Play();
    // The step passes the source's state on to the mixer; the same holds for each change below.
    world.Step(kDt);
    EXPECT_EQ(audio.voiceCount(), 1);
    std::vector<float> out(8820);
    audio.Render(out.data(), static_cast<int>(out.size()));
    EXPECT_GT(Rms(out, 4000), 0.05f);

    s->mute = true;
    world.Step(kDt);
    audio.Render(out.data(), static_cast<int>(out.size()));
    EXPECT_LT(Rms(out, 4000), 0.01f);

    AudioListener::volume = 0.f;
    // Unmuted in the same frame, so the silence that follows can come only from the listener
    // volume.
    s->mute = false;
    world.Step(kDt);
    audio.Render(out.data(), static_cast<int>(out.size()));
    EXPECT_LT(Rms(out, 4000), 0.01f);

    s->Stop();
    world.Step(kDt);
    EXPECT_EQ(audio.voiceCount(), 0);
}

TEST_F(AudioTest, SpatialSourcesFadeWithDistanceFromTheListener) {
    world.CreateGameObject("Ears")->AddComponent<AudioListener>();
    AudioSource* near = Source(Second());
    AudioSource* far = Source(Second());
    for (AudioSource* s : {near, far}) {
        s->spatialBlend = 1.f;
        s->minDistance = 5.f;
        s->Play();
    }
    near->transform()->SetPosition({2, 0, 0});
    far->transform()->SetPosition({50, 0, 0});
    std::vector<AudioSource::Voice> a, b;
    near->CollectVoices(a);
    far->CollectVoices(b);
    EXPECT_FLOAT_EQ(a[0].gain, 1.f);
    // Beyond minDistance the gain is minDistance / distance: 5 / 50 = 0.1. The near source, 2
    // away, is inside that distance and keeps full gain.
    EXPECT_NEAR(b[0].gain, 0.1f, 1e-4f);
}

} // namespace
