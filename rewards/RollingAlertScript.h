#pragma once
// The lucky wheel (window kind RollingAlert). The first spin of each local calendar day is free; every
// further spin that day costs one rewarded video. A spin draws the prize, grants it at once, turns the wheel
// so it comes to rest on the prize's segment and then shows a congratulation notice.
//
// "Spun today" is the game state's TodayIsRolling: the moment of the last spin as DateTimeToStr text. It is
// today when its date is today's local date, and also while it lies later than now (the clock was turned
// back): a clock moved forward and back again never gives an extra free spin. A spin never moves the stamp
// backwards for the same reason.
//
// The wheel: six segments 60 degrees apart. The rest angles below, turned clockwise (roundDir -1), bring the
// prize's segment under the pointer at the top; the wheel starts each opening at 30 degrees, on the
// 100-diamond segment.
#include <any>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "numbers/BigInt.h"
#include "ui/Formatting.h"
#include "ui/SlidingWindow.h"

namespace eng {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace eng

class RotatePointer;

// One row of the prize table, for a draw r in 1..100.
struct WheelPrize {
    int type = 0;     // 0 diamonds, 1 coins
    BigInt count;     // the amount granted
    float angle = 0;  // rest angle before the direction sign
    int segment = 0;  // which of the six segments (0..5, counter-clockwise from the top of the art)
};

class RollingAlertScript : public SlidingWindow {
  public:
    static constexpr float kStartAngle = 30.0f;
    static constexpr int kSegments = 6;
    // The spin's draws: r in [1, 100], the free-spin speed in degrees per second and its length in seconds.
    static constexpr int kMinSpeed = 600, kMaxSpeed = 799;
    static constexpr float kMinSpinSeconds = 1.0f, kMaxSpinSeconds = 2.5f;
    static constexpr const char* kNoticeHead = "Congratulations! \nYou get ";

    eng::Ref<eng::Text> Detail;  // hidden when the window is made
    eng::Ref<eng::Image> RollingImg;
    eng::Ref<eng::Button> sureButton;
    eng::Ref<eng::RectTransform> BgView;  // the sliding panel (the same as `panel`)
    eng::Ref<eng::Text> moneyOfEight;
    eng::Ref<eng::Text> allMoney;
    eng::Ref<RotatePointer> mRotatePointer;
    int type = 0;  // of the last prize: 0 diamonds, 1 coins
    BigInt count;  // amount of the last prize
    BigInt money;  // the base coin amount, computed once
    // Scene data of the template: the spin button's caption and video mark, the close button.
    eng::Ref<eng::Text> sureCaption;
    eng::Ref<eng::GameObject> sureVideoIcon;
    eng::Ref<eng::Button> closeButton;
    // Where the prize's notice shows while the wheel is on screen: on the rim opposite the pointer, so the
    // segment the wheel rests on stays in view.
    eng::Ref<eng::RectTransform> prizeNoticePlace;

    // The prize of draw r (1..100) with the base coin amount `base`.
    static WheelPrize PrizeFor(int r, const BigInt& base);
    // The wheel-art angle (counter-clockwise from the top) of a segment's middle.
    static float SegmentAngle(int segment) { return 60.0f * float(segment) + 30.0f; }
    // Whether the stored spin moment `stamp` counts as spun today at local time `now`.
    static bool SpunToday(std::string_view stamp, const LocalDateTime& now);
    // The same against the game state and the game's local clock.
    static bool SpunToday();
    // The notice of a prize.
    static std::string NoticeText(int type, const BigInt& count);

    void OnOpen(UIType _type, std::any userData) override;
    void OnClose() override;

    // The spin button, and the close button (Close, as Escape).
    void RollingButtonEvent();
    void CloseButtonEvent() { Close(); }
    // The outcome handlers of a paid spin; AdComplete is also the free spin itself.
    void AdComplete();
    void AdSkip();
    void AdField();
    void showAlert();
    void endAnimation();

    bool isOpen() const;

    void Awake() override;
    void Update() override;

  private:
    void computeMoney();
    void closeAtOnce();

    bool moneyReady_ = false;
    bool advertPending_ = false;  // a paid spin asked for an advert and has heard no outcome yet
    bool paidLook_ = false;       // what the caption shows now
    bool captionSet_ = false;
    bool closing_ = false;  // in OnClose: the panel has already slid away
};
