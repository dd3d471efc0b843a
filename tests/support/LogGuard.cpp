/*
 * Turns error-level spdlog lines into failures of the running GoogleTest test unless ExpectError
 * announced them. A listener puts one shared sink on the default logger when a test starts and
 * takes it off at the end. Expectations are cleared at each start, so a test must announce its own
 * before the code that logs.
 */
#include "tests/support/LogGuard.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace testlog {

namespace {

// Error lines of the running test that nobody expected become failures of that test, where they happen.
class ErrorSink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    void expect(std::string text) {
        std::lock_guard lock(mutex_);
        expected_.push_back(std::move(text));
    }
    void reset() {
        std::lock_guard lock(mutex_);
        expected_.clear();
        active_ = true;
    }
    void stop() {
        std::lock_guard lock(mutex_);
        active_ = false;
    }

  protected:
    // base_sink calls this with mutex_ already held, so locking it here would deadlock.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (msg.level < spdlog::level::err || !active_) return;
        const std::string text(msg.payload.data(), msg.payload.size());
        if (std::any_of(expected_.begin(), expected_.end(),
                        [&](const std::string& e) { return text.find(e) != std::string::npos; }))
            return;
        ADD_FAILURE() << "unexpected error-level log line: " << text;
    }
    void flush_() override {}

  private:
    std::vector<std::string> expected_;
    bool active_ = false;
};

// Built on first use, so it does not depend on the order of static initialization.
std::shared_ptr<ErrorSink>& sink() {
    static auto s = std::make_shared<ErrorSink>();
    return s;
}

class Guard final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        sink()->reset();
        // Kept so that OnTestEnd detaches from this same logger even if the test replaces the
        // default one.
        logger_ = spdlog::default_logger();
        auto& sinks = logger_->sinks();
        if (std::find(sinks.begin(), sinks.end(), sink()) == sinks.end()) sinks.push_back(sink());
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        sink()->stop();
        if (!logger_) return;
        auto& sinks = logger_->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink()), sinks.end());
        logger_.reset();
    }
    std::shared_ptr<spdlog::logger> logger_;
};

// Its initializer registers the listener without any call from main; the listener list takes
// ownership of the Guard.
const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new Guard);
    return true;
}();

}  // namespace

void ExpectError(std::string text) {
    sink()->expect(std::move(text));
}

}  // namespace testlog
