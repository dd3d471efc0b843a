/*
 * Shows or hides a button's badge by asking CanBuyOnFacilityPanel each frame.
 */
#include "screens/FacilityPanelBadge.h"

#include "core/GameManager.h"
#include "engine/ui/Controls.h"
#include "rewards/DailyRewardBadges.h"
#include "screens/FacilityRules.h"

FacilityPanelBadge* FacilityPanelBadge::AddTo(eng::Button& button) {
    auto* self = button.gameObject().AddComponent<FacilityPanelBadge>();
    self->badge = DailyRewardBadges::AddBadge(button);
    return self;
}

void FacilityPanelBadge::Update() {
    eng::GameObject* b = badge.get();
    if (!b) return;
    const GameManager* game = GameManager::_instance;
    const bool show = game && CanBuyOnFacilityPanel(*game);
    // SetActive runs only when the state differs; without a game state the badge is hidden.
    if (b->activeSelf() != show) b->SetActive(show);
}
