#pragma once
// The facility panel (window kind MineAlertbackView), opened by the upgrade bar's manager button. A tab
// strip switches between three sub-panels and closes the window:
//   manager    hire the manager and raise its level with diamonds (it bounds the offline income);
//   cars       unlock and upgrade the car types 4 to 11 with diamonds;
//   oil        buy with coins the waiting queue, the car frequency, drinks, the washroom and the shop.
// Every sub-panel redraws itself each frame from the game state and the current table rows (the rules are
// in screens/FacilityRules.h). The window keeps its tab across closing: it reopens on the last one.
#include "core/Enums.h"
#include "engine/Object.h"
#include "screens/CarListScript.h"
#include "screens/FacilityRules.h"
#include "screens/ManagerAlertScript.h"
#include "screens/OilAlertListScript.h"
#include "screens/SegementViewSC.h"
#include "ui/SlidingWindow.h"

namespace eng {
class Image;
}

// The window component.
class MineAlertViewScript : public SlidingWindow {
  public:
    eng::Ref<eng::Image> backgroundView, segementBgView;
    eng::Ref<SegementViewSC> segementView;
    eng::Ref<eng::Image> alertBgView;
    eng::Ref<OilAlertListScript> oilListAlertView;
    eng::Ref<ManagerAlertScript> managerAlertView;
    eng::Ref<CarListScript> carListAlertView;

    // The tab strip's taps: shows one sub-panel, or closes the window.
    void segementViewTapped(SegementViewButtonType type);
    // The facility list's taps: buys the tapped row's next level.
    void oilListTapped(LevelTypeChangeNotification type);

    void Awake() override;
};
