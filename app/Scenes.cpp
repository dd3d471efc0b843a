#include "app/Scenes.h"

#include <string>

#include "core/GameManager.h"
#include "core/ResourceManager.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "analytics/SLStatisticalManager.h"
#include "audio/SoundsManger.h"
#include "tables/SLLevelManager.h"
#include "ui/MessageUI.h"
#include "ui/Notice.h"
#include "ui/UIManager.h"
#include "ui/Formatting.h"

namespace app {

namespace {

using eng::Color;
using eng::GameObject;
using eng::RectTransform;
using eng::Vec2;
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

// The station's interim front desk: shows the money and slides a panel in and out on a tap.
struct FrontDesk : eng::Component {
    eng::Ref<eng::Text> moneyText;
    eng::Ref<eng::Text> tapText;
    eng::Ref<GameObject> panel;
    int taps = 0;
    bool panelShown = false;

    void Update() override {
        if (auto* t = moneyText.get(); t && GameManager::_instance)
            t->text = "Coins " + GameManager::HumanReadableFilesize(GameManager::_instance->currentMoney);
    }
    void OnTap() {
        ++taps;
        if (auto* t = tapText.get()) t->text = "Taps: " + std::to_string(taps);
        auto* p = panel.get();
        if (!p) return;
        auto* rt = p->GetComponent<RectTransform>();
        panelShown = !panelShown;
        Vec2 to{panelShown ? 0.0f : 720.0f, rt->anchoredPosition.y};
        eng::Ref<RectTransform> target(rt);
        engine()
            .tweens()
            .To(
                eng::Ref<GameObject>(p),
                [target] { return target ? target->anchoredPosition : Vec2{}; },
                [target](Vec2 v) {
                    if (target) target->anchoredPosition = v;
                },
                to, 0.5f)
            .SetEase(panelShown ? eng::Ease::InOutBack : eng::Ease::InOutQuint);
    }
};

GameObject* uiObject(eng::Scene& s, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject* o = s.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

eng::Text* label(eng::Scene& s, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size,
                 const std::string& text, int fontSize, Color color) {
    auto* t = uiObject(s, name, parent, anchor, pos, size)->AddComponent<eng::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = eng::TextAnchor::MiddleCenter;
    return t;
}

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

void buildInterface(eng::Scene& s) {
    GameObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>()->FillParent();
    canvas->AddComponent<eng::Canvas>();
    auto* desk = canvas->AddComponent<FrontDesk>();

    GameObject* bar = uiObject(s, "TopBar", canvas, {0.5f, 1}, {0, -60}, {700, 100});
    auto* barImage = bar->AddComponent<eng::Image>();
    barImage->color = Color::rgb(0x1d3557, 0.85f);
    barImage->raycastTarget = true;
    desk->moneyText = label(s, "moneyText", bar, {0.5f, 0.5f}, {0, 0}, {660, 80}, "Coins 0", 40,
                            Color::rgb(0xffd166));

    label(s, "title", canvas, {0.5f, 1}, {0, -170}, {700, 80}, "Wrenchworks", 56, Color::rgb(0xffffff))->outline =
        Color::rgb(0x1d3557);

    GameObject* buttonObj = uiObject(s, "tapButton", canvas, {0.5f, 0}, {0, 140}, {360, 110});
    auto* buttonImage = buttonObj->AddComponent<eng::Image>();
    buttonImage->color = Color::rgb(0x43aa8b);
    auto* button = buttonObj->AddComponent<eng::Button>();
    button->targetGraphic = buttonImage;
    desk->tapText = label(s, "label", buttonObj, {0.5f, 0.5f}, {0, 0}, {340, 90}, "Tap me", 44, Color::rgb(0xffffff));
    eng::Ref<FrontDesk> deskRef(desk);
    button->AddListener([deskRef] {
        if (auto* d = deskRef.get()) d->OnTap();
    });

    GameObject* panel = uiObject(s, "Panel", canvas, {0.5f, 0.5f}, {720, 0}, {560, 300});
    auto* panelImage = panel->AddComponent<eng::Image>();
    panelImage->color = Color::rgb(0xf1faee, 0.95f);
    label(s, "panelText", panel, {0.5f, 0.5f}, {0, 0}, {520, 260}, "Welcome to the station!", 40,
          Color::rgb(0x1d3557));
    desk->panel = panel;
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
    buildInterface(s);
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
