#include "floor/LaunchScene.h"

#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

void lunchImage::Start() {
    lunchTime = static_cast<float>(engine().time().time);
}

double lunchImage::splashSeconds() const {
    return engine().platform().headless() ? kSplashSeconds : kWindowSplashSeconds;
}

void lunchImage::Update() {
    if (requested_) return;
    // Strictly more than the splash time: a frame landing on it exactly still shows the splash.
    if (engine().time().time - double(lunchTime) > splashSeconds()) {
        requested_ = true;
        engine().LoadScene(kMainSceneName);
    }
}

void BuildLaunchScene(eng::Scene& scene) {
    eng::Scene::BuildScope build(scene);
    eng::GameObject* canvas = scene.CreateObject("LaunchCanvas");
    canvas->AddComponent<eng::RectTransform>()->FillParent();
    canvas->AddComponent<eng::Canvas>();

    // The art is drawn for 9:16 and keeps that shape at the bottom of a taller window, its sky's top colour
    // going on above it.
    eng::GameObject* sky = scene.CreateObject("sky", canvas);
    eng::RectTransform::Of(*sky).FillParent();
    sky->AddComponent<eng::Image>()->color = eng::Color::rgb(kLaunchSkyTop);

    eng::GameObject* art = scene.CreateObject("lunchImage", canvas);
    auto& artRect = eng::RectTransform::Of(*art);
    artRect.anchorMin = {0, 0};
    artRect.anchorMax = {1, 0};
    artRect.pivot = {0.5f, 0};
    artRect.sizeDelta = {0, eng::kReferenceHeight};
    auto* image = art->AddComponent<eng::Image>();
    image->sprite = kLaunchArtPath;
    image->rasterAtDrawnSize = true;  // drawn over the whole window: made at the window's size
    image->color = eng::Color::rgb(0xffffff);
    art->AddComponent<lunchImage>();

    eng::GameObject* title = scene.CreateObject("Title", canvas);
    auto& rt = eng::RectTransform::Of(*title);
    rt.anchorMin = rt.anchorMax = {0.5f, 1.0f};
    rt.anchoredPosition = {0, -140};  // above the wrench on the garage roof
    rt.sizeDelta = {680, 140};
    auto* text = title->AddComponent<eng::Text>();
    text->text = "Wrenchworks";
    text->fontSize = 96;
    text->alignment = eng::TextAnchor::MiddleCenter;
    text->color = eng::Color::rgb(0xffd166);
    text->outline = eng::Color::rgb(0x1d3557);
    text->effectDistance = 4;
}
