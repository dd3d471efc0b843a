/*
 * Reads the service settings, starts the outside services and tells SLStatisticalManager which of
 * them may receive events. Awake has to fill the settings before initSocial and Start pass them
 * on. The two slow answers come back through callbacks: the social one sets flags, the dependency
 * check fills a shared CheckResult. Update polls both and sends the start-up events once both are
 * in. A resume goes back through initSocial while the social SDK is still not initialised.
 */
#include "analytics/MyAppStart.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "analytics/SLStatisticalManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "services/CrashReporter.h"
#include "services/RewardedVideo.h"

namespace {

// Written to the log by Start, and only on a mobile platform with a rewarded-video service.
constexpr const char* kEngineVersion = "wrenchworks-engine 1";

// A text entry of a section; empty when missing. Only types are checked, values are never echoed.
bool readText(const nlohmann::json& root, const char* section, const char* key, std::string& out,
              std::string* error) {
    auto s = root.find(section);
    // A missing section is no error and leaves out as it was, but a section that is present and
    // null fails the object test below.
    if (s == root.end()) return true;
    if (!s->is_object()) {
        if (error) *error = std::string("section \"") + section + "\" is not an object";
        return false;
    }
    auto v = s->find(key);
    // Unlike a section, an entry may be null and then counts as missing. A number is refused, not
    // turned into text.
    if (v == s->end() || v->is_null()) return true;
    if (!v->is_string()) {
        if (error) *error = std::string("\"") + section + "." + key + "\" is not a text";
        return false;
    }
    out = v->get<std::string>();
    return true;
}

}  // namespace

std::optional<ServiceSettings> ParseServiceSettings(std::string_view json, std::string* error) {
    // The false turns exceptions off, so malformed JSON comes back as a discarded value and
    // becomes an ordinary failure.
    auto root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        if (error) *error = "not a JSON object";
        return std::nullopt;
    }
    ServiceSettings s;
    // The chain stops at the first entry of the wrong type, so *error names that one. If
    // adverts.appKey is the number 5, the later entries are not looked at and the half-filled s is
    // dropped.
    if (!readText(root, "adverts", "appKey", s.appKey, error) ||
        !readText(root, "social", "appId", s.SocialAppId, error) ||
        !readText(root, "crashReport", "appId", s.crashReportAppId, error) ||
        !readText(root, "attribution", "devKey", s.ATTRIBUTION_DEV_KEY, error) ||
        !readText(root, "attribution", "packageId", s.packageIdentifier, error) ||
        !readText(root, "analytics", "appKey", s.analyticsAppKey, error) ||
        !readText(root, "analytics", "channel", s.analyticsChannel, error))
        return std::nullopt;
    return s;
}

// Copies all seven values, empty ones included, so an entry missing from the file clears what the
// field held. appKey is static and so shared by all instances; the other six belong to this
// component.
void MyAppStart::applySettings(const ServiceSettings& s) {
    appKey = s.appKey;
    SocialAppId = s.SocialAppId;
    crashReportAppId = s.crashReportAppId;
    ATTRIBUTION_DEV_KEY = s.ATTRIBUTION_DEV_KEY;
    packageIdentifier = s.packageIdentifier;
    analyticsAppKey = s.analyticsAppKey;
    analyticsChannel = s.analyticsChannel;
}

SLStatisticalManager* MyAppStart::statistics() const {
    // Found in the scene as well, so the order of the creation hooks does not matter.
    if (auto* s = SLStatisticalManager::Instance()) return s;
    return scene().FindComponent<SLStatisticalManager>();
}

// The pointer leads into the manager's own member, so it must not be kept beyond the manager's
// life. The call also lets Services() fill slots that are still empty.
svc::AnalyticsServices* MyAppStart::services() const {
    SLStatisticalManager* s = statistics();
    return s ? &s->Services() : nullptr;
}

void MyAppStart::Awake() {
    if (!settingsFromScene) {
        // A few hundred bytes, read once while the scene is made.
        auto asset = engine().resources().LoadNow(kSettingsPath);
        std::string problem;
        // Without an asset the parser does not run, so the reason is set on the next line. On
        // either failure the fields keep their present values and start-up goes on.
        std::optional<ServiceSettings> s = asset ? ParseServiceSettings(asset->text, &problem) : std::nullopt;
        if (!asset) problem = "the file is missing";
        if (s)
            applySettings(*s);
        else
            eng::log::errorf("service settings not used: {}", problem);
    }
    initSocial();
}

void MyAppStart::initSocial() {
    svc::AnalyticsServices* s = services();
    if (!s || !s->social) {
        eng::log::error("start-up: no social SDK to initialise");
        return;
    }
    // The callback may run after this component or the SDK is gone, so it tests self and locks a
    // weak pointer. A shared pointer stored in the SDK's own callback could keep the SDK alive.
    eng::Ref<MyAppStart> self(this);
    std::weak_ptr<svc::ISocialSdk> social = s->social;
    s->social->Init(SocialAppId, kLocale, [self, social] {
        MyAppStart* me = self.get();
        if (!me) return;
        me->isSocialReady = true;
        if (auto* stats = me->statistics()) stats->isSocialServiceAvailable = true;
        if (auto sdk = social.lock()) sdk->ActivateApp();
    });
}

void MyAppStart::Start() {
    eng::log::info("start-up: the outside services");
    const bool mobile = engine().app().isMobilePlatform();
    // Calling an empty std::function throws, hence the test first.
    svc::RewardedVideo* ads = rewardedVideo ? rewardedVideo() : nullptr;
    if (!ads) eng::log::error("start-up: no rewarded-video service");
    if (mobile && ads) {
        ads->shouldTrackNetworkState(true);
        ads->setClientSideCallbacks(true);
        eng::log::infof("advertiser id: {}", ads->advertiserId());
        ads->validateIntegration();
        eng::log::infof("engine version: {}", kEngineVersion);
        eng::log::info("adverts: initialisation begins");
        ads->Init(appKey);
    }
    // Runs on every platform, and after ads->Init, so on mobile the rewarded-video service already
    // has its key when the advert manager starts.
    if (startAdverts) startAdverts();

    svc::AnalyticsServices* s = services();
    if (s && s->general) {
        s->general->SetAppKey(analyticsAppKey);
        s->general->SetChannel(analyticsChannel);
        s->general->Start();
        s->general->SetLogEnabled(false);
    }

    if (installCrashReporter) {
        svc::CrashReporter::SetDebugMode(false);
        svc::CrashReporter::Init(crashReportAppId, engine().app().persistentDataPath());
        svc::CrashReporter::EnableUncaughtExceptionHandler();
    }

    if (s && s->stats) {
        // Completes on the service's worker thread: it only fills the shared result, which Update reads.
        std::shared_ptr<CheckResult> result = check_;
        // Tells Update that an answer is on its way. With a fixed check frame, Update neither
        // waits nor sends the start-up events while this is false.
        checkStarted_ = true;
        s->stats->CheckDependenciesAsync([result](svc::DependencyStatus status) {
            if (status != svc::DependencyStatus::Available)
                eng::log::errorf("could not resolve all analytics dependencies: {}",
                                 svc::DependencyStatusName(status));
            // available is stored before done. Update tests done first, so once it sees true the
            // verdict is already there; in the other order a working service could be read as
            // unavailable.
            result->available = status == svc::DependencyStatus::Available;
            result->done = true;
        });
    } else {
        eng::log::error("start-up: no second analytics service");
    }

    if (s && s->attribution) {
        s->attribution->SetDeveloperKey(ATTRIBUTION_DEV_KEY);
        s->attribution->SetAppId(packageIdentifier);
        s->attribution->Init(ATTRIBUTION_DEV_KEY, gameObject().name());
    }
}

void MyAppStart::Update() {
    bool checkIn = check_->done;
    // With applyCheckAtFrame at 10, an answer that arrives in frame 3 is held back until frame 10.
    // If none has come by then, the loop sleeps up to 10000 times for 1 ms, so at least ten
    // seconds, before it gives up.
    if (!checkSeen_ && applyCheckAtFrame >= 0) {
        checkIn = false;
        if (checkStarted_ && engine().time().frameCount >= applyCheckAtFrame) {
            // Only headless runs wait here, and only for a check that is on its way; a check that never
            // answers leaves the second service off, as a failed one does.
            for (int waited = 0; !check_->done && waited < 10000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Also set when the wait ran out. available then still has its initial false, and
            // checkSeen_ keeps a later answer from being applied.
            checkIn = true;
        }
    }
    if (!checkSeen_ && checkIn) {
        checkSeen_ = true;
        // Ready means answered, not available: a failed check also lets the start-up events out.
        // The availability flag is set before they are sent, so the second service gets them if
        // its check passed.
        isStatsReady = true;
        if (auto* stats = statistics()) stats->isStatsServiceAvailable = check_->available.load();
    }
    if (isSocialReady && isStatsReady) {
        if (auto* stats = statistics()) {
            stats->AddStatistical(StatisticalType::open_this_game);
            stats->AddStatistical(StatisticalType::enter_Loadingpage);
            stats->AddStatistical(StatisticalType::enter_firstpage);
        }
        // checkSeen_ lets Update raise isStatsReady just once, so another initSocial after a
        // resume does not send the three events again.
        isSocialReady = false;
        isStatsReady = false;
    }
}

void MyAppStart::OnApplicationPause(bool paused) {
    eng::log::infof("application {}", paused ? "paused" : "resumed");
    if (engine().app().isMobilePlatform())
        if (svc::RewardedVideo* ads = rewardedVideo ? rewardedVideo() : nullptr)
            ads->onApplicationPause(paused);
    if (paused) return;
    // If the first initialisation failed or is still running, resuming starts it again. Its
    // callback calls ActivateApp itself, so a successful start reports the activation on either
    // branch.
    svc::AnalyticsServices* s = services();
    if (s && s->social && s->social->IsInitialized())
        s->social->ActivateApp();
    else
        initSocial();
}
