#pragma once
// The first-run guide. It walks a new player through eight steps: collect a gift of 50 coins, buy the first
// equipment level (free), tap the screen to hurry the cars, raise the player level once experience is full,
// try a speed buff, hear about more kinds of cars, hear about sign-in and the lucky wheel, and a closing
// remark. It dims the screen with a mask, frames the control to use with a highlight, puts a transparent
// button over that highlight, shows a caption in a notice panel and taps a pointing finger at the control.
//
// The step reached is GameManager::guildIndex, saved with the game, so an interrupted guide resumes at the
// same step on the next start; 8 means finished. While the guide runs GameManager::isGuilding is true, which
// holds back the floor's bonus objects and their buff timers. That includes the 30 seconds of the guide's own
// speed buff (step 4): the guide's views are hidden then, but nothing else may end its buff, so the guide
// always reaches step 5.
//
//   step                  entered by                              left by
//   0 Get50Coins          a new player                            the panel's button: +50 coins
//   1 LevelUpEquip        step 0's button                         the highlight: one equipment level, free
//   2 TapToGetDoubleSpeed step 1's tap                            a tap anywhere: hurries the cars, guide
//   hides 3 levelUpUserLevel    the first fixed step with full experience  the highlight: one player level 4
//   Buff                step 3's tap                            the highlight: a 30 s speed buff 5 Customer
//   the end of the buff                     a tap anywhere 6 SignIn              step 5's tap the panel's
//   button 7 close               step 6's button                         the panel's button: finished
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "engine/Math.h"
#include "engine/Object.h"
#include "ui/UIBase.h"

namespace eng {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace eng

class FingerAnimation;

class GuildUI : public UIBase {
  public:
    enum class GuildStep : int32_t {
        Get50Coins = 0,
        LevelUpEquip = 1,
        TapToGetDoubleSpeed = 2,
        levelUpUserLevel = 3,
        Buff = 4,
        Customer = 5,
        SignIn = 6,
        close = 7,
    };
    // guildIndex past the last step: the guide is over.
    static constexpr int32_t kFinished = 8;
    static constexpr int32_t kGift = 50;
    // Seconds the guide's speed buff runs (it ends on the first fixed step after that).
    static constexpr double kBuffSeconds = 30.0;
    // The finger taps towards a point this far above where it rests.
    static constexpr float kFingerTapRise = 20.0f;
    static constexpr float kFingerShare = 0.2f;
    // The highlight stands this far outside the control it frames.
    static constexpr float kHighlightMargin = 10.0f;

    static constexpr const char* kFingerUpSprite = "Images/images/120";
    static constexpr const char* kFingerDownSprite = "Images/images/121";

    // The caption of each step (step 0's is the guide's own greeting).
    static std::string_view Caption(GuildStep step);

    // Scene data.
    eng::Ref<eng::GameObject> GetConeView;       // the information panel: contents and the button
    eng::Ref<eng::GameObject> coineDetailView;   // its 50-coin content
    eng::Ref<eng::GameObject> SignInDetailView;  // its sign-in content
    eng::Ref<eng::RectTransform> rect;           // the highlight frame
    eng::Ref<eng::Button> mBtn;                  // transparent, over the highlight
    eng::Ref<FingerAnimation> mFinger;
    eng::Ref<eng::Text> rectNoticeLabel;
    eng::Ref<eng::RectTransform> NoticeViewRect;
    eng::Ref<eng::GameObject> mask;
    // The controls the steps point at: the equipment purchase, the level button, the guide's own buff icon,
    // and the facility panel's button (where more kinds of cars are bought).
    eng::Ref<eng::RectTransform> EquitLevelUpRect;
    eng::Ref<eng::RectTransform> UserLevelUpRect;
    eng::Ref<eng::RectTransform> AddtionRect;  // carries an AddtionsScript: the picture of the buff kind
    eng::Ref<eng::RectTransform> CustomerRect;
    eng::Ref<eng::Text> nextButtonLabel;  // the information panel's button caption

    float doubleSpeedTime = 0;  // game time at which the guide's buff started
    bool once = false;          // the saved step has been resumed in this run

    GuildStep currentStep() const { return _currentStep; }
    // Stores the step and applies it (changeState).
    void setCurrentStep(GuildStep step);

    // The information panel's button; also how the guide moves itself on.
    void NextButtonEvent();
    // The highlighted control's action for the current step (mBtn).
    void RectButtonEvent();
    // Shows the mask, mBtn and the notice panel, and marks the guide as running.
    void StarGuild();
    // Hides everything the guide shows and marks it as not running.
    void stopGuild();
    // Builds the view of the current step and stores the step in guildIndex.
    void changeState();

    // The guide's buff is running (between step 4's tap and its end).
    bool buffRunning() const { return buffRunning_; }

    // The guide is none of the window manager's windows: only its own steps end it.
    void Close() override {}

    void Awake() override;
    void FixedUpdate() override;

  private:
    void buildLevelUpView();
    // Takes down the floor's own buff offer while the guide offers its buff.
    void hideFloorOffer();
    // The highlight (and the button, when it follows) over a control of the interface.
    void frameControl(const eng::RectTransform* target, bool buttonToo);
    // mBtn over the whole screen.
    void buttonOverScreen();
    // The finger shown with its picture, resting against a control: below it pointing up, or above it
    // pointing down; then tapping.
    void pointAt(const eng::RectTransform* target, bool fingerBelow);
    void startTapping();
    void setNoticeY(float y);
    void setCaption(GuildStep step);
    void show(eng::GameObject* obj, bool on);
    template <class T>
    void show(const eng::Ref<T>& c, bool on) {
        if constexpr (std::is_same_v<T, eng::GameObject>)
            show(c.get(), on);
        else if (T* t = c.get())
            show(&t->gameObject(), on);
    }
    // The screen rectangle of a control in the guide's own (reference canvas) space.
    eng::Rect localRectOf(const eng::RectTransform& target) const;

    GuildStep _currentStep = GuildStep::Get50Coins;
    bool buffRunning_ = false;
    eng::Vec2 noticeRest_;
    eng::Vec2 fingerRest_;
};
