/*
 * Tests the application object an engine hands out, the fullscreen toggle of the SDL window, and
 * the helpers that choose and create the data directory. The application tests act through an
 * engine fixture, then look for the effect in the engine, the test platform or an installed
 * callback. The signal and directory tests touch state shared by the whole process, so handlers go
 * back to their defaults and the umask is restored before later code depends on them.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "platform/sdl/SdlPlatform.h"
#include "tests/engine/DummySdlPlatform.h"
#include "tests/engine/TestPlatform.h"
#include "tests/support/LogGuard.h"

namespace {

TEST(Application, ForwardsToTheEngineAndPlatform) {
    testlog::ExpectError("no scene named \"");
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
    // The builder records each run, so the empty list after LoadScene shows the build is deferred,
    // and the single entry after one frame shows it ran exactly once.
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
    // Captured by reference, so flipping it changes the opener's answer without installing it
    // again; OpenURL hands that answer back.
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
    // The flag is static and outlives any one test, so it is cleared first or the loop's opening
    // check could see an old signal.
    eng::Application::ClearQuitSignal();
    eng::Application::InstallQuitSignals();
    for (int sig : {SIGTERM, SIGINT}) {
        EXPECT_FALSE(eng::Application::QuitSignalled());
        // raise returns only after the handler has run, so the flag can be read on the next line
        // without waiting.
        std::raise(sig);  // would end the test program without the handler
        EXPECT_TRUE(eng::Application::QuitSignalled());
        eng::Application::ClearQuitSignal();
    }
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

// The game's folders are private whatever the umask; a folder that was there keeps its mode.
// F11 twice gives the window back at its own size and the picture with it. SDL's dummy driver, like an X
// server without a window manager, grants no fullscreen and kept the screen's size after the second F11.
TEST(Fullscreen, TheSecondToggleGivesTheWindowBackAtItsOwnSize) {
    plat::SdlPlatformOptions o;
    o.width = 540;
    o.height = 960;
    std::string why;
    const auto platform = test::DummySdlPlatform(why, o);
    if (!platform) GTEST_SKIP() << why;
    platform->ToggleFullscreen();
    EXPECT_TRUE(platform->fullscreen());
    platform->ToggleFullscreen();
    EXPECT_FALSE(platform->fullscreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(platform->window(), &w, &h);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    // The renderer is checked apart from the window, since its output could keep the fullscreen
    // size after the window has shrunk back.
    EXPECT_EQ(platform->renderer().outputSize(), (eng::Vec2{540, 960}));
}

TEST(DataDirectory, CreatedFoldersAreOwnerOnlyWhateverTheUmask) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("ww-modes-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    ::chmod(root.c_str(), 0755);
    auto mode = [](const fs::path& p) {
        // Zeroed first, so a failed stat yields mode 0 and fails the comparison with 0700.
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 07777;
    };
    // A mask of 0 removes no permission bits and 0777 removes them all: a plain mkdir with 0700
    // would then leave mode 0.
    for (mode_t mask : {mode_t(0), mode_t(022), mode_t(0777)}) {
        SCOPED_TRACE(mask);
        // All three levels are missing at first, so each must be created private. The names use
        // decimal masks: 022 gives "m18".
        const fs::path dir = root / ("m" + std::to_string(mask)) / "parent" / "data";
        const mode_t old = ::umask(mask);
        const std::string err = eng::CreatePrivateDirectories(dir.string());
        ::umask(old);
        EXPECT_EQ(err, "");
        EXPECT_EQ(mode(dir), 0700u);
        EXPECT_EQ(mode(dir.parent_path()), 0700u);
        EXPECT_EQ(mode(dir.parent_path().parent_path()), 0700u);
    }
    EXPECT_EQ(mode(root), 0755u);
    // A regular file stands where a parent folder is needed, so creation must return an error
    // text.
    std::ofstream(root / "file") << "x";
    EXPECT_NE(eng::CreatePrivateDirectories((root / "file" / "data").string()), "");
    fs::remove_all(root);
}

TEST(DataDirectory, AnEmptyOrRelativeXdgDataHomeIsIgnored) {
    // A null pointer stands for an unset variable, and an empty result means neither value gave an
    // absolute path.
    struct Case {
        const char* xdg;
        const char* home;
        std::string expect;
    } cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg"},
        {"", "/home/p", "/home/p/.local/share"},
        {"relative/dir", "/home/p", "/home/p/.local/share"},
        {nullptr, "/home/p", "/home/p/.local/share"},
        {"", "", ""},
        {nullptr, "not/absolute", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::XdgDataHome(c.xdg, c.home), c.expect) << (c.xdg ? c.xdg : "-");
}

}  // namespace
