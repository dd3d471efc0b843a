#pragma once
// The launch scene: the splash art, then the main scene "SLMainScene" on the first frame more than a tenth of
// a second after the splash started.
#include <string>

#include "engine/Object.h"

namespace eng {
class Scene;
}

class lunchImage : public eng::Component {
  public:
    static constexpr double kSplashSeconds = 0.1;
    static constexpr const char* kMainSceneName = "SLMainScene";

    float lunchTime = 0;  // engine time at which the splash started

    void Start() override;
    void Update() override;

  private:
    bool requested_ = false;
};

// The splash art's resource path.
inline constexpr const char* kLaunchArtPath = "Images/launch/splash";

// Builds the launch scene: a canvas with the splash art, the game's title over it, and lunchImage.
void BuildLaunchScene(eng::Scene& scene);
