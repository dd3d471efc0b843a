#include "engine/Engine.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/ui/UISystem.h"

namespace eng {

namespace {
Engine* gCurrent = nullptr;
}

std::string CreatePrivateDirectories(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    if (ec) return ec.message();
    fs::path sofar;
    for (const fs::path& part : full) {
        sofar /= part;
        if (part.empty() || part == sofar.root_path()) continue;
        if (::mkdir(sofar.c_str(), 0700) == 0) {
            // The umask may have taken bits away (or, at 000, left them): ours are exactly 0700.
            if (::chmod(sofar.c_str(), 0700) != 0) return std::strerror(errno);
        } else if (errno != EEXIST) {
            return std::strerror(errno);
        }
    }
    if (!fs::is_directory(full, ec)) return "not a directory";
    return {};
}

// A scene built aside, with its build scope held open: nothing in it is awake yet.
struct Engine::PreparedScene {
    std::unique_ptr<Scene> scene;
    std::unique_ptr<Scene::BuildScope> build;
};

Engine* Engine::current() {
    return gCurrent;
}

Engine::Engine(IPlatform& platform, EngineConfig config)
    : platform_(platform), config_(std::move(config)), random_(config_.seed) {
    if (config_.dataDir.empty()) config_.dataDir = platform_.DefaultDataDir();
    if (std::string err = CreatePrivateDirectories(config_.dataDir); !err.empty())
        log::errorf("cannot create the data directory {}: {}", config_.dataDir, err);
    gCurrent = this;
    resources_ = std::make_unique<Resources>(config_.assetRoots, platform_.headless());
    tweens_ = std::make_unique<TweenSystem>();
    animators_ = std::make_unique<AnimatorSystem>();
    audio_ = std::make_unique<AudioSystem>(platform_.audio(), *resources_);
    prefs_ = std::make_unique<Preferences>((std::filesystem::path(config_.dataDir) / "prefs.json").string());
    app_ = std::make_unique<Application>(*this, config_.dataDir);
    ui_ = std::make_unique<UISystem>(*this);
    graphics_ = std::make_unique<Graphics>(platform_.renderer(), *resources_);
    graphics_->SetFont(config_.fontFile);
    scene_ = std::make_unique<Scene>(*this, "");
    platform_.SetEnterBackgroundHandler([this] { SetBackground(true); });
}

Engine::~Engine() {
    platform_.SetEnterBackgroundHandler(nullptr);
    dropPreparedScene();
    scene_.reset();
    graphics_.reset();
    ui_.reset();
    if (gCurrent == this) gCurrent = nullptr;
}

void Engine::RegisterScene(const std::string& name, std::function<void(Scene&)> builder) {
    sceneBuilders_[name] = std::move(builder);
}

bool Engine::LoadScene(const std::string& name) {
    if (!sceneBuilders_.count(name)) {
        log::errorf("no scene named \"{}\"", name);
        return false;
    }
    pendingScene_ = name;
    return true;
}

bool Engine::LoadSceneNow(const std::string& name) {
    if (!LoadScene(name)) return false;
    switchSceneIfRequested();
    return true;
}

bool Engine::PrepareScene(const std::string& name) {
    if (!sceneBuilders_.count(name)) {
        log::errorf("no scene named \"{}\"", name);
        return false;
    }
    if (prepared_ && prepared_->scene->name() == name) return true;
    dropPreparedScene();
    auto p = std::make_unique<PreparedScene>();
    p->scene = std::make_unique<Scene>(*this, name);
    p->build = std::make_unique<Scene::BuildScope>(*p->scene);
    sceneBuilders_[name](*p->scene);
    prepared_ = std::move(p);
    return true;
}

const Scene* Engine::preparedScene() const {
    return prepared_ ? prepared_->scene.get() : nullptr;
}

void Engine::dropPreparedScene() {
    if (!prepared_) return;
    prepared_->build->Dismiss();
    prepared_.reset();  // nothing in it woke, so no hook runs
}

void Engine::switchSceneIfRequested() {
    if (pendingScene_.empty()) return;
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    std::unique_ptr<PreparedScene> next;
    if (prepared_ && prepared_->scene->name() == name) next = std::move(prepared_);
    dropPreparedScene();
    scene_.reset();  // the old scene's objects are destroyed first, as on a real scene change
    if (!next) {
        next = std::make_unique<PreparedScene>();
        next->scene = std::make_unique<Scene>(*this, name);
        next->build = std::make_unique<Scene::BuildScope>(*next->scene);
        sceneBuilders_[name](*next->scene);
    }
    scene_ = std::move(next->scene);
    next->build.reset();  // the new scene's creation hooks run
}

void Engine::setFastForward(int steps) {
    fastForward_ = std::clamp(steps, 0, kMaxFastForward);
    time_.frameStretch = fastForward_ > 0 ? float(fastForward_) * time_.fixedDeltaTime * 60.0f : 1.0f;
}

void Engine::advanceTime() {
    double dt = platform_.FrameDeltaSeconds();
    if (fastForward_ > 0) dt = double(float(fastForward_) * time_.fixedDeltaTime);
    time_.unscaledDeltaTime = float(dt);
    time_.deltaTime = std::min(float(dt), time_.maximumDeltaTime);
    time_.time += time_.deltaTime;
    time_.frameCount += 1;
}

void Engine::runFixedSteps() {
    // Fixed steps catch up with game time; a long frame is already cut by maximumDeltaTime. A
    // fast-forward frame is its steps exactly.
    const float realDelta = time_.deltaTime;
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    if (fastForward_ > 0) {
        for (int i = 0; i < fastForward_; ++i) {
            time_.fixedTime += time_.fixedDeltaTime;
            scene_->FixedUpdate();
        }
    } else {
        fixedAccumulator_ += realDelta;
    }
    while (fixedAccumulator_ + 1e-9 >= time_.fixedDeltaTime) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        time_.fixedTime += time_.fixedDeltaTime;
        scene_->FixedUpdate();
    }
    time_.inFixedStep = false;
    time_.deltaTime = realDelta;
}

void Engine::Frame() {
    // Events are polled before the frame lock is taken. Polling runs SDL's event watch under SDL's own lock,
    // and the watch takes the frame lock when the program leaves the screen (on a phone from another
    // thread): polling inside the frame lock would take the two in the opposite order and could deadlock.
    // The input and the events are the loop's own; the background entry touches neither.
    input_.BeginFrame();
    PlatformEvents events;
    platform_.PollEvents(input_, events);
    {
        std::lock_guard<std::recursive_mutex> lock(frameMutex_);
        if (events.pauseChanged) SetBackground(*events.pauseChanged);
        if (events.redrawNeeded) redrawNeeded_ = true;
        afterInput(input_);

        if (events.focusChanged) scene_->BroadcastFocus(*events.focusChanged);
        if (events.quitRequested) RequestQuit();
        if (background_ && !quitRequested_) {
            platform_.FrameDeltaSeconds();  // the time away is not game time
        } else {
            runFrame();
        }
    }
    if (background_ && !quitRequested_)
        platform_.WaitForEvents(kBackgroundWaitSeconds);
    else
        platform_.PaceFrame(time_.targetFrameRate);
}

void Engine::runFrame() {
    advanceTime();
    resources_->Advance(time_.frameCount);
    scene_->RunPendingStarts();
    runFixedSteps();
    if (fastForward_ == 0 || ui_->hasPointerInput(input_)) ui_->ProcessInput(*scene_, input_);
    scene_->Update();
    scene_->ResumeRoutines();
    scene_->LateUpdate();
    scene_->FlushDestroyed();
    tweens_->Advance(time_.deltaTime);
    animators_->Advance(time_.deltaTime);
    // Drawing changes nothing in the game, so a run that shows no one a frame may leave it out.
    const bool draw = !shouldDraw || shouldDraw();
    if (draw) {
        graphics_->BeginFrame(Color::rgb(0x2b3a42), true);
        graphics_->RenderWorld(*scene_);
        ui_->Draw(*scene_, *graphics_);
        scene_->Overlay();
        graphics_->FinishFrame();
    }
    beforePresent();
    if (draw) {
        graphics_->EndFrame();
        redrawNeeded_ = false;
        afterPresent();
    }

    switchSceneIfRequested();
}

void Engine::SetBackground(bool background) {
    std::lock_guard<std::recursive_mutex> lock(frameMutex_);
    if (background == background_) return;
    background_ = background;
    if (background) {
        log::info("in the background: sound held, frames stopped");
        scene_->BroadcastPause(true);
        // A phone may end a hidden program without a word: what is set so far goes to the disk now.
        prefs_->Flush();
        audio_->PauseAll(true);
    } else {
        log::info("back from the background");
        audio_->PauseAll(false);
        scene_->BroadcastPause(false);
    }
    backgroundChanged(background);
}

void Engine::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    scene_->BroadcastQuit();
    scene_->DestroyAll();
}

}  // namespace eng
