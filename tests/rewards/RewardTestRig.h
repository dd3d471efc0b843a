#pragma once
// A main-scene stand-in for the reward windows and the main scene's offer: the resource loader, the game
// state with the level tables from the shipped assets, the window manager with the reward templates, the
// analytics sender over a recording general service, and the advert driver on a private service.
#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "analytics/SLStatisticalManager.h"
#include "core/GameManager.h"
#include "rewards/AdvertManager.h"
#include "rewards/LeavelUpAlert.h"
#include "rewards/RewardWindows.h"
#include "services/Analytics.h"
#include "services/RewardedVideo.h"
#include "tables/SLLevelManager.h"
#include "tests/ui/WindowTestSupport.h"

namespace rewardtest {

// The general analytics service, recording what it is told.
struct RecordingGeneral : svc::IGeneralAnalytics {
    struct Entry {
        std::string name;
        svc::EventParams params;
    };
    std::vector<Entry> events;

    void SetAppKey(const std::string& k) override { appKey = k; }
    void SetChannel(const std::string& c) override { channel = c; }
    void Start() override { ++starts; }
    void SetLogEnabled(bool on) override { logEnabled = on; }
    void Event(const std::string& name) override { events.push_back({name, {}}); }
    void Event(const std::string& name, const svc::EventParams& p) override { events.push_back({name, p}); }
    void EventBegin(const std::string&) override {}
    void EventEnd(const std::string&) override {}

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& e : events) out.push_back(e.name);
        return out;
    }
    std::string param(const std::string& event, const std::string& name) const {
        for (auto& e : events)
            if (e.name == event)
                for (auto& [k, v] : e.params)
                    if (k == name) return v;
        return "<none>";
    }

    std::string appKey, channel;
    int starts = 0;
    bool logEnabled = true;
};

struct Rig : uitest::Scene {
    svc::RewardedVideo adverts;
    GameManager* game = nullptr;
    SLLevelManager* tables = nullptr;
    SLStatisticalManager* stats = nullptr;
    std::shared_ptr<RecordingGeneral> general = std::make_shared<RecordingGeneral>();

    // extra: builds more of the scene before the creation hooks run (the main scene's controller, say).
    explicit Rig(svc::AdMode mode = svc::AdMode::always, const std::function<void(Rig&)>& extra = nullptr)
        : uitest::Scene(true) {
        RegisterRewardWindowTemplates(engine.resources());
        AdvertManager::Renew(&adverts);
        AdvertManager::Instance()->Init();
        eng::Scene::BuildScope build(scene());
        eng::GameObject* state = scene().CreateObject("GameManager");
        game = state->AddComponent<GameManager>();
        tables = scene().CreateObject("LevelManager")->AddComponent<SLLevelManager>();
        game->LevelManager = tables;
        stats = scene().CreateObject("SLStatisticalManager")->AddComponent<SLStatisticalManager>();
        stats->services.general = general;
        AdvertManager::SetUp(*scene().CreateObject("Adverts"), mode);
        if (extra) extra(*this);
    }
    ~Rig() {
        svc::FlushFileAnalytics(stats->Services());
        AdvertManager::Renew();
        adverts.Reset();
    }

    // The window of that kind once it exists, as its own class.
    template <class W>
    W* window(UIType kind) {
        UICache* c = manager->GetUI(kind);
        return c ? dynamic_cast<W*>(c->UI()) : nullptr;
    }
    // Loaded and open (not closed, nor only asked for while it loads).
    bool open(UIType kind) {
        UICache* c = manager->GetUI(kind);
        return c && c->isLoaded() && c->IsActive();
    }
    // Opens the window and waits until it has loaded and slid in.
    void show(UIType kind, std::any data = {}) {
        manager->ShowUI(kind, std::move(data));
        ASSERT_TRUE(until([&] { return open(kind); }));
        settle();
    }
    LeavelUpAlert* alert() { return window<LeavelUpAlert>(UIType::LeavelUpAlert); }
    bool alertOpen() { return open(UIType::LeavelUpAlert); }
    bool tablesIn() {
        return until([this] { return tables->tablesLoaded(); });
    }
    // Taps an object through the real input path (press and release on the next two frames).
    void tap(eng::GameObject* obj) {
        ASSERT_NE(obj, nullptr);
        ASSERT_TRUE(engine.ui().TapObject(obj));
        frame();
        frame();
    }
    // Frames until the slide-in is over.
    void settle() {
        for (int i = 0; i < 40; ++i) frame();
    }
    std::vector<std::string> events() const { return general->names(); }
    int count(const std::string& name) const {
        auto n = events();
        return int(std::count(n.begin(), n.end(), name));
    }
};

}  // namespace rewardtest
