#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "tests/engine/TestPlatform.h"

namespace {

TEST(Application, ForwardsToTheEngineAndPlatform) {
    test::EngineFixture f;
    auto& app = f.engine.app();
    EXPECT_EQ(app.persistentDataPath(), f.engine.config().dataDir);

    app.setTargetFrameRate(30);
    EXPECT_EQ(f.engine.time().targetFrameRate, 30);
    EXPECT_EQ(app.targetFrameRate(), 30);

    app.Vibrate();
    EXPECT_EQ(f.platform.vibrations, 1);

    EXPECT_FALSE(app.isMobilePlatform());
    f.engine.input().setMobilePlatform(true);
    EXPECT_TRUE(app.isMobilePlatform());

    std::vector<std::string> built;
    f.engine.RegisterScene("SLMainScene", [&](eng::Scene& s) { built.push_back(s.name()); });
    EXPECT_FALSE(app.LoadScene("Nowhere"));
    EXPECT_TRUE(app.LoadScene("SLMainScene"));
    EXPECT_TRUE(built.empty());  // at the end of the frame
    f.frames(1);
    EXPECT_EQ(built, std::vector<std::string>{"SLMainScene"});
    EXPECT_EQ(f.engine.scene().name(), "SLMainScene");

    EXPECT_FALSE(f.engine.quitting());
    app.Quit();
    EXPECT_TRUE(f.engine.quitting());
}

TEST(Application, WebAddressesGoToTheInstalledOpener) {
    test::EngineFixture f;
    auto& app = f.engine.app();
    EXPECT_FALSE(app.OpenURL("https://example.com/"));  // none installed
    std::vector<std::string> opened;
    bool accept = true;
    app.setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return accept;
    });
    EXPECT_TRUE(app.OpenURL("https://example.com/rate"));
    accept = false;
    EXPECT_FALSE(app.OpenURL("http://example.com/"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/rate", "http://example.com/"}));
}

TEST(Application, TerminationSignalsOnlyRaiseTheQuitFlag) {
    eng::Application::ClearQuitSignal();
    eng::Application::InstallQuitSignals();
    for (int sig : {SIGTERM, SIGINT}) {
        EXPECT_FALSE(eng::Application::QuitSignalled());
        std::raise(sig);  // would end the test program without the handler
        EXPECT_TRUE(eng::Application::QuitSignalled());
        eng::Application::ClearQuitSignal();
    }
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace
