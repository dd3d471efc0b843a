#pragma once
// The engine: one frame function and the services every component reaches through engine().
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Time.h"

namespace eng {

// Creates the directory and whichever of its parents are missing, each with mode 0700 whatever the umask;
// directories that exist are left as they are. Empty on success, else the reason.
std::string CreatePrivateDirectories(const std::string& path);

class Scene;
class Resources;
class TweenSystem;
class AnimatorSystem;
class AudioSystem;
class Preferences;
class Application;
class UISystem;
class Graphics;

struct EngineConfig {
    uint64_t seed = 1;
    std::string dataDir;                  // where saves and preferences live (created if missing)
    std::vector<std::string> assetRoots;  // folders searched in order for packaged resources
    std::string fontFile;                 // the interface font
};

class Engine {
  public:
    Engine(IPlatform& platform, EngineConfig config);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // The engine of this run; set while one exists.
    static Engine* current();

    IPlatform& platform() { return platform_; }
    const EngineConfig& config() const { return config_; }
    Time& time() { return time_; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    Resources& resources() { return *resources_; }
    TweenSystem& tweens() { return *tweens_; }
    AnimatorSystem& animators() { return *animators_; }
    AudioSystem& audio() { return *audio_; }
    Preferences& prefs() { return *prefs_; }
    Application& app() { return *app_; }
    UISystem& ui() { return *ui_; }
    Graphics& graphics() { return *graphics_; }

    Scene& scene() { return *scene_; }
    bool hasScene() const { return bool(scene_); }

    // Scenes are built by name; loading replaces the current scene at the end of the frame.
    void RegisterScene(const std::string& name, std::function<void(Scene&)> builder);
    bool LoadScene(const std::string& name);
    // Loads a scene at once (before the first frame).
    bool LoadSceneNow(const std::string& name);
    // Builds a scene aside while the current one runs (behind a splash): its objects are made now, and
    // their creation hooks run only when LoadScene switches to it, after the current scene is gone, as on
    // any scene change. A later LoadScene of another name, or the engine's end, throws it away unwoken.
    bool PrepareScene(const std::string& name);
    // The scene PrepareScene built, until it is switched to; nullptr when there is none.
    const Scene* preparedScene() const;

    // One whole frame.
    void Frame();

    // Fast-forward, for tools that play long games headless: every frame is `steps` fixed steps of game
    // time (steps x fixedDeltaTime), run one after the other, followed by one Update, routine and
    // LateUpdate pass, one destroy pass and one tween and animator advance over the whole of it; the
    // interface's pointer pass runs only on frames with pointer input. 0 (the default) is the frame-exact
    // loop, where a frame is the platform's frame time. Either way a run is the same for the same seed.
    void setFastForward(int steps);
    int fastForward() const { return fastForward_; }
    static constexpr int kMaxFastForward = 16;  // 0.32 s a frame: under the catch-up cap

    // Quit as the application would: quit notifications, then the loop ends.
    void RequestQuit() { quitRequested_ = true; }
    bool quitting() const { return quitRequested_; }
    // Sends the quit notifications once (the loop calls it when it ends).
    void Shutdown();

    // Leaving the screen (hidden, minimised, a phone's home screen): the scene hears
    // OnApplicationPause(true) at once (the game saves), the preferences are flushed to the disk, sound
    // holds, and until the return frames neither advance game time nor draw, and the loop sleeps on the
    // platform's events instead of pacing.
    // Coming back lets sound go on and tells the scene OnApplicationPause(false). Either way
    // backgroundChanged follows. Repeats are ignored. The platform's event filter may call this from
    // another thread: it waits for the frame in progress to end.
    void SetBackground(bool background);
    bool inBackground() const { return background_; }
    Event<bool> backgroundChanged;
    // How long a background loop sleeps at most before it looks again.
    static constexpr double kBackgroundWaitSeconds = 0.25;

    // Called after the frame has drawn and before it is shown (screenshots, automation).
    Event<> beforePresent;
    // Called after a drawn frame has been shown.
    Event<> afterPresent;
    // Asked once a frame, after the input: false skips drawing that frame (headless runs draw only the
    // frames someone will look at). Empty: every frame is drawn.
    std::function<bool()> shouldDraw;
    // Whether the window has asked for its picture again (uncovered, resized) since the last drawn frame.
    bool redrawNeeded() const { return redrawNeeded_; }
    // Called at the start of a frame after the platform's input has been read (automation input).
    Event<Input&> afterInput;

  private:
    void runFrame();  // everything of a frame after the events
    void advanceTime();
    void runFixedSteps();
    void switchSceneIfRequested();
    void dropPreparedScene();

    IPlatform& platform_;
    EngineConfig config_;
    Time time_;
    Random random_;
    Input input_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<TweenSystem> tweens_;
    std::unique_ptr<AnimatorSystem> animators_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<UISystem> ui_;
    std::unique_ptr<Graphics> graphics_;
    std::unique_ptr<Scene> scene_;
    std::map<std::string, std::function<void(Scene&)>> sceneBuilders_;
    std::string pendingScene_;
    struct PreparedScene;
    std::unique_ptr<PreparedScene> prepared_;
    double fixedAccumulator_ = 0;
    int fastForward_ = 0;
    std::recursive_mutex frameMutex_;  // a frame, and a background entry from the event filter
    std::atomic<bool> background_ = false;
    bool quitRequested_ = false;
    bool redrawNeeded_ = false;
    bool shutDown_ = false;
};

}  // namespace eng
