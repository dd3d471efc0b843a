#pragma once
// The facility panel's tab strip: three tabs that share the strip's width (the selected one wider) and the
// close button.
#include <cstdint>
#include <functional>

#include "engine/Object.h"
#include "screens/FacilityRules.h"

namespace eng {
class Button;
class RectTransform;
}  // namespace eng

class SegementViewSC : public eng::Component {
  public:
    eng::Ref<eng::Button> ManagerBtn, CarsBtn, OilBtn;
    eng::Ref<eng::RectTransform> t;
    float defaultWidth = 0;
    float SelectedWidth = 0;
    float otherWidth = 0;
    float defaultHeight = 80;
    float closeBtnWidth = 60;
    float space = 10;
    int32_t btnCount = 4;
    std::function<void(SegementViewButtonType)> segementButtonTapped;
    // Scene data of the template: the close button, laid out after the three tabs.
    eng::Ref<eng::Button> CloseBtn;

    void ManagerButtonEvent();
    void CarsButtonEvent();
    void OilButtonEvent();
    void CloseButtonEvent();

    // The tab shown as selected; manager until another is tapped.
    SegementViewButtonType selected() const { return selected_; }

    void Start() override;

  private:
    void select(SegementViewButtonType type);
    void layout();
    SegementViewButtonType selected_ = SegementViewButtonType::manager;
};
