#pragma once
// The badge on the facility panel's button ("Upgrades"): shown while the panel has something the player can
// buy now (a facility level, the manager or a car kind), hidden otherwise, so a player who only uses the
// upgrade bar is led to the panel when it has something for them.
#include "engine/Object.h"

namespace eng {
class Button;
}

class FacilityPanelBadge : public eng::Component {
  public:
    eng::Ref<eng::GameObject> badge;

    // Puts a badge on the button and this component beside it.
    static FacilityPanelBadge* AddTo(eng::Button& button);

    void Update() override;
};
