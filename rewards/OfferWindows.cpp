// The templates of the three advert offers: double buff, lucky bag and free diamonds.
#include "rewards/OfferWindows.h"

#include <string>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "rewards/AdditionAlertScript.h"
#include "rewards/FetchFreeDiamond.h"
#include "rewards/LuckyBagAlertScript.h"
#include "ui/Feedback.h"
#include "ui/TemplateKit.h"
#include "ui/UIType.h"

namespace {

using eng::Color;
using eng::GameObject;
using eng::RectTransform;
using eng::Vec2;
using uikit::child;
using uikit::closeButton;
using uikit::label;
using uikit::onClick;
using uikit::picture;
using uikit::shade;
using uikit::slicedImage;
using uikit::slicedPicture;

constexpr const char* kPanelSprite = "Images/images/901";
// This path and the next are the ones LeavelUpAlert holds as kReadySprite and kNotReadySprite,
// spelled again here, so artwork moved to another path has to be changed in both places.
constexpr const char* kReadySprite = "Images/images/67";
constexpr const char* kWaitingSprite = "Images/images/69";
constexpr const char* kVideoSprite = "Images/images/931";
constexpr const char* kDiamondsPicture = "Images/images/702";
constexpr const char* kLuckyBagPicture = "Images/images/703";

const Color kTitleInk = Color::rgb(0x6b3e12);
const Color kHintInk = Color::rgb(0x8a6a48);

// Returns the text still empty: the lucky bag and free diamonds builders write a fixed heading
// into it, while the AdditionAlert builder stores a reference in its window instead.
eng::Text& title(GameObject& panel, float y) {
    eng::Text& t = label(*child(panel, "Title", {0, y}, {460, 80}), "", 52, kTitleInk);
    t.outline = Color::rgb(0xffffff, 0.6f);
    return t;
}

// The watch button over its orange ready pill; `caption` (with the video icon) is drawn on the button.
struct WatchButton {
    eng::Button* button;
    GameObject* caption;
};
WatchButton watchButton(GameObject& panel, Vec2 pos, const std::string& caption, bool countDownText) {
    // Pill and button share one position and size; if they differed, an edge of the orange pill
    // would show beside the grey one while waiting.
    slicedPicture(*child(panel, "sureButtonBg", pos, {400, 112}), kReadySprite, 27);
    GameObject* sure = child(panel, "sureButton", pos, {400, 112});
    auto& image = slicedImage(*sure, kWaitingSprite, 27);
    auto* button = &uikit::button(*sure, image);
    // The image's colour tells ready from waiting, so the button's own tinting is switched off to
    // leave that colour alone.
    button->colorTint = false;
    sure->AddComponent<RefusedTap>();  // pressed while grey (no advert, or counting down)
    // A count-down caption comes first: it is the button's first child text.
    if (countDownText) {
        eng::Text& t = label(*child(*sure, "CountDown", {0, 4}, {360, 90}), "", 46, {1, 1, 1, 1});
        t.shadow = Color{0, 0, 0, 0.3f};
    }
    // Icon and label share one parent so both can be shown or hidden with a single switch. The
    // CountDown text stays outside the group and is not affected by it.
    GameObject* group = child(*sure, "Caption", {0, 0}, {400, 112});
    picture(*child(*group, "VideoIcon", {-130, 4}, {72, 72}), kVideoSprite);
    eng::Text& t = label(*child(*group, "Label", {40, 4}, {280, 90}), caption, 44, {1, 1, 1, 1});
    t.shadow = Color{0, 0, 0, 0.3f};
    return {button, group};
}

// Title and Detail start empty and centerImage with one fixed picture; the window gets references
// to all three, so what they show on an opening is up to AdditionAlertScript.
void buildAdditionAlert(GameObject& root) {
    RectTransform::Of(root).FillParent();
    auto* window = root.AddComponent<AdditionAlertScript>();
    shade(root);
    GameObject* panel = child(root, "Panel", {0, 40}, {600, 720});
    window->panel = &RectTransform::Of(*panel);
    slicedImage(*panel, kPanelSprite, 32);
    window->Title = &title(*panel, 280);
    window->centerImage = &picture(*child(*panel, "centerImage", {0, 80}, {280, 280}), "Images/images/26");
    eng::Text& detail = label(*child(*panel, "Detail", {0, -112}, {520, 90}), "", 30, kHintInk);
    window->Detail = &detail;
    WatchButton sure = watchButton(*panel, {0, -230}, "Watch", false);
    window->sureButton = sure.button;
    // Measured from the panel's middle: a 600 by 720 panel has its corner at {300, 360}, so the
    // button's centre sits 38 in from the side and 48 down from the top. Resizing the panel means
    // moving it.
    window->closeButton = closeButton(*panel, {262, 312});
    onClick(sure.button, window, &AdditionAlertScript::SureButtonEvent);
    onClick(window->closeButton.get(), window, &AdditionAlertScript::closeButtonEvent);
}

// Heading, picture and detail are fixed here, so the window receives no reference to them, only
// the panel it slides and its two buttons.
void buildLuckyBagAlert(GameObject& root) {
    RectTransform::Of(root).FillParent();
    auto* window = root.AddComponent<LuckyBagAlertScript>();
    shade(root);
    GameObject* panel = child(root, "Panel", {0, 40}, {600, 720});
    window->panel = &RectTransform::Of(*panel);
    slicedImage(*panel, kPanelSprite, 32);
    title(*panel, 280).text = "Lucky Bag";
    picture(*child(*panel, "centerImage", {0, 80}, {280, 280}), kLuckyBagPicture);
    label(*child(*panel, "Detail", {0, -112}, {520, 90}), "Watch a short video to open the lucky bag", 30,
          kHintInk);
    WatchButton sure = watchButton(*panel, {0, -230}, "Open", false);
    window->sureButton = sure.button;
    window->closeButton = closeButton(*panel, {262, 312});
    onClick(sure.button, window, &LuckyBagAlertScript::RollingButtonEvent);
    onClick(window->closeButton.get(), window, &LuckyBagAlertScript::closeButtonEvent);
}

void buildFreeDiaAlert(GameObject& root) {
    RectTransform::Of(root).FillParent();
    auto* window = root.AddComponent<FetchFreeDiamond>();
    shade(root);
    // A sheet that rises from the bottom edge: it rests at 0 and waits its own height below.
    constexpr float kHeight = 760;
    GameObject* panel = child(root, "DetailView", {0.5f, 0}, {0, 0}, {680, kHeight}, {0.5f, 0});
    RectTransform& rect = RectTransform::Of(*panel);
    window->panel = &rect;
    window->DetailView = &rect;
    window->offscreenDrop = kHeight;
    slicedImage(*panel, kPanelSprite, 32);
    // The sheet is placed by its bottom edge; Body has the same size and puts the origin for the
    // contents back in the middle, with the edges 380 above and below.
    GameObject* body = child(*panel, "Body", {0, 0}, {680, kHeight});
    title(*body, 300).text = "Free Diamonds";
    picture(*child(*body, "centerImage", {0, 110}, {300, 250}), kDiamondsPicture);
    label(*child(*body, "Detail", {0, -70}, {560, 90}),
          "Watch a short video for 20 to 100 diamonds, once every 8 hours", 30, kHintInk);
    WatchButton sure = watchButton(*body, {0, -200}, "Claim", true);
    window->sureButton = sure.button;
    window->readyCaption = sure.caption;
    window->closeButton = closeButton(*body, {292, 332});
    onClick(sure.button, window, &FetchFreeDiamond::sureButtonEvent);
    onClick(window->closeButton.get(), window, &FetchFreeDiamond::CloseButtonEvent);
}

// Path and name both come from the one kind, so a template cannot be filed under one window's path
// with another's name. The builder is passed on as a pointer and not called here.
void registerOne(eng::Resources& resources, UIType kind, void (*build)(GameObject&)) {
    resources.RegisterTemplate(UITemplatePath(kind), eng::Template{UITypeName(kind), build});
}

}  // namespace

void ShowWatchButtonReady(eng::Button* button, bool ready) {
    if (!button) return;
    // Both switches are written on each call, so a window can call this from Update without
    // remembering the last state.
    button->setEnabled(ready);
    button->interactable = ready;
    // Alpha 0 lets the orange pill through, while kOfferButtonGrey has alpha 1 and covers it. A
    // button without an Image still has its press state set.
    if (auto* image = button->gameObject().GetComponent<eng::Image>())
        image->color = ready ? eng::Color{1, 1, 1, 0} : kOfferButtonGrey;
}

void RegisterOfferWindowTemplates(eng::Resources& resources) {
    registerOne(resources, UIType::AdditionAlert, buildAdditionAlert);
    registerOne(resources, UIType::LuckyBagAlert, buildLuckyBagAlert);
    registerOne(resources, UIType::FreeDiaAlert, buildFreeDiaAlert);
}
