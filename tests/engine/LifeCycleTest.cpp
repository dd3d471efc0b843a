// Leaving the screen and coming back: what the frame loop does, and that SDL's event filter acts at once.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "platform/sdl/SdlPlatform.h"
#include "tests/engine/DummySdlPlatform.h"
#include "tests/engine/TestPlatform.h"

namespace {

struct Recorder : eng::Component {
    std::vector<bool> pauses;
    int updates = 0;
    void Update() override { ++updates; }
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

struct HeldSound : eng::IAudioDevice {
    std::vector<bool> held;
    int LoadClip(const std::string&) override { return -1; }
    double ClipLengthSeconds(int) const override { return 0; }
    int Play(int, float, bool) override { return -1; }
    void Stop(int) override {}
    void SetVolume(int, float) override {}
    bool IsPlaying(int) const override { return false; }
    void PauseAll(bool paused) override { held.push_back(paused); }
};

struct SoundPlatform : test::NullPlatform {
    HeldSound sound;
    eng::IAudioDevice* audio() override { return &sound; }
};

TEST(LifeCycle, InTheBackgroundFramesStopAndSleepUntilTheReturn) {
    SoundPlatform platform;
    eng::Engine engine(platform, test::EngineFixture::withDataDir({}));
    auto* rec = engine.scene().CreateObject("rec")->AddComponent<Recorder>();
    int drawn = 0;
    std::vector<bool> changes;
    engine.beforePresent.add([&] { ++drawn; });
    engine.backgroundChanged.add([&](bool b) { changes.push_back(b); });
    engine.Frame();
    const int updates = rec->updates;
    const auto frameCount = engine.time().frameCount;
    const auto time = engine.time().time;

    platform.next.pauseChanged = true;
    for (int i = 0; i < 5; ++i) engine.Frame();
    EXPECT_TRUE(engine.inBackground());
    EXPECT_EQ(rec->updates, updates);
    EXPECT_EQ(engine.time().frameCount, frameCount);
    EXPECT_EQ(engine.time().time, time);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(platform.waits, 5);
    engine.SetBackground(true);  // the filter and the queued event both report it: once is enough
    EXPECT_EQ(rec->pauses, std::vector<bool>{true});
    EXPECT_EQ(platform.sound.held, std::vector<bool>{true});

    platform.next.pauseChanged = false;
    engine.Frame();
    EXPECT_FALSE(engine.inBackground());
    EXPECT_EQ(rec->updates, updates + 1);
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(platform.waits, 5);
    EXPECT_EQ(rec->pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(platform.sound.held, (std::vector<bool>{true, false}));
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    // A quit in the background still runs one last frame, then ends the loop.
    platform.next.pauseChanged = true;
    engine.Frame();
    platform.next.quitRequested = true;
    engine.Frame();
    EXPECT_TRUE(engine.quitting());
    EXPECT_EQ(drawn, 3);
}

TEST(LifeCycle, SdlsEventFilterPausesTheSceneBeforeAnyFrameSeesTheEvent) {
    std::string why;
    const auto platform = test::DummySdlPlatform(why);
    if (!platform) GTEST_SKIP() << why;
    eng::Engine engine(*platform, test::EngineFixture::withDataDir({}));
    auto* rec = engine.scene().CreateObject("rec")->AddComponent<Recorder>();
    engine.Frame();

    for (Uint8 leaving : {Uint8(SDL_WINDOWEVENT_MINIMIZED), Uint8(SDL_WINDOWEVENT_HIDDEN)}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = leaving;
        e.window.windowID = SDL_GetWindowID(platform->window());
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        // No frame has run: the filter itself paused the scene (on a phone the loop may never run again).
        EXPECT_TRUE(engine.inBackground());
        EXPECT_EQ(rec->pauses, std::vector<bool>{true});
        const int updates = rec->updates;
        engine.Frame();
        EXPECT_EQ(rec->updates, updates);

        e.window.event = SDL_WINDOWEVENT_RESTORED;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        EXPECT_TRUE(engine.inBackground());  // the return waits for the frame loop
        // SDL's sleep leaves a marker in the queue that ends the next poll early, so the event may
        // come a frame later.
        for (int frame = 0; frame < 2 && engine.inBackground(); ++frame) engine.Frame();
        EXPECT_FALSE(engine.inBackground());
        EXPECT_EQ(rec->pauses, (std::vector<bool>{true, false}));
        EXPECT_GE(rec->updates, updates + 1);
        rec->pauses.clear();
    }
}

}  // namespace
