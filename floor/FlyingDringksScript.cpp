#include "floor/FlyingDringksScript.h"

#include <any>
#include <cmath>
#include <optional>
#include <vector>

#include "analytics/SLStatisticalManager.h"
#include "core/Enums.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "tables/RewardAmount.h"
#include "tables/SLLevelManager.h"
#include "ui/UIManager.h"

namespace {

constexpr float kDegrees = 57.2957795f;

}  // namespace

void FlyingDringksScript::Start() {
    if (auto* path = flightPath.get()) {
        eng::Ref<FlyingDringksScript> self(this);
        pathToken_ = path->pathChanged.add([self] {
            if (auto* me = self.get()) me->pathChanged();
        });
        subscribedPath_ = flightPath;
    }
}

void FlyingDringksScript::OnDestroy() {
    if (auto* path = subscribedPath_.get()) path->pathChanged.remove(pathToken_);
    subscribedPath_ = {};
}

void FlyingDringksScript::StartAnimations() {
    isShow = true;
    startTime = static_cast<float>(engine().time().time);
    // One end-of-flight routine at a time: a flight started over an unfinished one replaces it.
    StopCoroutine("countDown");
    StartCoroutine(countDown(), "countDown");
    place();
}

void FlyingDringksScript::Update() {
    if (!flightPath.get() || !isShow) return;
    distanceTravelled += speed * engine().time().deltaTime;
    place();
}

void FlyingDringksScript::pathChanged() {
    if (auto* path = flightPath.get()) distanceTravelled = path->GetClosestDistanceAlongPath(world_);
}

void FlyingDringksScript::place() {
    eng::BezierPath* path = flightPath.get();
    if (!path) return;
    world_ = path->GetPointAtDistance(distanceTravelled, endOfPathInstruction);
    eng::Camera* cam = MainCamera.get();
    eng::RectTransform* root = rootUI.get();
    if (!cam || !root) return;
    // The bottle is drawn where the camera sees the path's point, turned along the path as seen on screen.
    const eng::Vec3 ahead =
        world_ + path->GetDirectionAtDistance(distanceTravelled, endOfPathInstruction) * 0.5f;
    const eng::Vec3 screen = cam->WorldToScreenPoint(world_);
    const eng::Vec3 screenAhead = cam->WorldToScreenPoint(ahead);
    const eng::UIFrame frame = root->frame();
    eng::Vec2 local, localAhead;
    if (!frame.toLocal({screen.x, screen.y}, local) ||
        !frame.toLocal({screenAhead.x, screenAhead.y}, localAhead))
        return;
    eng::RectTransform& self = eng::RectTransform::Of(gameObject());
    const eng::Vec2 size = frame.size;
    const eng::Vec2 anchor{
        (self.anchorMin.x + (self.anchorMax.x - self.anchorMin.x) * self.pivot.x) * size.x,
        (self.anchorMin.y + (self.anchorMax.y - self.anchorMin.y) * self.pivot.y) * size.y};
    self.anchoredPosition = {local.x - anchor.x, local.y - anchor.y};
    const eng::Vec2 way{localAhead.x - local.x, localAhead.y - local.y};
    if (std::abs(way.x) + std::abs(way.y) < 1e-4f) return;
    // The picture lies neck to the right; flying left it is turned over rather than upside down.
    const float angle = std::atan2(way.y, way.x) * kDegrees;
    transform().setLocalEulerAngles({0, 0, angle});
    transform().setLocalScale({1, way.x < 0 ? -1.0f : 1.0f, 1});
}

eng::Routine FlyingDringksScript::countDown() {
    for (;;) {
        if (isShow) {
            if (static_cast<float>(engine().time().time) - startTime >= kFlightSeconds) isShow = false;
            co_await eng::NextFrame{};
            continue;
        }
        startTime = static_cast<float>(engine().time().time);
        // Hiding the bottle stops this routine once it yields; the callback still runs here.
        std::function<void(bool)> callback = flyingCallBack;
        gameObject().SetActive(false);
        if (callback) callback(true);
        co_return;
    }
}

void FlyingDringksScript::DringksButtonEvent() {
    // A second finger on the bottle while another window opens would stack this offer over it: the bottle
    // flies on instead.
    if (UIManager* w = UIManager::Instance(); w && w->AnyWindowActive()) return;
    StopCoroutine("countDown");
    // A tap is the player's choice, not a failure: information, not an error.
    eng::log::infof("floating drink tapped: {}", gameObject().name());
    GameManager* game = GameManager::_instance;
    SLLevelManager* tables = game ? game->LevelManager.get() : nullptr;
    std::optional<BigInt> amount;
    if (tables && tables->currentPriceModel && tables->currentSpeedModel)
        amount = BaseRewardAmount(tables->currentPriceModel->price, game->equipLevel(),
                                  tables->currentSpeedModel->speedTime);
    auto* stats = SLStatisticalManager::Instance();
    UIManager* windows = UIManager::Instance();
    if (!amount || !windows) {
        // Nothing to offer (no speed row yet): the flight simply ends, and the next one follows as usual.
        eng::log::error("floating drink: no reward amount, so no offer");
        std::function<void(bool)> callback = flyingCallBack;
        gameObject().SetActive(false);
        if (callback) callback(true);
        return;
    }
    windows->ShowUI(UIType::LeavelUpAlert,
                    std::vector<std::any>{LeavelUpAlertType::LeavelUpAlertType_flyingDringk, flyingCallBack,
                                          std::move(*amount)});
    if (stats) stats->AddStatistical(StatisticalType::click_FloatingBottle_icon);
    gameObject().SetActive(false);
    if (stats) stats->AddEventEnd(StatisticalType::how_long_click_appear_FloatingBottle);
}
