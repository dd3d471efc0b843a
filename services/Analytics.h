#pragma once
// The four analytics services the game reports to, as small interfaces, and their default sinks.
//
// The default sinks write what each service is told as JSON lines, one file per service in the data
// directory (analytics_general.jsonl, analytics_stats.jsonl, analytics_attribution.jsonl,
// analytics_social.jsonl). Every line is {"event": name, "params": {...}, "t": seconds of game time}, plus
// "call" for anything but a plain event ("event_begin", "event_end", "user_property", "activate_app",
// "start", "init"). Application keys, ids and developer keys are taken and kept in memory only: they are
// never written to a line or to the log.
//
// Writing never blocks a frame: a line is formatted on the caller's thread and handed to the file's own
// writer thread, which wakes when the first line comes, lets a burst gather for 20 ms and appends it all in
// one write; it sleeps while nothing comes. Lines that cannot be written are dropped
// (one log line says so); nothing is retried, as the game relies on no result from these services.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace svc {

// Parameter names and text values in the order the game built them.
using EventParams = std::vector<std::pair<std::string, std::string>>;
// Seconds to stamp on a line; the game passes its game clock.
using Clock = std::function<double()>;

// The general analytics service.
class IGeneralAnalytics {
  public:
    virtual ~IGeneralAnalytics() = default;
    virtual void SetAppKey(const std::string& appKey) = 0;
    virtual void SetChannel(const std::string& channel) = 0;
    virtual void Start() = 0;
    virtual void SetLogEnabled(bool on) = 0;
    virtual void Event(const std::string& name) = 0;
    virtual void Event(const std::string& name, const EventParams& params) = 0;
    virtual void EventBegin(const std::string& name) = 0;
    virtual void EventEnd(const std::string& name) = 0;
};

// What the second analytics service's dependency check found.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailableUpdateRequired,
    UnavailableOther
};
std::string_view DependencyStatusName(DependencyStatus status);

// The second analytics service. Its dependency check completes on a worker thread of the service: the
// completion must only set flags that the main thread polls.
class IStatsAnalytics {
  public:
    // The service's predefined values for a user property that marks a tutorial's progress.
    static constexpr std::string_view kTutorialBegin = "tutorial_begin";
    static constexpr std::string_view kTutorialComplete = "tutorial_complete";

    virtual ~IStatsAnalytics() = default;
    virtual void CheckDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    virtual void LogEvent(const std::string& name, const EventParams& params) = 0;
    virtual void SetUserProperty(const std::string& name, std::string_view value) = 0;
};

// The install-attribution service.
class IAttribution {
  public:
    virtual ~IAttribution() = default;
    virtual void SetDeveloperKey(const std::string& devKey) = 0;
    virtual void SetAppId(const std::string& appId) = 0;
    // callbackObject: the name of the scene object that receives the service's callbacks.
    virtual void Init(const std::string& devKey, const std::string& callbackObject) = 0;
    virtual void TrackRichEvent(const std::string& name, const EventParams& params) = 0;
};

// The social network's SDK, used for app events.
class ISocialSdk {
  public:
    virtual ~ISocialSdk() = default;
    // onInitComplete runs on the calling (main) thread.
    virtual void Init(const std::string& appId, const std::string& locale,
                      std::function<void()> onInitComplete) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                             const EventParams& params) = 0;
};

struct AnalyticsServices {
    std::shared_ptr<IGeneralAnalytics> general;
    std::shared_ptr<IStatsAnalytics> stats;
    std::shared_ptr<IAttribution> attribution;
    std::shared_ptr<ISocialSdk> social;
};

// A file that lines are appended to by a writer thread of its own. It never grows past maxBytes: a batch
// that would take it past is written to a fresh file after the full one is renamed to path + ".1" (replacing
// the one before), so at most two files of about maxBytes each are kept.
class JsonLinesFile {
  public:
    static constexpr size_t kDefaultMaxBytes = 1024 * 1024;
    explicit JsonLinesFile(std::string path, size_t maxBytes = kDefaultMaxBytes);
    ~JsonLinesFile();  // writes what is queued, then ends the thread
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    // Queues one line (a newline is added); returns at once.
    void Append(std::string line);
    // Waits until every line queued so far has been written or dropped. For quitting, and tests.
    void Flush();
    const std::string& path() const { return path_; }
    size_t droppedLines() const;

  private:
    void writerLoop();

    std::string path_;
    size_t maxBytes_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::string pending_;
    uint64_t queued_ = 0;   // lines queued so far
    uint64_t handled_ = 0;  // lines written or dropped so far
    size_t dropped_ = 0;
    bool stop_ = false;
    bool writerWaiting_ = false;
    int flushWaiters_ = 0;
    std::thread writer_;
};

// One line as the sinks write it.
std::string FormatLine(std::string_view event, const EventParams& params, double t,
                       std::string_view call = {});

// The default sinks. checkResult is what the dependency check reports, after checkDelaySeconds of wall time
// on the worker thread (a stand-in for a real check's latency; game time does not depend on it).
struct FileAnalyticsOptions {
    DependencyStatus checkResult = DependencyStatus::Available;
    double checkDelaySeconds = 0;
};
AnalyticsServices MakeFileAnalytics(const std::string& dataDir, Clock clock,
                                    FileAnalyticsOptions options = {});

// Names of the four files in the data directory.
inline constexpr std::string_view kGeneralFile = "analytics_general.jsonl";
inline constexpr std::string_view kStatsFile = "analytics_stats.jsonl";
inline constexpr std::string_view kAttributionFile = "analytics_attribution.jsonl";
inline constexpr std::string_view kSocialFile = "analytics_social.jsonl";

// Waits until the default sinks among services have written everything queued (other implementations are
// left alone).
void FlushFileAnalytics(const AnalyticsServices& services);

}  // namespace svc
