#include "app/Scenes.h"

#include <string>

#include "core/GameManager.h"
#include "core/ResourceManager.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "analytics/SLStatisticalManager.h"
#include "audio/SoundsManger.h"
#include "tables/SLLevelManager.h"
#include "ui/MessageUI.h"
#include "ui/Notice.h"
#include "screens/MainInterface.h"
#include "ui/UIManager.h"

namespace app {

namespace {

using eng::Color;
using eng::GameObject;
using eng::RectTransform;
using eng::Vec3;

// Turns its object slowly, so a still screenshot still shows the world is alive.
struct Turntable : eng::Component {
    float degreesPerSecond = 30;
    void Update() override {
        Vec3 e = transform().localEulerAngles();
        e.y += degreesPerSecond * engine().time().deltaTime;
        transform().setLocalEulerAngles(e);
    }
};

void buildWorld(eng::Scene& s) {
    GameObject* cam = s.CreateObject("Main Camera");
    cam->tag = eng::Camera::kMainTag;
    cam->transform().setLocalPosition({0, 24, -22});
    cam->transform().setLocalEulerAngles({48, 0, 0});
    cam->AddComponent<eng::Camera>()->fieldOfView = 50;

    GameObject* floor = s.CreateObject("Floor");
    auto* ground = floor->AddComponent<eng::QuadRenderer>();
    ground->size = {26, 30};
    ground->tint = Color::rgb(0x8d969b);
    ground->sortOrder = -100;
    ground->tessellation = 6;

    // Eight service bays in two rows, each a base with a machine on it.
    const Color machineColors[] = {Color::rgb(0xe4572e), Color::rgb(0x29335c), Color::rgb(0xf3a712),
                                   Color::rgb(0x669bbc), Color::rgb(0x4c956c), Color::rgb(0xa8201a),
                                   Color::rgb(0x7b2cbf), Color::rgb(0x2a9d8f)};
    for (int i = 0; i < 8; ++i) {
        float x = -9.0f + float(i % 4) * 6.0f;
        float z = i < 4 ? 4.0f : -4.0f;
        GameObject* bay = s.CreateObject("Bay" + std::to_string(i), floor);
        bay->transform().setLocalPosition({x, 0.05f, z});
        auto* pad = bay->AddComponent<eng::BoxRenderer>();
        pad->size = {4.5f, 0.1f, 5.5f};
        pad->color = Color::rgb(0xd9d9d9);
        GameObject* machine = s.CreateObject("Machine", bay);
        machine->transform().setLocalPosition({-1.6f, 1.0f, 0});
        auto* box = machine->AddComponent<eng::BoxRenderer>();
        box->size = {1.0f, 2.0f, 2.6f};
        box->color = machineColors[i];
    }
    GameObject* car = s.CreateObject("DemoCar", floor);
    car->transform().setLocalPosition({0, 0.6f, 0});
    car->AddComponent<Turntable>();
    auto* body = car->AddComponent<eng::BoxRenderer>();
    body->size = {1.8f, 0.8f, 3.6f};
    body->color = Color::rgb(0xf4d35e);
    GameObject* cabin = s.CreateObject("Cabin", car);
    cabin->transform().setLocalPosition({0, 0.7f, -0.2f});
    auto* roof = cabin->AddComponent<eng::BoxRenderer>();
    roof->size = {1.5f, 0.6f, 1.8f};
    roof->color = Color::rgb(0x9ad1d4);
}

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
}

void buildMainScene(eng::Scene& s) {
    buildServices(s);
    buildWorld(s);
    BuildMainInterface(s);
}

}  // namespace

void RegisterScenes(eng::Engine& engine, const Options&) {
    RegisterMessageTemplates(engine.resources());
    UIManager::playClickSound = [] {
        if (auto* sounds = SoundsManger::Instance()) sounds->PlaySound(AudioSourceType::Clicked_Sound, false);
    };
    engine.RegisterScene("SLMainScene", buildMainScene);
}

}  // namespace app
