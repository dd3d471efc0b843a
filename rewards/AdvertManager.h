#pragma once
// The one place where the game talks to the rewarded-video service.
//
// It answers whether an advert is ready, asks for one to be shown, and turns the service's events into
// exactly one outcome for the window that asked: completed (a reward event came between the show request
// and the close), skipped (closed without one) or failed (the show failed, or availability dropped while
// no advert was asked for or playing).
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

    bool isRewarded = false;
    // Told of every availability change; listeners are added, never replaced.
    eng::Event<> OnAdLoaded;
    // The requesting window's handlers, one each.
    std::function<void()> OnAdComplete;
    std::function<void()> OnAdSkip;
    std::function<void()> OnAdLoadField;

    // Registers the eight event handlers with the service; a second call replaces the first's.
    void Init();
    bool isAdAvailable();
    // Starts an advert when one is ready; true when the service was asked to show one.
    bool ShowRewardedVideo();
    bool PlayAd() { return ShowRewardedVideo(); }
    // Step 2 of the contract for one window: asks for an advert, then puts the window's completion, skip and
    // failure handlers into the slots, each called only while the window still exists. True when the service
    // was asked to show one.
    template <class Window>
    bool PlayAdFor(Window& window, void (Window::*complete)(), void (Window::*skip)(),
                   void (Window::*failed)()) {
        const bool asked = PlayAd();
        eng::Ref<Window> self(&window);
        OnAdComplete = [self, complete] {
            if (Window* w = self.get()) (w->*complete)();
        };
        OnAdSkip = [self, skip] {
            if (Window* w = self.get()) (w->*skip)();
        };
        OnAdLoadField = [self, failed] {
            if (Window* w = self.get()) (w->*failed)();
        };
        return asked;
    }

    void onAdCompletePlay();
    void onAdSkip();
    void onAdFilure();

    svc::RewardedVideo& service() const { return *service_; }

    AdvertManager(const AdvertManager&) = delete;
    AdvertManager& operator=(const AdvertManager&) = delete;
    ~AdvertManager();

  private:
    explicit AdvertManager(svc::RewardedVideo& service);
    void unregister();

    svc::RewardedVideo* service_;
    bool registered_ = false;
    bool requested_ = false;  // a show was asked for and has neither opened nor failed yet
    bool playing_ = false;    // an advert is on screen: its close decides the outcome
    uint64_t tokens_[8] = {};
};
