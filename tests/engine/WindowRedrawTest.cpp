// A window that lost its picture says so, and the request lasts until a frame is drawn: a still scene that
// draws only when asked (the splash) is drawn again when it is uncovered or resized.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "platform/sdl/SdlPlatform.h"
#include "tests/engine/DummySdlPlatform.h"
#include "tests/engine/TestPlatform.h"

namespace {

TEST(WindowRedraw, AnUncoveredOrResizedWindowAsksUntilAFrameIsDrawn) {
    std::string why;
    const auto platform = test::DummySdlPlatform(why);
    if (!platform) GTEST_SKIP() << why;
    eng::Engine engine(*platform, test::EngineFixture::withDataDir({}));
    bool draw = true;
    int drawn = 0;
    engine.shouldDraw = [&] { return draw; };
    engine.afterPresent.add([&] { ++drawn; });
    engine.Frame();
    EXPECT_EQ(drawn, 1);
    EXPECT_FALSE(engine.redrawNeeded());

    draw = false;
    for (SDL_EventType type : {SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET, SDL_WINDOWEVENT}) {
        for (Uint8 windowEvent : {Uint8(SDL_WINDOWEVENT_EXPOSED), Uint8(SDL_WINDOWEVENT_SIZE_CHANGED)}) {
            SDL_Event e{};
            e.type = type;
            e.window.event = windowEvent;
            e.window.windowID = SDL_GetWindowID(platform->window());
            ASSERT_EQ(SDL_PushEvent(&e), 1);
            engine.Frame();
            EXPECT_TRUE(engine.redrawNeeded()) << type << " " << int(windowEvent);
            engine.Frame();  // not drawn: still asking
            EXPECT_TRUE(engine.redrawNeeded());
            draw = true;
            engine.Frame();
            EXPECT_FALSE(engine.redrawNeeded());
            draw = false;
            if (type != SDL_WINDOWEVENT) break;
        }
    }
    engine.Frame();
    EXPECT_FALSE(engine.redrawNeeded());  // nothing happened: nothing asked
    EXPECT_EQ(drawn, 5);
}

}  // namespace
