#pragma once
// The top bar: money and diamond counters, the experience bar with the level button (which opens the
// level-up alert once the bar is full) and the diamond button (which opens the free-diamond offer).
// Everything it shows is worked out again when what it is made from changes, and given to its widgets
// every frame.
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

class UIManager;
struct ExpModel;

class TopButtonsScript : public eng::Component {
  public:
    eng::Ref<eng::Button> diamondBtn, levelBtn;
    eng::Ref<eng::Slider> progress;  // range 0 to 1
    eng::Ref<eng::Text> DiamndText, moneyText;

    void DiamondButtonEvent();
    void LevelButtonEvent();

    // The coin counter counts up from `from` to the money over kCountUpSeconds, with the coin sound; a
    // press anywhere shows the money at once. Windows that pay a reward start it through
    // UIManager::rewardCollected.
    static constexpr double kCountUpSeconds = 0.5;
    void CountMoneyUp(const BigInt& from);
    bool countingUp() const { return counting_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    bool counting_ = false;
    BigInt countFrom_;
    double countStart_ = 0;
    int32_t shownLevel_ = -1;  // the level last shown, for the level-up burst
    uint64_t rewardToken_ = 0;
    eng::Ref<UIManager> rewardSource_;
    // The texts given last and the values they were made from: each is made again only when its value
    // changes, and given to its label every frame.
    struct Texts {
        bool valid = false;
        BigInt money;
        int32_t level = 0, diamonds = 0;
        std::string moneyText, levelText, diamondText;
        const ExpModel* expRow = nullptr;  // the fill was worked out from this row and experience
        BigInt exp;
        float fill = 0;
    };
    Texts texts_;
    eng::Ref<eng::Text> levelLabel_;  // the level button's label, looked up once
};
