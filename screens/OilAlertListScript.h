#pragma once
// The facility panel's facility list: five purchase buttons with their value labels, in the order of
// FacilityRow.
#include <functional>
#include <vector>

#include "core/Enums.h"
#include "engine/Object.h"

namespace eng {
class Button;
class Text;
}  // namespace eng

class OilAlertListScript : public eng::Component {
  public:
    eng::Ref<eng::Button> TeamButton, FrequencyButton, Mineralwater, Toilet, Store;
    std::vector<eng::Ref<eng::Button>> btnArr;
    std::vector<eng::Ref<eng::Text>> textsArr;
    std::function<void(LevelTypeChangeNotification)> ButtonTappedCallBack;

    void TeamButtonEvent();
    void FrequencyButtonEvent();
    void MineralWaterButtonEvent();
    void ToiletButtonEvent();
    void StoreButtonEvent();

    void Update() override;

  private:
    void tapped(int row);
};
