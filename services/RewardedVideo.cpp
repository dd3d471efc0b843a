/*
 * Simulates rewarded adverts as a state machine stepped by game time. Calls from the game mostly
 * set flags or queue errors, and Advance turns these into state changes and events. Each step
 * handles a late reward first, then loading and expiry, queued failures, a requested show, and
 * finally the running countdown. The overlay is only a view of that state: its close button sets a
 * flag, and the countdown runs without it. The driver component seeds the service, steps it each
 * frame and drops a shown advert when it is destroyed.
 */
#include "services/RewardedVideo.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace svc {

// The match is exact and case-sensitive, so "Always" gives nullopt.
std::optional<AdMode> ParseAdMode(std::string_view text) {
    if (text == "always") return AdMode::always;
    if (text == "never") return AdMode::never;
    if (text == "flaky") return AdMode::flaky;
    return std::nullopt;
}

std::string_view AdModeName(AdMode mode) {
    switch (mode) {
        case AdMode::always:
            return "always";
        case AdMode::never:
            return "never";
        case AdMode::flaky:
            return "flaky";
    }
    // Reached only by a value outside the three enumerators.
    return "always";
}

RewardedVideo& RewardedVideo::Default() {
    static RewardedVideo service;
    return service;
}

RewardedVideo::RewardedVideo() = default;

RewardedVideo::~RewardedVideo() {
    destroyOverlay();
}

void RewardedVideo::SetMode(AdMode mode) {
    // The mode must be stored before scheduleLoad runs, because that reads it to decide whether
    // the load fails. Before the first Advance no load is scheduled here; that step does it.
    mode_ = mode;
    loadAt_.reset();
    expireAt_.reset();
    // Availability follows on the next step, as after any other change.
    if (mode_ == AdMode::never) {
        if (available_) scheduleLoad(now_, 0);  // a load that "fails" at once drops the ready advert
    } else if (started_ && !available_) {
        scheduleLoad(now_, mode_ == AdMode::always ? kFirstLoadSeconds : 1.0);
    }
}

bool RewardedVideo::Init(const std::string& appKey) {
    // The key is only tested for being empty; it is neither stored nor logged.
    if (appKey.empty()) {
        eng::log::warn("adverts: no application key; the service stays uninitialised");
        return false;
    }
    initialized_ = true;
    eng::log::info("adverts: service initialised");
    return true;
}

std::string RewardedVideo::advertiserId() const {
    return "00000000-0000-0000-0000-000000000000";
}

void RewardedVideo::validateIntegration() const {
    eng::log::infof("adverts: integration {} (mode {}, network tracking {}, client-side callbacks {})",
                    initialized_ ? "initialised" : "not initialised", AdModeName(mode_), trackNetwork_,
                    clientCallbacks_);
}

void RewardedVideo::onApplicationPause(bool paused) {
    paused_ = paused;
}

bool RewardedVideo::isRewardedVideoAvailable() const {
    return available_;
}

void RewardedVideo::showRewardedVideo() {
    // A request still waiting to open counts as showing. This test comes first because in flaky
    // mode availability drops while an advert plays, and a second request should then report
    // kErrorShowing rather than kErrorNoFill.
    if (showing_ || showRequested_) {
        pendingErrors_.push_back({kErrorShowing, "an advert is already showing"});
        return;
    }
    if (!available_) {
        pendingErrors_.push_back({kErrorNoFill, "no advert is loaded"});
        return;
    }
    showRequested_ = true;
}

void RewardedVideo::CloseAdvert() {
    // Only a flag is set, so a click on the close button does not tear down the overlay from
    // inside that button's own listener. The next Advance finishes the show.
    if (showing_) closeRequested_ = true;
}

double RewardedVideo::secondsLeft() const {
    return showing_ ? std::max(0.0, countdownLeft_) : 0.0;
}

void RewardedVideo::Reset() {
    destroyOverlay();
    onAdOpened.clear();
    onAdClosed.clear();
    onAvailabilityChanged.clear();
    onAdStarted.clear();
    onAdEnded.clear();
    onAdRewarded.clear();
    onAdShowFailed.clear();
    onAdClicked.clear();
    // Clearing started_ makes the next Advance behave as the first one and schedule a fresh load.
    // The random generator is not reseeded, so its sequence carries on.
    initialized_ = trackNetwork_ = clientCallbacks_ = paused_ = started_ = false;
    now_ = lastNow_ = 0;
    available_ = false;
    loadAt_.reset();
    loadWillFail_ = false;
    expireAt_.reset();
    showRequested_ = false;
    pendingErrors_.clear();
    showing_ = closeRequested_ = lateReward_ = lateRewardDue_ = false;
    countdownLeft_ = 0;
    shownSeconds_ = -1;
}

void RewardedVideo::Abandon() {
    // The scene that showed the advert is going: nobody is left to hear its outcome.
    destroyOverlay();
    // Availability and load timers are left alone, so an advert that is ready now can still be
    // shown from the next scene.
    showing_ = showRequested_ = closeRequested_ = false;
}

void RewardedVideo::setAvailable(bool on) {
    // The event marks changes only: a load that completes while an advert is already available
    // raises nothing. The field is set before the event, so a handler that queries availability
    // sees the new value.
    if (available_ == on) return;
    available_ = on;
    onAvailabilityChanged(on);
}

// Replaces any load under way. The outcome is settled now, not when the load falls due: never
// fails for certain, flaky in about 30% of cases. Short-circuiting means only flaky consumes a
// random draw here.
void RewardedVideo::scheduleLoad(double now, double delay) {
    loadAt_ = now + delay;
    loadWillFail_ = mode_ == AdMode::never || (mode_ == AdMode::flaky && random_.value() < 0.3f);
}

void RewardedVideo::Advance(double now, eng::Scene* scene) {
    if (!started_) {
        started_ = true;
        // Makes the first step's dt zero, however large the game time already is.
        lastNow_ = now;
        if (mode_ == AdMode::always) scheduleLoad(now, kFirstLoadSeconds);
        if (mode_ == AdMode::flaky) scheduleLoad(now, random_.Range(0.5f, 3.0f));
    }
    // If game time steps back, dt is held at zero so the countdown cannot grow.
    const double dt = std::max(0.0, now - lastNow_);
    lastNow_ = now_ = now;

    // finishShow sets this flag at the end of a step, so testing it at the top puts the reward one
    // Advance after the close.
    if (lateRewardDue_) {
        lateRewardDue_ = false;
        onAdRewarded(placement());
    }

    // A failed load retries only in flaky mode; in never mode availability just goes off and no
    // further load is scheduled.
    if (loadAt_ && now >= *loadAt_) {
        loadAt_.reset();
        if (loadWillFail_) {
            setAvailable(false);
            if (mode_ == AdMode::flaky) {
                eng::log::info("adverts: a load failed; trying again");
                scheduleLoad(now, random_.Range(1.0f, 5.0f));
            }
        } else {
            setAvailable(true);
            if (mode_ == AdMode::flaky) expireAt_ = now + random_.Range(4.0f, 20.0f);
        }
    }
    // Expiry waits while a show is requested, so an advert accepted by showRewardedVideo cannot
    // vanish before it opens.
    if (expireAt_ && now >= *expireAt_ && !showRequested_) {
        expireAt_.reset();
        eng::log::info("adverts: the loaded advert expired");
        setAvailable(false);
        scheduleLoad(now, random_.Range(1.0f, 4.0f));
    }

    // Failures of show requests, in the order they were made.
    auto errors = std::move(pendingErrors_);
    pendingErrors_.clear();
    for (const AdError& e : errors) onAdShowFailed(e);

    if (showRequested_) {
        showRequested_ = false;
        if (mode_ == AdMode::flaky && random_.value() < 0.2f) {
            // The advert was taken but would not play.
            onAdShowFailed(AdError{kErrorPlayback, "the advert could not be played"});
            expireAt_.reset();
            setAvailable(false);
            scheduleLoad(now, random_.Range(1.0f, 4.0f));
            return;
        }
        showing_ = true;
        closeRequested_ = false;
        countdownLeft_ =
            mode_ == AdMode::flaky ? double(random_.Range(2.0f, float(kMaxAdvertSeconds))) : kAdvertSeconds;
        // Whether the reward comes late is drawn at opening, but takes effect only if the advert
        // completes.
        lateReward_ = mode_ == AdMode::flaky && random_.value() < 0.2f;
        if (mode_ == AdMode::flaky) {
            // The shown advert is used up; the next one loads while it plays.
            expireAt_.reset();
            setAvailable(false);
            scheduleLoad(now, random_.Range(1.0f, 4.0f));
        }
        // In the always mode the next advert is already loaded: availability stays on.
        if (scene) buildOverlay(*scene);
        // Raised after the state and overlay are set, so handlers already find isShowing() true.
        // The return below leaves the countdown untouched until the next step: an always-mode
        // advert starts with its full 3 seconds.
        onAdOpened();
        onAdStarted();
        return;
    }

    if (showing_) {
        // lastNow_ moves on even while paused, so the paused time is not subtracted in one lump on
        // resuming.
        if (!paused_) countdownLeft_ -= dt;
        updateCountdownLabel();
        // The countdown is reduced before this test, so a close in the very step that reaches zero
        // still counts as completed: 0.4 left minus a dt of 0.5 gives -0.1 and earns the reward.
        if (closeRequested_)
            finishShow(countdownLeft_ <= 0);
        else if (countdownLeft_ <= 0)
            finishShow(true);
    }
}

AdPlacement RewardedVideo::placement() const {
    return AdPlacement{"DefaultRewardedVideo", "Coins", 1};
}

// State is cleared before any event is raised, so a handler can ask for another advert without
// being told one is showing. A completed advert raises ended, rewarded, closed; with a late
// reward, the rewarded event moves to the next step.
void RewardedVideo::finishShow(bool completed) {
    destroyOverlay();
    showing_ = false;
    closeRequested_ = false;
    // "Ended" means the advert played to its end; one closed early only closes.
    if (completed) onAdEnded();
    if (completed && !lateReward_) onAdRewarded(placement());
    onAdClosed();
    if (completed && lateReward_) lateRewardDue_ = true;
}

void RewardedVideo::destroyOverlay() {
    if (eng::GameObject* o = overlay_.get()) eng::Destroy(o);
    overlay_ = nullptr;
    countdownText_ = nullptr;
    // No real countdown value is -1, so the next overlay's label is sure to be written.
    shownSeconds_ = -1;
}

void RewardedVideo::updateCountdownLabel() {
    eng::Text* t = countdownText_.get();
    if (!t) return;
    // Rounding up keeps "Reward in 1" on screen until the time is really over: 2.4 left shows 3,
    // and 0.2 shows 1. The text is assigned only when this whole number changes.
    const int secs = int(std::ceil(std::max(0.0, countdownLeft_)));
    if (secs == shownSeconds_) return;
    shownSeconds_ = secs;
    t->text = secs > 0 ? "Reward in " + std::to_string(secs) : "Reward earned";
}

namespace {

constexpr const char* kPlaySprite = "Images/images/931";

eng::GameObject* box(eng::Scene& s, const char* name, eng::GameObject* parent, eng::Vec2 pos,
                     eng::Vec2 size) {
    eng::GameObject* o = s.CreateObject(name, parent);
    auto* rt = o->AddComponent<eng::RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

eng::Text* caption(eng::Scene& s, const char* name, eng::GameObject* parent, eng::Vec2 pos, eng::Vec2 size,
                   const std::string& text, int fontSize) {
    auto* t = box(s, name, parent, pos, size)->AddComponent<eng::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = eng::Color::rgb(0xffffff);
    t->alignment = eng::TextAnchor::MiddleCenter;
    return t;
}

}  // namespace

void RewardedVideo::buildOverlay(eng::Scene& s) {
    // Removes any earlier overlay first, as overlay_ can track only one.
    destroyOverlay();
    eng::GameObject* root = s.CreateObject(kOverlayName);
    root->AddComponent<eng::RectTransform>()->FillParent();
    auto* canvas = root->AddComponent<eng::Canvas>();
    canvas->sortingOrder = kOverlaySortingOrder;

    // Covers the whole game, to the window's edges: nothing below takes a tap while the advert plays.
    eng::GameObject* backdrop = s.CreateObject("Backdrop", root);
    eng::RectTransform::Of(*backdrop).CoverWindow();
    backdrop->AddComponent<eng::Image>()->color = eng::Color::rgb(0x0b1320, 0.92f);

    eng::GameObject* panel = box(s, "Panel", root, {0, 0}, {600, 760});
    panel->AddComponent<eng::Image>()->color = eng::Color::rgb(0x243b55);
    eng::GameObject* screen = box(s, "Screen", panel, {0, 60}, {540, 420});
    screen->AddComponent<eng::Image>()->color = eng::Color::rgb(0x141e30);
    // A play mark: the advert's "video".
    eng::GameObject* play = box(s, "Play", screen, {0, 0}, {160, 160});
    auto* playImage = play->AddComponent<eng::Image>();
    playImage->sprite = kPlaySprite;
    playImage->preserveAspect = true;
    caption(s, "Title", panel, {0, 320}, {540, 70}, "Sponsored video", 40);
    countdownText_ = caption(s, "Countdown", panel, {0, -230}, {540, 70}, "", 44);
    caption(s, "Hint", panel, {0, -300}, {540, 50}, "Close early and the reward is lost", 26);

    eng::GameObject* close = box(s, "closeButton", panel, {250, 330}, {80, 80});
    auto* closeImage = close->AddComponent<eng::Image>();
    closeImage->color = eng::Color::rgb(0xe4572e);
    auto* button = close->AddComponent<eng::Button>();
    button->targetGraphic = closeImage;
    caption(s, "label", close, {0, 0}, {80, 80}, "X", 44);
    RewardedVideo* self = this;
    // The listener holds a plain pointer to the service, so the overlay must not outlive it; the
    // destructor removes the overlay for that reason.
    button->AddListener([self] { self->CloseAdvert(); });

    overlay_ = root;
    shownSeconds_ = -1;
    // Fills in the caption created empty above. It needs countdownText_ assigned and
    // countdownLeft_ already set, which Advance does before building the overlay.
    updateCountdownLabel();
}

void RewardedVideoDriver::Awake() {
    // Seeding from the engine's generator makes flaky draws repeat when the engine's own sequence
    // does.
    target().Seed(engine().random().next());
}

void RewardedVideoDriver::Update() {
    target().Advance(engine().time().time, &scene());
}

void RewardedVideoDriver::OnDestroy() {
    // The default service outlives the scene, so a show left running would carry over into the
    // next one.
    target().Abandon();
}

}  // namespace svc
