#pragma once
// The double-buff offer (window kind AdditionAlert), opened by the floor's offer icon with
// {DoubleIncomeType on offer, std::function<void(bool)> dismissal callback}. A completed advert starts a
// 90 s buff of that kind; the close button (and Escape) declines it. The callback is told exactly once per
// opening: false after a completed advert, true after the close button or a skipped advert. A failed
// advert leaves the window open.
#include <any>
#include <functional>

#include "core/Enums.h"
#include "engine/Object.h"
#include "ui/SlidingWindow.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

class AdditionAlertScript : public SlidingWindow {
  public:
    eng::Ref<eng::Text> Title;
    DoubleIncomeType AlertType = DoubleIncomeType::none;
    eng::Ref<eng::Image> centerImage;
    std::function<void(bool)> ButtonTappedCallBack;
    eng::Ref<eng::Button> sureButton;
    // Scene data of the template.
    eng::Ref<eng::Text> Detail;
    eng::Ref<eng::Button> closeButton;

    // Title and picture of an offered kind; nothing for none.
    static const char* TitleOf(DoubleIncomeType type);
    static const char* PictureOf(DoubleIncomeType type);

    void OnOpen(UIType _type, std::any userData) override;
    void OnClose() override;
    // The close button and Escape: declines the offer.
    void Close() override;
    void closeButtonEvent() { Close(); }
    void SureButtonEvent();
    void AdComplete();
    void AdSkip();
    void adField();

    // True from an opening until it is declined, bought or skipped.
    bool isOpeningLive() const { return live_; }

    void Update() override;

  private:
    // Ends the opening: tells the icon's timer once, then slides out unless the window is already closing.
    void finish(bool dismissed, bool slide = true);
    bool live_ = false;
};
