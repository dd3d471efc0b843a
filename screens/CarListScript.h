#pragma once
// The facility panel's car list: eight cells for the car types 4 to 11, two per map.
#include <cstdint>
#include <string>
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
    // Each cell's car name label and the name itself; the label adds the car's level.
    std::vector<eng::Ref<eng::Text>> carNameArr;
    std::vector<std::string> carNames;
    std::vector<int32_t> UnLookDia{kCarUnlockDiamonds.begin(), kCarUnlockDiamonds.end()};

    void ListButtonEvent(int index);

    void Update() override;
};
