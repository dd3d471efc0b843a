#pragma once
// The double-buff offer icon on the floor: its picture says which buff is on offer; a tap opens the offer
// window (AdditionAlert) with that buff and the timer's dismissal callback, and hides the icon.
#include <functional>
#include <string_view>

#include "core/Enums.h"
#include "engine/Object.h"

namespace eng {
class Button;
class Image;
}  // namespace eng

// The icon's picture for a buff kind; empty for none (the picture stays as it is).
std::string_view AddtionIconSprite(DoubleIncomeType type);

class AddtionsScript : public eng::Component {
  public:
    eng::Ref<eng::Button> Addtion;
    eng::Ref<eng::Image> IconImage;
    std::function<void(bool)> addtionButtonTappedCallBack;  // handed on to the offer window

    DoubleIncomeType btnType() const { return _btnType; }
    // Stores the kind and refreshes the picture.
    void setBtnType(DoubleIncomeType type);

    void AddtiogButtonEvent();
    void SetBtnTypeToChangeView();

  private:
    DoubleIncomeType _btnType = DoubleIncomeType::none;
};
