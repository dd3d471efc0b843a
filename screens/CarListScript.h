#pragma once
// The facility panel's car list: eight cells for the car types 4 to 11, two per map.
#include <cstdint>
#include <vector>

#include "engine/Object.h"
#include "screens/FacilityRules.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

class CarListScript : public eng::Component {
  public:
    std::vector<eng::Ref<eng::Image>> cellArr;
    std::vector<eng::Ref<eng::Text>> diamondTextArr;
    std::vector<eng::Ref<eng::Text>> nameArr;
    std::vector<int32_t> UnLookDia{kCarUnlockDiamonds.begin(), kCarUnlockDiamonds.end()};

    void ListButtonEvent(int index);

    void Update() override;
};
