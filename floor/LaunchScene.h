#pragma once
// The launch scene: the splash art, then the main scene "SLMainScene" on the first frame more than the splash
// time after the splash started. In a window that is a second, so a player sees it at all (the main scene
// builds on the frame it is asked for, so it is in by the time the splash goes); headless runs keep a tenth
// of a second, which tests and tools rely on.
#include <cstdint>
#include <string>

#include "engine/Object.h"

namespace eng {
class Scene;
}

class lunchImage : public eng::Component {
  public:
    static constexpr double kSplashSeconds = 0.1;        // headless
    static constexpr double kWindowSplashSeconds = 1.0;  // on a screen
    static constexpr const char* kMainSceneName = "SLMainScene";

    float lunchTime = 0;  // engine time at which the splash started

    void Start() override;
    void Update() override;
    double splashSeconds() const;

  private:
    bool requested_ = false;
};

// The splash art's resource path.
inline constexpr const char* kLaunchArtPath = "Images/launch/splash";
// Its sky and road, to go on beside it on a wide window.
inline constexpr const char* kLaunchSidePath = "Images/launch/splash_side";
inline constexpr uint32_t kLaunchSkyTop = 0x1d3557;  // the art's sky at its top edge

// Builds the launch scene: a canvas with the splash art, the game's title over it, and lunchImage.
void BuildLaunchScene(eng::Scene& scene);
