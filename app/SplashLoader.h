#pragma once
// What the game does while its splash shows: the main scene is built aside at once (its creation hooks
// still run only when the splash ends), and in a window the pictures its first frame draws are loaded a
// few at a time, so the floor is on screen the moment the splash ends instead of a long frame later.
#include <cstddef>
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace app {

class SplashLoader {
  public:
    // loadPictures: a run that draws its frames (a window); headless runs draw almost nothing. mayIdle: once
    // all is ready, the loop may wait out the rest of the splash instead of running its frames (a window
    // that no script drives).
    SplashLoader(eng::Engine& engine, std::string splashScene, std::string nextScene, bool loadPictures,
                 bool mayIdle = false);

    // Called after every frame. How long the loop may wait for the window's events before the next frame:
    // 0 but while the still splash only waits for its time to pass, with everything behind it ready.
    double AfterFrame();

    // The longest single wait, and what is left of the splash for the frames that end it.
    static constexpr double kLongestIdleSeconds = 0.25;
    static constexpr double kFramesKeptSeconds = 2.0 / 60.0;

    size_t picturesToLoad() const { return pictures_.size() - loaded_; }

    // Time given to loading pictures in one frame of the splash.
    static constexpr double kFrameBudgetSeconds = 0.008;

  private:
    eng::Engine& engine_;
    std::string splashScene_;
    std::string nextScene_;
    bool loadPictures_;
    bool mayIdle_;
    bool prepared_ = false;
    std::vector<std::string> pictures_;
    size_t loaded_ = 0;
};

}  // namespace app
