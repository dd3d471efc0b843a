#include "floor/LaunchScene.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace {

// The splash's sky and road go on beside the 9:16 art on a wide window, in pieces laid end to end: each
// piece is drawn only while some of it is in the window, so a 9:16 window draws none.
constexpr float kSidePieceWidth = 760;  // four of the art's lane dashes
constexpr int kSidePiecesEachSide = 3;  // up to a window about four times as wide as high
// The right-hand pieces start this far inside the art (hidden behind it), which keeps the dashes' pitch
// across the art's right edge.
constexpr float kRightPieceStart = 570;

class SplashSides : public eng::Component {
  public:
    std::vector<eng::Ref<eng::GameObject>> left, right;  // nearest the art first

    void Update() override {
        // How far the window reaches past the art on each side, in reference pixels.
        const float side = -engine().ui().ScreenToCanvas({0, 0}).x;
        for (size_t k = 0; k < left.size(); ++k)
            if (eng::GameObject* p = left[k].get()) show(*p, side > kSidePieceWidth * float(k) + 1);
        for (size_t k = 0; k < right.size(); ++k)
            if (eng::GameObject* p = right[k].get())
                show(*p, side > std::max(0.0f, kRightPieceStart + kSidePieceWidth * float(k) - 720) + 1);
    }

  private:
    static void show(eng::GameObject& piece, bool on) {
        if (piece.activeSelf() != on) piece.SetActive(on);
    }
};

}  // namespace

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
    // Only above the art and the pieces beside it, which are opaque: a window-sized rectangle under them
    // cost a whole pass over the window's pixels on the first frame (in a 9:16 window the strip is empty).
    auto& skyRect = eng::RectTransform::Of(*sky);
    skyRect.CoverWindow();
    skyRect.setOffsetMin({-eng::kWindowReach, eng::kReferenceHeight});
    sky->AddComponent<eng::Image>()->color = eng::Color::rgb(kLaunchSkyTop);

    auto* sides = canvas->AddComponent<SplashSides>();
    for (int k = 0; k < kSidePiecesEachSide; ++k)
        for (bool onLeft : {true, false}) {
            eng::GameObject* piece = scene.CreateObject(onLeft ? "sideLeft" : "sideRight", canvas);
            auto& r = eng::RectTransform::Of(*piece);
            r.anchorMin = r.anchorMax = {0, 0};
            r.pivot = {0, 0};
            r.anchoredPosition = {
                onLeft ? -kSidePieceWidth * float(k + 1) : kRightPieceStart + kSidePieceWidth * float(k), 0};
            r.sizeDelta = {kSidePieceWidth, eng::kReferenceHeight};
            auto* image = piece->AddComponent<eng::Image>();
            image->sprite = kLaunchSidePath;
            image->rasterAtDrawnSize = true;
            piece->SetActive(false);
            (onLeft ? sides->left : sides->right).push_back(piece);
        }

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
