// The templates of the reward windows.
#include "rewards/RewardWindows.h"

#include <string>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "rewards/HighPraiseTemplate.h"
#include "rewards/LeavelUpAlert.h"
#include "ui/Feedback.h"
#include "ui/TemplateKit.h"
#include "ui/UIType.h"

namespace {

using eng::GameObject;
using eng::RectTransform;
using uikit::button;
using uikit::child;
using uikit::label;
using uikit::onClick;
using uikit::picture;
using uikit::slicedImage;

constexpr const char* kPanelSprite = "Images/images/901";
constexpr const char* kCoinSprite = "Images/images/301";
constexpr const char* kVideoSprite = "Images/images/931";

// Title, Detail and Hint are built empty because the occasion and the amount come only with an
// opening; the window keeps references to fill them.
void buildLeavelUpAlert(GameObject& root) {
    RectTransform::Of(root).FillParent();
    auto* window = root.AddComponent<LeavelUpAlert>();
    uikit::shade(root);

    GameObject* panel = child(root, "Panel", {0, 40}, {600, 660});
    // SlidingWindow moves this panel; the shade belongs to the root and does not travel with it.
    window->panel = &RectTransform::Of(*panel);
    slicedImage(*panel, kPanelSprite, 32);

    window->Title = &label(*child(*panel, "Title", {0, 250}, {460, 80}), "", 56, eng::Color::rgb(0x6b3e12));
    window->Title->outline = eng::Color::rgb(0xffffff, 0.6f);

    picture(*child(*panel, "CoinIcon", {0, 120}, {132, 132}), kCoinSprite);

    auto& detail = label(*child(*panel, "Detail", {0, -5}, {540, 100}), "", 76, eng::Color::rgb(0xf6b22c));
    detail.outline = eng::Color::rgb(0x6b3e12);
    detail.effectDistance = 3;
    window->Detail = &detail;

    // The watch button: its own image is the ready / not-ready background, its caption the notice text.
    GameObject* sure = child(*panel, "sureButton", {0, -150}, {400, 112});
    // Built with the not-ready picture, so the button looks unavailable until the window finds an
    // advert. Unlike the offer windows, there is one background here and no second pill beneath
    // it.
    auto& sureImage = slicedImage(*sure, LeavelUpAlert::kNotReadySprite, 27);
    auto* sureButton = &button(*sure, sureImage);
    window->sureButton = sureButton;
    // The same object as the button, not a separate background, so hiding or deactivating it takes
    // the button, icon and notice text along.
    window->sureButtonBg = sure;
    sure->AddComponent<RefusedTap>();  // pressed while no advert is ready
    picture(*child(*sure, "VideoIcon", {-140, 4}, {72, 72}), kVideoSprite);
    auto& notice = label(*child(*sure, "noticeText", {40, 4}, {280, 90}), "Collect x3", 44, {1, 1, 1, 1});
    notice.shadow = eng::Color{0, 0, 0, 0.3f};
    window->noticeText = &notice;

    window->Hint = &label(*child(*panel, "Hint", {0, -250}, {540, 50}), "", 26, eng::Color::rgb(0x8a6a48));
    window->Hint->wrap = false;  // one line, smaller type when a hint is long

    // Measured from the panel's middle: 600 by 660 puts the corner at {300, 330}, so the button's
    // centre sits 38 in from both edges and has to move if the panel is resized.
    eng::Button* closeButton = uikit::closeButton(*panel, {262, 292});
    window->closeButton = closeButton;

    onClick(sureButton, window, &LeavelUpAlert::SureButtonEvent);
    // Bound straight to the window's Close, which is also where the single amount is taken, so
    // this press does more than dismiss.
    onClick(closeButton, window, &LeavelUpAlert::Close);
}

}  // namespace

void RegisterRewardWindowTemplates(eng::Resources& resources) {
    resources.RegisterTemplate(UITemplatePath(UIType::LeavelUpAlert),
                               eng::Template{UITypeName(UIType::LeavelUpAlert), buildLeavelUpAlert});
    // The rating window's builder is kept with its own template; calling it from here lets one
    // call register both reward windows.
    RegisterHighPraiseTemplate(resources);
}
