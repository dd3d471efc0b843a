#pragma once
// The facility panel (window kind MineAlertbackView), opened by the upgrade bar's manager button. A tab
// strip switches between three sub-panels and closes the window:
//   manager    hire the manager and raise its level with diamonds (it bounds the offline income);
//   cars       unlock and upgrade the car types 4 to 11 with diamonds;
//   oil        buy with coins the waiting queue, the car frequency, drinks, the washroom and the shop.
// Every sub-panel redraws itself each frame from the game state and the current table rows (the rules are
// in screens/FacilityRules.h). The window keeps its tab across closing: it reopens on the last one.
#include <any>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Enums.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "screens/FacilityRules.h"
#include "ui/SlidingWindow.h"

namespace eng {
class Button;
class Image;
class RectTransform;
class Resources;
class Text;
}  // namespace eng

// The tab strip: three tabs that share the strip's width (the selected one wider) and the close button.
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

// The facility list: five purchase buttons with their value labels, in the order of FacilityRow.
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

// The manager sub-panel.
class ManagerAlertScript : public eng::Component {
  public:
    eng::Ref<eng::Button> updateButton;
    eng::Ref<eng::Text> topText, noticeText, diamondText;
    eng::Ref<eng::Image> diamondBg;

    void updateManagerButtonEvent();

    void Start() override;
    void Update() override;
};

// The car list: eight cells for the car types 4 to 11, two per map.
class CarListScript : public eng::Component {
  public:
    std::vector<eng::Ref<eng::Image>> cellArr;
    std::vector<eng::Ref<eng::Text>> diamondTextArr;
    std::vector<eng::Ref<eng::Text>> nameArr;
    std::vector<int32_t> UnLookDia{kCarUnlockDiamonds.begin(), kCarUnlockDiamonds.end()};

    void ListButtonEvent(int index);

    void Update() override;
};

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

// Registers the facility panel's template under "Prefabs/UI/MineAlertbackView".
void RegisterFacilityWindowTemplates(eng::Resources& resources);
