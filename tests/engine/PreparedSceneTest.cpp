// A scene built aside while another runs (the main scene behind the splash): nothing of it wakes before
// the switch, the switch uses what was built, and a scene thrown away unused runs none of its hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "tests/engine/TestPlatform.h"
#include "tests/support/LogGuard.h"

namespace {

using Log = std::vector<std::string>;

struct Hooks : eng::Component {
    Log* log = nullptr;
    void note(const char* hook) { log->push_back(gameObject().scene().name() + " " + hook); }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override { note("Update"); }
    void OnDestroy() override { note("OnDestroy"); }
};

struct Scenes : ::testing::Test {
    Log log;
    int builds = 0;
    std::unique_ptr<test::EngineFixture> f = std::make_unique<test::EngineFixture>();

    void SetUp() override {
        for (const char* name : {"Splash", "Main", "Other"})
            f->engine.RegisterScene(name, [this, name](eng::Scene& s) {
                if (std::string(name) == "Main") ++builds;
                s.CreateObject("hooks")->AddComponent<Hooks>()->log = &log;
            });
        f->engine.LoadSceneNow("Splash");
        f->frames(1);
        log.clear();
    }
    bool saw(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
    size_t at(const std::string& entry) const {
        return size_t(std::find(log.begin(), log.end(), entry) - log.begin());
    }
};

TEST_F(Scenes, APreparedSceneWakesOnlyAtTheSwitchAfterTheOldSceneIsGone) {
    ASSERT_TRUE(f->engine.PrepareScene("Main"));
    EXPECT_TRUE(f->engine.PrepareScene("Main"));  // already built: not built again
    EXPECT_EQ(builds, 1);
    ASSERT_NE(f->engine.preparedScene(), nullptr);
    EXPECT_EQ(f->engine.preparedScene()->name(), "Main");
    f->frames(3);
    EXPECT_EQ(f->engine.scene().name(), "Splash");
    EXPECT_EQ(log, Log(3, "Splash Update"));  // nothing of Main ran

    f->engine.LoadScene("Main");
    f->frames(2);
    EXPECT_EQ(builds, 1);  // the switch took the prepared scene
    EXPECT_EQ(f->engine.preparedScene(), nullptr);
    EXPECT_EQ(f->engine.scene().name(), "Main");
    ASSERT_TRUE(saw("Splash OnDestroy"));
    ASSERT_TRUE(saw("Main Awake"));
    EXPECT_LT(at("Splash OnDestroy"), at("Main Awake"));
    EXPECT_LT(at("Main Awake"), at("Main OnEnable"));
    EXPECT_LT(at("Main OnEnable"), at("Main Start"));
    EXPECT_TRUE(saw("Main Update"));
}

TEST_F(Scenes, APreparedSceneNotSwitchedToRunsNoneOfItsHooks) {
    ASSERT_TRUE(f->engine.PrepareScene("Main"));
    f->engine.LoadScene("Other");  // another scene after all
    f->frames(1);
    EXPECT_EQ(f->engine.scene().name(), "Other");
    EXPECT_EQ(f->engine.preparedScene(), nullptr);
    for (const auto& entry : log) EXPECT_EQ(entry.rfind("Main", 0), std::string::npos) << entry;

    // Built again when it is asked for later, and thrown away unwoken with the engine.
    ASSERT_TRUE(f->engine.PrepareScene("Main"));
    EXPECT_EQ(builds, 2);
    log.clear();
    f.reset();
    EXPECT_EQ(log, Log{"Other OnDestroy"});
}

TEST_F(Scenes, PreparingAnUnknownSceneFails) {
    testlog::ExpectError("no scene named \"Nowhere\"");
    EXPECT_FALSE(f->engine.PrepareScene("Nowhere"));
    EXPECT_EQ(f->engine.preparedScene(), nullptr);
}

}  // namespace
