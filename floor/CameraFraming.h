#pragma once
// Keeps the station in view of the world camera. At start it frames the whole station (its bays, with a
// margin) in the band of the screen between the top bar and the upgrade bar, whatever the window's shape;
// when equipment builds a bay outside that band, it pans there for a moment and back. A drag or pinch of
// the player's own cuts the visit short. Works through CameraMove's focus point and distance, before
// CameraMove places the camera.
#include "engine/Math.h"
#include "engine/Object.h"

#include <vector>

class CameraMove;
class SLMachineControll;

class CameraFraming : public eng::Component {
  public:
    // The band of the reference canvas the floor shows in: above the upgrade bar (from the canvas's
    // bottom), below the top bar (from the canvas's top, which on a tall window is taller than 1280).
    static constexpr float kBandBottom = 300.0f;
    static constexpr float kBandTopInset = 150.0f;
    static constexpr float kMargin = 1.5f;        // world units around the bays
    static constexpr double kVisitSeconds = 2.0;  // there, a look, and back

    eng::Vec3 stationMin{}, stationMax{};  // the bays' extent on the floor (y ignored)
    eng::Ref<CameraMove> move;

    // The focus point and distance that show the box [lo, hi] whole in the band; false when even the
    // farthest distance does not.
    bool Frame(eng::Vec3 lo, eng::Vec3 hi, eng::Vec3& focus, float& distance);
    // True when a floor point shows inside the band with the camera as it is placed now.
    bool InBand(eng::Vec3 world);

    bool visiting() const { return visitLeft_ > 0; }

    void Update() override;

  private:
    bool fits(eng::Vec3 lo, eng::Vec3 hi, eng::Vec3 focus, float distance, float* verticalError);
    void watchBays();

    bool framed_ = false;
    eng::Ref<SLMachineControll> machines_;
    std::vector<bool> built_;  // per machine: its bay was built when last looked
    uint64_t watchedAt_ = 0;   // the scene's structure version when last looked
    double visitLeft_ = 0;
    eng::Vec3 homeFocus_{}, visitFocus_{};
};
