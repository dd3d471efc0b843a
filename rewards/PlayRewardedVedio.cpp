/*
 * Recolours a label whenever the advert manager announces a loaded advert, and asks for an advert
 * on a click. Start subscribes and OnDestroy unsubscribes, using the manager and token kept in
 * between.
 */
#include "rewards/PlayRewardedVedio.h"

#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "rewards/AdvertManager.h"

void PlayRewardedVedio::Start() {
    eng::Ref<PlayRewardedVedio> self(this);
    manager_ = AdvertManager::Instance();
    loadedToken_ = manager_->OnAdLoaded.add([self] {
        if (auto* me = self.get()) me->RefreshLabel();
    });
    if (auto* button = gameObject().GetComponent<eng::Button>())
        button->AddListener([] { AdvertManager::Instance()->PlayAd(); });
}

void PlayRewardedVedio::OnDestroy() {
    // The manager outlives the scene: take the listener out with the button.
    if (manager_) manager_->OnAdLoaded.remove(loadedToken_);
    manager_ = nullptr;
}

void PlayRewardedVedio::RefreshLabel() {
    // Takes the first text found under the children, in their order; a text on this object itself
    // is not looked at.
    eng::Text* label = nullptr;
    for (auto& child : gameObject().children())
        if ((label = child->GetComponentInChildren<eng::Text>(true))) break;
    if (!label) return;
    label->color =
        AdvertManager::Instance()->isAdAvailable() ? eng::Color::rgb(0x00ff00) : eng::Color::rgb(0xff0000);
}
