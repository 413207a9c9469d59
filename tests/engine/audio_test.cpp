// Audio sources over the recording backend: music, overlapping one-shots, volumes.
#include "engine/audio.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/object.h"
#include "engine/scene.h"

namespace engine {
namespace {

// Drives audio sources through a recording backend whose clock moves only when a test calls
// Advance, so overlaps and endings can be checked without sound or waiting. The fixture connects
// the backend to the scene, adds one source for effects and one for looping music, and then starts
// play. Tests act on the sources and read the result from the backend's voices and events, or from
// the source's own isPlaying.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.SetAudioBackend(&backend);
        effects = &scene.CreateGameObject("anases").AddComponent<AudioSource>();
        music = &scene.CreateGameObject("music").AddComponent<AudioSource>();
        music->clip = AudioClip::Silent("idle", 30.0f);
        music->loop = true;
        scene.BeginPlay();
    }
    // Counts voices by clip name and not by source, so two one-shots of the same clip count as
    // two.
    int Sounding(const std::string& clip) const {
        auto playing = backend.Playing();
        return static_cast<int>(
            std::count_if(playing.begin(), playing.end(), [&](const auto& s) { return s.clip == clip; }));
    }

    RecordingAudioBackend backend;  // outlives the scene
    Scene scene;
    AudioSource* effects = nullptr;
    AudioSource* music = nullptr;
    AudioClipPtr boom = AudioClip::Silent("boom", 1.0f);
};

TEST_F(AudioTest, OneShotsOverlapWhileMusicPlays) {
    music->Play();
    effects->PlayOneShot(boom);
    backend.Advance(0.5f);
    effects->PlayOneShot(boom);  // a second explosion while the first still sounds
    EXPECT_EQ(Sounding("boom"), 2);
    EXPECT_EQ(Sounding("idle"), 1);
    EXPECT_TRUE(music->isPlaying());

    // Now at 1.1 s: the first boom ended at 1.0 s, while the second, started at 0.5 s, lasts until
    // 1.5 s.
    backend.Advance(0.6f);  // the first one is over
    EXPECT_EQ(Sounding("boom"), 1);
    backend.Advance(60.0f);  // a looping clip never ends
    EXPECT_EQ(Sounding("boom"), 0);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioTest, PlayRestartsAndStopLeavesOneShots) {
    music->clip = AudioClip::Silent("battle", 2.0f);
    music->loop = false;
    music->Play();
    music->PlayOneShot(boom);
    backend.Advance(1.5f);
    music->Play();  // restart from the beginning: one voice, 2 s again
    EXPECT_EQ(Sounding("battle"), 1);
    // At 2.5 s the first start would have ended, at 2.0 s; the restart at 1.5 s keeps the clip
    // going until 3.5 s.
    backend.Advance(1.0f);
    EXPECT_TRUE(music->isPlaying());
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
    // The earlier boom ended long ago, so the one counted below is this one. The second Stop also
    // covers stopping a source that is not playing.
    music->PlayOneShot(boom);
    music->Stop();
    EXPECT_EQ(Sounding("boom"), 1);  // Stop ends the source's clip, not its one-shots
}

TEST_F(AudioTest, VolumesClampAndScaleOneShots) {
    struct Case {
        float volume, scale, expected;
    };
    const Case cases[] = {{0.5f, 1, 0.5f}, {0.5f, 0.5f, 0.25f}, {2.0f, 1, 1.0f}, {-1, 1, 0}, {1, 3, 1}};
    for (const Case& c : cases) {
        // Clearing first leaves just this case's two events, with the one-shot second. The second
        // case sets 0.5 again and still expects both.
        backend.ClearEvents();
        effects->SetVolume(c.volume);
        // The one-shot's volume is the source's volume times the scale, kept within 0 to 1: 0.5 *
        // 0.5 = 0.25, while 1 * 3 ends at 1.
        effects->PlayOneShot(boom, c.scale);
        ASSERT_EQ(backend.events().size(), 2u);
        EXPECT_EQ(backend.events()[1].kind, RecordingAudioBackend::EventKind::PlayOneShot);
        EXPECT_FLOAT_EQ(backend.events()[1].volume, c.expected) << c.volume << " x " << c.scale;
    }
    music->SetVolume(0.5f);
    music->Play();
    effects->SetVolume(0);
    auto playing = backend.Playing();
    auto idle = std::find_if(playing.begin(), playing.end(), [](const auto& s) { return s.clip == "idle"; });
    ASSERT_NE(idle, playing.end());
    EXPECT_EQ(idle->volume, 0.5f);  // silencing effects keeps the music
}

TEST_F(AudioTest, RemovingASourceSilencesIt) {
    music->Play();
    effects->PlayOneShot(boom);
    scene.Destroy(music->gameObject());
    scene.Destroy(effects->gameObject());
    // Destroy only marks the objects; the frame removes them, even with a time step of zero. The
    // one-shot goes silent too, unlike after Stop.
    scene.Frame(0.0f);  // removal stage
    EXPECT_TRUE(backend.Playing().empty());
}

TEST_F(AudioTest, PlayOnAwakeAndCopiesAreNewSources) {
    GameObject& t = scene.CreateTemplate("jingle");
    auto& source = t.AddComponent<AudioSource>();
    source.clip = boom;
    source.playOnAwake = true;
    // The scene is already playing, so a copy wakes and starts its clip inside Instantiate,
    // without a frame in between. The template itself stays silent.
    GameObject& a = scene.Instantiate(t);
    GameObject& b = scene.Instantiate(t);
    AudioSource* sa = a.GetComponent<AudioSource>();
    AudioSource* sb = b.GetComponent<AudioSource>();
    EXPECT_NE(sa->id(), sb->id());
    EXPECT_TRUE(sa->isPlaying());
    EXPECT_TRUE(sb->isPlaying());
    EXPECT_FALSE(source.isPlaying());
}

TEST(AudioWithoutBackend, SourceRemembersItsState) {
    Scene scene;
    auto& s = scene.CreateGameObject("music").AddComponent<AudioSource>();
    s.clip = AudioClip::Silent("idle", 1.0f);
    scene.BeginPlay();
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    // With no backend set, a one-shot must do nothing harmful, and isPlaying answers from the
    // source's own state.
    s.PlayOneShot(s.clip);
    EXPECT_TRUE(s.isPlaying());
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
}

TEST(AudioClipLength, SamplesOverRate) {
    // 22050 samples at 44100 per second last half a second.
    AudioClip clip("c", std::vector<float>(22050), 44100);
    EXPECT_FLOAT_EQ(clip.lengthSeconds(), 0.5f);
    EXPECT_NEAR(AudioClip::Silent("s", 1.25f)->lengthSeconds(), 1.25f, 1e-4f);
}

}  // namespace
}  // namespace engine
