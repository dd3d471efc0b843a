/*
 * Builds the floor's bonus canvas and keeps the badge of a running buff up to date.
 * BuildFloorBonuses creates the objects from the canvas down and links them as it goes: the timer
 * is given the bottle and the icon, and the badge is given the timer. After that the two buttons
 * pass their clicks to the script on their own object, while the badge compares the game manager's
 * buff state with what it shows and asks the timer for the seconds left. The badge only reads that
 * state; it never starts or ends a buff.
 */
#include "floor/FloorBonuses.h"

#include <cmath>

#include "core/GameManager.h"
#include "engine/BezierPath.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "floor/AddtionsScript.h"
#include "floor/DoubleIncomeScript.h"
#include "floor/FlyingDringksScript.h"
#include "ui/TemplateKit.h"

namespace {

using eng::Color;
using eng::GameObject;
using eng::RectTransform;
using uikit::child;

constexpr const char* kBottleSprite = "Images/images/701";
constexpr const char* kPillSprite = "Images/images/304";

// The offer icon breathes while it shows, so it is seen between purchases.
struct Breathe : eng::Component {
    // Kept so that OnDisable can stop exactly this tween; with a loop count of -1 it has no end of
    // its own.
    eng::TweenHandle tween;
    void OnEnable() override {
        transform().setLocalScale({1, 1, 1});
        tween = engine()
                    .tweens()
                    .Scale(eng::Ref<GameObject>(&gameObject()), {1.12f, 1.12f, 1}, 0.5f)
                    .SetEase(eng::Ease::InOutSine)
                    .SetLoops(-1, eng::LoopType::Yoyo);
    }
    // The stop can fall anywhere between scale 1 and 1.12, so the scale is put back to 1 and no
    // half-grown icon is left behind.
    void OnDisable() override {
        engine().tweens().Kill(tween);
        tween = {};
        transform().setLocalScale({1, 1, 1});
    }
};

}  // namespace

// Rounds up, so 00:00 appears only when no time is left: 89.4 gives 90 and "01:30", 0.2 gives
// "00:01". Zero and negative input give "00:00".
std::string DoubleIncomeBadge::CountDownText(float secondsLeft) {
    const int whole = secondsLeft > 0 ? static_cast<int>(std::ceil(secondsLeft)) : 0;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", whole / 60, whole % 60);
    return buf;
}

// Runs from the canvas object and not from the view, so hiding the view does not switch off the
// component that has to show it again.
void DoubleIncomeBadge::Update() {
    GameManager* game = GameManager::_instance;
    GameObject* v = view.get();
    if (!v) return;
    // Both the flag and a kind other than none are needed; without a game manager no buff counts
    // as running.
    const bool running = game && game->isStartDoubleIncome && game->incomeType != DoubleIncomeType::none;
    if (v->activeSelf() != running) v->SetActive(running);
    if (!running) {
        // A whole second is never -1, so the next buff writes its text on the first pass even if
        // it starts at the number shown last.
        shownSeconds_ = -1;
        return;
    }
    // A kind without a picture yields an empty name; the badge then keeps the picture it has.
    const std::string_view sprite = AddtionIconSprite(game->incomeType);
    if (auto* i = icon.get(); i && !sprite.empty() && i->sprite != sprite) i->sprite = std::string(sprite);
    // The guide times its own buff: then only the picture shows.
    const bool timed = !game->isGuilding;
    if (auto* label = time.get())
        if (GameObject* pill = label->gameObject().parent(); pill && pill->activeSelf() != timed)
            pill->SetActive(timed);
    // Forgets the number here too, so the count-down is written afresh once the guide is over.
    if (!timed) {
        shownSeconds_ = -1;
        return;
    }
    const DoubleIncomeScript* t = timer.get();
    // Without a timer the badge shows the full 90 s instead of 00:00.
    const float left = t ? t->buffSecondsLeft() : DoubleIncomeScript::kBuffSeconds;
    // The text changes once a second; it is only rebuilt then.
    const int whole = left > 0 ? static_cast<int>(std::ceil(left)) : 0;
    if (whole == shownSeconds_) return;
    shownSeconds_ = whole;
    if (auto* label = time.get()) label->text = CountDownText(left);
}

DoubleIncomeScript* BuildFloorBonuses(GameObject& parent, const FloorFlightData& flight,
                                      eng::Camera* camera) {
    eng::Scene& s = parent.scene();

    // The flight path lives in the world, over the floor.
    eng::BezierPath* path = nullptr;
    // A flight without anchors makes no path object; the bottle is still built, with a null
    // flightPath.
    if (!flight.anchors.empty()) {
        path = s.CreateObject(bonusnames::kPath, &parent)->AddComponent<eng::BezierPath>();
        path->SetPoints(flight.anchors, flight.closed);
    }

    GameObject* canvasObj = s.CreateObject(bonusnames::kCanvas, &parent);
    canvasObj->AddComponent<eng::Canvas>()->sortingOrder = kBonusSortingOrder;
    RectTransform& canvasRect = RectTransform::Of(*canvasObj);
    canvasRect.FillParent();
    auto* timer = canvasObj->AddComponent<DoubleIncomeScript>();

    // The bottle: a button drawn where the camera sees its point of the path.
    GameObject* bottle = child(*canvasObj, bonusnames::kBottle, {0.5f, 0.5f}, {0, 0}, {136, 68});
    auto* bottleImage = bottle->AddComponent<eng::Image>();
    bottleImage->sprite = kBottleSprite;
    bottleImage->preserveAspect = true;
    auto* bottleButton = bottle->AddComponent<eng::Button>();
    bottleButton->targetGraphic = bottleImage;
    auto* flying = bottle->AddComponent<FlyingDringksScript>();
    flying->flightPath = path;
    flying->endOfPathInstruction = flight.end;
    flying->speed = flight.speed;
    flying->MainCamera = camera;
    flying->rootUI = &canvasRect;
    // The listener holds a Ref and tests it on each click, so a click does nothing once the Ref
    // yields null.
    bottleButton->AddListener([f = eng::Ref<FlyingDringksScript>(flying)] {
        if (auto* me = f.get()) me->DringksButtonEvent();
    });
    timer->Flying = bottle;

    // The offer icon, on the left under the settings drawer.
    GameObject* icon = child(*canvasObj, bonusnames::kIcon, {0, 1}, {84, -450}, {120, 120});
    auto* iconImage = icon->AddComponent<eng::Image>();
    iconImage->sprite = std::string(AddtionIconSprite(DoubleIncomeType::coin));
    iconImage->preserveAspect = true;
    auto* iconButton = icon->AddComponent<eng::Button>();
    iconButton->targetGraphic = iconImage;
    icon->AddComponent<Breathe>();
    auto* offer = icon->AddComponent<AddtionsScript>();
    offer->Addtion = iconButton;
    offer->IconImage = iconImage;
    iconButton->AddListener([o = eng::Ref<AddtionsScript>(offer)] {
        if (auto* me = o.get()) me->AddtiogButtonEvent();
    });
    timer->addtion = icon;

    // The running buff's badge, where the icon was.
    auto* badge = canvasObj->AddComponent<DoubleIncomeBadge>();
    GameObject* view = child(*canvasObj, bonusnames::kBadge, {0, 1}, {84, -460}, {128, 156});
    GameObject* badgeIcon = child(*view, "icon", {0.5f, 1}, {0, 0}, {112, 112}, {0.5f, 1});
    auto* badgeImage = badgeIcon->AddComponent<eng::Image>();
    // Only a starting picture: Update swaps it for the one of the running kind before the view is
    // seen in use.
    badgeImage->sprite = std::string(AddtionIconSprite(DoubleIncomeType::coin));
    badgeImage->preserveAspect = true;
    badgeImage->raycastTarget = false;
    GameObject* pill = child(*view, "pill", {0.5f, 0}, {0, 0}, {124, 46}, {0.5f, 0});
    auto* pillImage = pill->AddComponent<eng::Image>();
    pillImage->sprite = kPillSprite;
    pillImage->type = eng::ImageType::Sliced;
    for (float& b : pillImage->border) b = 22;
    pillImage->raycastTarget = false;
    GameObject* timeObj = s.CreateObject("time", pill);
    RectTransform::Of(*timeObj).FillParent();
    auto* timeText = timeObj->AddComponent<eng::Text>();
    timeText->text = DoubleIncomeBadge::CountDownText(DoubleIncomeScript::kBuffSeconds);
    timeText->fontSize = 30;
    timeText->alignment = eng::TextAnchor::MiddleCenter;
    timeText->wrap = false;
    timeText->color = Color::rgb(0xffffff);
    timeText->outline = Color{0.1f, 0.13f, 0.22f, 0.9f};
    // These links are what Update works with; while view is unset it returns at once.
    badge->timer = timer;
    badge->view = view;
    badge->icon = badgeImage;
    badge->time = timeText;
    // Hidden until Update finds a running buff.
    view->SetActive(false);
    return timer;
}
