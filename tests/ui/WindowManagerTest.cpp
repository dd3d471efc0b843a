/*
 * Tests the window manager from the first request for a window to its reopening. ShowUI starts
 * loading a template, the finished copy gets OnOpen with the latest user data, and from then on
 * the same object is hidden and shown again. The test window records these calls, and the fixture
 * counts builds and click sounds, so an extra load, opening or click handler shows up as a wrong
 * number. Further tests cover unknown kinds, broken templates, draw order, the grey look and the
 * game's local clock.
 */
#include <gtest/gtest.h>

#include <any>
#include <vector>

#include "core/GameManager.h"
#include "engine/ui/Graphic.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/UIBase.h"
#include "ui/UIManager.h"

namespace {

using eng::GameObject;

// A window that writes down how it is opened and closed.
struct TestWindow : UIBase {
    std::vector<int> opened;  // user data of every OnOpen (-1 when not an int)
    std::vector<UIType> kinds;
    int closed = 0;
    void OnOpen(UIType _type, std::any userData) override {
        // The base runs first, so its own opening work is done before the call is recorded.
        UIBase::OnOpen(_type, userData);
        kinds.push_back(_type);
        // The pointer form of any_cast gives null on another type instead of throwing, so a window
        // opened with {} records -1.
        auto* v = std::any_cast<int>(&userData);
        opened.push_back(v ? *v : -1);
    }
    void OnClose() override { ++closed; }
};

struct Windows : uitest::Scene {
    int builds = 0;
    int sounds = 0;
    explicit Windows(bool assets = true) : uitest::Scene(assets) {
        // The hook is static and captures this fixture, so the destructor has to clear it before
        // the object is gone.
        UIManager::playClickSound = [this] { ++sounds; };
        for (UIType t : {UIType::LeavelUpAlert, UIType::MessageUI}) registerWindow(t);
    }
    ~Windows() { UIManager::playClickSound = nullptr; }

    // A full-screen window with a shown button "ok" and a hidden button "later".
    void registerWindow(UIType t) {
        engine.resources().RegisterTemplate(UITemplatePath(t),
                                            eng::Template{UITypeName(t), [this](GameObject& root) {
                                                              // Runs once for each copy made of the template, so
                                                              // builds tells a reused window from one made again.
                                                              ++builds;
                                                              root.AddComponent<eng::Image>();
                                                              root.AddComponent<TestWindow>();
                                                              auto& s = root.scene();
                                                              for (const char* name : {"ok", "later"}) {
                                                                  GameObject* b = s.CreateObject(name, &root);
                                                                  // Both buttons cover the whole window, so a pointer
                                                                  // at any point of it meets "ok", and "later" too
                                                                  // once that is shown.
                                                                  eng::RectTransform::Of(*b).FillParent();
                                                                  b->AddComponent<eng::Image>();
                                                                  b->AddComponent<eng::Button>();
                                                              }
                                                              // Hidden while the template is built, and so already
                                                              // hidden when the window is first opened.
                                                              root.Find("later")->SetActive(false);
                                                          }});
    }
    UICache& cache(UIType t) { return *manager->GetUI(t); }
    // Gives null when the cached window is not a TestWindow, so tests wait for isLoaded() before
    // they use it.
    TestWindow* window(UIType t) { return dynamic_cast<TestWindow*>(cache(t).UI()); }
    size_t windowCount() { return scene().FindComponents<TestWindow>().size(); }
};

TEST(UIManager, EveryKindHasItsCacheAndPath) {
    Windows f;
    ASSERT_EQ(f.manager->mUIDic.size(), 14u);
    for (int i = 0; i < kUITypeCount; ++i) {
        UICache* c = f.manager->GetUI(static_cast<UIType>(i));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->mType, static_cast<UIType>(i));
        // The cache holds just the folder; the full path with the window's name comes from
        // UITemplatePath.
        EXPECT_EQ(c->mUIPath, "Prefabs/UI/");
        EXPECT_FALSE(c->loaded || c->isActive || c->isLoaded());
    }
    EXPECT_EQ(UITemplatePath(UIType::LeavelUpAlert), "Prefabs/UI/LeavelUpAlert");
    EXPECT_EQ(UITemplatePath(UIType::highPraiseAlert), "Prefabs/UI/highPraiseAlert");
    // Kinds run from 0 to 13, so 14 is the first value without a cache and must give null rather
    // than a new entry.
    EXPECT_EQ(f.manager->GetUI(static_cast<UIType>(14)), nullptr);
    EXPECT_EQ(f.manager->uiroot, f.canvas->GetComponent<eng::RectTransform>());
}

TEST(UIManager, CacheGoesFromNeverOpenedThroughLoadingToOpenAndClosedWithOneWindowObject) {
    Windows f;
    UICache& c = f.cache(UIType::LeavelUpAlert);

    // Two requests before the template arrives: one load, one opening, with the later user data.
    f.manager->ShowUI(UIType::LeavelUpAlert, 1);
    f.manager->ShowUI(UIType::LeavelUpAlert, 2);
    // The field loaded turns true with the request, while isLoaded() waits for the window object.
    // Between the two, the kind counts as active although nothing can be seen yet.
    EXPECT_TRUE(c.loaded);
    EXPECT_TRUE(c.IsActive());
    EXPECT_FALSE(c.isLoaded());
    EXPECT_EQ(std::any_cast<int>(c.mUSerdata), 2);
    ASSERT_TRUE(f.until([&] { return c.isLoaded(); }));
    TestWindow* w = f.window(UIType::LeavelUpAlert);
    // A single entry holding 2: the second request replaced the user data of the first and did not
    // queue another opening.
    EXPECT_EQ(w->opened, std::vector<int>{2});
    EXPECT_EQ(w->kinds, std::vector<UIType>{UIType::LeavelUpAlert});
    EXPECT_EQ(w->mType, UIType::LeavelUpAlert);
    EXPECT_TRUE(w->gameObject().activeInHierarchy());
    EXPECT_EQ(w->gameObject().parent(), f.canvas);
    // Gives a second copy or a delayed opening time to appear before the count is checked again.
    f.frames(5);
    EXPECT_EQ(w->opened.size(), 1u);

    // Opening again while open: OnOpen again, same object.
    f.manager->ShowUI(UIType::LeavelUpAlert, 3);
    EXPECT_EQ(w->opened, (std::vector<int>{2, 3}));

    f.manager->CloseUI(UIType::LeavelUpAlert);
    EXPECT_EQ(w->closed, 1);
    EXPECT_FALSE(c.IsActive());
    EXPECT_TRUE(c.isLoaded());  // stays loaded while closed
    EXPECT_FALSE(w->gameObject().activeSelf());

    // The window closes itself through its base; reopening reuses the object.
    f.manager->ShowUI(UIType::LeavelUpAlert, 4);
    EXPECT_TRUE(w->gameObject().activeSelf());
    // Closing through the window must have the same effect as CloseUI, including exactly one
    // OnClose, which brings the count to 2.
    w->Close();
    EXPECT_EQ(w->closed, 2);
    f.manager->ShowUI(UIType::LeavelUpAlert, 5);
    f.frames(3);
    EXPECT_EQ(w->opened, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(f.window(UIType::LeavelUpAlert), w);
    EXPECT_EQ(f.windowCount(), 1u);
    // Five ShowUI calls and two closings later, the template has still been built only once.
    EXPECT_EQ(f.builds, 1);
}

TEST(UIManager, ClosingWhatDoesNotExistLogsAndChangesNothing) {
    Windows f;
    uitest::LogCapture log;

    f.manager->CloseUI(UIType::LeavelUpAlert);  // never opened
    // There is no window to close yet, so the call only logs, and the cache does not start loading
    // because of it.
    EXPECT_EQ(log.count("uibase data missing !!!"), 1);
    EXPECT_FALSE(f.cache(UIType::LeavelUpAlert).loaded);

    // Closing while loading: the window still opens when its copy arrives.
    f.manager->ShowUI(UIType::LeavelUpAlert, 7);
    f.manager->CloseUI(UIType::LeavelUpAlert);
    EXPECT_EQ(log.count("uibase data missing !!!"), 2);
    // The close finds no window during loading, so it does not cancel the request: the kind stays
    // active and opens with user data 7.
    EXPECT_TRUE(f.cache(UIType::LeavelUpAlert).IsActive());
    ASSERT_TRUE(f.until([&] { return f.cache(UIType::LeavelUpAlert).isLoaded(); }));
    EXPECT_EQ(f.window(UIType::LeavelUpAlert)->opened, std::vector<int>{7});
    EXPECT_TRUE(f.window(UIType::LeavelUpAlert)->gameObject().activeInHierarchy());

    // 42 lies outside the known kinds. Both calls must log and return instead of using a cache
    // that is not there.
    f.manager->ShowUI(static_cast<UIType>(42), 1);
    EXPECT_EQ(log.count("ui show exception!!!"), 1);
    f.manager->CloseUI(static_cast<UIType>(42));
    EXPECT_EQ(log.count("close ui:42false !!!"), 1);
}

TEST(UIManager, TemplateWithoutWindowComponentLeavesTheKindLoadingForGood) {
    Windows f;
    uitest::LogCapture log;
    int broken = 0;
    f.engine.resources().RegisterTemplate("Prefabs/UI/AdBox",
                                          eng::Template{"Broken", [&](GameObject&) { ++broken; }});
    f.manager->ShowUI(UIType::AdBox, {});
    f.frames(6);
    EXPECT_EQ(log.count("ui:Brokendid not find uibase script!"), 1);
    UICache& c = f.cache(UIType::AdBox);
    EXPECT_TRUE(c.loaded && c.IsActive());
    EXPECT_FALSE(c.isLoaded());
    EXPECT_EQ(f.scene().Find("UICanvas/Broken"), nullptr);  // the useless copy does not stay on screen
    // The field loaded is still true from the first attempt, so this request counts as one already
    // under way and builds nothing.
    f.manager->ShowUI(UIType::AdBox, {});
    f.frames(6);
    EXPECT_EQ(broken, 1);  // no second request
}

TEST(UIManager, OneClickSoundPerClickOnButtonsShownAtTheFirstOpening) {
    Windows f;
    f.manager->ShowUI(UIType::LeavelUpAlert, 0);
    ASSERT_TRUE(f.until([&] { return f.cache(UIType::LeavelUpAlert).isLoaded(); }));
    GameObject* root = &f.window(UIType::LeavelUpAlert)->gameObject();
    auto* ok = root->Find("ok")->GetComponent<eng::Button>();
    auto* later = root->Find("later")->GetComponent<eng::Button>();

    // Through the real pointer path.
    ASSERT_TRUE(f.engine.ui().TapObject(root->Find("ok")));
    f.frames(3);
    EXPECT_EQ(f.sounds, 1);

    // If the click sound were attached at each opening, these three rounds would leave four
    // handlers on "ok", and the press below would raise the count to 5 instead of 2.
    for (int i = 0; i < 3; ++i) {
        f.manager->CloseUI(UIType::LeavelUpAlert);
        f.manager->ShowUI(UIType::LeavelUpAlert, 0);
    }
    ok->Press();
    EXPECT_EQ(f.sounds, 2);

    // Hidden at the first opening: silent for good.
    root->Find("later")->SetActive(true);
    // Sounds are attached once, to the buttons shown at that time; isAddOnClick records that it is
    // done, so showing "later" afterwards does not give it one.
    later->Press();
    EXPECT_EQ(f.sounds, 2);
    EXPECT_TRUE(f.window(UIType::LeavelUpAlert)->isAddOnClick);
}

TEST(UIManager, WindowsFillTheRootAndDrawByKind) {
    Windows f;
    // Opened in the reverse of the expected draw order, so that the order of creation cannot
    // produce the right result by chance.
    f.manager->ShowUI(UIType::MessageUI, {});
    f.manager->ShowUI(UIType::LeavelUpAlert, {});
    ASSERT_TRUE(f.until(
        [&] { return f.cache(UIType::MessageUI).isLoaded() && f.cache(UIType::LeavelUpAlert).isLoaded(); }));
    GameObject* message = &f.window(UIType::MessageUI)->gameObject();
    GameObject* levelUp = &f.window(UIType::LeavelUpAlert)->gameObject();

    for (GameObject* w : {message, levelUp}) {
        auto* rt = w->GetComponent<eng::RectTransform>();
        EXPECT_EQ(rt->anchorMin, (eng::Vec2{0, 0}));
        EXPECT_EQ(rt->anchorMax, (eng::Vec2{1, 1}));
        EXPECT_EQ(rt->offsetMin(), (eng::Vec2{0, 0}));
        EXPECT_EQ(rt->offsetMax(), (eng::Vec2{0, 0}));
        // Without this flag a nested canvas ignores its own sortingOrder and is drawn with its
        // parent.
        EXPECT_TRUE(w->GetComponent<eng::Canvas>()->overrideSorting);
    }
    EXPECT_EQ(message->GetComponent<eng::Canvas>()->sortingOrder, 201300);
    EXPECT_EQ(levelUp->GetComponent<eng::Canvas>()->sortingOrder, 200300);

    // The message window was made first, yet it is on top.
    eng::Vec2 centre = f.at({360, 640});
    GameObject* top = f.engine.ui().RaycastTop(centre);
    ASSERT_NE(top, nullptr);
    // The ray may end on the window's own image or on the "ok" button that fills it; either proves
    // that the message window is in front.
    EXPECT_TRUE(top == message || top->parent() == message);
    EXPECT_TRUE(f.manager->IsPointerOverUI(centre));

    f.manager->CloseUI(UIType::MessageUI);
    f.manager->CloseUI(UIType::LeavelUpAlert);
    // Closed windows stay loaded, so this also shows that inactive ones no longer catch the
    // pointer.
    EXPECT_FALSE(f.manager->IsPointerOverUI(centre));  // nothing but the bare canvas there
}

TEST(UIManager, GreyLookComesFromTheGreyMaterial) {
    {
        Windows f;
        ASSERT_NE(f.manager->UIDefaultGrey, nullptr);
        GameObject* o = f.scene().CreateObject("img", f.canvas);
        auto* img = o->AddComponent<eng::Image>();
        img->sprite = "Images/images/901";
        // An unusual colour, so that a grey effect made by overwriting the colour or sprite would
        // be noticed after switching back.
        img->color = {0.5f, 0.25f, 1, 1};
        f.manager->FadeImage(img);
        EXPECT_TRUE(img->grey);
        f.manager->ColourImage(img);
        EXPECT_FALSE(img->grey);
        EXPECT_EQ(img->sprite, "Images/images/901");
        EXPECT_EQ(img->color.g, 0.25f);
    }
    {
        Windows f(false);  // no packaged material: the normal look stays
        EXPECT_EQ(f.manager->UIDefaultGrey, nullptr);
        GameObject* o = f.scene().CreateObject("img", f.canvas);
        auto* img = o->AddComponent<eng::Image>();
        // With no grey material loaded, the call must leave the image as it is.
        f.manager->FadeImage(img);
        EXPECT_FALSE(img->grey);
    }
}

TEST(UIManager, IsTodayReadsTheGameLocalClock) {
    // 2024-03-05 07:08:09 local, as local epoch seconds.
    GameManager::SetManualLocalTime(1709622489);
    LocalDateTime now = UIManager::LocalNow();
    EXPECT_EQ(now, (LocalDateTime{2024, 3, 5, 7, 8, 9}));
    // Hours after the set time, yet the same date: only year, month and day are compared.
    EXPECT_TRUE(UIManager::IsToday("2024:3:5:23:59:59"));
    EXPECT_TRUE(UIManager::IsToday(LocalDateTime{2024, 3, 5, 0, 0, 0}));
    EXPECT_FALSE(UIManager::IsToday("2024:2:5:7:8:9"));
    EXPECT_FALSE(UIManager::IsToday("2023:3:5:7:8:9"));
    // Text that cannot be read as a date counts as not today rather than as an error.
    EXPECT_FALSE(UIManager::IsToday("not a date"));
    // The manual time is static, so it is set back to 0 to keep this date out of the tests that
    // follow.
    GameManager::SetManualLocalTime(0);
}

}  // namespace
