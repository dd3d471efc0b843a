/*
 * Draws the facility list's buttons and values each frame and reports which row was pressed. The
 * five button events pass a row index to tapped, which turns it into that row's notification and
 * hands it to ButtonTappedCallBack; the purchase is left to whoever set the callback. Update uses
 * the same index for btnArr and textsArr, so both must be in the row order of the events, from 0
 * for team to 4 for store.
 */
#include "screens/OilAlertListScript.h"

#include "core/GameManager.h"
#include "engine/ui/RectTransform.h"
#include "screens/FacilityRules.h"
#include "screens/PanelControls.h"

using panelcontrols::firstLabel;
using panelcontrols::ownImage;
using panelcontrols::setButtonOn;

void OilAlertListScript::TeamButtonEvent() {
    tapped(0);
}
void OilAlertListScript::FrequencyButtonEvent() {
    tapped(1);
}
void OilAlertListScript::MineralWaterButtonEvent() {
    tapped(2);
}
void OilAlertListScript::ToiletButtonEvent() {
    tapped(3);
}
void OilAlertListScript::StoreButtonEvent() {
    tapped(4);
}

void OilAlertListScript::tapped(int row) {
    if (ButtonTappedCallBack) ButtonTappedCallBack(FacilityRow(row).notification);
}

namespace {
constexpr float kPriceBesideCoinX = 24.0f;
constexpr float kPriceBesideCoinWidth = 140.0f;
constexpr float kPriceFullWidth = 190.0f;
}  // namespace

void OilAlertListScript::Update() {
    GameManager* game = GameManager::_instance;
    if (!game) return;
    // Stops at the shorter of the array and the row count, so a short or empty array just draws
    // fewer buttons and extra entries are ignored.
    for (size_t i = 0; i < btnArr.size() && i < size_t(kFacilityRowCount); ++i) {
        eng::Button* button = btnArr[i].get();
        if (!button) continue;
        const int row = int(i);
        const BigInt cost = FacilityCost(FacilityModel(*game, row), row);
        FacilityButtonLook look = FacilityLook(row, game->currentLevel(), game->currentMoney, cost);
        setButtonOn(button, look.enabled);
        if (eng::Image* img = ownImage(button)) img->sprite = look.sprite;
        if (eng::Text* label = firstLabel(button)) {
            label->color = look.label;
            label->text = look.text;
            // A price sits right of its coin; "LV 5" and "Max" use the whole button.
            if (auto* rt = label->gameObject().GetComponent<eng::RectTransform>()) {
                rt->anchoredPosition.x = look.price ? kPriceBesideCoinX : 0.0f;
                rt->sizeDelta.x = look.price ? kPriceBesideCoinWidth : kPriceFullWidth;
            }
        }
        if (eng::GameObject* coin = button->gameObject().Find("coin")) coin->SetActive(look.price);
    }
    // A separate loop, because a row's value is still written when its button is missing.
    for (size_t i = 0; i < textsArr.size() && i < size_t(kFacilityRowCount); ++i)
        if (eng::Text* value = textsArr[i].get())
            value->text = FacilityValueText(FacilityModel(*game, int(i)), int(i));
}
