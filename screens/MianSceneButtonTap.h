#pragma once
// The main upgrade bar: three purchase buttons (service price, service speed, equipment), each with a price
// tag showing the next level's cost and an arrow shown while the purchase is possible, plus the button that
// opens the facility panel.
//
// The bar is worked out again from the game state and the current table rows whenever what it is made from
// changes: the money, a level, a row (rows are replaced, never changed, so a row's address tells), whether
// the tables are in, or the guide's gift. A tag's text is only made again when its cost or state changed.
// The rules of the three purchases are in screens/MainUpgradeRules.h.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "numbers/BigInt.h"
#include "screens/MainUpgradeRules.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

class GameManager;
struct LevelInfoModel;
class SLLevelManager;

// Which of the three tags a price tag is; selects its backgrounds.
enum class LeftImgRightTextTypeBgType : int32_t {
    left = 0,    // price tag
    center = 1,  // speed tag
    right = 2,   // equipment tag
};

// The tag's background: the first when affordable, the second when not affordable or at the maximum.
std::string_view LeftImgRightTextBackground(LeftImgRightTextTypeBgType type, bool isCanSelected);

// A price tag: a background image on its own object, a label with the price, and an icon left alone.
class SLLeftImgRightTex : public eng::Component {
  public:
    eng::Ref<eng::Text> info;   // the price or "Max"
    eng::Ref<eng::Image> icon;  // set in the scene

    // Sets the label, then puts the background for type on the image of the tag's own object.
    void ChangeTextAndIcon(const std::string& text, bool isCanSelected, LeftImgRightTextTypeBgType type);
};

inline constexpr const char* kGiftTagText = "Free";
inline constexpr const char* kGiftTagIcon = "Images/images/1405";

class MianSceneButtonTap : public eng::Component {
  public:
    eng::Ref<eng::Button> priceButton, customerSpeedButton, numberOfGoodsButton;
    eng::Ref<eng::Image> PriceUpImage, SpeedUpImage, EquipUpImage;
    eng::Ref<SLLeftImgRightTex> left, center, right;
    eng::Ref<eng::Text> PriceLevel, SpeedLevel, EquipLevel;

    void PriceButtonEvent();
    void CustomerSpeedButtonEvent();
    void NumberOfGoodsButtonEvent();
    // Opens the facility upgrade panel.
    void manButtonEvent();

    void Start() override;
    void Update() override;

  private:
    struct Slot {
        eng::Button* button;
        eng::Image* arrow;
        SLLeftImgRightTex* tag;
        eng::Text* levelLabel;
        LeftImgRightTextTypeBgType type;
    };
    // The text a tag was given last and what it was made from: made again only when those change.
    struct Shown {
        bool valid = false;
        UpgradeTagState state = UpgradeTagState::unaffordable;
        BigInt cost;
        std::string text;
    };
    Slot slot(MainUpgrade which) const;
    void refresh(MainUpgrade which, const GameManager& game);
    void showGift(bool on);
    std::array<Shown, 3> shown_;
    void buy(MainUpgrade which);
    void writeLevelLabel(MainUpgrade which, int32_t level);

    // The level each label shows, so a level raised elsewhere (the guide's gift) shows at once.
    std::array<int32_t, 3> shownLevel_{-1, -1, -1};
    std::string equipTagIcon_;  // the equipment tag's own icon, back after the gift
    bool giftShown_ = false;

    // What the bar was last worked out from (besides the money).
    struct Inputs {
        const GameManager* game = nullptr;
        const SLLevelManager* tables = nullptr;
        std::array<const LevelInfoModel*, 3> rows{};
        std::array<int32_t, 3> levels{};
        bool tablesLoaded = false;
        bool gift = false;
        bool operator==(const Inputs&) const = default;
    };
    static Inputs inputsOf(const GameManager& game);
    bool seenValid_ = false;
    Inputs seen_;
    BigInt seenMoney_;
};
