// The lucky wheel's and the daily sign-in's window templates.
#include "rewards/DailyRewards.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/Math.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "rewards/RollingAlertScript.h"
#include "rewards/RotatePointer.h"
#include "rewards/SLSiginViewScript.h"
#include "rewards/SignInAlertScript.h"
#include "ui/Feedback.h"
#include "ui/TemplateKit.h"
#include "ui/UIType.h"

// The sum is made in 64 bits, where two 32-bit values cannot overflow, and only then held to the
// 32-bit range. For example, 2147483600 + 100 gives 2147483700, which is above the limit, so
// 2147483647 is returned. A negative gain is held at the lowest value in the same way.
int32_t AddDiamonds(int32_t diamonds, int32_t gain) {
    const int64_t sum = int64_t(diamonds) + int64_t(gain);
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(sum);
}

namespace {

using eng::Color;
using eng::GameObject;
using eng::RectTransform;
using eng::Vec2;
using uikit::button;
using uikit::child;
using uikit::label;
using uikit::onClick;
using uikit::picture;
using uikit::shade;
using uikit::slicedImage;
using uikit::slicedPicture;

// Sprites (assets/Images/images/MANIFEST.md).
constexpr const char* kNavyPanel = "Images/images/520";
constexpr const char* kCreamPanel = "Images/images/901";
constexpr const char* kCloseSprite = "Images/images/523";
constexpr const char* kCoinSprite = "Images/images/301";
constexpr const char* kDiamondSprite = "Images/images/302";
constexpr const char* kVideoSprite = "Images/images/931";
constexpr const char* kWheelSprite = "Images/images/600";
constexpr const char* kRimSprite = "Images/images/601";
constexpr const char* kHubSprite = "Images/images/602";
constexpr const char* kPointerSprite = "Images/images/603";

const Color kWhite{1, 1, 1, 1};
const Color kGold = Color::rgb(0xffd25a);
const Color kBrown = Color::rgb(0x6b3e12);
const Color kTan = Color::rgb(0x8a6a48);
const Color kInkOutline{0.1f, 0.13f, 0.22f, 0.9f};

// The navy windows' close button: the round red cross without a caption.
eng::Button* closeButtonAt(GameObject& panel, Vec2 pos) {
    // Builds the button but attaches no handler: each builder stores the result in its window's
    // closeButton and connects the click at its end.
    GameObject* close = child(panel, "closeButton", pos, {84, 84});
    return &button(*close, uikit::image(*close, kCloseSprite));
}

// ---- the lucky wheel

void buildRollingAlert(GameObject& root) {
    // The window component is added before its parts, so that each part can be stored in the
    // window's fields as it is made. Order of creation matters for the picture too: later siblings
    // are drawn over earlier ones.
    RectTransform::Of(root).FillParent();
    auto* window = root.AddComponent<RollingAlertScript>();
    shade(root);

    GameObject* panel = child(root, "BgView", {0, 30}, {660, 1040});
    slicedImage(*panel, kNavyPanel, 40);
    window->panel = &RectTransform::Of(*panel);
    window->BgView = &RectTransform::Of(*panel);

    auto& title = label(*child(*panel, "Title", {0, 452}, {520, 84}), "Lucky Wheel", 60, kGold);
    title.outline = kInkOutline;
    title.effectDistance = 3;
    window->closeButton = closeButtonAt(*panel, {286, 476});

    // Rim, wheel and hub share this centre, so moving the wheel means changing this one value. The
    // fixed positions further down (Detail, PrizeNoticePlace, the spin button) do not follow it.
    const Vec2 centre{0, 90};
    picture(*child(*panel, "WheelRim", centre, {600, 600}), kRimSprite);
    // The segments are children of this object and turn with it. The hub and the pointer are
    // children of the panel, so they stay still while the wheel moves.
    GameObject* wheel = child(*panel, "RollingImg", centre, {520, 520});
    window->RollingImg = &picture(*wheel, kWheelSprite);
    wheel->AddComponent<RotatePointer>();
    wheel->transform().setLocalEulerAngles({0, 0, RollingAlertScript::kStartAngle});

    // Each segment's icon and amount, turned so they read outwards from the middle.
    struct Segment {
        const char* icon;
        const char* amount;  // empty: one of the coin labels, filled in by the window
    };
    // The index here is the one SegmentAngle takes, so the order of the rows is the order round
    // the wheel. The table is local to this builder and sets only what is shown; its amounts have
    // to agree with what a spin pays. If kSegments grew without new rows, the extra ones would
    // hold null pointers.
    const Segment segments[RollingAlertScript::kSegments] = {
        {kCoinSprite, ""}, {kDiamondSprite, "20"}, {kDiamondSprite, "50"},
        {kCoinSprite, ""}, {kDiamondSprite, "10"}, {kDiamondSprite, "100"},
    };
    constexpr float kLabelRadius = 168;
    for (int k = 0; k < RollingAlertScript::kSegments; ++k) {
        // Zero degrees is the top of the wheel and angles grow anticlockwise, hence the minus
        // before the sine. At 60 degrees the segment's middle lies at about (-145, 84), up and to
        // the left. Turning the segment by the same angle points its own "up" away from the
        // centre, so the icon (+30) sits nearer the rim and the amount (-36) nearer the hub.
        const float deg = RollingAlertScript::SegmentAngle(k);
        const float rad = deg * eng::kDegToRad;
        const std::string name = "Segment" + std::to_string(k);
        GameObject* seg = child(*wheel, name.c_str(),
                                {-kLabelRadius * std::sin(rad), kLabelRadius * std::cos(rad)}, {170, 160});
        seg->transform().setLocalEulerAngles({0, 0, deg});
        picture(*child(*seg, "Icon", {0, 30}, {72, 72}), segments[k].icon);
        auto& amount = label(*child(*seg, "Amount", {0, -36}, {170, 54}), segments[k].amount, 42, kWhite);
        amount.outline = kInkOutline;
        amount.effectDistance = 2;
        amount.wrap = false;
        // Segments 0 and 3 are the two coin rows with an empty amount above. If those rows move,
        // these indices must move with them, or the window would write its coin amounts over
        // diamond ones.
        if (k == 0) window->moneyOfEight = &amount;
        if (k == 3) window->allMoney = &amount;
    }
    picture(*child(*panel, "Hub", centre, {124, 124}), kHubSprite);
    // At 268 above the centre and 100 high, the pointer reaches from 218 to 318, across the
    // wheel's edge at 260 and the rim's at 300.
    picture(*child(*panel, "Pointer", centre + Vec2{0, 268}, {80, 100}), kPointerSprite);

    window->Detail = &label(*child(*panel, "Detail", {0, -200}, {520, 60}), "", 32, kWhite);
    // The prize notice's place (it is 96 high): across the rim's bottom, clear of the spin button.
    window->prizeNoticePlace = &RectTransform::Of(*child(*panel, "PrizeNoticePlace", {0, -205}, {420, 96}));

    // The spin button: the artwork below, the button's own image a veil over it (grey while no spin can be
    // had), the caption on top.
    const Vec2 spinAt{0, -322};
    // Art and button are siblings with the same place and size; the art must be made first, or it
    // would cover the veil and the caption. Change the size of both together.
    GameObject* art = child(*panel, "SpinArt", spinAt, {400, 124});
    auto& artImage = slicedPicture(*art, SignInAlertScript::kReadySprite, 27);
    GameObject* sure = child(*panel, "sureButton", spinAt, {400, 124});
    auto& veil = slicedImage(*sure, SignInAlertScript::kGreySprite, 27);
    // Fully transparent at the start, so the artwork shows; raising the alpha lets the grey cover
    // it.
    veil.color = {1, 1, 1, 0};
    // Given the artwork as its image, not the veil that sits on its own object.
    auto* sureButton = &button(*sure, artImage);
    window->sureButton = sureButton;
    sure->AddComponent<RefusedTap>();  // pressed while no spin can be had
    GameObject* video = child(*sure, "VideoIcon", {-118, 4}, {70, 70});
    picture(*video, kVideoSprite);
    window->sureVideoIcon = video;
    auto& caption = label(*child(*sure, "Caption", {0, 4}, {340, 100}), "Free Spin", 52, kWhite);
    caption.shadow = Color{0, 0, 0, 0.3f};
    window->sureCaption = &caption;

    label(*child(*panel, "Hint", {0, -438}, {580, 50}), "One free spin every day, more with a video", 28,
          Color::rgb(0xc8d4f0));

    // Connected last, because closeButton is read back from the window and must have been stored
    // by then.
    onClick(sureButton, window, &RollingAlertScript::RollingButtonEvent);
    onClick(window->closeButton.get(), window, &RollingAlertScript::CloseButtonEvent);
}

// ---- the daily sign-in

void buildSignInAlert(GameObject& root) {
    RectTransform::Of(root).FillParent();
    auto* window = root.AddComponent<SignInAlertScript>();
    shade(root);

    GameObject* panel = child(root, "DetailView", {0, 30}, {660, 1000});
    slicedImage(*panel, kCreamPanel, 32);
    window->panel = &RectTransform::Of(*panel);
    window->DetailView = &RectTransform::Of(*panel);

    auto& title = label(*child(*panel, "Title", {0, 420}, {520, 84}), "Daily Reward", 60, kBrown);
    title.outline = Color::rgb(0xffffff, 0.6f);
    window->closeButton = closeButtonAt(*panel, {286, 456});
    window->todayText = &label(*child(*panel, "todayText", {0, 346}, {580, 54}), "", 34, kTan);

    // Eight days, four to a row.
    for (int i = 0; i < 8; ++i) {
        // Columns stand at x = -225, -75, 75 and 225, which leaves 10 between tiles 140 wide; the
        // rows are 204 apart, which leaves 24 between tiles 180 high. For i = 5 the remainder is
        // 1, so Day6 goes to (-75, -22).
        const float x = -225.0f + 150.0f * float(i % 4);
        const float y = i < 4 ? 182.0f : -22.0f;
        const std::string name = "Day" + std::to_string(i + 1);
        GameObject* tile = child(*panel, name.c_str(), {x, y}, {140, 180});
        tile->AddComponent<eng::Image>()->sprite = SLSiginViewScript::kUnclaimedSprite;
        tile->GetComponent<eng::Image>()->raycastTarget = false;
        auto* marker = tile->AddComponent<SLSiginViewScript>();
        label(*child(*tile, "Caption", {0, 62}, {130, 40}), "Day " + std::to_string(i + 1), 28, kBrown);
        GameObject* diamond = child(*tile, "DiamondImage", {0, -4}, {78, 78});
        marker->DiamondImage = &picture(*diamond, kDiamondSprite);
        // The count starts at 1 while i starts at 0. Taking the amount from the window's own
        // function keeps the label in step with it.
        const int amount = SignInAlertScript::DiamondsForCount(i + 1);
        // A child of the diamond, not of the tile: its place is measured from the diamond's, and
        // it disappears with the diamond if that is hidden.
        auto& a = label(*child(*diamond, "Amount", {0, -56}, {130, 40}), "+" + std::to_string(amount), 30,
                        Color::rgb(0x1b86b5));
        a.wrap = false;
        // Filled in day order, so entry i is the tile of day i + 1.
        window->signDayList.emplace_back(marker);
    }

    GameObject* skip = child(*panel, "skipButton", {0, -232}, {420, 108});
    auto& skipImage = slicedImage(*skip, SignInAlertScript::kClaimSprite, 27);
    auto* skipButton = &button(*skip, skipImage);
    window->skipButton = skipButton;
    skip->AddComponent<RefusedTap>();  // pressed after today's claim
    auto& skipCaption = label(*child(*skip, "Text", {0, 4}, {380, 96}), "Claim", 50, kWhite);
    skipCaption.shadow = Color{0, 0, 0, 0.25f};

    GameObject* sure = child(*panel, "sureButton", {0, -362}, {420, 108});
    auto& sureImage = slicedImage(*sure, SignInAlertScript::kGreySprite, 27);
    auto* sureButton = &button(*sure, sureImage);
    window->sureButton = sureButton;
    // Despite its name this field holds the whole video button, so switching it off also takes
    // away the icon and the caption.
    window->skipBgImage = sure;
    sure->AddComponent<RefusedTap>();
    picture(*child(*sure, "VideoIcon", {-152, 4}, {68, 68}), kVideoSprite);
    // Shifted right to make room for the icon: the icon ends at x = -118 and this label begins at
    // -110. Without wrapping, the caption keeps to one line.
    auto& sureCaption = label(*child(*sure, "Text", {40, 4}, {300, 96}), "Watch & Claim", 38, kWhite);
    sureCaption.shadow = Color{0, 0, 0, 0.3f};
    sureCaption.wrap = false;

    onClick(skipButton, window, &SignInAlertScript::SkipButtonEvent);
    onClick(sureButton, window, &SignInAlertScript::SureButtonEvent);
    onClick(window->closeButton.get(), window, &SignInAlertScript::CloseButtonEvent);
}

}  // namespace

// Hands over the two builders as functions, under paths and names both derived from the window's
// kind. It has to run before either window is first opened.
void RegisterDailyRewardTemplates(eng::Resources& resources) {
    resources.RegisterTemplate(UITemplatePath(UIType::RollingAlert),
                               eng::Template{UITypeName(UIType::RollingAlert), buildRollingAlert});
    resources.RegisterTemplate(UITemplatePath(UIType::SignInAlert),
                               eng::Template{UITypeName(UIType::SignInAlert), buildSignInAlert});
}
