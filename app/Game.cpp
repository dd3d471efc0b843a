#include "app/Game.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "app/Automation.h"
#include "app/GameSnapshot.h"
#include "app/Scenes.h"
#include "app/Snapshot.h"
#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlPlatform.h"
#include "services/LocalClock.h"
#include "services/WebOpener.h"

namespace app {

namespace fs = std::filesystem;

namespace {

fs::path programDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path();
    if (char* base = SDL_GetBasePath()) {
        fs::path p(base);
        SDL_free(base);
        return p;
    }
    return fs::current_path(ec);
}

bool isAssetRoot(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p / "Json", ec) || fs::is_directory(p / "Images", ec);
}

}  // namespace

std::vector<std::string> FindAssetRoots(const std::string& explicitDir) {
    std::vector<std::string> roots;
    if (!explicitDir.empty()) {
        roots.push_back(fs::absolute(explicitDir).string());
        return roots;
    }
    fs::path dir = programDir();
    std::error_code ec;
    for (fs::path candidate : {dir / "assets", dir.parent_path() / "assets", fs::current_path(ec) / "assets",
                               fs::path(WW_SOURCE_ASSETS_DIR)})
        if (isAssetRoot(candidate)) {
            roots.push_back(fs::weakly_canonical(candidate, ec).string());
            break;
        }
    return roots;
}

std::string FindFont(const std::vector<std::string>& assetRoots) {
    std::vector<fs::path> candidates;
    fs::path dir = programDir();
    candidates.push_back(dir / "fonts" / "GameFont.ttf");
    for (auto& r : assetRoots) {
        candidates.push_back(fs::path(r) / "fonts" / "Comfortaa-Bold.ttf");
        candidates.push_back(fs::path(r).parent_path() / "build" / "fonts" / "GameFont.ttf");
    }
    std::error_code ec;
    for (auto& c : candidates)
        if (fs::is_regular_file(c, ec)) return c.string();
    return {};
}

int Run(const Options& o) {
    auto roots = FindAssetRoots(o.assets);
    if (roots.empty()) {
        std::cerr << "wrenchworks: cannot find the assets folder; pass --assets DIR\n";
        return 2;
    }

    std::vector<ScriptCommand> commands;
    if (!o.script.empty()) {
        std::ifstream in(o.script, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        auto parsed = ParseScript(ss.str());
        if (auto* err = std::get_if<ScriptError>(&parsed)) {
            std::cerr << o.script << ":" << err->line << ": " << err->message << "\n";
            return 2;
        }
        commands = std::get<std::vector<ScriptCommand>>(std::move(parsed));
    }

    svc::LocalClock clock(o.now.empty() ? std::nullopt : std::optional<std::string>(o.now));
    if (!clock.ok()) {
        std::cerr << "wrenchworks: --now: " << clock.error() << "\n";
        return 2;
    }

    std::unique_ptr<eng::IPlatform> platform;
    try {
        if (o.headless) {
            platform = std::make_unique<plat::HeadlessPlatform>();
        } else {
            plat::SdlPlatformOptions po;
            po.softwareRenderer = !o.screenshot.empty();  // pixels identical to a headless run
            auto sdl = std::make_unique<plat::SdlPlatform>(po);
            if (auto device = plat::SdlMixerDevice::Open()) sdl->setAudio(std::move(device));
            platform = std::move(sdl);
        }
    } catch (const std::exception& e) {
        std::cerr << "wrenchworks: cannot open the game (" << e.what()
                  << "); run with --headless, or under xvfb-run\n";
        return 1;
    }

    eng::EngineConfig config;
    config.seed = o.seedGiven ? o.seed : std::random_device{}();
    config.dataDir = o.dataDir;
    config.assetRoots = roots;
    config.fontFile = FindFont(roots);
    if (config.fontFile.empty()) eng::log::warn("no interface font found; texts will not show");
    eng::Engine engine(*platform, config);
    eng::log::infof("data directory: {}", engine.app().persistentDataPath());

    eng::Application::InstallQuitSignals();
    engine.app().setUrlOpener([](const std::string& url) { return svc::OpenWebAddress(url); });
    GameManager::SetLocalClock([&clock] { return clock.localEpochSeconds64(); });
    RegisterScenes(engine, o);
    RegisterGameSnapshotSections();
    engine.LoadSceneNow(kFirstScene);

    ScriptRunner runner(engine, std::move(commands));
    runner.writeScreenshot = [&](const std::string& f) { return engine.platform().renderer().SavePNG(f); };
    runner.writeSnapshot = [&](const std::string& f) { return WriteSnapshot(engine, f); };

    int64_t framesRun = 0;
    engine.afterInput.add([&](eng::Input& input) {
        runner.OnFrameInput(input);
        if (o.frames && framesRun + 1 >= *o.frames) engine.RequestQuit();
        if (eng::Application::QuitSignalled()) engine.app().Quit();
    });
    // Headless runs draw only what is looked at: script screenshots and the last frame.
    if (o.headless) engine.shouldDraw = [&] { return runner.screenshotPending() || engine.quitting(); };
    engine.beforePresent.add([&] {
        runner.OnBeforePresent();
        if (!o.screenshot.empty() && engine.quitting() && !engine.platform().renderer().SavePNG(o.screenshot))
            eng::log::errorf("could not write the screenshot {}", o.screenshot);
    });

    while (!engine.quitting()) {
        engine.Frame();
        clock.Advance(engine.time().unscaledDeltaTime);
        ++framesRun;
    }
    engine.Shutdown();
    GameManager::SetLocalClock(nullptr);

    if (auto& f = runner.failure()) {
        std::cerr << o.script << ":" << f->line << ": " << f->message << "\n";
        return 2;
    }
    return 0;
}

}  // namespace app
