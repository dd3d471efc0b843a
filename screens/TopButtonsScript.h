#pragma once
// The top bar: money and diamond counters, the experience bar with the level button (which opens the
// level-up alert once the bar is full) and the diamond button (which opens the free-diamond offer).
// Everything it shows is recomputed every frame.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Object.h"
#include "numbers/BigInt.h"
#include "tables/RewardAmount.h"

namespace eng {
class Button;
class Slider;
class Text;
}  // namespace eng

// The experience bar's fill: currentExp / exp as doubles. A blank experience row (exp 0: the tables are not
// in yet, or the level is past the table's end) reads as empty rather than as full, so the level button
// cannot open a level-up for nothing.
double ExperienceProgress(const BigInt& currentExp, const BigInt& exp);

// The base reward amount (BaseRewardAmount) lives with the tables: tables/RewardAmount.h.

// "Level " followed by the level.
std::string TopBarLevelText(int32_t level);
// The diamond counter: in full up to six digits, in the money's short form ("1.0m") beyond.
std::string DiamondCountText(int32_t diamonds);

class TopButtonsScript : public eng::Component {
  public:
    eng::Ref<eng::Button> diamondBtn, levelBtn;
    eng::Ref<eng::Slider> progress;  // range 0 to 1
    eng::Ref<eng::Text> DiamndText, moneyText;

    void DiamondButtonEvent();
    void LevelButtonEvent();

    void Start() override;
    void Update() override;
};
