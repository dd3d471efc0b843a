#pragma once
// The one place where the game talks to the rewarded-video service.
//
// It answers whether an advert is ready, asks for one to be shown, and turns the service's events into
// exactly one outcome for the window that asked: completed (a reward event came between the show request
// and the close), skipped (closed without one) or failed (the show failed, or availability dropped while
// no advert was asked for, playing or waiting for its reward).
//
// Networks sometimes send the reward a moment after the close. An advert that played to its end (the
// service said it ended) and closed without a reward so far waits kLateRewardGraceSeconds of game time for
// it: a reward within that time completes it, else it is skipped. An advert closed before its end (the
// player's close) is skipped at once, and a reward after that changes nothing.
//
// The contract of every ad-gated window:
//   1. every frame while open, enable the watch button only when isAdAvailable();
//   2. on the press, call PlayAd() (ignore its result), then assign OnAdComplete, OnAdSkip and OnAdLoadField;
//   3. grant the reward in the completion handler.
// The slots keep whatever the last window put there; the manager never clears them. So availability going
// away calls the failure handler of the window that assigned last, even when it is closed.
//
// The service raises its events from the frame loop (RewardedVideoDriver), so every handler runs on the
// main thread.
#include <cstdint>
#include <functional>

#include "engine/Event.h"
#include "engine/Object.h"

class MyAppStart;
namespace eng {
class GameObject;
}

namespace svc {
class RewardedVideo;
enum class AdMode;
}  // namespace svc

class AdvertManager {
  public:
    // The single manager, made on first use.
    static AdvertManager* Instance();
    // Makes the next Instance() a fresh manager on `service` (nullptr: the default service). Tests.
    static void Renew(svc::RewardedVideo* service = nullptr);

    // Start-up for the app: the service's mode (the command line's --ads) and its driver on `host`, an
    // object that lives as long as the main scene.
    static void SetUp(eng::GameObject& host, svc::AdMode mode);
    // Hands the start-up component the service and this manager's Init (both reached through Instance()).
    static void ConnectStartUp(MyAppStart& start);

    static constexpr double kLateRewardGraceSeconds = 1.0;

    bool isRewarded = false;
    // Told of every availability change; listeners are added, never replaced.
    eng::Event<> OnAdLoaded;
    // The requesting window's handlers, one each.
    std::function<void()> OnAdComplete;
    std::function<void()> OnAdSkip;
    std::function<void()> OnAdLoadField;

    // Registers the eight event handlers with the service; a second call replaces the first's.
    void Init();
    // A ready advert, and no advert still waiting for its reward.
    bool isAdAvailable();
    // Starts an advert when one is ready; true when the service was asked to show one.
    bool ShowRewardedVideo();
    bool PlayAd() { return ShowRewardedVideo(); }
    // Step 2 of the contract for one window: asks for an advert, then puts the window's completion, skip and
    // failure handlers into the slots, each called only while the window still exists. The completion and
    // the skip reach only the opening of the window that asked: a window closed and opened again meanwhile
    // (a late reward's grace is long enough for that) hears neither. True when the service was asked to
    // show one.
    template <class Window>
    bool PlayAdFor(Window& window, void (Window::*complete)(), void (Window::*skip)(),
                   void (Window::*failed)()) {
        const bool asked = PlayAd();
        eng::Ref<Window> self(&window);
        const uint32_t opening = window.openings();
        OnAdComplete = [self, complete, opening] {
            if (Window* w = self.get(); w && w->openings() == opening) (w->*complete)();
        };
        OnAdSkip = [self, skip, opening] {
            if (Window* w = self.get(); w && w->openings() == opening) (w->*skip)();
        };
        OnAdLoadField = [self, failed] {
            if (Window* w = self.get()) (w->*failed)();
        };
        return asked;
    }

    void onAdCompletePlay();
    void onAdSkip();
    // A failure: the show failed (logged as an error) ...
    void onAdFilure();
    // ... or the ready advert went away, which happens in normal play (a warning).
    void onAdDropped();

    // Counts a late reward's grace down on game time; SetUp's host calls it every frame.
    void Tick(double deltaSeconds);
    bool awaitingLateReward() const { return awaitingReward_; }

    svc::RewardedVideo& service() const { return *service_; }

    AdvertManager(const AdvertManager&) = delete;
    AdvertManager& operator=(const AdvertManager&) = delete;
    ~AdvertManager();

  private:
    explicit AdvertManager(svc::RewardedVideo& service);
    void unregister();

    svc::RewardedVideo* service_;
    bool registered_ = false;
    bool requested_ = false;       // a show was asked for and has neither opened nor failed yet
    bool playing_ = false;         // an advert is on screen: its close decides the outcome
    bool ended_ = false;           // the advert on screen played to its end
    bool awaitingReward_ = false;  // it closed after its end without a reward, which may still come
    double graceLeft_ = 0;
    void settleAsSkip();
    uint64_t tokens_[8] = {};
};
