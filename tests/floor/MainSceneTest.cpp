#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "floor/LaunchScene.h"
#include "floor/SLMainScenesControl.h"
#include "tests/engine/TestPlatform.h"
#include "tests/rewards/RewardTestRig.h"
#include "tests/support/LogGuard.h"

namespace {

// The worked example: price 10, speed 2.0 s (S = 20), no store bonus (K = 1000), ten minutes: 300.
OfflineIncomeInput example() {
    OfflineIncomeInput in;
    in.isFirstLoad = 1;
    in.managerLevel = 2;
    in.elapsedSeconds = 10 * 60;
    in.price = 10;
    in.speedTime = 2.0f;
    in.store_speed_extra_add = 0;
    in.floating_gifts_extra_price = 0;
    in.wc_speed_extra_add = 0;
    in.manager_time = 120;
    in.EquipConut = 1;
    return in;
}

TEST(OfflineIncome, Table) {
    struct Case {
        const char* what;
        void (*change)(OfflineIncomeInput&);
        std::optional<int64_t> income;
    };
    const Case cases[] = {
        {"the worked example", [](OfflineIncomeInput&) {}, 300},
        {"no manager", [](OfflineIncomeInput& in) { in.managerLevel = 1; }, std::nullopt},
        {"never saved yet", [](OfflineIncomeInput& in) { in.isFirstLoad = 0; }, std::nullopt},
        {"exactly 100 s", [](OfflineIncomeInput& in) { in.elapsedSeconds = 100; }, std::nullopt},
        // 101 s is one whole minute: 60 x 10 x 10000 / 20000 / 10.
        {"101 s", [](OfflineIncomeInput& in) { in.elapsedSeconds = 101; }, 30},
        {"a clock set back", [](OfflineIncomeInput& in) { in.elapsedSeconds = -3600; }, std::nullopt},
        {"five hours: the manager's 120 minutes",
         [](OfflineIncomeInput& in) { in.elapsedSeconds = 5 * 3600; }, 120 * 30},
        {"90.9 minutes: 90 whole minutes", [](OfflineIncomeInput& in) { in.elapsedSeconds = 5454; }, 90 * 30},
        {"just over the cap", [](OfflineIncomeInput& in) { in.elapsedSeconds = 120 * 60 + 1; }, 120 * 30},
        {"a blank speed row", [](OfflineIncomeInput& in) { in.speedTime = 0; }, std::nullopt},
        {"speed below a tenth", [](OfflineIncomeInput& in) { in.speedTime = 0.09f; }, std::nullopt},
        {"a price of nothing is still offered", [](OfflineIncomeInput& in) { in.price = 0; }, 0},
        // per car 7 x 115 / 100 = 8 (not 8.05) plus 3 drinks coins; S = 11 (1.15 in single precision is
        // 1.1499999), K = 1025; 7 minutes x 2 machines: 420 x 11 x 2 x 1025 x 10 / 11000 = 8610, / 10 = 861.
        {"three truncating divisions",
         [](OfflineIncomeInput& in) {
             in.price = 7;
             in.wc_speed_extra_add = 15;
             in.floating_gifts_extra_price = 3;
             in.EquipConut = 2;
             in.speedTime = 1.15f;
             in.store_speed_extra_add = 2.5f;
             in.elapsedSeconds = 7 * 60 + 30;
         },
         861},
        // The shop at 10 % (K = 1100) raises the worked example by a tenth: 600 x 10 x 1100 x 10 / 20000
        // / 10.
        {"the shop raises it", [](OfflineIncomeInput& in) { in.store_speed_extra_add = 10; }, 330},
        {"a store bonus that would divide by zero",
         [](OfflineIncomeInput& in) { in.store_speed_extra_add = -100; }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OfflineIncomeInput in = example();
        c.change(in);
        std::optional<BigInt> got = OfflineIncome(in);
        ASSERT_EQ(got.has_value(), c.income.has_value());
        if (got) {
            EXPECT_EQ(got->toString(), std::to_string(*c.income));
        }
    }
    // Big amounts stay exact.
    OfflineIncomeInput big = example();
    big.price = *BigInt::parse("123456789012345678901234567890");
    EXPECT_EQ(OfflineIncome(big)->toString(),
              "3703703670370370367037037036700");  // 30 coins per coin of price
}

// The game state and the main scene's controller, stepped frame by frame.
struct BuffScene : test::EngineFixture {
    GameManager* game = nullptr;
    SLMainScenesControl* control = nullptr;
    int told = 0;
    BuffScene() {
        eng::Scene::BuildScope build(scene());
        game = scene().CreateObject("GameManager")->AddComponent<GameManager>();
        control = scene().CreateObject("SLMainScenesControl")->AddComponent<SLMainScenesControl>();
    }
    void start() {
        frames(1);
        game->DoubleIncomCallBack.add([this] { ++told; });
    }
};

TEST(MainSceneBuff, ABuffEndsNinetySecondsAfterTheLastFixedStepWithoutItAndTellsTheSubscribers) {
    testlog::ExpectError("main scene: no level tables, so no offline income");
    BuffScene f;
    f.start();
    f.frames(60);
    f.game->isStartDoubleIncome = true;
    const double lastOff = f.control->Begintime;  // the last fixed step that saw no buff
    f.game->incomeType = DoubleIncomeType::coin;
    // Seen running for 89.9 s: still on.
    while (f.engine.time().time - lastOff < 89.9) f.frames(1);
    EXPECT_TRUE(f.game->isStartDoubleIncome);
    EXPECT_EQ(f.told, 0);
    while (f.game->isStartDoubleIncome && f.engine.time().time - lastOff < 91) f.frames(1);
    EXPECT_FALSE(f.game->isStartDoubleIncome);
    EXPECT_GE(f.engine.time().time - lastOff, 90.0 - 1e-4);
    EXPECT_LT(f.engine.time().time - lastOff, 90.0 + 0.04);  // the first fixed step at 90 s
    EXPECT_EQ(f.game->incomeType, DoubleIncomeType::none);
    EXPECT_EQ(f.told, 1);
    // A new buff counts afresh.
    f.frames(5);
    EXPECT_EQ(f.told, 1);
}

TEST(MainSceneBuff, WhileTheGuideRunsItsBuffIsLeftAloneAndTheCountStartsAfresh) {
    testlog::ExpectError("main scene: no level tables, so no offline income");
    BuffScene f;
    f.start();
    f.game->isStartDoubleIncome = true;
    f.game->incomeType = DoubleIncomeType::speed;
    f.game->isGuilding = true;
    f.frames(60 * 120);
    EXPECT_TRUE(f.game->isStartDoubleIncome);
    EXPECT_EQ(f.told, 0);
    // The guide is over but the buff was left running: it gets the full 90 seconds from here.
    f.game->isGuilding = false;
    f.frames(60 * 89);
    EXPECT_TRUE(f.game->isStartDoubleIncome);
    f.frames(60 * 2);
    EXPECT_FALSE(f.game->isStartDoubleIncome);
    EXPECT_EQ(f.told, 1);
}

TEST(MainSceneBuff, NoBuffNoNotice) {
    testlog::ExpectError("main scene: no level tables, so no offline income");
    BuffScene f;
    f.start();
    f.frames(60 * 100);
    EXPECT_EQ(f.told, 0);
    // Kept at the latest fixed step (a 1/60 s frame does not always hold one).
    EXPECT_NEAR(f.control->Begintime, f.engine.time().time, 0.02);
    EXPECT_GT(f.control->Begintime, 99.0f);
}

TEST(LaunchScene, SwitchesOnTheFirstFrameMoreThanTheSplashTimeInASecondOnAScreen) {
    struct Case {
        bool headless;
        int lastSplashFrame;  // in 1/64 s steps after the start: the last at or below the splash time
    } cases[] = {{true, 6}, {false, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headless ? "headless" : "window");
        test::EngineFixture f;
        f.platform.delta = 1.0 / 64.0;  // exact steps
        f.platform.isHeadless = c.headless;
        int built = 0;
        f.engine.RegisterScene("Launch", BuildLaunchScene);
        f.engine.RegisterScene(lunchImage::kMainSceneName, [&](eng::Scene&) { ++built; });
        ASSERT_TRUE(f.engine.LoadSceneNow("Launch"));
        auto* splash = f.scene().FindComponent<lunchImage>();
        ASSERT_NE(splash, nullptr);
        f.frames(1);
        const float started = splash->lunchTime;
        EXPECT_EQ(started, static_cast<float>(f.engine.time().time));
        f.frames(c.lastSplashFrame);
        EXPECT_EQ(built, 0);
        EXPECT_EQ(f.scene().name(), "Launch");
        f.frames(1);
        EXPECT_EQ(built, 1);
        EXPECT_EQ(f.scene().name(), lunchImage::kMainSceneName);
    }
}

// The art is drawn 9:16: a taller window shows it whole at that shape (not stretched), at the bottom, and
// its sky above it to the top; a wider one shows its sky and road beside it to the window's edges, drawing
// only the pieces of them that are in the window.
TEST(LaunchScene, TheSplashArtKeepsItsShapeOnEveryWindow) {
    for (eng::Vec2 output :
         {eng::Vec2{540, 960}, eng::Vec2{720, 1600}, eng::Vec2{1280, 720}, eng::Vec2{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(int(output.y)));
        test::EngineFixture f;
        f.platform.nullRenderer().output = output;
        f.engine.RegisterScene("Launch", BuildLaunchScene);
        ASSERT_TRUE(f.engine.LoadSceneNow("Launch"));
        const eng::Rect art =
            eng::RectTransform::Of(f.scene().FindComponent<lunchImage>()->gameObject()).screenRect();
        EXPECT_NEAR(art.h / art.w, 1280.0f / 720.0f, 1e-3);
        EXPECT_NEAR(art.y, 0, 1);
        eng::GameObject* skyObject = f.scene().Find("LaunchCanvas/sky");
        ASSERT_NE(skyObject, nullptr);
        const eng::Rect sky = eng::RectTransform::Of(*skyObject).screenRect();
        EXPECT_GE(sky.y + sky.h, output.y);
        EXPECT_LE(sky.x, 0);
        EXPECT_GE(sky.x + sky.w, output.x);

        f.frames(1);
        float left = art.x, right = art.x + art.w;
        int shown = 0;
        for (auto& child : f.scene().Find("LaunchCanvas")->children()) {
            if (child->name().rfind("side", 0) != 0 || !child->activeSelf()) continue;
            ++shown;
            const eng::Rect piece = eng::RectTransform::Of(*child).screenRect();
            EXPECT_NEAR(piece.y, art.y, 1);
            EXPECT_NEAR(piece.h, art.h, 1);
            EXPECT_LT(piece.x, output.x);  // some of it in the window
            EXPECT_GT(piece.x + piece.w, 0);
            left = std::min(left, piece.x);
            right = std::max(right, piece.x + piece.w);
        }
        EXPECT_LE(left, 0);
        EXPECT_GE(right, output.x);
        if (art.w >= output.x - 1) {
            EXPECT_EQ(shown, 0);
        }
    }
}

TEST(LaunchScene, TheSplashArtIsAPackagedSprite) {
    test::EngineFixture f(uitest::withAssets(true));
    auto file = f.engine.resources().FindFile(kLaunchArtPath);
    ASSERT_TRUE(file.has_value());
    EXPECT_NE(file->find(".svg"), std::string::npos);
}

// The whole path with the shipped tables: a level-2 manager, one hour away.
struct WelcomeBack : rewardtest::Rig {
    SLMainScenesControl* control = nullptr;
    explicit WelcomeBack(bool hired = true, int32_t awaySeconds = 3600)
        : rewardtest::Rig(svc::AdMode::always, [](rewardtest::Rig& r) {
              r.scene().CreateObject("SLMainScenesControl")->AddComponent<SLMainScenesControl>();
          }) {
        control = scene().FindComponent<SLMainScenesControl>();
        // Saved once before, with the manager hired, an hour ago.
        const int32_t now = 1'800'000'000;
        GameManager::SetManualLocalTime(now);
        game->isFirstLoad = 1;
        if (hired) game->setManagerLevel(2);
        game->lastQuitTime = now - awaySeconds;
    }
    ~WelcomeBack() { GameManager::SetManualLocalTime(0); }
};

TEST(MainSceneOffer, WithTheTablesInTheWelcomeBackWindowOpensWithTheIncomeAndTheOfferIsReported) {
    WelcomeBack f;
    ASSERT_TRUE(f.until([&] { return f.alertOpen(); }));
    // Level 1 rows: price 10, 5.0 s, no bonuses; the manager covers 120 minutes, the player was away 60:
    // 3600 x 10 x 10000 / (50 x 1000) / 10 = 720.
    EXPECT_EQ(f.control->ofLineIncome.toString(), "720");
    EXPECT_EQ(f.game->OriOfflineCoins.toString(), "720");
    EXPECT_TRUE(f.control->isLoadAlert);
    LeavelUpAlert* w = f.alert();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->AlertType, LeavelUpAlertType::LeavelUpAlertType_guild);
    EXPECT_EQ(w->Title->text, "Welcome Back");
    EXPECT_EQ(w->Detail->text, "+ 720");
    EXPECT_EQ(f.count("appear_OfflineRevenue"), 1);
    EXPECT_EQ(f.general->param("appear_OfflineRevenue", "OriOfflineCoins"), "720");
    EXPECT_EQ(f.general->param("appear_OfflineRevenue", "OfflineTime"), "60");
}

TEST(MainSceneOffer, WithoutAManagerNothingIsOffered) {
    WelcomeBack f(false);
    ASSERT_TRUE(f.tablesIn());
    f.frames(5);
    EXPECT_FALSE(f.alertOpen());
    EXPECT_FALSE(f.control->isLoadAlert);
    EXPECT_EQ(f.count("appear_OfflineRevenue"), 0);
}

}  // namespace
