#include "app/Scenes.h"

#include "analytics/FrameRateManager.h"
#include "analytics/MyAppStart.h"
#include "analytics/SLStatisticalManager.h"
#include "audio/SoundsManger.h"
#include "core/GameManager.h"
#include "core/ResourceManager.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "floor/CarTemplates.h"
#include "floor/FloorBuilder.h"
#include "floor/LaunchScene.h"
#include "floor/SLMainScenesControl.h"
#include "rewards/AdvertManager.h"
#include "rewards/DailyRewards.h"
#include "rewards/OfferWindows.h"
#include "rewards/PraiseOffer.h"
#include "rewards/RewardWindows.h"
#include "screens/FacilityWindow.h"
#include "screens/MainInterface.h"
#include "services/RewardedVideo.h"
#include "tables/SLLevelManager.h"
#include "tutorial/GuideBuilder.h"
#include "ui/MessageTemplates.h"
#include "ui/Notice.h"
#include "ui/UIManager.h"

namespace app {

namespace {

using eng::GameObject;
using eng::RectTransform;

// The singletons every screen and the floor lean on, in the order their creation hooks need.
void buildServices(eng::Scene& s) {
    s.CreateObject("ResourceManager")->AddComponent<ResourceManager>();
    auto* game = s.CreateObject("GameManager")->AddComponent<GameManager>();
    auto* tables = s.CreateObject("LevelManager")->AddComponent<SLLevelManager>();
    game->LevelManager = tables;
    s.CreateObject("SoundsManger")->AddComponent<SoundsManger>();
    s.CreateObject("SLStatisticalManager")->AddComponent<SLStatisticalManager>();

    // Windows live under their own canvas; notices draw above every window.
    GameObject* uiCanvas = s.CreateObject("UICanvas");
    uiCanvas->AddComponent<eng::Canvas>();
    RectTransform::Of(*uiCanvas);
    auto* windows = uiCanvas->AddComponent<UIManager>();
    windows->noticeSrc = CreateNoticeLayer(*uiCanvas);
    game->showNotice = [](const std::string& text) {
        if (auto* ui = UIManager::Instance()) ui->ShowNotice(text);
    };
}

// The outside services: adverts (driven in this scene), start-up of the rest, the frame rate; and the scene's
// own controller with the offline income.
void buildStartUp(eng::Scene& s, svc::AdMode ads, bool headless) {
    AdvertManager::SetUp(*s.CreateObject("Adverts"), ads);
    auto* startUp = s.CreateObject("MyAppStart")->AddComponent<MyAppStart>();
    // One seed, one script, one set of analytics files: headless runs take the check's result at a fixed
    // frame.
    if (headless) startUp->applyCheckAtFrame = MyAppStart::kHeadlessCheckFrame;
    AdvertManager::ConnectStartUp(*startUp);
    s.CreateObject("FrameRateManager")->AddComponent<FrameRateManager>();
    s.CreateObject("SLMainScenesControl")->AddComponent<SLMainScenesControl>();
    s.CreateObject("PraiseOffer")->AddComponent<PraiseOffer>();
}

void buildMainScene(eng::Scene& s, svc::AdMode ads, bool headless) {
    buildServices(s);
    buildStartUp(s, ads, headless);
    BuildServiceFloor(s, nullptr);
    BuildMainInterface(s);
    BuildGuide(s);
}

}  // namespace

void RegisterScenes(eng::Engine& engine, const Options& options) {
    RegisterMessageTemplates(engine.resources());
    RegisterRewardWindowTemplates(engine.resources());
    RegisterOfferWindowTemplates(engine.resources());
    RegisterFacilityWindowTemplates(engine.resources());
    RegisterDailyRewardTemplates(engine.resources());
    RegisterCarTemplates(engine.resources());
    UIManager::playClickSound = [] {
        if (auto* sounds = SoundsManger::Instance()) sounds->PlaySound(AudioSourceType::Clicked_Sound, false);
    };
    FrameRateManager::SetOverlayShown(options.fps);
    const svc::AdMode ads = svc::ParseAdMode(options.ads).value_or(svc::AdMode::always);
    const bool headless = options.headless;
    engine.RegisterScene("SLMainScene", [ads, headless](eng::Scene& s) { buildMainScene(s, ads, headless); });
    engine.RegisterScene(kLaunchScene, BuildLaunchScene);
}

}  // namespace app
