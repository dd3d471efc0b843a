#include "tutorial/GuideBuilder.h"

#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "floor/AddtionsScript.h"
#include "tutorial/FingerAnimation.h"
#include "tutorial/GuideMask.h"
#include "tutorial/GuildUI.h"
#include "ui/TemplateKit.h"

namespace {

using eng::Color;
using eng::GameObject;
using eng::RectTransform;
using eng::Vec2;
using uikit::child;
using uikit::label;
using uikit::picture;
using uikit::place;
using uikit::slicedImage;

// The guide's sprites (see assets/Images/images/MANIFEST.md).
constexpr const char* kHighlightSprite = "Images/images/1401";
constexpr const char* kNoticeSprite = "Images/images/1402";
constexpr const char* kCardSprite = "Images/images/901";
constexpr const char* kOkSprite = "Images/images/902";
constexpr const char* kSpeakerSprite = "Images/images/527";
constexpr const char* kCoinsSprite = "Images/images/315";
constexpr const char* kSignInSprite = "Images/images/311";
constexpr const char* kWheelSprite = "Images/images/312";
constexpr const char* kDiamondSprite = "Images/images/302";
constexpr const char* kSpeedBuffSprite = "Images/images/126";

const Color kInk = Color::rgb(0x24304d);
const Color kGold = Color::rgb(0xf6b22c);
const Color kBrown = Color::rgb(0x6b3e12);
const Color kWhite{1, 1, 1, 1};

RectTransform* findControl(eng::Scene& scene, const char* name) {
    GameObject* o = scene.FindDeep(name);
    if (!o) {
        eng::log::errorf("guide: the interface has no {}", name);
        return nullptr;
    }
    return &RectTransform::Of(*o);
}

// The notice panel: the manager speaking, the caption beside him.
void buildNotice(GameObject& root, GuildUI& guide) {
    // Resting under the side buttons, over the gift of the first step.
    GameObject* notice = child(root, "NoticeViewRect", {0, 100}, {660, 260});
    slicedImage(*notice, kNoticeSprite, 40).raycastTarget = false;
    guide.NoticeViewRect = &RectTransform::Of(*notice);
    picture(*child(*notice, "Speaker", {-235, 0}, {150, 150}), kSpeakerSprite);
    GameObject* caption = child(*notice, "rectNoticeLabel", {80, 0}, {460, 236});
    auto& text = label(*caption, "", 30, kInk);
    text.wrap = false;
    guide.rectNoticeLabel = &text;
}

// A content card of the information panel: an icon row above a line of text.
GameObject* contentCard(GameObject& panel, const char* name) {
    GameObject* card = child(panel, name, {0, 50}, {520, 250});
    slicedImage(*card, kCardSprite, 32).raycastTarget = false;
    return card;
}

void buildInformationPanel(GameObject& root, GuildUI& guide) {
    GameObject* panel = child(root, "GetConeView", {0, -250}, {560, 420});
    guide.GetConeView = panel;

    GameObject* coins = contentCard(*panel, "coineDetailView");
    guide.coineDetailView = coins;
    picture(*child(*coins, "Coins", {-110, 14}, {150, 150}), kCoinsSprite);
    auto& amount = label(*child(*coins, "Amount", {90, 24}, {240, 110}), "+50", 84, kGold);
    amount.outline = kBrown;
    amount.effectDistance = 3;
    label(*child(*coins, "Detail", {0, -88}, {460, 50}), "A gift to start with", 30, kBrown);

    GameObject* signIn = contentCard(*panel, "SignInDetailView");
    guide.SignInDetailView = signIn;
    picture(*child(*signIn, "Daily", {-150, 20}, {120, 120}), kSignInSprite);
    picture(*child(*signIn, "Diamond", {0, 20}, {90, 90}), kDiamondSprite);
    picture(*child(*signIn, "Spin", {150, 20}, {120, 120}), kWheelSprite);
    label(*child(*signIn, "Detail", {0, -88}, {460, 50}), "Daily gifts and free spins", 30, kBrown);

    GameObject* next = child(*panel, guidenames::kNextButton, {0, -150}, {300, 100});
    auto& face = slicedImage(*next, kOkSprite, 32);
    auto* button = next->AddComponent<eng::Button>();
    button->targetGraphic = &face;
    auto& caption = label(*child(*next, "Text", {0, 4}, {280, 90}), "Collect", 44, kWhite);
    caption.shadow = Color{0, 0, 0, 0.3f};
    guide.nextButtonLabel = &caption;
    eng::Ref<GuildUI> g(&guide);
    button->AddListener([g] {
        if (GuildUI* gu = g.get()) gu->NextButtonEvent();
    });
}

}  // namespace

GameObject* BuildGuide(eng::Scene& scene) {
    GameObject* root = scene.CreateObject(guidenames::kRoot);
    RectTransform::Of(*root).FillParent();
    root->AddComponent<eng::Canvas>()->sortingOrder = kGuideSortingOrder;
    auto* guide = root->AddComponent<GuildUI>();

    // Children in drawing order: the mask, the buff icon it leaves bright, the frame, the button over the
    // frame, the notice, the information panel, and the finger above everything.
    GuideMask* mask = BuildGuideMask(*root, guidenames::kMask);
    guide->mask = &mask->gameObject();

    // The guide's own copy of the floor's buff icon: the step sets its kind, the guide's button takes the
    // tap.
    GameObject* buff = scene.CreateObject("AddtionRect", root);
    place(*buff, {1, 1}, {-90, -470}, {132, 132});
    auto* icon = buff->AddComponent<AddtionsScript>();
    icon->IconImage = &picture(*buff, kSpeedBuffSprite);
    guide->AddtionRect = &RectTransform::Of(*buff);

    GameObject* frame = scene.CreateObject("rect", root);
    slicedImage(*frame, kHighlightSprite, 24).raycastTarget = false;
    guide->rect = &RectTransform::Of(*frame);
    mask->hole = guide->rect;

    GameObject* over = scene.CreateObject(guidenames::kButton, root);
    RectTransform::Of(*over);
    auto* clear = over->AddComponent<eng::Image>();
    clear->color = {1, 1, 1, 0};
    auto* button = over->AddComponent<eng::Button>();
    button->targetGraphic = clear;
    button->colorTint = false;
    guide->mBtn = button;
    eng::Ref<GuildUI> g(guide);
    button->AddListener([g] {
        if (GuildUI* gu = g.get()) gu->RectButtonEvent();
    });

    buildNotice(*root, *guide);
    buildInformationPanel(*root, *guide);

    GameObject* finger = child(*root, "mFinger", {0, 0}, {96, 120});
    picture(*finger, GuildUI::kFingerDownSprite);
    guide->mFinger = finger->AddComponent<FingerAnimation>();

    guide->EquitLevelUpRect = findControl(scene, "numberOfGoodsButton");
    guide->UserLevelUpRect = findControl(scene, "levelBtn");
    guide->CustomerRect = findControl(scene, "manButton");

    // The click sound goes on the guide's buttons while they are all still shown; then everything waits
    // hidden until the guide decides what to show.
    guide->OnOpen(UIType::MainUI, {});
    for (const auto& c : root->children()) c->SetActive(false);
    return root;
}
