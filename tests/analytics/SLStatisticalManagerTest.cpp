/*
 * Tests how game events reach the analytics services and how the default file sinks store them.
 * The first half puts four recording fakes behind an SLStatisticalManager, sends events and
 * compares the recorded calls with a table of names and parameter lists. The second half uses the
 * real file sinks and reads their JSON lines back from disk. The sinks queue their lines, so a
 * test has to flush or destroy them before it reads a file. Fixtures share the static GameManager
 * instance and the manual clock, which some tests check or put back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analytics/SLStatisticalManager.h"
#include "analytics/StatisticalType.h"
#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/Scene.h"
#include "services/Analytics.h"
#include "tests/engine/TestPlatform.h"

namespace {

namespace fs = std::filesystem;
using svc::EventParams;

// What a fake service was told, one entry per call.
struct Call {
    std::string what;  // "event", "event+params", "begin", "end", "log", "property", "rich", "app_event"
    std::string name;
    EventParams params;
    std::string value;
};

// One recorder belongs to one fake, so a test can tell which service received a call and in what
// order its calls came.
struct Recorder {
    std::vector<Call> calls;
};

struct FakeGeneral : svc::IGeneralAnalytics {
    // Not owned. The recorder is a member of the Stats fixture and must still exist whenever the
    // fake is called.
    Recorder* r;
    explicit FakeGeneral(Recorder* rec) : r(rec) {}
    // The set-up calls are accepted and not recorded, so the call counts in the tests cover events
    // alone.
    void SetAppKey(const std::string&) override {}
    void SetChannel(const std::string&) override {}
    void Start() override {}
    void SetLogEnabled(bool) override {}
    // The two Event overloads leave different marks, "event" and "event+params", which lets a test
    // see which one the sender chose.
    void Event(const std::string& name) override { r->calls.push_back({"event", name, {}, {}}); }
    void Event(const std::string& name, const EventParams& p) override {
        r->calls.push_back({"event+params", name, p, {}});
    }
    void EventBegin(const std::string& name) override { r->calls.push_back({"begin", name, {}, {}}); }
    void EventEnd(const std::string& name) override { r->calls.push_back({"end", name, {}, {}}); }
};

struct FakeStats : svc::IStatsAnalytics {
    Recorder* r;
    explicit FakeStats(Recorder* rec) : r(rec) {}
    // Never calls back, so the stats service does not become available through this fake; tests
    // set the flag themselves.
    void CheckDependenciesAsync(std::function<void(svc::DependencyStatus)>) override {}
    void LogEvent(const std::string& name, const EventParams& p) override {
        r->calls.push_back({"log", name, p, {}});
    }
    void SetUserProperty(const std::string& name, std::string_view v) override {
        r->calls.push_back({"property", name, {}, std::string(v)});
    }
};

struct FakeAttribution : svc::IAttribution {
    Recorder* r;
    explicit FakeAttribution(Recorder* rec) : r(rec) {}
    void SetDeveloperKey(const std::string&) override {}
    void SetAppId(const std::string&) override {}
    void Init(const std::string&, const std::string&) override {}
    // Recorded with its parameters even when they are empty, as attribution has a single call for
    // both kinds of event.
    void TrackRichEvent(const std::string& name, const EventParams& p) override {
        r->calls.push_back({"rich", name, p, {}});
    }
};

struct FakeSocial : svc::ISocialSdk {
    Recorder* r;
    explicit FakeSocial(Recorder* rec) : r(rec) {}
    // Completes at once on the caller's thread, and done must not be empty.
    void Init(const std::string&, const std::string&, std::function<void()> done) override { done(); }
    bool IsInitialized() const override { return true; }
    void ActivateApp() override {}
    void LogAppEvent(const std::string& name, std::optional<float> v, const EventParams& p) override {
        // Only the presence of a value is kept: "sum" when one was passed, an empty string when
        // not.
        r->calls.push_back({"app_event", name, p, v ? "sum" : ""});
    }
};

// A game state and the analytics sender with four recording services.
struct Stats : test::EngineFixture {
    // Stays null when the fixture is built with withGame set to false, so such a test must not go
    // through gm.
    GameManager* gm = nullptr;
    SLStatisticalManager* sm = nullptr;
    Recorder general, stats, attribution, social;

    // With fakes set to false the component keeps its own services, which the file sink test
    // relies on. With withGame set to false no GameManager is created.
    explicit Stats(bool fakes = true, bool withGame = true) {
        if (withGame) gm = scene().CreateObject("GameManager")->AddComponent<GameManager>();
        sm = scene().CreateObject("SLStatisticalManager")->AddComponent<SLStatisticalManager>();
        if (fakes) {
            // The fakes are put in after AddComponent, replacing whatever services the component
            // holds by then.
            sm->services.general = std::make_shared<FakeGeneral>(&general);
            sm->services.stats = std::make_shared<FakeStats>(&stats);
            sm->services.attribution = std::make_shared<FakeAttribution>(&attribution);
            sm->services.social = std::make_shared<FakeSocial>(&social);
        }
    }
    // Sets by hand the two flags that open the stats and social services. The general and
    // attribution services have no such flag here.
    void allAvailable() {
        sm->isStatsServiceAvailable = true;
        sm->isSocialServiceAvailable = true;
    }
};

// Splits the expected lists of this test program, in which names stand between single commas. It
// would keep an empty part in the middle, so "a,,b" gives three parts, but a trailing comma adds
// none.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');) out.push_back(part);
    return out;
}

// Returns the names in the order the parameters hold them, so comparing with a list also checks
// the order.
std::vector<std::string> names(const EventParams& p) {
    std::vector<std::string> out;
    for (const auto& [n, v] : p) out.push_back(n);
    return out;
}

// One expected event: its numeric enum value, the name that is sent, and its parameter names
// joined by commas.
struct Row {
    int value;
    const char* name;
    const char* params;
};

// Every event with its parameter list, as the services receive them.
const Row kRows[] = {
    {0, "open_this_game", ""},
    {1, "enter_Loadingpage", ""},
    {2, "enter_firstpage", ""},
    {3, "click_X_in_LvUp_PW", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {4, "click_AD_X3_in_LvUp_PW", ""},
    {5, "AD_not_Loading_LvUp_PW", ""},
    {6, "failed_Watch_AD_LvUp_PW", ""},
    {7, "success_Watch_AD_in_LvUp_PW", ""},
    {8, "appear_OfflineRevenue", "OriOfflineCoins,OfflineTime,CurLv,CarCoins,CarDia"},
    {9, "click_X_in_OR_PW", ""},
    {10, "click_X3_in_OR_PW", ""},
    {11, "AD_not_Loading_OR_PW", ""},
    {12, "failed_Watch_AD_OR_PW", ""},
    {13, "success_Watch_AD_in_OR_PW", ""},
    {14, "click_SignIn_icon", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {15, "click_X_in_SignIn_PW", ""},
    {16, "click_Claim_in_SignIn_PW", ""},
    {17, "click_ClaimX2_in_SignIn_PW", ""},
    {18, "AD_not_Loading_SignIn_PW", ""},
    {19, "failed_Watch_AD_SignIn_PW", ""},
    {20, "success_Watch_AD_in_SignIn_PW", ""},
    {21, "click_DoubleIncome_icon", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {22, "how_long_click_appear_DoubleIncome", ""},
    {23, "click_X_in_DoubleIncome_PW", ""},
    {24, "click_Claim_in_DoubleIncome_PW", ""},
    {25, "AD_not_Loading_in_DoubleIncome_PW", ""},
    {26, "failed_Watch_AD_in_DoubleIncome_PW", ""},
    {27, "success_Watch_AD_in_DoubleIncome_PW", ""},
    {28, "click_FloatingBottle_icon", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {29, "how_long_click_appear_FloatingBottle", ""},
    {30, "AD_not_Loading_in_FloatingBottle", ""},
    {31, "failed_Watch_AD_in_FloatingBottle", ""},
    {32, "success_Watch_AD_in_FloatingBottle_PW", ""},
    {33, "click_TurnTable_icon", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene,TodayClickNumber"},
    {34, "click_free_in_TT", ""},
    {35, "click_AD_in_TT", ""},
    {36, "AD_not_Loading_in_TT", ""},
    {37, "failed_Watch_AD_in_TT", "TodayFailedNumber"},
    {38, "success_Watch_AD_in_TT", "TodaySuccessedNumber"},
    {39, "click_Dias_icon", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {40, "click_X_in_LB_PW", ""},
    {41, "click_Claim_in_LB_PW", ""},
    {42, "AD_not_Loading_in_LB", ""},
    {43, "failed_Watch_AD_in_LB", ""},
    {44, "success_Watch_AD_in_LB_PW", ""},
    {45, "unlock_Manager", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv"},
    {46, "upgrade_Manager", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv"},
    {47, "upgrade_Car_1", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {48, "upgrade_Car_2", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {49, "upgrade_Car_3", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {50, "upgrade_Car_4", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {51, "upgrade_Car_5", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {52, "upgrade_Car_6", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {53, "upgrade_Car_7", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {54, "upgrade_Car_8", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {55, "upgrade_Queue_capacity", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {56, "upgrade_Frequency", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {57, "upgrade_Floating_gift", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {58, "upgrade_WC", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {59, "upgrade_Convenience_store", "CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"},
    {60, "open_music", "CurScene"},
    {61, "close_music", "CurScene"},
    {62, "open_vibrator", "CurScene"},
    {63, "close_vibrator", "CurScene"},
    {64, "click_Map_icon", "CurScene"},
    {65, "Switch_to_2nd_map", "CurScene"},
    {66, "Switch_to_3rd_map", "CurScene"},
    {67, "Switch_to_4th_map", "CurScene"},
    {68, "Switch_to_1st_map", "CurScene"},
};

// Sends each of the 69 events through the manager with all four services open, and compares the
// name, the parameter list and their order with the table. Values are left to the next test.
TEST(StatisticalType, EveryEventHasItsNameAndParameterList) {
    // Both sizes are checked before the loop, because kStatisticalTypes is indexed below with the
    // row's value, 0 to 68.
    ASSERT_EQ(std::size(kRows), 69u);
    ASSERT_EQ(kStatisticalTypes.size(), 69u);
    Stats f;
    f.allAvailable();
    for (const Row& row : kRows) {
        const auto type = static_cast<StatisticalType>(row.value);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StatisticalName(type), row.name);
        // The list must be ordered by enum value, since the value serves directly as the index.
        EXPECT_EQ(kStatisticalTypes[size_t(row.value)].name, row.name);
        EXPECT_EQ(EnumExtentions::Display(type), row.params);

        // Cleared for every row, so that exactly one call per service can be demanded after a
        // single AddStatistical.
        f.general.calls.clear();
        f.stats.calls.clear();
        f.attribution.calls.clear();
        f.social.calls.clear();
        f.sm->AddStatistical(type);
        const auto expected = split(row.params);
        ASSERT_EQ(f.general.calls.size(), 1u);
        // The general service gets the plain call when the list is empty and the call with
        // parameters otherwise.
        EXPECT_EQ(f.general.calls[0].what, expected.empty() ? "event" : "event+params");
        // All four must agree on name and parameters; for an event without parameters this means
        // an empty list everywhere.
        for (Recorder* r : {&f.general, &f.stats, &f.attribution, &f.social}) {
            ASSERT_EQ(r->calls.size(), 1u);
            EXPECT_EQ(r->calls[0].name, row.name);
            EXPECT_EQ(names(r->calls[0].params), expected);
        }
        EXPECT_EQ(f.social.calls[0].value, "");  // no value to sum
    }
    // 69 is the first value past the last event. Its name falls back to the number as text, while
    // the parameter list of an unknown value is empty.
    EXPECT_EQ(StatisticalName(static_cast<StatisticalType>(69)), "69");
    EXPECT_EQ(EnumExtentions::Display(static_cast<StatisticalType>(-1)), "");
}

// Gives every field a different value, so that a parameter wired to the wrong field shows up as a
// wrong number.
TEST(SLStatisticalManager, ParameterValuesComeFromTheGameStateAsText) {
    Stats f;
    f.gm->setCurrentLevel(12);
    f.gm->setSpeedLevel(3);
    f.gm->setCurrenPriceLevel(7);
    f.gm->setEquipLevel(5);
    f.gm->senceLevel = 2;
    f.gm->currentDiamond = 340;
    f.gm->currentMoney = *BigInt::parse("12345678901234567890");  // 20 digits, past 64 bits
    f.gm->TodayClickNumber = 4;
    f.sm->AddStatistical(StatisticalType::click_TurnTable_icon);
    ASSERT_EQ(f.general.calls.size(), 1u);
    const EventParams expect = {{"CarDia", "340"}, {"CarCoins", "12345678901234567890"},
                                {"CurLv", "12"},   {"SpeedLv", "3"},
                                {"PriceLv", "7"},  {"EquipLv", "5"},
                                {"CurScene", "2"}, {"TodayClickNumber", "4"}};
    EXPECT_EQ(f.general.calls[0].params, expect);
    // The attribution service must receive the same names and values as the general one, not just
    // the same event.
    EXPECT_EQ(f.attribution.calls[0].params, expect);

    f.sm->AddStatistical(StatisticalType::close_music);
    // The recorder is not cleared in this test, so the index counts the events sent so far: 0 for
    // the turntable, 1 for the music, then 2 and 3.
    EXPECT_EQ(f.general.calls[1].params, (EventParams{{"CurScene", "2"}}));
    f.sm->AddStatistical(StatisticalType::failed_Watch_AD_in_TT);
    // The test never sets this counter, so a fresh game state reports it as "0" instead of leaving
    // the parameter out.
    EXPECT_EQ(f.general.calls[2].params, (EventParams{{"TodayFailedNumber", "0"}}));
    f.gm->TodaySuccessedNumber = 9;
    f.sm->AddStatistical(StatisticalType::success_Watch_AD_in_TT);
    EXPECT_EQ(f.general.calls[3].params, (EventParams{{"TodaySuccessedNumber", "9"}}));
}

// The time away is sent in minutes without rounding to whole ones: 5430 s / 60 is 90.5, 120 s
// gives "2" with no decimal point, and 20 s gives a third with sixteen digits.
TEST(SLStatisticalManager, OfflineRevenueSendsTheIncomeAndTheMinutesAwayWithFraction) {
    struct Case {
        int64_t awaySeconds;
        const char* minutes;
    };
    for (Case c : {Case{5430, "90.5"}, Case{120, "2"}, Case{20, "0.3333333333333333"}, Case{0, "0"}}) {
        Stats f;
        // Pins the game's clock, so the difference to lastQuitTime is exactly the case's number of
        // seconds, however long the test takes.
        GameManager::SetManualLocalTime(1'700'000'000);
        f.gm->lastQuitTime = int32_t(1'700'000'000 - c.awaySeconds);
        // 23 digits, far more than 64 bits hold, so the amount has to travel as a BigInt and be
        // sent as its full text.
        f.gm->OriOfflineCoins = *BigInt::parse("98765432109876543210123");
        f.gm->currentDiamond = 7;
        f.sm->AddStatistical(StatisticalType::appear_OfflineRevenue);
        ASSERT_EQ(f.general.calls.size(), 1u);
        // The level of 1 and the coins of 0 are what a new game state holds, as the test sets
        // neither.
        const EventParams expect = {{"OriOfflineCoins", "98765432109876543210123"},
                                    {"OfflineTime", c.minutes},
                                    {"CurLv", "1"},
                                    {"CarCoins", "0"},
                                    {"CarDia", "7"}};
        EXPECT_EQ(f.general.calls[0].params, expect);
    }
    // The manual time is static and outlives the fixture, so it is put back to 0 for the tests
    // that follow.
    GameManager::SetManualLocalTime(0);
}

// Covers an event with an empty parameter list while both optional services are still closed. The
// general service gets the name alone, and attribution still gets its usual call.
TEST(SLStatisticalManager, EventWithoutParametersGoesToGeneralAloneAndToAttributionWithAnEmptyMap) {
    Stats f;
    f.sm->AddStatistical(StatisticalType::click_X_in_OR_PW);
    ASSERT_EQ(f.general.calls.size(), 1u);
    EXPECT_EQ(f.general.calls[0].what, "event");
    EXPECT_EQ(f.general.calls[0].name, "click_X_in_OR_PW");
    ASSERT_EQ(f.attribution.calls.size(), 1u);
    EXPECT_TRUE(f.attribution.calls[0].params.empty());
}

// Opens the optional services one after the other and sends the same event each time, which shows
// that the two flags work independently.
TEST(SLStatisticalManager, OptionalServicesGetEventsOnlyOnceMarkedAvailable) {
    Stats f;
    f.sm->AddStatistical(StatisticalType::upgrade_WC);
    EXPECT_TRUE(f.stats.calls.empty());
    EXPECT_TRUE(f.social.calls.empty());
    EXPECT_EQ(f.general.calls.size(), 1u);
    EXPECT_EQ(f.attribution.calls.size(), 1u);

    f.sm->isSocialServiceAvailable = true;
    f.sm->AddStatistical(StatisticalType::upgrade_WC);
    // The stats service stays silent although the social one is now open.
    EXPECT_TRUE(f.stats.calls.empty());
    // One call and not two: the event sent before the flag was set is not delivered afterwards.
    ASSERT_EQ(f.social.calls.size(), 1u);

    f.sm->isStatsServiceAvailable = true;
    f.sm->AddStatistical(StatisticalType::upgrade_WC);
    ASSERT_EQ(f.stats.calls.size(), 1u);
    EXPECT_EQ(f.stats.calls[0].what, "log");
    EXPECT_EQ(names(f.stats.calls[0].params),
              split("CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"));
    // The second and third events, both sent while the social flag was set.
    EXPECT_EQ(f.social.calls.size(), 2u);
}

// Calls CollectParams directly with made-up lists. Empty parts and unknown names are dropped, a
// blank next to a name makes it unknown, and the result follows the order of the list.
TEST(SLStatisticalManager, ParameterListsAreSplitAtEveryCommaWithoutTrimming) {
    Stats f;
    f.gm->setCurrentLevel(4);
    struct Case {
        const char* display;
        std::vector<std::string> sent;
    };
    for (const Case& c :
         {Case{"", {}}, Case{",", {}}, Case{"CurLv", {"CurLv"}}, Case{"CurLv,", {"CurLv"}},
          Case{",,CurLv,,", {"CurLv"}},
          Case{" CurLv,CurLv ,curlv,Level", {}},  // exact, case-sensitive names only
          Case{"Bogus,CurScene,CurLv", {"CurScene", "CurLv"}},
          Case{"CurLv,CurScene,CurLv", {"CurLv", "CurScene"}}}) {  // a repeat keeps its first place
        // The quoted list is added to a failure message because the cases differ mostly in commas
        // and blanks.
        EXPECT_EQ(names(SLStatisticalManager::CollectParams(c.display, f.gm)), c.sent)
            << '"' << c.display << '"';
    }
}

// The chosen event normally carries seven parameters. Without a game state to read them from, it
// is sent through the plain call, as if its list were empty.
TEST(SLStatisticalManager, WithoutAGameStateEventsStillGoOutWithoutParameters) {
    Stats f(true, false);
    // Makes sure no instance from an earlier fixture is left, which would supply parameters and
    // defeat the test.
    ASSERT_EQ(GameManager::_instance, nullptr);
    f.sm->AddStatistical(StatisticalType::upgrade_Car_3);
    ASSERT_EQ(f.general.calls.size(), 1u);
    EXPECT_EQ(f.general.calls[0].what, "event");
    EXPECT_EQ(f.general.calls[0].name, "upgrade_Car_3");
}

// Timed events go to the general service as a begin and end pair. When the stats service is open
// it gets a user property named after the event, whose value tells the start from the finish.
// Attribution receives neither.
TEST(SLStatisticalManager, TimedEventsBeginAndEnd) {
    Stats f;
    f.sm->AddEventBegin(StatisticalType::how_long_click_appear_FloatingBottle);
    f.sm->AddEventEnd(StatisticalType::how_long_click_appear_FloatingBottle);
    ASSERT_EQ(f.general.calls.size(), 2u);
    EXPECT_EQ(f.general.calls[0].what, "begin");
    EXPECT_EQ(f.general.calls[0].name, "how_long_click_appear_FloatingBottle");
    EXPECT_EQ(f.general.calls[1].what, "end");
    // Empty because the stats flag has not been set yet, not because the service ignores timed
    // events.
    EXPECT_TRUE(f.stats.calls.empty());
    EXPECT_TRUE(f.attribution.calls.empty());

    f.sm->isStatsServiceAvailable = true;
    f.sm->AddEventBegin(StatisticalType::how_long_click_appear_DoubleIncome);
    f.sm->AddEventEnd(StatisticalType::how_long_click_appear_DoubleIncome);
    // The count covers the second pair alone, as the first was sent while the service was closed.
    ASSERT_EQ(f.stats.calls.size(), 2u);
    EXPECT_EQ(f.stats.calls[0].what, "property");
    EXPECT_EQ(f.stats.calls[0].name, "how_long_click_appear_DoubleIncome");
    EXPECT_EQ(f.stats.calls[0].value, "tutorial_begin");
    EXPECT_EQ(f.stats.calls[1].value, "tutorial_complete");
    // The social flag is never set in this test, so its recorder has to stay empty.
    EXPECT_TRUE(f.social.calls.empty());
}

// --- the default file sinks ------------------------------------------------------------------------------

std::vector<nlohmann::json> readLines(const fs::path& file) {
    // A file that cannot be opened gives an empty list and no error, so callers check the size
    // before they index into it.
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        // A broken line fails the test but is still added, so the line count stays true and the
        // reading goes on.
        EXPECT_FALSE(j.is_discarded()) << line;
        out.push_back(j);
    }
    return out;
}

// Returns the raw text, so a search also covers keys, names and anything that would not parse as
// JSON.
std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the manager with its own file services and checks the four files it leaves behind: two
// ordinary events in each, plus the timed event in the general and stats files.
TEST(FileAnalytics, TheSenderWritesOneJsonLinePerEventToEachServicesFileStampedWithGameTime) {
    Stats f(false);
    f.allAvailable();
    // Lets the engine run before the first event, so the time stamp is compared with the clock of
    // a game already under way.
    f.frames(30);
    f.gm->senceLevel = 3;
    f.sm->AddStatistical(StatisticalType::close_music);
    f.sm->AddStatistical(StatisticalType::click_X_in_OR_PW);
    f.sm->AddEventBegin(StatisticalType::how_long_click_appear_DoubleIncome);
    // The lines are queued, so without this flush the files could still be incomplete when they
    // are read below.
    svc::FlushFileAnalytics(f.sm->Services());

    const fs::path dir = f.engine.app().persistentDataPath();
    auto general = readLines(dir / "analytics_general.jsonl");
    ASSERT_EQ(general.size(), 3u);
    EXPECT_EQ(general[0]["event"], "close_music");
    EXPECT_EQ(general[0]["params"], nlohmann::json({{"CurScene", "3"}}));
    EXPECT_NEAR(general[0]["t"].get<double>(), f.engine.time().time, 1e-9);
    EXPECT_EQ(general[1]["event"], "click_X_in_OR_PW");
    EXPECT_TRUE(general[1]["params"].empty());
    // An ordinary event has no "call" field. Other kinds of call, such as the begin of a timed
    // event, carry their kind there.
    EXPECT_FALSE(general[1].contains("call"));
    EXPECT_EQ(general[2]["call"], "event_begin");

    for (const char* file :
         {"analytics_attribution.jsonl", "analytics_stats.jsonl", "analytics_social.jsonl"}) {
        auto lines = readLines(dir / file);
        SCOPED_TRACE(file);
        // At least two, since the stats file also holds the line of the timed event; its exact
        // count is checked further down.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0]["event"], "close_music");
        EXPECT_EQ(lines[0]["params"]["CurScene"], "3");
        EXPECT_EQ(lines[1]["event"], "click_X_in_OR_PW");
    }
    auto stats = readLines(dir / "analytics_stats.jsonl");
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[2]["call"], "user_property");
    EXPECT_EQ(stats[2]["params"]["value"], "tutorial_begin");
}

// A scratch directory that lives as long as the test. The process id in its name keeps test
// processes running at the same time apart, and the constructor clears what an earlier run with
// the same id may have left.
struct SinkDir {
    fs::path dir = fs::temp_directory_path() / ("wwanalytics-" + std::to_string(::getpid()));
    SinkDir() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Sinks declared after the SinkDir are destroyed before it, so their last lines are written
    // while the directory still exists.
    ~SinkDir() { fs::remove_all(dir); }
};

// Passes recognisable keys and ids to every set-up call, then searches all files for them. An
// ordinary event and the activation must be found, so the search cannot succeed merely because
// nothing was written.
TEST(FileAnalytics, KeysAndIdsAreNeverWritten) {
    SinkDir d;
    {
        auto s = svc::MakeFileAnalytics(d.dir.string(), [] { return 1.5; });
        s.general->SetAppKey("0123456789abcdef01234567");
        s.general->SetChannel("Qzxv");
        s.general->Start();
        s.general->SetLogEnabled(false);
        s.attribution->SetDeveloperKey("DEVKEY-shh-42");
        s.attribution->SetAppId("org.example.secretapp");
        s.attribution->Init("DEVKEY-shh-42", "AttributionCallbacks");
        bool done = false;
        s.social->Init("SOCIAL-ID-777", "en_US", [&] { done = true; });
        // Checked right after Init, so the file-backed social service has to call back before Init
        // returns.
        EXPECT_TRUE(done);
        EXPECT_TRUE(s.social->IsInitialized());
        s.social->ActivateApp();
        s.general->Event("open_this_game");
        svc::FlushFileAnalytics(s);
    }
    // Read after the inner block, when the services have been flushed and the local copies of them
    // are gone.
    std::string all;
    for (const auto& e : fs::directory_iterator(d.dir)) all += readAll(e.path());
    EXPECT_NE(all.find("open_this_game"), std::string::npos);
    EXPECT_NE(all.find("activate_app"), std::string::npos);
    // The app id is searched by its last part alone, so writing just a piece of it would also be
    // caught.
    for (const char* secret :
         {"0123456789abcdef01234567", "Qzxv", "DEVKEY-shh-42", "secretapp", "SOCIAL-ID-777"})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
}

// The check must call back on a thread other than the caller's, for both a good and a bad status,
// and must leave a line with the status name in the stats file.
TEST(FileAnalytics, DependencyCheckCompletesOnAWorkerThread) {
    SinkDir d;
    for (auto status : {svc::DependencyStatus::Available, svc::DependencyStatus::UnavailableMissing}) {
        auto s = svc::MakeFileAnalytics(d.dir.string(), {}, {status, 0.01});
        std::atomic<bool> finished = false;
        std::atomic<bool> available = false;
        std::thread::id worker;
        s.stats->CheckDependenciesAsync([&](svc::DependencyStatus got) {
            worker = std::this_thread::get_id();
            available = got == svc::DependencyStatus::Available;
            // Set last. The main thread reads worker only after it has seen this atomic flag,
            // which makes the plain write above visible to it and keeps the captured locals alive
            // until they are no longer needed.
            finished = true;
        });
        while (!finished) std::this_thread::yield();  // the main thread polls, as start-up does each frame
        EXPECT_NE(worker, std::this_thread::get_id());
        EXPECT_EQ(available, status == svc::DependencyStatus::Available);
        svc::FlushFileAnalytics(s);
        auto lines = readLines(d.dir / "analytics_stats.jsonl");
        ASSERT_FALSE(lines.empty());
        // The last line is used because both rounds share one directory, so the file may still
        // hold the line of the first status.
        EXPECT_EQ(lines.back()["call"], "dependency_check");
        EXPECT_EQ(lines.back()["params"]["status"], std::string(svc::DependencyStatusName(status)));
    }
}

// Four threads append 500 lines each to one file. The count of 2000 shows that none is lost, and
// readLines fails on a line that another thread has cut into.
TEST(FileAnalytics, ManyLinesFromSeveralThreadsAllArriveWhole) {
    SinkDir d;
    const fs::path file = d.dir / "lines.jsonl";
    {
        svc::JsonLinesFile out(file.string());
        std::vector<std::thread> threads;
        // Each thread takes its own copy of t, since the loop changes the variable while the
        // threads are running.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&out, t] {
                for (int i = 0; i < 500; ++i)
                    out.Append(
                        svc::FormatLine("e", {{"thread", std::to_string(t)}, {"i", std::to_string(i)}}, i));
            });
        // All writers must have finished before the block ends and destroys the file object they
        // append to.
        for (auto& th : threads) th.join();
    }  // the destructor writes what is still queued
    auto lines = readLines(file);
    EXPECT_EQ(lines.size(), 2000u);
}

// An event file is capped: past the limit it moves to ".1" (replacing the older one) and a fresh file starts,
// so a long-running game keeps the newest events in at most two files.
TEST(FileAnalytics, AFullFileRotatesAndOnlyTwoAreKept) {
    SinkDir d;
    const fs::path file = d.dir / "lines.jsonl";
    const std::string line = svc::FormatLine("e", {{"pad", std::string(80, 'x')}}, 0);
    // Room for 20 lines with the one-letter name, counting the line break. The real names, "e0" to
    // "e99", are one or two characters longer, so at most 19 fit, and 100 lines need at least six
    // files. The older file is therefore replaced several times.
    const size_t limit = 20 * (line.size() + 1);
    {
        svc::JsonLinesFile out(file.string(), limit);
        for (int i = 0; i < 100; ++i) {
            out.Append(svc::FormatLine("e" + std::to_string(i), {{"pad", std::string(80, 'x')}}, 0));
            if (i % 7 == 0) out.Flush();  // batches of several lines, as a burst of events gives
        }
    }
    ASSERT_TRUE(fs::exists(file));
    ASSERT_TRUE(fs::exists(d.dir / "lines.jsonl.1"));
    // Rotation must replace ".1" and not push it on to a further number.
    EXPECT_FALSE(fs::exists(d.dir / "lines.jsonl.2"));
    EXPECT_LE(fs::file_size(file), limit);
    EXPECT_LE(fs::file_size(d.dir / "lines.jsonl.1"), limit);
    auto current = readLines(file);
    auto older = readLines(d.dir / "lines.jsonl.1");
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current.back()["event"], "e99");
    // Nothing between the two files is lost or doubled.
    ASSERT_FALSE(older.empty());
    // Cuts the leading "e" off the name to get the line number. If the older file ends with "e75",
    // the current one has to begin with "e76".
    const int lastOlder = std::stoi(older.back()["event"].get<std::string>().substr(1));
    EXPECT_EQ(current.front()["event"], "e" + std::to_string(lastOlder + 1));
}

// Covers two kinds of trouble: text that is not valid UTF-8, and a file that cannot be created.
TEST(FileAnalytics, BadTextAndAnUnwritableFileLoseNothingElse) {
    SinkDir d;
    // Each of the three strings holds a byte sequence that is invalid in UTF-8. The line must
    // still parse as JSON; how those bytes are replaced is not checked.
    const std::string line = svc::FormatLine("ev\xff", {{"p\xc3", "v\x80"}}, 2.0);
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    EXPECT_EQ(j["t"], 2.0);

    // The parent directory does not exist and the sink does not create it, so opening the file
    // fails.
    svc::JsonLinesFile out((d.dir / "missing-dir" / "x.jsonl").string());
    out.Append("{}");
    out.Append("{}");
    out.Flush();  // returns although nothing could be written
    // Each of the two appended lines is counted as dropped, so the loss can be seen by the caller.
    EXPECT_EQ(out.droppedLines(), 2u);
}

}  // namespace
