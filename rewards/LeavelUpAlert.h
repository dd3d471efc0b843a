#pragma once
// The income alert (window kind LeavelUpAlert): a coin amount the player takes once with the close button, or
// three times over by watching an advert. One window serves three occasions (core/Enums.h LeavelUpAlertType):
//
//   occasion        user data (std::vector<std::any>)                              close      advert done
//   level up        {LeavelUpAlertType_levelUp, BigInt amount}                      1x + level 3x + level
//   welcome back    {LeavelUpAlertType_guild, BigInt amount}                        1x         3x
//   floating drink  {LeavelUpAlertType_flyingDringk, std::function<void(bool)>, BigInt}  1x         3x
//
// The floating drink's callback is told once when the opening ends: true for the close button or a skipped
// advert, false for a completed one. A skipped advert grants nothing; a failed one leaves the window open.
// The amount may also come as its decimal text or a plain integer.
#include <any>
#include <functional>

#include "core/Enums.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "numbers/BigInt.h"
#include "ui/SlidingWindow.h"

namespace eng {
class Button;
class RectTransform;
class Text;
}  // namespace eng

class LeavelUpAlert : public SlidingWindow {
  public:
    static constexpr const char* kReadySprite = "Images/images/67";
    static constexpr const char* kNotReadySprite = "Images/images/69";

    eng::Ref<eng::Text> Title;
    eng::Ref<eng::Text> Detail;
    BigInt money;
    eng::Ref<eng::Button> sureButton;
    LeavelUpAlertType AlertType = LeavelUpAlertType::LeavelUpAlertType_levelUp;
    eng::Ref<eng::GameObject> sureButtonBg;
    std::function<void(bool)> ButtonTappedCallBack;
    eng::Ref<eng::Text> noticeText;
    eng::Ref<eng::Text> Hint;  // the line under the buttons: what each choice gives on this occasion
    // Scene data of the template.
    eng::Ref<eng::Button> closeButton;

    // The hint line of an occasion.
    static const char* HintFor(LeavelUpAlertType type);

    void OnOpen(UIType _type, std::any userData) override;
    void OnClose() override;
    // The close button: takes the amount once (level up and welcome back) and dismisses.
    void Close() override;
    // The watch button.
    void SureButtonEvent();
    // The outcome handlers given to the advert manager.
    void AdComplete();
    void AdSkip();
    void adLoadField();

    // True from an opening until close, completion or skip ends it.
    bool isOpeningLive() const { return live_; }

    void Update() override;

  private:
    // Ends the opening: tells the caller, then slides out and closes.
    void finish(bool dismissed);
    void levelUp(const BigInt& coins);
    void announcePaid(const BigInt& before);

    bool live_ = false;
};
