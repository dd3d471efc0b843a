/*
 * Connects the facility window's tab strip and oil list to what their taps do. Awake hands both
 * children a callback. After that, a strip tap swaps the visible sub-panel or closes the window,
 * and a list tap becomes a purchase.
 */
#include "screens/MineAlertViewScript.h"

#include "core/GameManager.h"
#include "engine/Log.h"

void MineAlertViewScript::Awake() {
    SlidingWindow::Awake();
    // The callbacks hold a Ref and test it on each tap, so a tap does nothing once the Ref no
    // longer yields the window.
    eng::Ref<MineAlertViewScript> self(this);
    if (SegementViewSC* strip = segementView.get())
        strip->segementButtonTapped = [self](SegementViewButtonType type) {
            if (auto* w = self.get()) w->segementViewTapped(type);
        };
    if (OilAlertListScript* list = oilListAlertView.get())
        list->ButtonTappedCallBack = [self](LevelTypeChangeNotification type) {
            if (auto* w = self.get()) w->oilListTapped(type);
        };
}

void MineAlertViewScript::segementViewTapped(SegementViewButtonType type) {
    auto show = [](eng::Component* c, bool on) {
        if (c && c->gameObject().activeSelf() != on) c->gameObject().SetActive(on);
    };
    switch (type) {
        case SegementViewButtonType::manager:
        case SegementViewButtonType::cars:
        case SegementViewButtonType::oil:
            // All three are set on each tab change, so the one shown before is hidden without
            // having to remember which it was.
            show(managerAlertView.get(), type == SegementViewButtonType::manager);
            show(carListAlertView.get(), type == SegementViewButtonType::cars);
            show(oilListAlertView.get(), type == SegementViewButtonType::oil);
            break;
        default:
            Close();
            break;
    }
}

void MineAlertViewScript::oilListTapped(LevelTypeChangeNotification type) {
    GameManager* game = GameManager::_instance;
    if (!game) return;
    if (!FacilityRowOf(type)) {
        eng::log::warn("facility panel: a purchase for a level it does not sell");
        return;
    }
    BuyFacility(*game, type);
}
