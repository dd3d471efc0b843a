#pragma once
// Fixes the frame rate at 60 and can draw the measured rate on screen ("FPS: 59.98"), above everything.
// The counter shows only when the program asks for it (the --fps flag).
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

// The look of an immediate-interface label.
struct GUIStyle {
    int fontSize = 14;
    eng::Color normalTextColor{1, 1, 1, 1};
};

class FrameRateManager : public eng::Component {
  public:
    static constexpr int kTargetFrameRate = 60;
    static constexpr double kRefreshSeconds = 0.2;

    eng::Color textColor{1, 1, 1, 1};
    int guiFontSize = 50;
    std::string label;
    GUIStyle style;
    float count = 0;

    // Whether the counter is drawn; the program sets it from its command line.
    static void SetOverlayShown(bool shown);
    static bool overlayShown();

    // "FPS: " and the rate with two decimals and thousands separators.
    static std::string FormatLabel(float fps);

    void Awake() override;
    void Start() override;
    void OnOverlay() override;

  private:
    eng::Routine measure();
};
