#pragma once
// The floor's bonus objects: the floating drink bottle with its flight path, the double-buff offer icon and
// the badge that shows a running buff with its count-down, on one interface canvas above the screen-touch
// layer and below the bars; DoubleIncomeScript on that canvas times them all.
#include <string>

#include "engine/Camera.h"
#include "engine/Object.h"
#include "floor/FloorData.h"

class DoubleIncomeScript;

namespace eng {
class Image;
class Text;
}  // namespace eng

// Names of the objects, for scripts and tests.
namespace bonusnames {
inline constexpr const char* kCanvas = "FloorBonusCanvas";
inline constexpr const char* kPath = "BottlePath";
inline constexpr const char* kBottle = "FlyingDringks";
inline constexpr const char* kIcon = "Addtion";
inline constexpr const char* kBadge = "DoubleIncomeBadge";
}  // namespace bonusnames

// Drawing order of the bonus canvas: above the screen-touch canvas (-1000), below the bars (100).
inline constexpr int kBonusSortingOrder = -500;

// The running buff's badge: the buff's picture and the seconds it has left, "01:30" down to "00:00";
// hidden while no buff runs, and without the count-down while the first-run guide runs its own buff.
class DoubleIncomeBadge : public eng::Component {
  public:
    eng::Ref<DoubleIncomeScript> timer;
    eng::Ref<eng::GameObject> view;
    eng::Ref<eng::Image> icon;
    eng::Ref<eng::Text> time;

    static std::string CountDownText(float secondsLeft);

    void Update() override;

  private:
    int shownSeconds_ = -1;
};

// Builds the bonus objects under `parent`: the path object in the world, the canvas with the bottle, icon
// and badge. `camera` is the world camera that the bottle is drawn through.
DoubleIncomeScript* BuildFloorBonuses(eng::GameObject& parent, const FloorFlightData& flight,
                                      eng::Camera* camera);
