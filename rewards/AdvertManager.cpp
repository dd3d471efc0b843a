#include "rewards/AdvertManager.h"

#include <memory>
#include <vector>

#include "analytics/MyAppStart.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "services/RewardedVideo.h"

namespace {

// The manager lives until the process ends and is never torn down at exit, when the service it listens to
// may already be gone.
std::unique_ptr<AdvertManager>& current() {
    static auto* manager = new std::unique_ptr<AdvertManager>();
    return *manager;
}

// Managers replaced by Renew stay alive: handlers still on the stack may belong to them.
std::vector<std::unique_ptr<AdvertManager>>& retired() {
    static auto* old = new std::vector<std::unique_ptr<AdvertManager>>();
    return *old;
}

svc::RewardedVideo* nextService = nullptr;

// Runs a slot through a copy, so a handler that refills its own slot does not pull itself out from under
// its own feet.
void callSlot(const std::function<void()>& slot) {
    if (!slot) return;
    auto handler = slot;
    handler();
}

}  // namespace

AdvertManager* AdvertManager::Instance() {
    auto& m = current();
    if (!m) m.reset(new AdvertManager(nextService ? *nextService : svc::RewardedVideo::Default()));
    return m.get();
}

void AdvertManager::Renew(svc::RewardedVideo* service) {
    auto& m = current();
    if (m) {
        m->unregister();
        retired().push_back(std::move(m));
    }
    nextService = service;
}

void AdvertManager::ConnectStartUp(MyAppStart& start) {
    start.rewardedVideo = []() -> svc::RewardedVideo* { return &Instance()->service(); };
    start.startAdverts = [] { Instance()->Init(); };
}

namespace {

// Gives the manager of the moment its game time.
struct AdvertClock : eng::Component {
    void Update() override { AdvertManager::Instance()->Tick(engine().time().deltaTime); }
};

}  // namespace

void AdvertManager::SetUp(eng::GameObject& host, svc::AdMode mode) {
    svc::RewardedVideo& s = Instance()->service();
    s.SetMode(mode);
    auto* driver = host.AddComponent<svc::RewardedVideoDriver>();
    driver->service = &s;
    host.AddComponent<AdvertClock>();
}

AdvertManager::AdvertManager(svc::RewardedVideo& service) : service_(&service) {}

AdvertManager::~AdvertManager() {
    unregister();
}

void AdvertManager::unregister() {
    if (!registered_) return;
    svc::RewardedVideo& s = *service_;
    s.onAdOpened.remove(tokens_[0]);
    s.onAdClosed.remove(tokens_[1]);
    s.onAvailabilityChanged.remove(tokens_[2]);
    s.onAdStarted.remove(tokens_[3]);
    s.onAdEnded.remove(tokens_[4]);
    s.onAdRewarded.remove(tokens_[5]);
    s.onAdShowFailed.remove(tokens_[6]);
    s.onAdClicked.remove(tokens_[7]);
    registered_ = false;
}

void AdvertManager::Init() {
    unregister();
    svc::RewardedVideo& s = *service_;
    requested_ = playing_ = ended_ = awaitingReward_ = false;
    tokens_[0] = s.onAdOpened.add([this] {
        playing_ = true;
        ended_ = false;
        eng::log::info("rewarded ad opened");
    });
    tokens_[1] = s.onAdClosed.add([this] {
        const bool ranToItsEnd = ended_;
        requested_ = playing_ = ended_ = false;
        if (isRewarded) {
            onAdCompletePlay();
        } else if (ranToItsEnd) {
            awaitingReward_ = true;
            graceLeft_ = kLateRewardGraceSeconds;
            eng::log::info("rewarded ad closed at its end without a reward yet; waiting for it");
        } else {
            onAdSkip();
        }
        eng::log::info("rewarded ad closed");
    });
    tokens_[2] = s.onAvailabilityChanged.add([this](bool available) {
        OnAdLoaded();
        eng::log::infof("rewarded ad availability changed: {}", available);
        // A service may use up its ready advert the moment it starts showing it: that drop is no failure
        // of the advert the window is waiting for, whose outcome comes with its close (or its late reward).
        if (!available && !requested_ && !playing_ && !awaitingReward_) onAdDropped();
    });
    tokens_[3] = s.onAdStarted.add([] { eng::log::info("rewarded ad started"); });
    tokens_[4] = s.onAdEnded.add([this] {
        if (playing_) ended_ = true;
        eng::log::info("rewarded ad ended");
    });
    tokens_[5] = s.onAdRewarded.add([this](const svc::AdPlacement& p) {
        isRewarded = true;
        eng::log::infof("rewarded ad rewarded: amount {}, name {}", p.rewardAmount, p.rewardName);
        if (awaitingReward_) {
            awaitingReward_ = false;
            onAdCompletePlay();
        }
    });
    tokens_[6] = s.onAdShowFailed.add([this](const svc::AdError& e) {
        requested_ = false;
        onAdFilure();
        eng::log::infof("rewarded ad show failed: code {}, description {}", e.code, e.description);
    });
    tokens_[7] = s.onAdClicked.add(
        [](const svc::AdPlacement& p) { eng::log::infof("rewarded ad clicked: {}", p.rewardName); });
    registered_ = true;
}

bool AdvertManager::isAdAvailable() {
    // While the last advert's reward may still come, no window offers another: a second press then would
    // settle the first as skipped.
    return !awaitingReward_ && service_->isRewardedVideoAvailable();
}

bool AdvertManager::ShowRewardedVideo() {
    // A new request ends the wait for the last advert's reward: that one was skipped.
    if (awaitingReward_) settleAsSkip();
    isRewarded = false;
    eng::log::info("rewarded video requested");
    if (!service_->isRewardedVideoAvailable()) return false;
    requested_ = true;
    service_->showRewardedVideo();
    return true;
}

// A finished advert is the good outcome and a skip is the player's choice: neither is an error.
void AdvertManager::onAdCompletePlay() {
    eng::log::info("rewarded ad complete");
    callSlot(OnAdComplete);
}

void AdvertManager::onAdSkip() {
    eng::log::warn("rewarded ad skip");
    callSlot(OnAdSkip);
}

void AdvertManager::onAdFilure() {
    eng::log::error("rewarded ad loadField");
    callSlot(OnAdLoadField);
}

void AdvertManager::onAdDropped() {
    eng::log::warn("rewarded ad loadField");
    callSlot(OnAdLoadField);
}

void AdvertManager::settleAsSkip() {
    awaitingReward_ = false;
    eng::log::info("rewarded ad: no reward came after the close");
    onAdSkip();
}

void AdvertManager::Tick(double deltaSeconds) {
    if (!awaitingReward_) return;
    graceLeft_ -= deltaSeconds;
    if (graceLeft_ <= 0) settleAsSkip();
}
