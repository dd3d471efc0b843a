#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "platform/sdl/SdlAudio.h"
#include "tests/engine/TestPlatform.h"
#include "tests/support/LogGuard.h"

namespace {

namespace fs = std::filesystem;

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
void put16(std::string& s, uint16_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}
void put64(std::string& s, uint64_t v) {
    put32(s, uint32_t(v));
    put32(s, uint32_t(v >> 32));
}

// A 16-bit PCM WAV file of silence; declaredBytes overrides the data chunk's size field.
std::string wav(uint32_t rate, uint16_t channels, uint32_t frames, std::optional<uint32_t> declaredBytes = {},
                bool extraChunk = false) {
    const uint32_t bytes = frames * channels * 2;
    std::string s = "RIFF";
    put32(s, 0);
    s += "WAVE";
    if (extraChunk) {  // an odd-sized chunk before "fmt " exercises the padding rule
        s += "LIST";
        put32(s, 3);
        s += "abc";
        s.push_back('\0');
    }
    s += "fmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, channels);
    put32(s, rate);
    put32(s, rate * channels * 2);
    put16(s, uint16_t(channels * 2));
    put16(s, 16);
    s += "data";
    put32(s, declaredBytes.value_or(bytes));
    s.append(bytes, '\0');
    return s;
}

std::string oggPage(uint8_t type, uint64_t granule, uint32_t serial, uint32_t seq, const std::string& body) {
    std::string s = "OggS";
    s.push_back('\0');
    s.push_back(char(type));
    put64(s, granule);
    put32(s, serial);
    put32(s, seq);
    put32(s, 0);  // checksum: not looked at
    s.push_back(char(1));
    s.push_back(char(body.size()));
    return s + body;
}

// An Ogg Vorbis stream reduced to what tells its length: the identification header and end pages.
std::string oggVorbis(uint32_t rate, uint64_t samples, bool trailingOpenPage) {
    std::string id;
    id.push_back(char(1));
    id += "vorbis";
    put32(id, 0);
    id.push_back(char(2));
    put32(id, rate);
    id.append(12, '\0');
    id.push_back(char(0xB8));
    id.push_back(char(1));
    const uint32_t serial = 0x1234abcd;
    std::string s = oggPage(2, 0, serial, 0, id);
    s += oggPage(0, samples / 2, serial, 1, std::string(40, '\x55'));
    s += oggPage(trailingOpenPage ? 0 : 4, samples, serial, 2, std::string(40, '\x66'));
    // A page of another stream at the very end must not be taken for ours.
    s += oggPage(4, samples * 9, serial + 1, 0, std::string(10, '\x11'));
    if (trailingOpenPage) s += oggPage(4, ~uint64_t(0), serial, 3, std::string(30, '\x77'));
    return s;
}

// Ogg Opus: positions count 48 kHz samples and begin with the encoder's pre-skip.
std::string oggOpus(uint16_t preSkip, uint64_t granule) {
    std::string head = "OpusHead";
    head.push_back(char(1));
    head.push_back(char(2));
    put16(head, preSkip);
    put32(head, 44100);
    put16(head, 0);
    head.push_back('\0');
    std::string s = oggPage(2, 0, 7, 0, head);
    return s + oggPage(4, granule, 7, 1, std::string(20, '\x42'));
}

struct SoundDir {
    fs::path root = fs::temp_directory_path() / ("ww-audio-" + std::to_string(::getpid()));
    SoundDir() { fs::create_directories(root / "sounds"); }
    ~SoundDir() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string put(const std::string& name, const std::string& bytes) {
        fs::path p = root / "sounds" / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
};

TEST(ClipLength, ReadFromWavAndOggHeaders) {
    SoundDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        {"mono.wav", wav(22050, 1, 11025), 0.5},
        {"stereo.wav", wav(44100, 2, 11025), 0.25},
        {"padded.wav", wav(8000, 1, 8000, {}, true), 1.0},
        {"streamed.wav", wav(8000, 1, 4000, 0xFFFFFFFFu), 0.5},  // size left open: runs to the end
        {"vorbis.ogg", oggVorbis(22050, 33075, false), 1.5},
        {"vorbis-open-end.ogg", oggVorbis(44100, 88200, true), 2.0},
        {"opus.ogg", oggOpus(312, 48000 + 312), 1.0},
        {"empty.wav", "", std::nullopt},
        {"noise.ogg", std::string(200, 'x'), std::nullopt},
        {"riff-not-wave.wav", "RIFF\0\0\0\0AVI xxxxxxxxxxxxxxxx", std::nullopt},
        {"truncated.ogg", oggVorbis(22050, 100, false).substr(0, 40), std::nullopt},
    };
    for (auto& c : cases) {
        auto got = eng::ReadClipLengthSeconds(dir.put(c.name, c.bytes));
        ASSERT_EQ(got.has_value(), c.seconds.has_value()) << c.name;
        if (got) {
            EXPECT_NEAR(*got, *c.seconds, 1e-9) << c.name;
        }
    }
    EXPECT_FALSE(eng::ReadClipLengthSeconds((dir.root / "missing.wav").string()));
}

TEST(ClipLength, RealOggVorbisFromSox) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox not installed";
    SoundDir dir;
    fs::path file = dir.root / "sounds" / "tone.ogg";
    std::string cmd = "sox -n -r 22050 -c 1 '" + file.string() + "' synth 1.25 sine 440 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto got = eng::ReadClipLengthSeconds(file.string());
    ASSERT_TRUE(got);
    EXPECT_NEAR(*got, 1.25, 1e-3);
}

// An engine on the null platform (no sound device) with the sound folder as its asset root.
struct MutedAudio : ::testing::Test {
    SoundDir dir;
    std::unique_ptr<test::EngineFixture> f;
    void SetUp() override {
        dir.put("Clicked_Sound.wav", wav(22050, 1, 11025));                 // 0.5 s
        dir.put("Background_Music_1.ogg", oggVorbis(22050, 44100, false));  // 2 s
        eng::EngineConfig c;
        c.assetRoots = {dir.root.string()};
        f = std::make_unique<test::EngineFixture>(c);
    }
    eng::AudioSource* player(const std::string& clipPath) {
        auto* src = f->scene().CreateObject("player")->AddComponent<eng::AudioSource>();
        if (!clipPath.empty()) {
            EXPECT_TRUE(src->SetClipByPath(clipPath));
        }
        return src;
    }
};

TEST_F(MutedAudio, ClipsAreFoundByPathOnceAndKept) {
    testlog::ExpectError("audio: no sound at \"../sounds/Clicked_Sound\"");
    testlog::ExpectError("audio: no sound at \"sounds/Coin_Purchased_Sound\"");
    auto& audio = f->engine.audio();
    EXPECT_FALSE(audio.hasDevice());
    auto a = audio.GetClip("sounds/Clicked_Sound");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "Clicked_Sound");
    EXPECT_NEAR(a->lengthSeconds, 0.5, 1e-9);
    EXPECT_EQ(audio.GetClip("sounds/Clicked_Sound"), a);
    EXPECT_NEAR(audio.GetClip("sounds/Background_Music_1")->lengthSeconds, 2.0, 1e-9);
    EXPECT_EQ(audio.GetClip("sounds/Coin_Purchased_Sound"), nullptr);
    EXPECT_EQ(audio.GetClip("../sounds/Clicked_Sound"), nullptr);
}

TEST_F(MutedAudio, PlayingFollowsGameTimeAsIfTheClipSounded) {
    auto* src = player("sounds/Clicked_Sound");
    EXPECT_FALSE(src->isPlaying());
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    f->frames(29);  // 0.483 s
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 29.0 / 60.0, 1e-6);
    f->frames(2);  // 0.517 s
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0);

    // Playing again starts from the beginning; Stop ends it at once.
    src->Play();
    f->frames(10);
    src->Play();
    f->frames(25);
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(MutedAudio, LoopSwitchedOnRightAfterPlayKeepsSounding) {
    auto* music = player("sounds/Background_Music_1");
    music->Stop();
    music->Play();
    music->setLoop(true);
    f->frames(60 * 7);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_NEAR(music->time(), 1.0, 1e-6);  // 7 s into a 2 s loop
    music->setLoop(false);                  // restarts once, then ends
    f->frames(119);
    EXPECT_TRUE(music->isPlaying());
    f->frames(2);
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(MutedAudio, SettingsClipChangesAndCopies) {
    testlog::ExpectError("audio: no sound at \"sounds/none\"");
    auto* src = player("sounds/Background_Music_1");
    src->setVolume(1.7f);
    EXPECT_EQ(src->volume(), 1.0f);
    src->setVolume(-0.2f);
    EXPECT_EQ(src->volume(), 0.0f);
    src->setVolume(0.4f);
    EXPECT_FALSE(src->playOnAwake);

    src->Play();
    EXPECT_TRUE(src->SetClipByPath("sounds/Background_Music_1"));  // the same clip: goes on
    EXPECT_TRUE(src->isPlaying());
    EXPECT_TRUE(src->SetClipByPath("sounds/Clicked_Sound"));  // another clip: stops
    EXPECT_FALSE(src->isPlaying());
    EXPECT_FALSE(src->SetClipByPath("sounds/none"));
    EXPECT_EQ(src->clip(), nullptr);
    src->Play();  // nothing to play
    EXPECT_FALSE(src->isPlaying());

    auto* tmpl = player("sounds/Clicked_Sound");
    tmpl->setVolume(0.3f);
    auto* copy = player("");
    copy->CopySettingsFrom(*tmpl);
    EXPECT_EQ(copy->clip(), tmpl->clip());
    EXPECT_EQ(copy->volume(), 0.3f);
    EXPECT_FALSE(copy->isPlaying());
}

TEST_F(MutedAudio, PlayOnAwakeAndDeactivation) {
    eng::AudioSource* src = nullptr;
    {
        eng::Scene::BuildScope scope(f->scene());
        src = f->scene().CreateObject("auto")->AddComponent<eng::AudioSource>();
        src->setClip(f->engine.audio().GetClip("sounds/Clicked_Sound"));
        src->playOnAwake = true;
    }
    EXPECT_TRUE(src->isPlaying());
    src->gameObject().SetActive(false);
    EXPECT_FALSE(src->isPlaying());
    src->gameObject().SetActive(true);
    EXPECT_TRUE(src->isPlaying());
}

// A device that records what it is asked and reports what the test says.
struct FakeDevice : eng::IAudioDevice {
    std::map<std::string, double> lengths;
    std::vector<std::string> files;
    struct Voice {
        int clip;
        float volume;
        bool loop;
        bool stopped = false;
    };
    std::vector<Voice> voices;
    bool playing = true;
    int LoadClip(const std::string& file) override {
        files.push_back(file);
        return int(files.size()) - 1;
    }
    std::vector<std::string> streams;
    int LoadStream(const std::string& file) override {
        streams.push_back(file);
        return 100 + int(streams.size()) - 1;
    }
    double ClipLengthSeconds(int) const override { return 9.0; }
    int Play(int clip, float volume, bool loop) override {
        voices.push_back({clip, volume, loop});
        return int(voices.size()) - 1;
    }
    void Stop(int v) override { voices.at(size_t(v)).stopped = true; }
    void SetVolume(int v, float volume) override { voices.at(size_t(v)).volume = volume; }
    bool IsPlaying(int v) const override { return playing && !voices.at(size_t(v)).stopped; }
};

struct DevicePlatform : test::NullPlatform {
    FakeDevice device;
    eng::IAudioDevice* audio() override { return &device; }
};

TEST(DeviceAudio, TheDevicePlaysAndSaysWhenItEnds) {
    SoundDir dir;
    dir.put("Clicked_Sound.wav", wav(22050, 1, 11025));
    dir.put("odd.wav", "RIFF????WAVEjunk");  // the header gives no length: the device's is used
    DevicePlatform platform;
    eng::EngineConfig c;
    c.assetRoots = {dir.root.string()};
    eng::Engine engine(platform, test::EngineFixture::withDataDir(c));
    auto& audio = engine.audio();
    ASSERT_TRUE(audio.hasDevice());
    auto clip = audio.GetClip("sounds/Clicked_Sound");
    audio.GetClip("sounds/Clicked_Sound");
    EXPECT_EQ(platform.device.files.size(), 1u);  // loaded once
    EXPECT_NEAR(clip->lengthSeconds, 0.5, 1e-9);
    EXPECT_NEAR(audio.GetClip("sounds/odd")->lengthSeconds, 9.0, 1e-9);

    auto* src = engine.scene().CreateObject("p")->AddComponent<eng::AudioSource>();
    src->setClip(clip);
    src->setVolume(0.25f);
    src->Play();
    ASSERT_EQ(platform.device.voices.size(), 1u);
    EXPECT_EQ(platform.device.voices[0].volume, 0.25f);
    EXPECT_FALSE(platform.device.voices[0].loop);
    for (int i = 0; i < 120; ++i) engine.Frame();
    EXPECT_TRUE(src->isPlaying());  // past the clip's length, but the device still sounds it
    platform.device.playing = false;
    EXPECT_FALSE(src->isPlaying());
    platform.device.playing = true;

    src->setVolume(0.5f);
    EXPECT_EQ(platform.device.voices[0].volume, 0.5f);
    src->setLoop(true);  // re-issued as a looping voice
    ASSERT_EQ(platform.device.voices.size(), 2u);
    EXPECT_TRUE(platform.device.voices[0].stopped);
    EXPECT_TRUE(platform.device.voices[1].loop);
    engine.scene().DestroyAll();
    EXPECT_TRUE(platform.device.voices[1].stopped);  // destroyed players fall silent
}

TEST(DeviceAudio, StreamedClipsGoToTheDeviceAsStreamsWithTheirLengthFromTheHeader) {
    SoundDir dir;
    dir.put("Background_Music_1.ogg", oggVorbis(22050, 44100, false));  // 2 s
    DevicePlatform platform;
    eng::EngineConfig c;
    c.assetRoots = {dir.root.string()};
    eng::Engine engine(platform, test::EngineFixture::withDataDir(c));
    auto music = engine.audio().GetClip("sounds/Background_Music_1", eng::ClipLoad::Streamed);
    ASSERT_TRUE(music);
    EXPECT_EQ(music->load, eng::ClipLoad::Streamed);
    EXPECT_EQ(music->deviceClip, 100);
    EXPECT_NEAR(music->lengthSeconds, 2.0, 1e-9);
    EXPECT_TRUE(platform.device.files.empty());  // nothing decoded
    ASSERT_EQ(platform.device.streams.size(), 1u);
    // A path is held the way it was first asked for.
    EXPECT_EQ(engine.audio().GetClip("sounds/Background_Music_1"), music);
    EXPECT_EQ(platform.device.streams.size(), 1u);
}

// The game opens its sound once the floor is on screen: what was asked for before plays on from then.
TEST(DeviceAudio, ADeviceThatComesLaterTakesTheClipsAndTheLoopingMusic) {
    SoundDir dir;
    dir.put("Clicked_Sound.wav", wav(22050, 1, 11025));
    dir.put("Background_Music_1.ogg", oggVorbis(22050, 44100, false));
    test::NullPlatform platform;  // no device at the start
    FakeDevice device, other;     // outlive the engine, as the platform's device does
    eng::EngineConfig c;
    c.assetRoots = {dir.root.string()};
    eng::Engine engine(platform, test::EngineFixture::withDataDir(c));
    auto& audio = engine.audio();
    auto click = audio.GetClip("sounds/Clicked_Sound");
    auto music = audio.GetClip("sounds/Background_Music_1", eng::ClipLoad::Streamed);
    auto* musicPlayer = engine.scene().CreateObject("music")->AddComponent<eng::AudioSource>();
    musicPlayer->setClip(music);
    musicPlayer->setVolume(0.3f);
    musicPlayer->setLoop(true);
    musicPlayer->Play();
    auto* clickPlayer = engine.scene().CreateObject("click")->AddComponent<eng::AudioSource>();
    clickPlayer->setClip(click);
    clickPlayer->Play();
    auto* idle = engine.scene().CreateObject("idle")->AddComponent<eng::AudioSource>();
    idle->setClip(click);
    idle->setLoop(true);  // looping but never played
    for (int i = 0; i < 3; ++i) engine.Frame();

    ASSERT_TRUE(audio.AttachDevice(&device));
    EXPECT_TRUE(audio.hasDevice());
    EXPECT_EQ(device.files, std::vector<std::string>{click->file});  // decoded now, the music streamed
    EXPECT_EQ(device.streams, std::vector<std::string>{music->file});
    EXPECT_GE(click->deviceClip, 0);
    EXPECT_GE(music->deviceClip, 100);
    for (auto* source : engine.scene().FindComponents<eng::AudioSource>()) source->RestartOnDevice();
    ASSERT_EQ(device.voices.size(), 1u);  // the music again, at its volume; the click ends muted
    EXPECT_EQ(device.voices[0].clip, music->deviceClip);
    EXPECT_TRUE(device.voices[0].loop);
    EXPECT_EQ(device.voices[0].volume, 0.3f);
    musicPlayer->RestartOnDevice();  // already on the device: not started twice
    EXPECT_EQ(device.voices.size(), 1u);

    clickPlayer->Play();  // from now on everything sounds
    EXPECT_EQ(device.voices.size(), 2u);
    EXPECT_FALSE(audio.AttachDevice(&other));  // one device for the run
    EXPECT_FALSE(audio.AttachDevice(nullptr));
}

// The mixer's music stream behind streamed clips: opened when it plays, one at a time, apart from the
// effect channels, with its own volume.
TEST(SdlMixerDevice, StreamedClipsPlayOneAtATimeOnTheMusicStream) {
    testlog::ExpectError("audio: cannot open");
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto device = plat::SdlMixerDevice::Open();
    if (!device) GTEST_SKIP() << "no audio driver";
    SoundDir dir;
    const std::string tracks = std::string(WW_SOURCE_DIR) + "/assets/sounds/";
    const int missing = device->LoadStream((dir.root / "missing.ogg").string());
    ASSERT_GE(missing, 0);  // nothing is read until it plays
    EXPECT_FALSE(device->streamOpen());
    EXPECT_LT(device->Play(missing, 1, true), 0);

    const int first = device->LoadStream(tracks + "Background_Music_3.ogg");
    const int second = device->LoadStream(tracks + "Background_Music_1.ogg");
    const int effect = device->LoadClip(dir.put("click.wav", wav(22050, 1, 22050)));
    ASSERT_GE(effect, 0);
    EXPECT_FALSE(device->streamOpen());

    int a = device->Play(first, 0.5f, true);
    ASSERT_GE(a, 0);
    EXPECT_TRUE(device->streamOpen());
    EXPECT_TRUE(device->IsPlaying(a));
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    device->SetVolume(a, 0);  // muted music still plays
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    EXPECT_TRUE(device->IsPlaying(a));

    // An effect sounds beside the music and stopping it leaves the music alone.
    int click = device->Play(effect, 1, false);
    ASSERT_GE(click, 0);
    EXPECT_NE(click, a);
    device->Stop(click);
    EXPECT_TRUE(device->IsPlaying(a));

    // Another track ends the first; the old voice then reports, stops and changes nothing.
    int b = device->Play(second, 1, true);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_FALSE(device->IsPlaying(a));
    device->Stop(a);
    device->SetVolume(a, 0.1f);
    EXPECT_TRUE(device->IsPlaying(b));
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);

    device->Stop(b);
    EXPECT_FALSE(device->IsPlaying(b));
    int again = device->Play(second, 1, false);  // the same track again, from the start
    EXPECT_TRUE(device->IsPlaying(again));
    EXPECT_FALSE(device->IsPlaying(b));
}

TEST(SdlMixerDevice, VoicesOnReusedChannelsStayApart) {
    testlog::ExpectError("audio: cannot load /tmp/ww-audio-");
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto device = plat::SdlMixerDevice::Open();
    if (!device) GTEST_SKIP() << "no audio driver";
    SoundDir dir;
    int clip = device->LoadClip(dir.put("long.wav", wav(22050, 1, 22050 * 3)));
    ASSERT_GE(clip, 0);
    EXPECT_NEAR(device->ClipLengthSeconds(clip), 3.0, 1e-3);
    EXPECT_LT(device->LoadClip((dir.root / "missing.wav").string()), 0);
    EXPECT_LT(device->Play(clip + 5, 1, false), 0);

    int a = device->Play(clip, 0.5f, false);
    ASSERT_GE(a, 0);
    EXPECT_TRUE(device->IsPlaying(a));
    device->Stop(a);
    EXPECT_FALSE(device->IsPlaying(a));
    int b = device->Play(clip, 1, true);  // most likely on a's old channel
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    device->Stop(a);  // a stale voice touches nothing
    device->SetVolume(a, 0);
    EXPECT_FALSE(device->IsPlaying(a));
    EXPECT_TRUE(device->IsPlaying(b));

    // More voices than the first channel allocation: the channels grow.
    std::vector<int> voices;
    for (int i = 0; i < 70; ++i) voices.push_back(device->Play(clip, 0.1f, true));
    for (int v : voices) EXPECT_TRUE(device->IsPlaying(v));
    EXPECT_GE(device->channelCount(), 71);
}

}  // namespace
