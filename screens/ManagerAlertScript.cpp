/*
 * Redraws the manager sub-panel each frame from the game state and carries out the hire or upgrade
 * press. Update turns the level, the diamonds and the current table row into a ManagerLook, then
 * takes one of two paths: top level, or a level still for sale. The press handler only buys; the
 * new state reaches the screen with the next Update.
 */
#include "screens/ManagerAlertScript.h"

#include "core/GameManager.h"
#include "screens/FacilityRules.h"
#include "screens/PanelControls.h"
#include "tables/SLLevelManager.h"
#include "tables/TableRows.h"

using panelcontrols::firstLabel;
using panelcontrols::ownImage;
using panelcontrols::setButtonOn;

void ManagerAlertScript::Start() {
    if (eng::Image* img = ownImage(updateButton.get())) img->color = img->color.withAlpha(0);
}

void ManagerAlertScript::Update() {
    GameManager* game = GameManager::_instance;
    if (!game) return;
    const SLLevelManager* tables = game->LevelManager.get();
    // Stands in while the tables or the manager row are absent, so the look is worked out from
    // default values instead of a null row.
    const AddtionLevelInfoModel blank{};
    const AddtionLevelInfoModel& row =
        tables && tables->managerLevelModel ? *tables->managerLevelModel : blank;
    ManagerLook look = ManagerLookFor(game->managerLevel(), row.manager_price_diamond, row.manager_time,
                                      game->currentDiamond);
    eng::Button* button = updateButton.get();
    if (look.max) {
        setButtonOn(button, false);
        if (eng::Text* label = firstLabel(button)) {
            label->text = look.noticeText;
            label->color = kLabelGrey;
        }
        if (eng::Image* img = ownImage(button)) img->color = kLabelWhite;
        // The price has nothing left to show at the top level.
        if (eng::Image* bg = diamondBg.get(); bg && bg->gameObject().activeSelf())
            bg->gameObject().SetActive(false);
    } else {
        if (eng::Image* bg = diamondBg.get(); bg && !bg->gameObject().activeSelf())
            bg->gameObject().SetActive(true);
        if (eng::Text* n = noticeText.get()) n->text = look.noticeText;
        if (eng::Text* d = diamondText.get()) d->text = look.diamondText;
        // The look and CanBuyManager must both agree; the button, colours and sprite below follow
        // this one flag, so they cannot contradict each other.
        const bool on = look.enabled && CanBuyManager(*game);
        setButtonOn(button, on);
        if (eng::Text* d = diamondText.get()) d->color = on ? kLabelWhite : kLabelGrey;
        if (eng::Text* n = noticeText.get()) n->color = on ? kLabelWhite : kLabelGrey;
        if (eng::Image* bg = diamondBg.get()) bg->sprite = on ? kCanBuySprite : kCannotBuySprite;
    }
    if (eng::Text* top = topText.get()) top->text = look.topText;
}

void ManagerAlertScript::updateManagerButtonEvent() {
    if (GameManager* game = GameManager::_instance) BuyManager(*game);
}
