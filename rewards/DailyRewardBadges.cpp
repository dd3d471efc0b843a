/*
 * Each frame Update compares the local clock's second, the current game manager and the two saved
 * day stamps with those it saw last, and only on a difference asks the two windows whether today's
 * reward has been taken. AddBadge only builds a badge: it must also be stored in wheelBadge or
 * signInBadge, as Update switches no other object.
 */
#include "rewards/DailyRewardBadges.h"

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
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
    // Taps on this corner then reach the button beneath.
    img->raycastTarget = false;
    badge->SetActive(false);
    return badge;
}

void DailyRewardBadges::Update() {
    const int64_t second = GameManager::LocalCalendarSeconds();
    const GameManager* game = GameManager::_instance;
    const std::string_view wheel = game ? std::string_view(game->TodayIsRolling) : std::string_view{};
    const std::string signIn = engine().prefs().GetString(SignInAlertScript::kLastDateKey);
    if (checked_ && second == checkedSecond_ && game == checkedGame_ && wheel == wheelStamp_ &&
        signIn == signInStamp_)
        return;
    checked_ = true;
    checkedSecond_ = second;
    checkedGame_ = game;
    // Kept as a copy: the view refers to the manager's own field, which may change later.
    wheelStamp_.assign(wheel);
    signInStamp_ = signIn;
    if (GameObject* b = wheelBadge.get()) {
        const bool waiting = !RollingAlertScript::SpunToday();
        if (b->activeSelf() != waiting) b->SetActive(waiting);
    }
    if (GameObject* b = signInBadge.get()) {
        const bool waiting = !SignInAlertScript::TodayQiaoDao();
        if (b->activeSelf() != waiting) b->SetActive(waiting);
    }
}
