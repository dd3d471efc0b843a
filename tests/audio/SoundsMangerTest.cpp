/*
 * Exercises the sound manager through a real engine, checking its clip table, effect pools, music
 * player, stored settings and vibration switch. The fixture builds the scene objects, hands over a
 * clip list and leaves the manager's own fields open to the assertions. Tests act through calls
 * such as PlaySound, PlayMusic and SetMusicValue, then read back the players, the preferences or
 * the captured log. Time moves only when a test steps frames, so playback positions can be
 * compared exactly between steps. Tests that watch for errors during building, or that seed
 * preferences, hold the build back until that is done.
 */
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "audio/SoundsManger.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlAudio.h"
#include "tests/engine/TestPlatform.h"
#include "tests/support/LogGuard.h"

namespace {

namespace fs = std::filesystem;

// Collects what is logged while it lives.
class LogCapture {
  public:
    // The sink writes into out_ by reference, so out_ has to be declared before sink_: members are
    // constructed in declaration order and destroyed in reverse.
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(out_)) {
        // Level, a space, then the message. This is why the searched texts begin with "error ", as
        // in "error did not find music,mapId :7".
        sink_->set_pattern("%l %v");
        spdlog::default_logger()->sinks().push_back(sink_);
    }
    // Takes out only this object's own sink, compared by pointer. The default logger outlives the
    // capture and would otherwise keep writing to a destroyed stream.
    ~LogCapture() {
        auto& sinks = spdlog::default_logger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    std::string text() const { return out_.str(); }

  private:
    std::ostringstream out_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

// An empty dataDir is the usual case; the tests that start the engine twice on the same settings
// pass a real directory. Assets are read from the source tree, so the shipped clips are the ones
// under test.
eng::EngineConfig config(std::string dataDir = {}) {
    eng::EngineConfig c;
    c.dataDir = std::move(dataDir);
    c.assetRoots = {std::string(WW_SOURCE_DIR) + "/assets"};
    return c;
}

// The sound manager as the scene sets it up: a player template and the game's clips, before creation.
struct Sounds : test::EngineFixture {
    // Both pointers stay null until Build runs, so a fixture made with build = false must call it
    // before touching sm or pool(). The scene's objects own what they point to.
    SoundsManger* sm = nullptr;
    eng::AudioSource* item = nullptr;

    // With build = false the engine is up but no manager exists yet, which leaves room to write
    // preferences, attach a LogCapture or alter the clip list first.
    explicit Sounds(std::string dataDir = {}, bool build = true) : EngineFixture(config(std::move(dataDir))) {
        if (build) Build(SoundsManger::LoadGameClips(engine.audio()));
    }
    void Build(std::vector<std::shared_ptr<const eng::AudioClip>> clips) {
        // The scope stays open until the template and clips are assigned, because the manager
        // makes its pools from them at creation. By the time Build returns, creation has run and
        // mDic and mPlayers can be inspected.
        eng::Scene::BuildScope scope(scene());
        eng::GameObject* root = scene().CreateObject("SoundsManger");
        item = scene().CreateObject("AudioItem")->AddComponent<eng::AudioSource>();
        sm = root->AddComponent<SoundsManger>();
        sm->mAsItem = item;
        sm->mSource = std::move(clips);
    }
    // at() throws when a kind has no pool, so this suits only tests whose clips are complete.
    GoAudioInfo& pool(AudioSourceType t) { return sm->mPlayers.at(t); }
    eng::Preferences& prefs() { return engine.prefs(); }
};

// Works on its own copy of the list; the shared clips themselves are not altered. A name that
// matches nothing returns the list unchanged.
std::vector<std::shared_ptr<const eng::AudioClip>> without(
    std::vector<std::shared_ptr<const eng::AudioClip>> clips, const std::string& name) {
    std::erase_if(clips, [&](const auto& c) { return c->name == name; });
    return clips;
}

TEST(SoundsManger, ShipsEveryClipTheGameAsksFor) {
    Sounds f;
    EXPECT_EQ(SoundsManger::Instance(), f.sm);
    ASSERT_EQ(f.sm->mDic.size(), 6u);
    for (const char* name : {"Clicked_Sound", "Coin_Purchased_Sound", "Background_Music_1",
                             "Background_Music_2", "Background_Music_3", "Background_Music_4"}) {
        // A fatal check, since the at() calls below would throw on an absent name.
        ASSERT_TRUE(f.sm->mDic.count(name)) << name;
        EXPECT_EQ(f.sm->mDic.at(name)->path, std::string("sounds/") + name);
        EXPECT_GT(f.sm->mDic.at(name)->lengthSeconds, 0.05) << name;
    }
    for (int map = 1; map <= SoundsManger::kMapCount; ++map) {
        // Track names are built from the map number, counting from 1: map 3 needs
        // "Background_Music_3".
        double len = f.sm->mDic.at("Background_Music_" + std::to_string(map))->lengthSeconds;
        EXPECT_GE(len, 20.0);
        EXPECT_LE(len, 40.0);
    }
}

TEST(SoundsManger, AManagerGivenNoClipsLoadsTheShippedOnes) {
    Sounds f("", false);
    f.Build({});
    // The empty list passed in has been filled by the manager itself: two effects and four music
    // tracks.
    EXPECT_EQ(f.sm->mSource.size(), 6u);
    EXPECT_EQ(f.sm->mPlayers.size(), 2u);
    f.sm->PlayMusic(3);
    EXPECT_TRUE(f.sm->mMusicAdSource->isPlaying());
}

TEST(SoundsManger, CreationMakesOnePoolPerKindUnderTheManagerAndStoresNothing) {
    Sounds f;
    ASSERT_EQ(f.sm->mPlayers.size(), 2u);
    for (AudioSourceType t : kAudioSourceTypes) {
        GoAudioInfo& p = f.pool(t);
        EXPECT_EQ(p.mType, t);
        ASSERT_EQ(p.mPlayers.size(), 1u);
        // The pool's first entry is mPlayerItem itself rather than a second player beside it.
        EXPECT_EQ(p.mPlayers[0].get(), p.mPlayerItem.get());
        EXPECT_EQ(p.mRes->name, AudioSourceTypeName(t));
        EXPECT_EQ(p.mPlayerItem->clip(), p.mRes);
        EXPECT_EQ(p.mPlayerItem->gameObject().parent(), &f.sm->gameObject());
        EXPECT_FLOAT_EQ(p.mPlayerItem->volume(), 1.0f);
    }
    // The music player is made on the first PlayMusic call, not at creation.
    EXPECT_FALSE(f.sm->mMusicAdSource);
    EXPECT_FLOAT_EQ(f.sm->SoundsVolum(), 1.0f);
    EXPECT_FLOAT_EQ(f.sm->MusicVolum(), 1.0f);
    EXPECT_TRUE(f.sm->shake());
    // Reading the settings above gave their defaults without writing them, so an untouched
    // preference remains distinguishable from a stored one.
    for (const char* key : {"Sound", "Music", "Shake"}) EXPECT_FALSE(f.prefs().HasKey(key)) << key;
}

TEST(SoundsManger, MissingClipStopsBuildingPoolsAtThatKind) {
    testlog::ExpectError("did not find sounds,_type :Coin_Purchased_Sound");
    testlog::ExpectError("enum Clicked_Soundaudio clip not found!");
    testlog::ExpectError("enum Coin_Purchased_Soundaudio clip not found!");
    struct Case {
        std::string missing;
        size_t pools;
        std::string log;
    };
    // Pools are built in order, clicks before coins. Without the click clip none is made; without
    // the coin clip the click pool already stands, giving one.
    for (const Case& c :
         {Case{"Clicked_Sound", 0, "error enum Clicked_Soundaudio clip not found!"},
          Case{"Coin_Purchased_Sound", 1, "error enum Coin_Purchased_Soundaudio clip not found!"}}) {
        Sounds f("", false);
        // Attached before Build, because the error is logged while the pools are being made.
        LogCapture log;
        f.Build(without(SoundsManger::LoadGameClips(f.engine.audio()), c.missing));
        EXPECT_EQ(f.sm->mPlayers.size(), c.pools) << c.missing;
        EXPECT_NE(log.text().find(c.log), std::string::npos) << log.text();
        if (c.pools == 0) {  // building stopped at the first kind: the later one is not even looked at
            EXPECT_EQ(log.text().find("Coin_Purchased_Soundaudio"), std::string::npos);
        }
        // The coin pool is absent in both cases, so playing it must report the missing kind
        // instead of failing some other way.
        f.sm->PlaySound(AudioSourceType::Coin_Purchased_Sound, false);
        EXPECT_NE(log.text().find("error did not find sounds,_type :Coin_Purchased_Sound"),
                  std::string::npos);
    }
}

TEST(SoundsManger, DuplicateClipNameKeepsTheFirst) {
    testlog::ExpectError("audio clip \"Clicked_Sound\" is in the list twice; the first one is used");
    Sounds f("", false);
    auto clips = SoundsManger::LoadGameClips(f.engine.audio());
    // A copy keeps the name and differs only in path, so the path found in mDic later tells which
    // of the two was kept.
    auto fake = std::make_shared<eng::AudioClip>(*clips[0]);
    fake->path = "elsewhere/Clicked_Sound";
    clips.push_back(fake);
    LogCapture log;
    f.Build(clips);
    EXPECT_EQ(f.sm->mDic.at("Clicked_Sound")->path, "sounds/Clicked_Sound");
    EXPECT_NE(log.text().find("twice"), std::string::npos);
}

TEST(SoundsManger, PlainPlaysRestartOnePlayerAndStandAlonePlaysOverlap) {
    Sounds f;
    GoAudioInfo& p = f.pool(AudioSourceType::Clicked_Sound);
    f.sm->PlaySound(AudioSourceType::Clicked_Sound, false);
    EXPECT_TRUE(p.mPlayerItem->isPlaying());
    EXPECT_FALSE(p.mPlayerItem->loop());
    // One frame is a sixtieth of a second, enough to move the position off zero so that the
    // restart below is visible.
    f.frames(1);
    EXPECT_GT(p.mPlayerItem->time(), 0.0);
    f.sm->PlaySound(AudioSourceType::Clicked_Sound, false);  // cut off and started again
    EXPECT_DOUBLE_EQ(p.mPlayerItem->time(), 0.0);
    EXPECT_EQ(p.mPlayers.size(), 1u);

    f.sm->PlaySound(AudioSourceType::Clicked_Sound, true);  // the first is still sounding: a second player
    ASSERT_EQ(p.mPlayers.size(), 2u);
    EXPECT_TRUE(p.mPlayers[0]->isPlaying());
    EXPECT_TRUE(p.mPlayers[1]->isPlaying());
    EXPECT_EQ(p.mPlayers[1]->clip(), p.mRes);
    EXPECT_EQ(p.mPlayers[1]->gameObject().parent(), &f.sm->gameObject());
    // Both existing players are still sounding, so a third is added.
    f.sm->PlaySound(AudioSourceType::Clicked_Sound, true);
    EXPECT_EQ(p.mPlayers.size(), 3u);

    f.frames(30);  // 0.5 s: every click has ended, the pool stays as large and is reused from the front
    for (auto& pl : p.mPlayers) EXPECT_FALSE(pl->isPlaying());
    // The search returns the first idle player in list order, which is why later plays reuse the
    // front of the pool.
    EXPECT_EQ(p.GetFreePlayer(), p.mPlayers[0].get());
    f.sm->PlaySound(AudioSourceType::Clicked_Sound, true);
    EXPECT_EQ(p.mPlayers.size(), 3u);
    EXPECT_TRUE(p.mPlayers[0]->isPlaying());
    EXPECT_EQ(f.pool(AudioSourceType::Coin_Purchased_Sound).mPlayers.size(), 1u);
}

TEST(SoundsManger, AddedPlayersTakeTheFirstPlayersVolume) {
    Sounds f;
    f.sm->SetSoundsValue(0.25f);
    GoAudioInfo& p = f.pool(AudioSourceType::Coin_Purchased_Sound);
    f.sm->PlaySound(AudioSourceType::Coin_Purchased_Sound, true);
    // The first stand-alone play uses the idle original player; this second one finds it busy and
    // adds another, which must start at 0.25 rather than 1.
    f.sm->PlaySound(AudioSourceType::Coin_Purchased_Sound, true);
    ASSERT_EQ(p.mPlayers.size(), 2u);
    EXPECT_FLOAT_EQ(p.mPlayers[1]->volume(), 0.25f);
}

TEST(SoundsManger, VolumeWritesOutsideZeroToOneAreIgnored) {
    struct Case {
        float value;
        bool taken;
    };
    for (Case c :
         {Case{1.5f, false}, Case{-0.1f, false}, Case{0.0f, true}, Case{1.0f, true}, Case{0.5f, true}}) {
        Sounds f;
        // Two overlapping plays grow the click pool to two, so the volume check below also covers
        // an added player.
        f.sm->PlaySound(AudioSourceType::Clicked_Sound, true);
        f.sm->PlaySound(AudioSourceType::Clicked_Sound, true);
        f.sm->SetSoundsValue(c.value);
        f.sm->SetMusicValue(c.value);
        EXPECT_EQ(f.prefs().HasKey("Sound"), c.taken) << c.value;
        EXPECT_EQ(f.prefs().HasKey("Music"), c.taken) << c.value;
        // A refused value leaves the default of 1 in force: 1.5 stores no key and every player
        // stays at 1. For the accepted 1.0 the volume looks the same, and only the stored key
        // shows it was taken.
        const float expect = c.taken ? c.value : 1.0f;
        EXPECT_FLOAT_EQ(f.sm->SoundsVolum(), expect);
        EXPECT_FLOAT_EQ(f.sm->MusicVolum(), expect);
        for (auto& [type, info] : f.sm->mPlayers)
            for (auto& pl : info.mPlayers) EXPECT_FLOAT_EQ(pl->volume(), expect) << c.value;
    }
}

TEST(SoundsManger, MusicVolumeStoredBeforeAnyMusicIsWhereTheMusicPlayerStarts) {
    Sounds f;
    f.sm->SetMusicValue(0.3f);
    // The fallback of -1 lies outside the valid range, so it cannot be mistaken for a stored
    // volume.
    EXPECT_FLOAT_EQ(f.prefs().GetFloat("Music", -1), 0.3f);
    EXPECT_FALSE(f.sm->mMusicAdSource);
    f.sm->PlayMusic(2);
    ASSERT_TRUE(f.sm->mMusicAdSource);
    EXPECT_FLOAT_EQ(f.sm->mMusicAdSource->volume(), 0.3f);
    f.sm->SetMusicValue(0.8f);
    EXPECT_FLOAT_EQ(f.sm->mMusicAdSource->volume(), 0.8f);
    // Effect players are not the music's.
    EXPECT_FLOAT_EQ(f.pool(AudioSourceType::Clicked_Sound).mPlayerItem->volume(), 1.0f);
}

TEST(SoundsManger, MusicPerMapLoopsAndAMissingMapKeepsTheCurrentMusic) {
    testlog::ExpectError("did not find music,mapId :");
    Sounds f;
    for (int map = 1; map <= SoundsManger::kMapCount; ++map) {
        f.sm->PlayMusic(map);
        eng::AudioSource& music = *f.sm->mMusicAdSource;
        EXPECT_EQ(music.clip()->name, "Background_Music_" + std::to_string(map));
        EXPECT_TRUE(music.loop());
        EXPECT_TRUE(music.isPlaying());
        EXPECT_EQ(music.gameObject().parent(), &f.sm->gameObject());
    }
    // Kept to show by identity that a failed request neither replaces nor recreates the player.
    eng::AudioSource* music = f.sm->mMusicAdSource.get();
    f.frames(60);
    // Sixty frames are about one second. A nonzero position is needed here, since a restart caused
    // by the failed request would show up as a drop to zero.
    const double before = music->time();
    EXPECT_GT(before, 0.9);

    LogCapture log;
    f.sm->PlayMusic(7);
    EXPECT_NE(log.text().find("error did not find music,mapId :7"), std::string::npos) << log.text();
    EXPECT_EQ(f.sm->mMusicAdSource.get(), music);  // still the one player
    EXPECT_EQ(music->clip()->name, "Background_Music_4");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_DOUBLE_EQ(music->time(), before);

    // A loop outlives its clip's length.
    f.frames(int(music->clip()->lengthSeconds * 60) + 30);
    // The frames stepped cover the clip's whole length plus half a second: a 20 s track takes 20 *
    // 60 + 30 = 1230. A player that did not loop would have stopped by now.
    EXPECT_TRUE(music->isPlaying());
}

// With a sound device: at start only the effects are decoded and no track is opened; the music of a map
// plays from its stream at the stored volume, the next map's track replaces it, and the volume and mute
// settings reach the stream.
TEST(SoundsManger, OnTheMixerOnlyTheCurrentMapsTrackIsOpenAndTheVolumesReachIt) {
    // The last argument of 0 keeps a driver already chosen in the environment; the dummy one is
    // only the fallback.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto device = plat::SdlMixerDevice::Open();
    if (!device) GTEST_SKIP() << "no audio driver";
    // Taken before the device is moved into the platform, which owns it from then on. The platform
    // is declared ahead of the engine and so outlives it.
    plat::SdlMixerDevice* mixer = device.get();
    plat::HeadlessPlatform platform;
    platform.setAudio(std::move(device));
    eng::Engine engine(platform, test::EngineFixture::withDataDir(config()));
    // Stored before any music plays, so the player must pick up 0.5 when it is created.
    engine.prefs().SetFloat("Music", 0.5f);
    SoundsManger* sm = nullptr;
    {
        eng::Scene::BuildScope scope(engine.scene());
        // Neither clips nor a player template are assigned here, so the manager has to manage with
        // what it loads itself.
        sm = engine.scene().CreateObject("SoundsManger")->AddComponent<SoundsManger>();
    }
    // rfind with position 0 matches only at the start of the name, making this a prefix test:
    // music tracks must be streamed and everything else decoded.
    for (const auto& [name, clip] : sm->mDic)
        EXPECT_EQ(clip->load,
                  name.rfind("Background_Music_", 0) == 0 ? eng::ClipLoad::Streamed : eng::ClipLoad::Decoded)
            << name;
    EXPECT_FALSE(mixer->streamOpen());

    sm->PlayMusic(1);
    eng::AudioSource* music = sm->mMusicAdSource.get();
    ASSERT_TRUE(music && music->isPlaying());
    EXPECT_TRUE(mixer->streamOpen());
    // Passing -1 queries the mixer's music volume without changing it. Half of MIX_MAX_VOLUME
    // corresponds to the stored 0.5.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    sm->PlaySound(AudioSourceType::Clicked_Sound, false);  // an effect beside the music
    sm->PlayMusic(2);
    EXPECT_EQ(music->clip()->name, "Background_Music_2");
    EXPECT_TRUE(music->isPlaying());
    sm->SetMusicValue(0);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    sm->SetMusicValue(1);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
    sm->SetSoundsValue(0);  // effects only
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
    EXPECT_TRUE(music->isPlaying());
    // Destroys the manager and its players, so sm and music must not be used past this point; only
    // the mixer is asked.
    engine.scene().DestroyAll();
    EXPECT_EQ(Mix_PlayingMusic(), 0);  // the player's end stops its track
}

TEST(SoundsManger, MusicForAMissingMapBeforeAnyMusicLeavesASilentPlayer) {
    testlog::ExpectError("did not find music,mapId :");
    Sounds f;
    LogCapture log;
    f.sm->PlayMusic(0);
    EXPECT_NE(log.text().find("did not find music,mapId :0"), std::string::npos);
    // The player exists even though no clip was found for map 0, so callers cannot take a non-null
    // player to mean that music is playing.
    ASSERT_TRUE(f.sm->mMusicAdSource);
    EXPECT_FALSE(f.sm->mMusicAdSource->isPlaying());
}

TEST(SoundsManger, VibrationFollowsTheSwitch) {
    Sounds f;
    f.sm->Shake();
    EXPECT_EQ(f.platform.vibrations, 1);
    f.sm->SetShake(false);
    // The switch is stored as an integer, 0 or 1; the fallback of -1 would reveal a missing key.
    EXPECT_EQ(f.prefs().GetInt("Shake", -1), 0);
    f.sm->Shake();
    EXPECT_EQ(f.platform.vibrations, 1);
    f.sm->SetShake(true);
    EXPECT_EQ(f.prefs().GetInt("Shake", -1), 1);
    f.sm->Shake();
    EXPECT_EQ(f.platform.vibrations, 2);
}

// Settings made in one run are what the next run starts with.
TEST(SoundsManger, SettingsSurviveARestart) {
    // The process id keeps test processes running at the same time out of each other's directory,
    // and the removal clears leftovers from an earlier run.
    const fs::path dir = fs::temp_directory_path() / ("wwsound-restart-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
        Sounds f(dir.string());
        f.sm->SetShake(false);
        f.sm->SetSoundsValue(0.4f);
        f.sm->SetMusicValue(0.6f);
        // Writes the settings out before this engine goes away, so that the next block's engine
        // can load them from the directory.
        f.prefs().Flush();
    }
    {
        Sounds f(dir.string());
        EXPECT_FALSE(f.sm->shake());
        EXPECT_FLOAT_EQ(f.sm->SoundsVolum(), 0.4f);
        // The stored volume reaches the effect players when the pools are created, without any
        // setter being called.
        EXPECT_FLOAT_EQ(f.pool(AudioSourceType::Clicked_Sound).mPlayerItem->volume(), 0.4f);
        f.sm->PlayMusic(1);
        EXPECT_FLOAT_EQ(f.sm->mMusicAdSource->volume(), 0.6f);
        f.sm->Shake();
        // Each fixture has its own platform, so the count starts at zero and shows that the
        // restored switch blocked the call.
        EXPECT_EQ(f.platform.vibrations, 0);
        f.sm->SetShake(true);
        f.prefs().Flush();
    }
    {
        Sounds f(dir.string());
        EXPECT_TRUE(f.sm->shake());
    }
    fs::remove_all(dir);
}

TEST(SoundsManger, StoredSettingsOfTheWrongKindOrRangeAreReadSafely) {
    const fs::path dir = fs::temp_directory_path() / ("wwsound-odd-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
        // No manager is built here: the values go straight into the preferences, since the
        // manager's own setters ignore volumes outside 0 to 1.
        Sounds f(dir.string(), false);
        f.prefs().SetFloat("Sound", 7.0f);
        f.prefs().SetFloat("Music", -3.0f);
        f.prefs().SetInt("Shake", 2);  // anything but 1 is off
        f.prefs().Flush();
    }
    {
        Sounds f(dir.string());
        // Reading clamps where writing refuses: a stored 7 comes back as 1 and a stored -3 as 0.
        EXPECT_FLOAT_EQ(f.sm->SoundsVolum(), 1.0f);
        EXPECT_FLOAT_EQ(f.sm->MusicVolum(), 0.0f);
        EXPECT_FALSE(f.sm->shake());
        // A value of the wrong type, written while the manager is running, reads as the default of
        // 1.
        f.prefs().SetString("Sound", "loud");
        EXPECT_FLOAT_EQ(f.sm->SoundsVolum(), 1.0f);
    }
    fs::remove_all(dir);
}

}  // namespace
