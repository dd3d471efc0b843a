#pragma once
// The facility panel's manager sub-panel: hire the manager and raise its level with diamonds.
#include "engine/Object.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

class ManagerAlertScript : public eng::Component {
  public:
    eng::Ref<eng::Button> updateButton;
    eng::Ref<eng::Text> topText, noticeText, diamondText;
    eng::Ref<eng::Image> diamondBg;

    void updateManagerButtonEvent();

    void Start() override;
    void Update() override;
};
