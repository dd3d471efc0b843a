#pragma once
// Start-up of the outside services: the social network's SDK, the rewarded-video service, the general
// analytics service, the crash reporter, the second analytics service with its dependency check, and the
// install-attribution service. Once both slow initialisations (the social SDK and the dependency check)
// have finished, the three start-up events go out. Pause and resume are passed on.
//
// The services' keys and ids are settings in the packaged file "Config/services" (assets/Config/
// services.json); they are held in memory and never written to the log.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "services/Analytics.h"

class SLStatisticalManager;
namespace svc {
class RewardedVideo;
}

// The settings file's values.
struct ServiceSettings {
    std::string appKey;               // rewarded-video service, 8 characters
    std::string SocialAppId;          // social network's SDK
    std::string crashReportAppId;     // crash reporter
    std::string ATTRIBUTION_DEV_KEY;  // install-attribution service
    std::string packageIdentifier;    // application id given to the install-attribution service
    std::string analyticsAppKey;      // general analytics, 24 hexadecimal digits
    std::string analyticsChannel;     // general analytics, 4 letters
};

// Reads the settings text; nothing (with the reason in *error, which never quotes a value) when it is not
// a JSON object of the expected sections. Missing entries stay empty.
std::optional<ServiceSettings> ParseServiceSettings(std::string_view json, std::string* error = nullptr);

class MyAppStart : public eng::Component {
  public:
    static constexpr const char* kSettingsPath = "Config/services";
    static constexpr const char* kLocale = "en_US";

    static inline std::string appKey;
    std::string SocialAppId;
    std::string crashReportAppId;
    std::string ATTRIBUTION_DEV_KEY;
    std::string packageIdentifier;
    std::string analyticsAppKey;
    std::string analyticsChannel;
    // The settings file is read at creation unless the scene set the values itself.
    bool settingsFromScene = false;
    // Installs the crash handlers (tests of the other steps leave the process's handlers alone).
    bool installCrashReporter = true;
    // The frame at which the dependency check's result is taken, waiting for it there if need be; -1 takes
    // it in the first frame after it arrives. Headless runs use kHeadlessCheckFrame, so that one seed and
    // one script give the same analytics files on any machine (the check runs on a thread).
    int64_t applyCheckAtFrame = -1;
    static constexpr int64_t kHeadlessCheckFrame = 10;
    // The rewarded-video service and the start of the advert manager over it. The advert manager lives in a
    // layer above this one, so whoever builds the scene hands them in (AdvertManager::ConnectStartUp).
    std::function<svc::RewardedVideo*()> rewardedVideo;
    std::function<void()> startAdverts;

    // The social SDK has finished initialising / the dependency check has finished, and no start-up events
    // have been sent since.
    std::atomic<bool> isSocialReady = false;
    std::atomic<bool> isStatsReady = false;

    void initSocial();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

  private:
    // What the dependency check's worker thread hands to the main thread.
    struct CheckResult {
        std::atomic<bool> done = false;
        std::atomic<bool> available = false;
    };

    SLStatisticalManager* statistics() const;
    svc::AnalyticsServices* services() const;
    void applySettings(const ServiceSettings& s);

    std::shared_ptr<CheckResult> check_ = std::make_shared<CheckResult>();
    bool checkStarted_ = false;
    bool checkSeen_ = false;
};
