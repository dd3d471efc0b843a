/*
 * Maps a buff kind to the icon's picture and turns a tap into the offer window. The kind stored by
 * the setter drives both the picture and what the window receives; a tap also records statistics
 * and deactivates the icon's object.
 */
#include "floor/AddtionsScript.h"

#include <any>
#include <string>
#include <vector>

#include "analytics/SLStatisticalManager.h"
#include "engine/ui/Graphic.h"
#include "ui/UIManager.h"

std::string_view AddtionIconSprite(DoubleIncomeType type) {
    switch (type) {
        case DoubleIncomeType::coin:
            return "Images/images/82";
        case DoubleIncomeType::exp:
            return "Images/images/35";
        case DoubleIncomeType::speed:
            return "Images/images/126";
        default:
            return {};
    }
}

// The kind is stored first because the refresh reads _btnType; in the other order the icon would
// show the previous kind's picture.
void AddtionsScript::setBtnType(DoubleIncomeType type) {
    _btnType = type;
    SetBtnTypeToChangeView();
}

void AddtionsScript::SetBtnTypeToChangeView() {
    const std::string_view sprite = AddtionIconSprite(_btnType);
    if (sprite.empty()) return;
    if (auto* image = IconImage.get()) image->sprite = std::string(sprite);
}

void AddtionsScript::AddtiogButtonEvent() {
    UIManager* windows = UIManager::Instance();
    // A second finger on the icon while another window opens would stack the offer over it: it stays.
    if (windows && windows->AnyWindowActive()) return;
    // std::any keeps exact types, so a reader must cast the first element to DoubleIncomeType and
    // the second to std::function<void(bool)>.
    if (windows)
        windows->ShowUI(UIType::AdditionAlert, std::vector<std::any>{_btnType, addtionButtonTappedCallBack});
    auto* stats = SLStatisticalManager::Instance();
    if (stats) stats->AddStatistical(StatisticalType::click_DoubleIncome_icon);
    gameObject().SetActive(false);
    if (stats) stats->AddEventEnd(StatisticalType::how_long_click_appear_DoubleIncome);
}
