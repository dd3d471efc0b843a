/*
 * Copies the state of the car cells onto their labels and buttons each frame, and passes a press
 * on to BuyCar. The look of a cell comes from CarCellLookFor; the label arrays run parallel to
 * cellArr, so index i means the same cell in each of them.
 */
#include "screens/CarListScript.h"

#include <string>

#include "core/GameManager.h"
#include "screens/PanelControls.h"

using panelcontrols::firstLabel;
using panelcontrols::ownImage;
using panelcontrols::setButtonOn;

namespace {
const eng::Color kLockedCarButton = eng::Color::rgb(0x8a8f96);
}  // namespace

void CarListScript::Update() {
    GameManager* game = GameManager::_instance;
    if (!game) return;
    for (size_t i = 0; i < cellArr.size(); ++i) {
        eng::Image* cell = cellArr[i].get();
        if (!cell) continue;
        const int index = int(i);
        const CarCellLook look = CarCellLookFor(*game, index);
        eng::Button* button = cell->gameObject().GetComponentInChildren<eng::Button>(true);
        if (look.mapLocked) {
            setButtonOn(button, false);
            if (eng::Image* img = ownImage(button)) img->color = kLockedCarButton;
            if (eng::Text* label = firstLabel(button)) label->text = "Lock";
            continue;
        }
        // The label arrays may be shorter than cellArr, so each is checked by itself and a missing
        // label is skipped.
        if (i < nameArr.size())
            if (eng::Text* name = nameArr[i].get()) name->text = look.name;
        if (i < carNameArr.size() && i < carNames.size())
            if (eng::Text* title = carNameArr[i].get()) title->text = CarCellTitle(carNames[i], look.level);
        if (i < diamondTextArr.size())
            if (eng::Text* price = diamondTextArr[i].get()) price->text = std::to_string(look.price);
        setButtonOn(button, look.enabled);
    }
}

// BuyCar checks the purchase again, so an index out of range or a price out of reach changes
// nothing.
void CarListScript::ListButtonEvent(int index) {
    if (GameManager* game = GameManager::_instance) BuyCar(*game, index);
}
