#include "rewards/DailyRewardBadges.h"

#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "rewards/RollingAlertScript.h"
#include "rewards/SignInAlertScript.h"
#include "ui/TemplateKit.h"

using eng::GameObject;

eng::GameObject* DailyRewardBadges::AddBadge(eng::Button& button) {
    GameObject* badge = button.gameObject().scene().CreateObject(kBadgeName, &button.gameObject());
    uikit::place(*badge, {1, 1}, {-10, -10}, {40, 40});
    auto* img = badge->AddComponent<eng::Image>();
    img->sprite = kBadgeSprite;
    img->raycastTarget = false;
    badge->SetActive(false);
    return badge;
}

void DailyRewardBadges::Update() {
    if (GameObject* b = wheelBadge.get()) {
        const bool waiting = !RollingAlertScript::SpunToday();
        if (b->activeSelf() != waiting) b->SetActive(waiting);
    }
    if (GameObject* b = signInBadge.get()) {
        const bool waiting = !SignInAlertScript::TodayQiaoDao();
        if (b->activeSelf() != waiting) b->SetActive(waiting);
    }
}
