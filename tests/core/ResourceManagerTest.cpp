/*
 * Follows ResourceManager's requests frame by frame up to their callbacks, and checks how the two
 * singleton bases hand out their instance. Loading is asynchronous: a test makes its requests,
 * steps the engine with frames(), and only then looks at what the callbacks recorded. The number a
 * request resolves to, not its path, decides which requests share a load, a cached result and a
 * pending state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/ResourceManager.h"
#include "core/Singleton.h"
#include "engine/Resources.h"
#include "tests/engine/TestPlatform.h"
#include "tests/support/LogGuard.h"

namespace {

struct Loader : test::EngineFixture {
    ResourceManager* rm = nullptr;
    // Goes up once for each object built from the red template; the blue one has no build
    // function.
    int builds = 0;
    Loader() {
        rm = scene().CreateObject("ResourceManager")->AddComponent<ResourceManager>();
        // The build function holds this, so a Loader must keep its address as long as its engine
        // may build from the template.
        engine.resources().RegisterTemplate("Cars/red",
                                            eng::Template{"red", [this](eng::GameObject&) { ++builds; }});
        engine.resources().RegisterTemplate("Cars/blue", eng::Template{"blue", {}});
    }
    int64_t frame() { return engine.time().frameCount; }
};

// Stores the frame of the callback beside its arguments, so order and timing can be compared after
// stepping.
struct Answer {
    int key = 0;
    eng::GameObject* obj = nullptr;
    int tag = 0;
    int64_t frame = 0;
};

TEST(ResourceManager, TwoRequestsForOneKeyShareOneLoadAndAnswerInOrderWithOwnCopies) {
    Loader f;
    std::vector<Answer> answers;
    auto cb = [&](int key, eng::GameObject* o, std::any ud) {
        // any_cast throws unless the user data is an int, so this callback only suits requests
        // that pass one.
        answers.push_back({key, o, std::any_cast<int>(ud), f.frame()});
    };
    f.rm->Load("Cars/red", ResType::sceneObject, 165, 1, cb);
    f.rm->Load("Cars/red", ResType::sceneObject, 165, 2, cb);
    EXPECT_TRUE(answers.empty());  // never inside the call
    EXPECT_TRUE(f.rm->isPending(165));
    f.frames(4);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].tag, 1);
    EXPECT_EQ(answers[1].tag, 2);
    EXPECT_EQ(answers[0].key, 165);
    EXPECT_EQ(answers[0].frame, answers[1].frame);
    EXPECT_NE(answers[0].obj, answers[1].obj);
    EXPECT_EQ(answers[0].obj->name(), "red");
    EXPECT_EQ(f.builds, 2);  // one copy each, never the template itself
    EXPECT_FALSE(f.rm->isPending(165));
    EXPECT_TRUE(f.rm->hasCachedTemplate(165));
}

TEST(ResourceManager, CachedKeyIsAnsweredOneFrameLaterAndSharedKeysGetTheFirstPath) {
    Loader f;
    std::vector<Answer> answers;
    auto cb = [&](int key, eng::GameObject* o, std::any) { answers.push_back({key, o, 0, f.frame()}); };
    f.rm->Load("Cars/red", ResType::UI, 3, {}, cb);
    f.frames(4);
    ASSERT_EQ(answers.size(), 1u);
    int64_t asked = f.frame();
    // The kind is worked into the key, so id 3 as UI becomes 2003. That key is already cached with
    // the red template, and "Cars/blue" is never looked at.
    f.rm->Load("Cars/blue", ResType::UI, 3, {}, cb);  // same key, other path
    f.frames(1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].frame, asked + 1);
    EXPECT_EQ(answers[1].key, 2003);
    EXPECT_EQ(answers[1].obj->name(), "red");
}

TEST(ResourceManager, TextIsLoadedOnceAndHandedAsTheSameText) {
    auto dir = std::filesystem::temp_directory_path() / "ww-rm-text";
    std::filesystem::create_directories(dir / "Json");
    // The unnamed stream is destroyed at the end of the statement, so the text is on disk before
    // the engine looks for it.
    std::ofstream(dir / "Json" / "sample.json") << "[1,2,3]";
    eng::EngineConfig config;
    config.assetRoots = {dir.string()};
    test::EngineFixture f(config);
    auto* rm = f.scene().CreateObject("ResourceManager")->AddComponent<ResourceManager>();
    std::vector<const std::string*> texts;
    auto cb = [&](int key, const std::string& t, std::any) {
        EXPECT_EQ(key, 300);
        EXPECT_EQ(t, "[1,2,3]");
        // Keeps the address, not a copy: the comparisons below require one stored string that
        // outlives the callbacks and stays in place.
        texts.push_back(&t);
    };
    rm->LoadFiel("Json/sample", ResType::sceneObject, 300, {}, cb);
    rm->LoadFiel("Json/sample", ResType::sceneObject, 300, {}, cb);
    f.frames(4);
    // No other.json exists in the directory, so only the cache can answer this.
    rm->LoadFiel("Json/other", ResType::sceneObject, 300, {}, cb);  // same key: answered from the cache
    f.frames(2);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(texts[0], texts[2]);
    std::filesystem::remove_all(dir);
}

TEST(ResourceManager, FailedLoadDropsItsKeySoALaterRequestLoadsAgain) {
    testlog::ExpectError("加载资源失败，请检查路径Cars/green");
    Loader f;
    int answered = 0;
    auto cb = [&](int, eng::GameObject*, std::any) { ++answered; };
    f.rm->Load("Cars/green", ResType::sceneObject, 170, {}, cb);
    // Joins the first request's pending load, so the one failure has to drop both.
    f.rm->Load("Cars/green", ResType::sceneObject, 170, {}, cb);
    f.frames(4);
    // A failed load makes no callback at all, not even one with a null object.
    EXPECT_EQ(answered, 0);
    EXPECT_FALSE(f.rm->isPending(170));
    EXPECT_FALSE(f.rm->hasCachedTemplate(170));
    // The path becomes loadable only now; an answer afterwards proves that the failure itself was
    // not remembered.
    f.engine.resources().RegisterTemplate("Cars/green", eng::Template{"green", {}});
    f.rm->Load("Cars/green", ResType::sceneObject, 170, {}, cb);
    f.frames(4);
    EXPECT_EQ(answered, 1);
}

struct Counter : SingleBehaviour<Counter> {};

TEST(Singletons, LastCreatedComponentIsTheInstanceAndADestroyedOneReadsAsEmpty) {
    test::EngineFixture f;
    auto* a = f.scene().CreateObject("a")->AddComponent<Counter>();
    EXPECT_EQ(Counter::Instance(), a);
    auto* b = f.scene().CreateObject("b")->AddComponent<Counter>();
    EXPECT_EQ(Counter::Instance(), b);
    eng::Destroy(&b->gameObject());
    f.frames(1);
    // The first component is still alive, yet it does not become the instance again.
    EXPECT_EQ(Counter::Instance(), nullptr);
}

struct Plain : Singleton<Plain> {
    int value = 0;
};

TEST(Singletons, PlainSingletonIsCreatedOnceAndAfreshAfterDepose) {
    // Sized before the threads start, so each writes its own slot without a lock and nothing is
    // reallocated.
    std::vector<Plain*> seen(8);
    std::vector<std::thread> threads;
    // i is captured by value because the loop goes on changing it while the threads run.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[size_t(i)] = Plain::instance(); });
    for (auto& t : threads) t.join();
    for (auto* p : seen) EXPECT_EQ(p, seen[0]);
    Plain::instance()->value = 7;
    Plain::Depose();
    EXPECT_NE(Plain::instance(), seen[0]);
    // The 7 stored before Depose must not carry over.
    EXPECT_EQ(Plain::instance()->value, 0);
}

}  // namespace
