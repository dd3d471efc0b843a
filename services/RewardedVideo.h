#pragma once
// The rewarded-video service: our own stand-in for an advertising network, with the operations and the
// eight events the game relies on.
//
// It runs on game time in the frame loop: RewardedVideoDriver (a component the main scene carries) calls
// Advance once a frame, and every event is raised from there, on the main thread. Nothing is raised from
// inside a call of the game (Show never reports synchronously), so a caller may set up its handlers after
// asking for an advert.
//
// Modes:
//   always  an advert is ready within a second of the first frame and stays ready; a shown advert counts
//           down and completes on its own (reward, then close); the next one is loaded while it plays.
//   never   nothing is ever ready; a show request fails.
//   flaky   loads take a while and sometimes fail, a loaded advert may expire (availability drops), a show
//           may fail, and a reward now and then arrives only after the close. Draws come from a generator
//           seeded once from the engine's.
//
// A shown advert is an interface overlay above every window (a canvas with kOverlaySortingOrder) with its
// countdown and a close button; closing before the countdown ends skips the reward. An advert that runs
// to its end raises "ended" before its reward and its close; one closed early raises only the close.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Random.h"

namespace eng {
class Engine;
class Scene;
class Text;
}  // namespace eng

namespace svc {

enum class AdMode { always, never, flaky };

// "always", "never", "flaky"; nothing for any other text.
std::optional<AdMode> ParseAdMode(std::string_view text);
std::string_view AdModeName(AdMode mode);

// What the service says about a placement: the reward it carries.
struct AdPlacement {
    std::string placementName;
    std::string rewardName;
    int32_t rewardAmount = 0;
};

struct AdError {
    int32_t code = 0;
    std::string description;
};

class RewardedVideo {
  public:
    // Above every window (windows sort at 200000 + 100 x kind).
    static constexpr int kOverlaySortingOrder = 1000000;
    static constexpr const char* kOverlayName = "AdvertOverlay";
    // Countdown of an advert in the always mode; flaky draws one between 2 and kMaxAdvertSeconds.
    static constexpr double kAdvertSeconds = 3.0;
    static constexpr double kMaxAdvertSeconds = 5.0;
    // The always mode's first load.
    static constexpr double kFirstLoadSeconds = 0.5;

    static constexpr int32_t kErrorNoFill = 509;
    static constexpr int32_t kErrorShowing = 520;
    static constexpr int32_t kErrorPlayback = 526;

    // The service of this process (the game has one advertising account).
    static RewardedVideo& Default();

    RewardedVideo();
    RewardedVideo(const RewardedVideo&) = delete;
    RewardedVideo& operator=(const RewardedVideo&) = delete;
    ~RewardedVideo();

    // The mode of the command line's --ads; takes effect at once (a load under way is dropped).
    void SetMode(AdMode mode);
    AdMode mode() const { return mode_; }

    // ---- The service's operations.
    // Initialises with the application key; a blank key is refused (logged) and leaves it uninitialised.
    // Adverts load whether or not this ran: the stand-in needs no account.
    bool Init(const std::string& appKey);
    bool initialized() const { return initialized_; }
    void shouldTrackNetworkState(bool on) { trackNetwork_ = on; }
    void setClientSideCallbacks(bool on) { clientCallbacks_ = on; }
    // The advertiser id of this device; the stand-in has none of its own and makes one up per run.
    std::string advertiserId() const;
    // Checks the set-up and logs what it finds.
    void validateIntegration() const;
    // While paused the countdown of a shown advert stands still.
    void onApplicationPause(bool paused);

    bool isRewardedVideoAvailable() const;
    // Shows the ready advert. Its events follow on later frames; without a ready advert (or while one is
    // showing) a show-failed event follows.
    void showRewardedVideo();
    bool isShowing() const { return showing_; }

    // ---- The eight events, raised from Advance on the main thread.
    eng::Event<> onAdOpened;
    eng::Event<> onAdClosed;
    eng::Event<bool> onAvailabilityChanged;
    eng::Event<> onAdStarted;
    eng::Event<> onAdEnded;
    eng::Event<const AdPlacement&> onAdRewarded;
    eng::Event<const AdError&> onAdShowFailed;
    eng::Event<const AdPlacement&> onAdClicked;

    // ---- The frame loop's side.
    // One step at game time `now`: loads, expiries, the countdown, and the events that are due. The overlay
    // of a shown advert is made in `scene` (nullptr: no overlay, the countdown still runs).
    void Advance(double now, eng::Scene* scene);
    // Seeds the flaky mode's draws.
    void Seed(uint64_t seed) { random_.setSeed(seed); }
    // Closes the shown advert as its close button does: before the countdown is over this is a skip.
    void CloseAdvert();
    // Seconds left of the shown advert's countdown (0 when none).
    double secondsLeft() const;
    // Forgets everything (mode kept): no advert, no subscribers, no pending events. Tests.
    void Reset();
    // Drops a shown advert without any event (its scene is going away).
    void Abandon();
    // The placement every advert of the stand-in carries.
    AdPlacement placement() const;

  private:
    void setAvailable(bool on);
    void scheduleLoad(double now, double delay);
    void buildOverlay(eng::Scene& scene);
    void destroyOverlay();
    void finishShow(bool completed);
    void updateCountdownLabel();

    AdMode mode_ = AdMode::always;
    bool initialized_ = false;
    bool trackNetwork_ = false;
    bool clientCallbacks_ = false;
    bool paused_ = false;
    bool started_ = false;  // the first Advance ran
    double now_ = 0;
    double lastNow_ = 0;

    bool available_ = false;
    std::optional<double> loadAt_;    // a load under way completes then
    bool loadWillFail_ = false;       // flaky: that load fails instead
    std::optional<double> expireAt_;  // flaky: a loaded advert goes stale then

    bool showRequested_ = false;          // show asked for, opened on the next Advance
    std::vector<AdError> pendingErrors_;  // show-failed events that are due
    bool showing_ = false;
    double countdownLeft_ = 0;
    bool closeRequested_ = false;
    bool lateReward_ = false;     // flaky: the reward follows the close
    bool lateRewardDue_ = false;  // a late reward waits for the next Advance
    eng::Ref<eng::GameObject> overlay_;
    eng::Ref<eng::Text> countdownText_;
    int shownSeconds_ = -1;

    eng::Random random_{0x5eed};
};

// Drives the default service from the frame loop; one in the main scene.
class RewardedVideoDriver : public eng::Component {
  public:
    RewardedVideo* service = nullptr;  // the default service when empty

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    RewardedVideo& target() const { return service ? *service : RewardedVideo::Default(); }
};

}  // namespace svc
