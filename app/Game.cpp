#include "app/Game.h"

#include <SDL.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <random>
#include <sstream>

#include "app/Automation.h"
#include "app/GameSnapshot.h"
#include "app/Scenes.h"
#include "app/Snapshot.h"
#include "app/SplashLoader.h"
#include "app/WebRecorder.h"
#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/AssetFile.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ProcessClock.h"
#include "engine/Scene.h"
#include "floor/LaunchScene.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SpriteCache.h"
#include "services/LocalClock.h"
#include "services/WebOpener.h"

namespace app {

namespace {

// A folder holds the game's assets when its balance table opens.
bool isAssetRoot(const std::string& root) {
    return eng::AssetExists(eng::AssetPath(root, "Json/main_table.json"));
}

}  // namespace

std::optional<std::string> FindAssetRoot(const std::string& explicitDir) {
#ifdef __ANDROID__
    (void)explicitDir;
    return std::string();  // inside the package: SDL opens assets by their relative paths
#else
    if (!explicitDir.empty()) {
        if (!isAssetRoot(explicitDir)) return std::nullopt;
        return explicitDir;
    }
    if (char* base = SDL_GetBasePath()) {  // the program's own folder, with a trailing slash
        std::string installed = std::string(base) + "../share/wrenchworks";
        SDL_free(base);
        if (isAssetRoot(installed)) return installed;
    }
#ifdef WW_SOURCE_ASSETS_DIR
    if (isAssetRoot(WW_SOURCE_ASSETS_DIR)) return std::string(WW_SOURCE_ASSETS_DIR);
#endif
    return std::nullopt;
#endif
}

int Run(const Options& o) {
    auto root = FindAssetRoot(o.assets);
    if (!root) {
        if (!o.assets.empty())
            std::cerr << "wrenchworks: --assets: " << o.assets
                      << " holds no game assets (Json/main_table.json)\n";
        else
            std::cerr
                << "wrenchworks: cannot find the game's assets beside the program (../share/wrenchworks);"
                   " pass --assets DIR\n";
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
    plat::SdlPlatform* window = nullptr;
    try {
        if (o.headless) {
            platform = o.windowWidth > 0
                           ? std::make_unique<plat::HeadlessPlatform>(o.windowWidth, o.windowHeight)
                           : std::make_unique<plat::HeadlessPlatform>();
        } else {
            plat::SdlPlatformOptions po;
            po.softwareRenderer = !o.screenshot.empty();  // pixels identical to a headless run
            po.width = o.windowWidth;
            po.height = o.windowHeight;
            auto sdl = std::make_unique<plat::SdlPlatform>(po);
            window = sdl.get();
            platform = std::move(sdl);
        }
    } catch (const std::exception& e) {
        std::cerr << "wrenchworks: cannot open the game (" << e.what()
                  << "); run with --headless, or under xvfb-run\n";
        return 1;
    }

    // A headless run is a test or a tool: unless told where, it plays in a fresh folder of its own, removed
    // when the run is over (after the engine and its last save), and never touches the player's save.
    struct ScratchDir {
        std::string path;
        ~ScratchDir() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    } scratch;
    if (o.headless && o.dataDir.empty()) {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "wrenchworks-XXXXXX").string();
        if (ec || !::mkdtemp(pattern.data())) {
            std::cerr << "wrenchworks: cannot make a temporary data folder; pass --data-dir DIR\n";
            return 2;
        }
        scratch.path = pattern;
    }

    eng::EngineConfig config;
    config.seed = o.seedGiven ? o.seed : std::random_device{}();
    config.dataDir = scratch.path.empty() ? o.dataDir : scratch.path;
    config.assetRoots = {*root};
    config.fontFile = eng::AssetPath(*root, kFontFile);
    if (!eng::AssetExists(config.fontFile))
        eng::log::errorf("no interface font at {}; texts will not show", config.fontFile);
    eng::Engine engine(*platform, config);
    eng::log::infof("assets: {}", root->empty() ? "the package's own" : *root);
    eng::log::infof("data directory: {}", engine.app().persistentDataPath());
    // In a window the rasterised pictures are kept beside the save, so a start after the first reads them
    // back instead of rasterising them again. Headless runs draw too little for it to pay.
    // The start-up's text images are kept too, until the floor's first frame is on screen (the texts of
    // play come and go).
    if (window) {
        auto cache = std::make_unique<plat::SpriteCache>(
            (std::filesystem::path(engine.app().persistentDataPath()) / kSpriteCacheFolder).string());
        cache->setTextsKept(true);
        window->sdlRenderer().UseSpriteCache(std::move(cache));
        window->SetWindowIcon(eng::AssetPath(*root, kIconFile));
    }
    static_assert(kMaxFastForward == eng::Engine::kMaxFastForward);
    if (o.fastForward > 0) {
        engine.setFastForward(o.fastForward);
        eng::log::infof("fast-forward: {} fixed steps a frame", o.fastForward);
    }

    eng::Application::InstallQuitSignals();
    if (o.headless)
        engine.app().setUrlOpener(RecordWebAddress);
    else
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
    // The start-up probe's last frame is the floor's first: --screenshot shows that one.
    bool probed = false, splashProbed = false;
    auto lastFrame = [&] {
        return engine.quitting() ||
               (o.startupProbe && !probed && engine.scene().name() == lunchImage::kMainSceneName);
    };
    // Headless runs draw only what is looked at: script screenshots and the last frame.
    if (o.headless) {
        engine.shouldDraw = [&] { return runner.screenshotPending() || lastFrame(); };
    } else {
        // The splash is one still picture: it is drawn once and again only when the window asks for it
        // (uncovered, resized) or a script looks at it, not sixty times a second while it waits.
        bool splashShown = false;
        engine.shouldDraw = [&, splashShown]() mutable {
            if (engine.scene().name() != kLaunchScene) return true;
            const bool draw =
                !splashShown || engine.redrawNeeded() || runner.screenshotPending() || lastFrame();
            splashShown = true;
            return draw;
        };
    }
    bool screenshotFailed = false;
    engine.beforePresent.add([&] {
        runner.OnBeforePresent();
        if (!o.screenshot.empty() && lastFrame() && !screenshotFailed &&
            !engine.platform().renderer().SavePNG(o.screenshot))
            screenshotFailed = true;
    });

    // The start-up's cost up to the first frame of the floor on screen, for tools/startup_vs_bare.py.
    if (o.startupProbe)
        engine.afterPresent.add([&] {
            if (!splashProbed && engine.scene().name() == kLaunchScene) {
                splashProbed = true;
                eng::ProcessClock::Now().Print("first-splash-frame");
            }
            if (probed || engine.scene().name() != lunchImage::kMainSceneName) return;
            probed = true;
            eng::ProcessClock::Now().Print("first-floor-frame");
            std::printf("startup-frames frames=%lld\n", static_cast<long long>(framesRun + 1));
            engine.app().Quit();
        });

    // Once the floor's first frame is on screen the start-up is over: texts made from then on are not kept
    // in the picture cache, and the sound opens. Nothing sounds before it, and opening the mixer (and its
    // thread mixing silence through the splash) only held the start up. The mixer's library, with the
    // thirty-odd it brings, loads on a thread of its own so the floor's next frames do not wait for it; the
    // device opens on the first frame after it is in. The map's music, asked for as the main scene started,
    // begins then, two or three frames after the floor appears.
    bool soundOpened = window == nullptr;
    std::future<void> mixerLoading;
    engine.afterPresent.add([&] {
        if (soundOpened || engine.quitting() || engine.scene().name() != lunchImage::kMainSceneName) return;
        if (!mixerLoading.valid()) {
            if (auto* cache = window->sdlRenderer().spriteCache()) cache->setTextsKept(false);
            mixerLoading = std::async(std::launch::async, [] { plat::SdlMixerDevice::LoadMixer(); });
            return;
        }
        if (mixerLoading.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        soundOpened = true;
        auto device = plat::SdlMixerDevice::Open();
        if (!device || !engine.audio().AttachDevice(device.get())) return;
        window->setAudio(std::move(device));
        for (auto* source : engine.scene().FindComponents<eng::AudioSource>()) source->RestartOnDevice();
    });

    // Back from the background, the local clock reads the real time again: the time away was no frames.
    engine.backgroundChanged.add([&](bool background) {
        if (!background) clock.Resync();
    });
    SplashLoader splash(engine, kLaunchScene, lunchImage::kMainSceneName, !o.headless,
                        !o.headless && o.script.empty());
    while (!engine.quitting()) {
        engine.Frame();
        if (const double idle = splash.AfterFrame(); idle > 0) engine.platform().WaitForEvents(idle);
        if (!engine.inBackground()) clock.Advance(engine.time().unscaledDeltaTime);
        ++framesRun;
    }
    engine.Shutdown();
    GameManager::SetLocalClock(nullptr);

    if (auto& f = runner.failure()) {
        std::cerr << o.script << ":" << f->line << ": " << f->message << "\n";
        return 2;
    }
    if (screenshotFailed) {
        std::cerr << "wrenchworks: --screenshot: cannot write " << o.screenshot << "\n";
        return 2;
    }
    return 0;
}

}  // namespace app
