/*
 * Drives the start-up component against recording fakes, then tests settings parsing, the frame
 * rate component and the crash reporter. The fakes keep the completion callbacks they are given,
 * so each test decides when the social SDK and the dependency check answer. The StartUp fixture
 * hands its fakes to the sender component; tests run engine frames, fire the callbacks and read
 * what was recorded. After a completion they run a further frame before they expect start events.
 * The crash tests fork, because each crash must end a process while the parent lives on to read
 * the report.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analytics/FrameRateManager.h"
#include "analytics/MyAppStart.h"
#include "analytics/SLStatisticalManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "rewards/AdvertManager.h"
#include "services/CrashReporter.h"
#include "services/RewardedVideo.h"
#include "tests/engine/TestPlatform.h"
#include "tests/rewards/RewardTestRig.h"
#include "tests/ui/WindowTestSupport.h"

namespace {

struct FakeSocial : svc::ISocialSdk {
    int inits = 0, activations = 0;
    bool initialized = false;
    std::function<void()> pending;
    std::string appId, locale;
    void Init(const std::string& id, const std::string& loc, std::function<void()> done) override {
        ++inits;
        appId = id;
        locale = loc;
        pending = std::move(done);
    }
    bool IsInitialized() const override { return initialized; }
    void ActivateApp() override { ++activations; }
    void LogAppEvent(const std::string&, std::optional<float>, const svc::EventParams&) override {}
    // The flag is raised before the callback runs, so the callback already sees an initialised
    // SDK. The callback is kept, so a second call runs it again, which is how a repeated
    // completion is played. With no Init yet, only the flag changes.
    void complete() {
        initialized = true;
        if (pending) pending();
    }
};

struct FakeStats : svc::IStatsAnalytics {
    std::function<void(svc::DependencyStatus)> pending;
    std::vector<std::string> logged;
    // Until this is called pending is empty, and complete() would throw on its worker thread and
    // end the program. Tests therefore run a frame before they complete the check.
    void CheckDependenciesAsync(std::function<void(svc::DependencyStatus)> done) override { pending = done; }
    void LogEvent(const std::string& name, const svc::EventParams&) override { logged.push_back(name); }
    void SetUserProperty(const std::string&, std::string_view) override {}
    // The check completes on a worker thread, as the real one does.
    void complete(svc::DependencyStatus status) {
        // The join makes the callback finish before complete() returns, so the test gets a real
        // change of thread without a race in its own reads.
        std::thread worker([this, status] { pending(status); });
        worker.join();
    }
};

struct FakeAttribution : svc::IAttribution {
    std::string devKey, appId, initKey, callbackObject;
    void SetDeveloperKey(const std::string& k) override { devKey = k; }
    void SetAppId(const std::string& id) override { appId = id; }
    void Init(const std::string& k, const std::string& obj) override {
        initKey = k;
        callbackObject = obj;
    }
    void TrackRichEvent(const std::string&, const svc::EventParams&) override {}
};

// The fakes are held by shared pointer, so the sender and the test look at the same objects. The
// two component pointers are only borrowed; the fixture never deletes them.
struct StartUp : test::EngineFixture {
    svc::RewardedVideo adverts;
    std::shared_ptr<rewardtest::RecordingGeneral> general = std::make_shared<rewardtest::RecordingGeneral>();
    std::shared_ptr<FakeSocial> social = std::make_shared<FakeSocial>();
    std::shared_ptr<FakeStats> stats = std::make_shared<FakeStats>();
    std::shared_ptr<FakeAttribution> attribution = std::make_shared<FakeAttribution>();
    SLStatisticalManager* sender = nullptr;
    MyAppStart* start = nullptr;

    StartUp() : test::EngineFixture(uitest::withAssets(true)) {
        AdvertManager::Renew(&adverts);
        eng::Scene::BuildScope build(scene());
        // The start-up object first: the order of the creation hooks must not matter.
        start = scene().CreateObject("MyAppStart")->AddComponent<MyAppStart>();
        AdvertManager::ConnectStartUp(*start);
        start->installCrashReporter = false;
        sender = scene().CreateObject("SLStatisticalManager")->AddComponent<SLStatisticalManager>();
        sender->services = {general, stats, attribution, social};
    }
    // This body runs before the members are destroyed, so the manager is renewed without the
    // pointer to adverts while adverts still exists.
    ~StartUp() {
        AdvertManager::Renew();
        adverts.Reset();
    }
    // Keeps order and repeats, so comparing the result with kStartEvents catches an event sent
    // twice or out of order as well as a missing one.
    std::vector<std::string> startEvents() const {
        std::vector<std::string> out;
        for (auto& n : general->names())
            if (n == "open_this_game" || n == "enter_Loadingpage" || n == "enter_firstpage") out.push_back(n);
        return out;
    }
};

const std::vector<std::string> kStartEvents = {"open_this_game", "enter_Loadingpage", "enter_firstpage"};

TEST(MyAppStart, InitialisesEveryServiceWithTheSettingsFromTheFile) {
    uitest::LogCapture log;
    StartUp f;
    f.frames(1);
    EXPECT_EQ(f.social->inits, 1);
    EXPECT_EQ(f.social->locale, "en_US");
    EXPECT_EQ(f.social->appId, "000000000000000");
    EXPECT_EQ(f.general->appKey, "000000000000000000000000");
    EXPECT_EQ(f.general->channel, "test");
    EXPECT_EQ(f.general->starts, 1);
    EXPECT_FALSE(f.general->logEnabled);
    // A filled callback means the dependency check was asked for; nothing has answered it yet.
    EXPECT_TRUE(f.stats->pending);
    EXPECT_EQ(f.attribution->devKey, "placeholderDevKey000000");
    EXPECT_EQ(f.attribution->initKey, "placeholderDevKey000000");
    EXPECT_EQ(f.attribution->appId, "org.wrenchworks.game");
    EXPECT_EQ(f.attribution->callbackObject, "MyAppStart");
    EXPECT_EQ(MyAppStart::appKey, "a0a0a0a0");
    // The advert manager listens to the service now: an availability change reaches its listeners.
    int heard = 0;
    AdvertManager::Instance()->OnAdLoaded.add([&] { ++heard; });
    f.adverts.onAvailabilityChanged(true);
    EXPECT_EQ(heard, 1);
    // No key or id reaches the log.
    for (const std::string& line : log.lines())
        for (const char* secret :
             {"000000000000000", "a0a0a0a0", "placeholderDevKey", "00000000-placeholder"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST(MyAppStart, StartEventsGoOutOnceBothCompletionsArrivedInEitherOrder) {
    // Each pass builds a fresh fixture, so flags and recorded events from one order cannot help
    // the other.
    for (bool socialFirst : {true, false}) {
        SCOPED_TRACE(socialFirst ? "social first" : "check first");
        StartUp f;
        f.frames(2);
        if (socialFirst)
            f.social->complete();
        else
            f.stats->complete(svc::DependencyStatus::Available);
        // Several frames with only one completion in: the silence shows that start-up waits for
        // the other one, not merely for a frame to pass.
        f.frames(3);
        EXPECT_TRUE(f.startEvents().empty());
        if (socialFirst)
            f.stats->complete(svc::DependencyStatus::Available);
        else
            f.social->complete();
        f.frames(1);
        EXPECT_EQ(f.startEvents(), kStartEvents);
        EXPECT_TRUE(f.sender->isStatsServiceAvailable);
        EXPECT_TRUE(f.sender->isSocialServiceAvailable);
        EXPECT_EQ(f.social->activations, 1);
        EXPECT_EQ(f.stats->logged, kStartEvents);  // the second service is on by then
        // Both ready flags are down again once the events are out, so one further completion does
        // not make up a pair.
        EXPECT_FALSE(f.start->isSocialReady);
        EXPECT_FALSE(f.start->isStatsReady);
        // A later social completion (after a resume re-ran it) sends nothing again.
        f.social->complete();
        f.frames(3);
        EXPECT_EQ(f.startEvents(), kStartEvents);
    }
}

// Headless runs take the check's result at a fixed frame, whether it came early or is still on its way.
TEST(MyAppStart, AtAFixedFrameTheCheckIsTakenHoweverLongItTakes) {
    // With 0 the answer is in before the loop starts. With 40 it comes from a sleeping thread, and
    // if the frames run faster than that, the expected 6 is met only when frame 6 waits for it.
    for (int delayMs : {0, 40}) {
        SCOPED_TRACE(delayMs);
        StartUp f;
        f.start->applyCheckAtFrame = 6;
        f.social->complete();
        f.frames(1);
        std::thread late;
        if (delayMs == 0)
            f.stats->complete(svc::DependencyStatus::Available);
        else
            late = std::thread([&f, delayMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                f.stats->pending(svc::DependencyStatus::Available);
            });
        // Stays at -1 until a frame shows the start events, then holds that frame's number. The
        // limit of ten frames ends the loop with -1 if they never come.
        int64_t sentAt = -1;
        for (int i = 0; i < 10 && sentAt < 0; ++i) {
            f.frames(1);
            if (!f.startEvents().empty()) sentAt = f.engine.time().frameCount;
        }
        // The thread uses the fixture by reference, so it must end before the fixture goes.
        // Destroying a joinable thread would also terminate the program.
        if (late.joinable()) late.join();
        EXPECT_EQ(sentAt, 6);
        EXPECT_EQ(f.startEvents(), kStartEvents);
        EXPECT_TRUE(f.sender->isStatsServiceAvailable);
    }
}

// Failure counts as an answer: the events still reach the general service, while the second one
// gets none and the status name is logged once.
TEST(MyAppStart, AFailedDependencyCheckStillLetsTheStartEventsOutAndKeepsTheSecondServiceOff) {
    uitest::LogCapture log;
    StartUp f;
    f.frames(1);
    f.social->complete();
    f.stats->complete(svc::DependencyStatus::UnavailableMissing);
    f.frames(1);
    EXPECT_EQ(f.startEvents(), kStartEvents);
    EXPECT_FALSE(f.sender->isStatsServiceAvailable);
    EXPECT_TRUE(f.stats->logged.empty());
    EXPECT_EQ(log.count(std::string(svc::DependencyStatusName(svc::DependencyStatus::UnavailableMissing))),
              1);
}

TEST(MyAppStart, AResumeActivatesAnInitialisedSdkAndRetriesOneThatIsNot) {
    StartUp f;
    f.frames(1);
    // True is the pause and the later false is the resume. The first resume finds the SDK
    // uninitialised, so inits goes from 1 to 2; completing gives activation 1, and the second
    // resume adds activation 2 and no init.
    f.platform.next.pauseChanged = true;
    f.frames(1);
    f.platform.next.pauseChanged = false;
    f.frames(1);
    EXPECT_EQ(f.social->inits, 2);  // not initialised yet: initialised again
    EXPECT_EQ(f.social->activations, 0);
    f.social->complete();
    EXPECT_EQ(f.social->activations, 1);
    f.platform.next.pauseChanged = true;  // a resume follows a pause: the engine ignores repeats
    f.frames(1);
    f.platform.next.pauseChanged = false;
    f.frames(1);
    EXPECT_EQ(f.social->inits, 2);
    EXPECT_EQ(f.social->activations, 2);
}

TEST(ServiceSettings, ReadsTheSectionsAndRefusesOtherShapesWithoutQuotingValues) {
    auto s = ParseServiceSettings(R"({"adverts":{"appKey":"k1"},"analytics":{"channel":"abcd"}})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->appKey, "k1");
    EXPECT_EQ(s->analyticsChannel, "abcd");
    // A section that is absent leaves its fields empty and does not fail the parse.
    EXPECT_EQ(s->SocialAppId, "");
    std::string error;
    EXPECT_FALSE(ParseServiceSettings("[1,2]", &error));
    // A number in place of the string is refused, not converted, and the message must not repeat
    // its digits.
    EXPECT_FALSE(ParseServiceSettings(R"({"social":{"appId":12345}})", &error));
    EXPECT_EQ(error.find("12345"), std::string::npos);
    EXPECT_FALSE(ParseServiceSettings("{\"social\":", &error));
}

TEST(FrameRateManager, SetsSixtyFramesAndMeasuresTheRate) {
    EXPECT_EQ(FrameRateManager::FormatLabel(60.0f), "FPS: 60.00");
    EXPECT_EQ(FrameRateManager::FormatLabel(1234.5f), "FPS: 1,234.50");
    EXPECT_EQ(FrameRateManager::FormatLabel(1234567.0f), "FPS: 1,234,567.00");
    test::EngineFixture f;
    // Set away from 60 first, so the 60 read below is not just the fixture's own setting.
    f.engine.time().targetFrameRate = 30;
    auto* fps = f.scene().CreateObject("FPS")->AddComponent<FrameRateManager>();
    EXPECT_EQ(f.engine.app().targetFrameRate(), 60);
    f.frames(2);
    EXPECT_EQ(fps->label, "FPS: 60.00");
    FrameRateManager::SetOverlayShown(true);
    f.frames(1);  // drawn with a renderer that has no text: nothing to show, nothing breaks
    // The overlay switch belongs to the class, not to this fixture's component, so it is put back
    // for later tests in the same process.
    FrameRateManager::SetOverlayShown(false);
    EXPECT_FALSE(FrameRateManager::overlayShown());
}

// Runs `crash` in a child that installed the reporter; the child must end by that signal and leave a report.
void expectReport(int sig, const std::function<void()>& crash, const char* reason) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart. Two cases below share SIGABRT and so this path,
    // which is why the directory is cleared before use and removed after.
    fs::path dir =
        fs::temp_directory_path() / ("ww-crash-" + std::to_string(::getpid()) + "-" + std::to_string(sig));
    std::error_code ec;
    fs::remove_all(dir, ec);  // a report left by an earlier process with the same id is not this one's
    fs::create_directories(dir);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        svc::CrashReporter::Init("id-not-in-the-report", dir.string());
        svc::CrashReporter::EnableUncaughtExceptionHandler();
        // If the crash returns, the child leaves with status 0 without running the rest of the
        // tests, and the parent's WIFSIGNALED check fails.
        crash();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The reporter must let the signal kill the process after writing; a handler that simply
    // exited would fail here.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
    std::ifstream in(dir / svc::CrashReporter::kReportFile);
    std::stringstream text;
    // A missing report leaves the text empty, so the searches below fail and say so.
    text << in.rdbuf();
    EXPECT_NE(text.str().find(reason), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("signal: " + std::to_string(sig)), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("id-not-in-the-report"), std::string::npos);
    fs::remove_all(dir);
}

TEST(CrashReporter, FatalSignalsAndUncaughtExceptionsLeaveAReportAndEndTheProgramAsTheyWould) {
    expectReport(
        SIGSEGV, [] { ::raise(SIGSEGV); }, "SIGSEGV");
    expectReport(
        SIGABRT, [] { std::abort(); }, "SIGABRT");
    expectReport(
        SIGFPE, [] { ::raise(SIGFPE); }, "SIGFPE");
    expectReport(
        SIGBUS, [] { ::raise(SIGBUS); }, "SIGBUS");
    // Thrown on a thread of its own, where nothing (not even the test framework) catches it.
    expectReport(
        SIGABRT,
        [] {
            // The uncaught exception leads to std::terminate and abort, hence SIGABRT as in the
            // plain abort case; only the reason text tells the two apart.
            std::thread t([] { throw std::runtime_error("nobody catches this"); });
            t.join();
        },
        "uncaught exception");
}

}  // namespace
