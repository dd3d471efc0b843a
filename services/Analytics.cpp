/*
 * Turns the calls made to four analytics interfaces into JSON lines and appends them to files on
 * background threads. A sink stamps and formats the line through FormatLine, then
 * JsonLinesFile::Append queues it under the mutex; writerLoop takes the whole queue and hands it
 * to appendAll with the mutex released. The counters queued_ and handled_ tie the two sides
 * together: the writer has work while handled_ is behind, and Flush waits for handled_ to catch
 * up. MakeFileAnalytics builds the four sinks, and FlushFileAnalytics drains them.
 */
#include "services/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace svc {

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached by a value outside the enumerators, such as one cast from an integer.
    return "UnavailableOther";
}

// --- the file ------------------------------------------------------------------------------------------

JsonLinesFile::JsonLinesFile(std::string path, size_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes), writer_([this] { writerLoop(); }) {}

// stop_ is set under the mutex so the writer cannot miss it between testing its condition and
// going to sleep. The lock is let go before join, since the writer needs it to finish the queue.
JsonLinesFile::~JsonLinesFile() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

void JsonLinesFile::Append(std::string line) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        pending_ += line;
        pending_ += '\n';
        ++queued_;
        // False while the writer gathers or writes, so a burst does not signal once per line.
        wake = writerWaiting_;  // a busy writer picks the line up with its next batch
    }
    if (wake) wake_.notify_one();
}

// The target is fixed on entry, so lines appended later do not prolong the wait: with 7 queued and
// 4 handled it returns once handled_ reaches 7. flushWaiters_ is a count because several threads
// may wait together, and the signal cuts the writer's gathering short.
void JsonLinesFile::Flush() {
    std::unique_lock lock(mutex_);
    const uint64_t target = queued_;
    ++flushWaiters_;
    wake_.notify_one();
    written_.wait(lock, [&] { return handled_ >= target; });
    --flushWaiters_;
}

size_t JsonLinesFile::droppedLines() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

namespace {

constexpr std::chrono::milliseconds kGatherTime{20};

// Appends all of data, first moving a file that would grow past maxBytes to path + ".1"; false (with errno
// kept) when the file could not take it.
bool appendAll(const std::string& path, const std::string& data, size_t maxBytes) {
    // O_NOFOLLOW makes the open fail if path is a symbolic link, and mode 0600 gives a newly
    // created file to its owner alone.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    struct stat st {};
    // With a limit of 1000, a file of 900 takes a batch of 100 but is moved aside for one of 200.
    // An empty file takes its batch whole whatever the size, as moving it would gain no room. If
    // fstat fails, the batch is simply appended.
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && size_t(st.st_size) + data.size() > maxBytes) {
        ::close(fd);
        if (::rename(path.c_str(), (path + ".1").c_str()) != 0) return false;
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return false;
    }
    size_t done = 0;
    bool ok = true;
    // write may take part of the data, so the loop goes on from done; a call interrupted by a
    // signal is tried again.
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // close can be the first to report an earlier write error, so it counts towards the result.
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace

// Runs on writer_, the last member declared, so the mutex, conditions and counters are built
// before the thread starts. The mutex is held throughout except while waiting and during the file
// write.
void JsonLinesFile::writerLoop() {
    std::unique_lock lock(mutex_);
    bool warned = false;
    for (;;) {
        writerWaiting_ = true;
        wake_.wait(lock, [&] { return stop_ || handled_ < queued_; });
        writerWaiting_ = false;
        // stop_ ends the loop only with nothing left to handle, which is how the destructor gets
        // the remaining lines written first.
        if (handled_ == queued_) {
            if (stop_) return;
            continue;
        }
        // Let a burst of events gather into one write (and one wake-up of this thread) unless someone waits.
        wake_.wait_for(lock, kGatherTime, [&] { return stop_ || flushWaiters_ > 0; });
        std::string batch;
        // Swapping empties pending_ without copying, and callers can queue new lines during the
        // write.
        batch.swap(pending_);
        // Read under the same lock as the swap, so it matches the batch exactly: 12 queued and 9
        // handled means 3 lines.
        const uint64_t upTo = queued_;
        const uint64_t lines = upTo - handled_;
        lock.unlock();
        const bool ok = appendAll(path_, batch, maxBytes_);
        // Saved at once, as locking or logging may change errno.
        const int err = errno;
        lock.lock();
        if (!ok) {
            // A batch counts as written or dropped as a whole.
            dropped_ += lines;
            if (!warned) {
                // Only the file name: the lines themselves never go to the log.
                eng::log::warnf("analytics: cannot write {} ({}); events are dropped",
                                std::filesystem::path(path_).filename().string(), std::strerror(err));
                warned = true;
            }
        }
        // Dropped lines move the counter too; otherwise Flush would wait forever on a file that
        // cannot be written.
        handled_ = upTo;
        written_.notify_all();
    }
}

// ordered_json keeps keys in the order they are added; a repeated parameter name keeps its first
// place and takes the last value. Event "open" at 1.5 with no parameters gives
// {"event":"open","params":{},"t":1.5}.
std::string FormatLine(std::string_view event, const EventParams& params, double t, std::string_view call) {
    nlohmann::ordered_json line;
    line["event"] = event;
    auto obj = nlohmann::ordered_json::object();
    for (const auto& [name, value] : params) obj[name] = value;
    line["params"] = std::move(obj);
    line["t"] = t;
    if (!call.empty()) line["call"] = call;
    // Texts from the game are not trusted to be valid UTF-8; a bad byte must not lose the line.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// --- the default sinks -----------------------------------------------------------------------------------

namespace {

// The common half of the sinks: one file and the clock that stamps its lines. The file is shared
// so that a worker thread can hold it as well.
class FileSink {
  public:
    FileSink(const std::string& dataDir, std::string_view file, Clock clock)
        : file_(std::make_shared<JsonLinesFile>((std::filesystem::path(dataDir) / file).string())),
          clock_(std::move(clock)) {}

    void Flush() { file_->Flush(); }

  protected:
    // Without a clock, lines are stamped 0.
    double now() const { return clock_ ? clock_() : 0.0; }
    void write(std::string_view event, const EventParams& params = {}, std::string_view call = {}) {
        file_->Append(FormatLine(event, params, now(), call));
    }
    std::shared_ptr<JsonLinesFile> file_;

  private:
    Clock clock_;
};

class GeneralFileSink final : public IGeneralAnalytics, public FileSink {
  public:
    using FileSink::FileSink;
    void SetAppKey(const std::string& appKey) override { appKey_ = appKey; }
    void SetChannel(const std::string& channel) override { channel_ = channel; }
    void Start() override { write("", {}, "start"); }
    void SetLogEnabled(bool on) override { logEnabled_ = on; }
    void Event(const std::string& name) override { write(name); }
    void Event(const std::string& name, const EventParams& params) override { write(name, params); }
    void EventBegin(const std::string& name) override { write(name, {}, "event_begin"); }
    void EventEnd(const std::string& name) override { write(name, {}, "event_end"); }

  private:
    std::string appKey_;
    std::string channel_;
    bool logEnabled_ = true;
};

class StatsFileSink final : public IStatsAnalytics, public FileSink {
  public:
    StatsFileSink(const std::string& dataDir, Clock clock, FileAnalyticsOptions options)
        : FileSink(dataDir, kStatsFile, std::move(clock)), options_(options) {}
    // Joining here, before the base class lets go of its file, means the checks have queued their
    // lines and run their callbacks by the time the sink is gone. A check still in its delay holds
    // destruction up for the rest of it.
    ~StatsFileSink() override {
        for (auto& t : checks_) t.join();
    }

    void CheckDependenciesAsync(std::function<void(DependencyStatus)> done) override {
        // The stamp is taken here: the worker must not read the game clock.
        const double t = now();
        auto file = file_;
        const FileAnalyticsOptions options = options_;
        // Captures copies and not the sink itself, so the worker touches no member the main thread
        // may be using. The thread is kept in checks_ until the destructor joins it.
        checks_.emplace_back([file, t, options, cb = std::move(done)] {
            if (options.checkDelaySeconds > 0)
                std::this_thread::sleep_for(std::chrono::duration<double>(options.checkDelaySeconds));
            file->Append(FormatLine("", {{"status", std::string(DependencyStatusName(options.checkResult))}},
                                    t, "dependency_check"));
            // Called after the line is queued, so a flush made once the callback has run covers
            // that line.
            if (cb) cb(options.checkResult);
        });
    }
    void LogEvent(const std::string& name, const EventParams& params) override { write(name, params); }
    void SetUserProperty(const std::string& name, std::string_view value) override {
        write(name, {{"value", std::string(value)}}, "user_property");
    }

  private:
    FileAnalyticsOptions options_;
    std::vector<std::thread> checks_;
};

class AttributionFileSink final : public IAttribution, public FileSink {
  public:
    using FileSink::FileSink;
    void SetDeveloperKey(const std::string& devKey) override { devKey_ = devKey; }
    void SetAppId(const std::string& appId) override { appId_ = appId; }
    // Replaces a key given earlier through SetDeveloperKey; the callback object's name is the one
    // argument written.
    void Init(const std::string& devKey, const std::string& callbackObject) override {
        devKey_ = devKey;
        write("", {{"callbackObject", callbackObject}}, "init");
    }
    void TrackRichEvent(const std::string& name, const EventParams& params) override { write(name, params); }

  private:
    std::string devKey_;
    std::string appId_;
};

class SocialFileSink final : public ISocialSdk, public FileSink {
  public:
    using FileSink::FileSink;
    void Init(const std::string& appId, const std::string& locale,
              std::function<void()> onInitComplete) override {
        appId_ = appId;
        // Set before the callback runs, so code in it already sees IsInitialized() as true.
        initialized_ = true;
        write("", {{"locale", locale}}, "init");
        if (onInitComplete) onInitComplete();
    }
    bool IsInitialized() const override { return initialized_; }
    void ActivateApp() override { write("", {}, "activate_app"); }
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                     const EventParams& params) override {
        if (!valueToSum) {
            write(name, params);
            return;
        }
        // The sum travels as one more text parameter at the end: 2.5 adds "_valueToSum":"2.5". The
        // copy leaves the caller's list unchanged.
        EventParams withValue = params;
        withValue.emplace_back("_valueToSum", fmt::format("{}", *valueToSum));
        write(name, withValue);
    }

  private:
    std::string appId_;
    bool initialized_ = false;
};

}  // namespace

// The sinks take copies of the clock, and their files start a writer thread each on construction.
AnalyticsServices MakeFileAnalytics(const std::string& dataDir, Clock clock, FileAnalyticsOptions options) {
    AnalyticsServices s;
    s.general = std::make_shared<GeneralFileSink>(dataDir, kGeneralFile, clock);
    s.stats = std::make_shared<StatsFileSink>(dataDir, clock, options);
    s.attribution = std::make_shared<AttributionFileSink>(dataDir, kAttributionFile, clock);
    s.social = std::make_shared<SocialFileSink>(dataDir, kSocialFile, clock);
    return s;
}

// The interfaces do not derive from FileSink, so the cast goes across the object to its other
// base. It yields null for a null service or another implementation, which is then skipped. A
// dependency check still in its delay has not queued its line yet, so it is not waited for.
void FlushFileAnalytics(const AnalyticsServices& services) {
    auto flush = [](auto* service) {
        if (auto* sink = dynamic_cast<FileSink*>(service)) sink->Flush();
    };
    flush(services.general.get());
    flush(services.stats.get());
    flush(services.attribution.get());
    flush(services.social.get());
}

}  // namespace svc
