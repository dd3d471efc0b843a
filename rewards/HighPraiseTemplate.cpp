// The rating window's template.
#include "rewards/HighPraiseTemplate.h"

#include <array>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "rewards/HighPraiseAlert.h"
#include "ui/TemplateKit.h"
#include "ui/UIType.h"

namespace {

using eng::Color;
using eng::GameObject;
using eng::RectTransform;
using eng::Vec2;
using uikit::button;
using uikit::child;
using uikit::filling;
using uikit::inset;
using uikit::label;
using uikit::onClick;
using uikit::slicedImage;

constexpr const char* kPanelSprite = "Images/images/901";
constexpr const char* kSubmitSprite = "Images/images/902";
constexpr const char* kCloseSprite = "Images/images/903";
constexpr const char* kCardSprite = "Images/images/524";
constexpr const char* kFieldSprite = "Images/images/1421";

const Color kBrown = Color::rgb(0x6b3e12);
const Color kSoft = Color::rgb(0x8a6a48);
const Color kWhite{1, 1, 1, 1};

// The background's edges with the feedback field hidden (a 1280-high window): 660 high, centred.
constexpr float kHiddenEdge = 310.0f;
// Gap on the left and right; the animation leaves these offsets alone and changes the vertical
// ones.
constexpr float kSideMargin = 60.0f;

// Builds a button whose face is the sliced sprite and whose caption is a child of the same size,
// raised 3 units from the centre. The caller attaches the click handler.
eng::Button* textButton(GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size,
                        const char* sprite, const char* caption, int fontSize) {
    GameObject* obj = child(parent, name, anchor, pos, size);
    auto& face = slicedImage(*obj, sprite, 32);
    auto* b = &button(*obj, face);
    auto& text = label(*child(*obj, "Text", {0.5f, 0.5f}, {0, 3}, size), caption, fontSize, kWhite);
    text.shadow = Color{0, 0, 0, 0.3f};
    return b;
}

// Builds the window's objects and hands the component references to those it animates or reads
// later. The component is added first because the parts below are stored in its fields and bound
// to its methods as they are made.
void buildHighPraiseAlert(GameObject& root) {
    RectTransform::Of(root).FillParent();
    auto* window = root.AddComponent<HighPraiseAlert>();
    uikit::shade(root);

    GameObject* panel = filling(root, "Panel");
    // The base window slides this panel, while the star animation changes the offsets of alertBg
    // inside it, so the two movements do not disturb each other.
    window->panel = &RectTransform::Of(*panel);

    // The background: stretched across the window, its top and bottom edges animated.
    GameObject* bg = inset(*panel, "alertBg", {kSideMargin, kHiddenEdge}, {-kSideMargin, -kHiddenEdge});
    slicedImage(*bg, kPanelSprite, 32);
    // These starting edges must agree with the end that stepField computes for hiding. At 1280
    // high both give 310 from top and bottom; a different value here would make the panel jump or
    // shift at the first press of five stars.
    window->alertBg = &RectTransform::Of(*bg);

    auto& title =
        label(*child(*bg, "Title", {0.5f, 1}, {-12, -72}, {440, 70}), "Enjoying the station?", 46, kBrown);
    title.outline = Color::rgb(0xffffff, 0.6f);
    label(*child(*bg, "Question", {0.5f, 1}, {0, -128}, {520, 44}), "How many stars would you give us?", 28,
          kSoft);

    // Three parallel arrays: entry i of each belongs to the same star, so their order must stay
    // the same. The handlers take no argument, which is why each star has its own event method.
    const std::array<const char*, 5> names = {"OneStar", "TwoStar", "ThreeStar", "FourStar", "FiveStar"};
    const std::array<eng::Ref<eng::Button> HighPraiseAlert::*, 5> fields = {
        &HighPraiseAlert::OneStar, &HighPraiseAlert::TwoStar, &HighPraiseAlert::ThreeStar,
        &HighPraiseAlert::FourStar, &HighPraiseAlert::FiveStar};
    const std::array<void (HighPraiseAlert::*)(), 5> events = {
        &HighPraiseAlert::OneStarButtonEvent, &HighPraiseAlert::TwoStarButtonEvent,
        &HighPraiseAlert::ThreeStarButtonEvent, &HighPraiseAlert::FourStarButtonEvent,
        &HighPraiseAlert::FiveStarButtonEvent};
    for (size_t i = 0; i < 5; ++i) {
        // The centres lie 100 apart, at x = -200, -100, 0, 100 and 200, so stars 92 wide leave
        // gaps of 8. Being anchored to the top edge, they rise with it when the panel grows.
        GameObject* star = child(*bg, names[i], {0.5f, 1}, {-200.0f + 100.0f * float(i), -222}, {92, 92});
        auto* image = star->AddComponent<eng::Image>();
        // All five start unlit although the stored count starts at 1; the first press calls
        // showStars and lights them.
        image->sprite = HighPraiseAlert::kStarOffSprite;
        image->preserveAspect = true;
        auto* b = &button(*star, *image);
        window->*(fields[i]) = b;
        onClick(b, window, events[i]);
    }

    // In the middle while the field is hidden: what to do, or what Submit does.
    auto& hint = label(*child(*bg, "rateHint", {0.5f, 0.5f}, {0, -28}, {500, 60}),
                       HighPraiseAlert::kChooseHint, 30, kSoft);
    window->rateHint = &hint;

    // The feedback field, in the middle: shown while fewer than five stars are chosen.
    GameObject* detail = child(*bg, "detailView", {0.5f, 0.5f}, {0, -28}, {500, 270});
    window->detailView = &uikit::slicedPicture(*detail, kCardSprite, 30);
    GameObject* top = child(*detail, "detailTopView", {0.5f, 1}, {0, -34}, {460, 48});
    auto* topImage = top->AddComponent<eng::Image>();
    // Fully transparent and not a raycast target: the strip carries its caption without being seen
    // or taking taps.
    topImage->color = {1, 1, 1, 0};
    topImage->raycastTarget = false;
    window->detailTopView = topImage;
    label(*child(*top, "Text", {0.5f, 0.5f}, {0, 0}, {460, 48}), "Tell us what we could do better", 28,
          kBrown);

    GameObject* field = child(*detail, "inputBg", {0.5f, 0}, {0, 104}, {460, 180});
    auto& fieldImage = slicedImage(*field, kFieldSprite, 20);
    window->inputBg = &fieldImage;
    auto* input = field->AddComponent<eng::InputField>();
    input->targetGraphic = &fieldImage;
    input->characterLimit = HighPraiseAlert::kFeedbackLimit;
    // Inset by 18 and 12 on each side, which leaves 424 by 156 of the 460 by 180 field for typed
    // words.
    auto& typedText =
        label(*inset(*field, "infoFieldText", {18, 12}, {-18, -12}), "", 26, Color::rgb(0x24304d));
    typedText.alignment = eng::TextAnchor::UpperLeft;
    // Keeps typed text at size 26 however much is entered.
    typedText.bestFit = false;
    input->textComponent = &typedText;
    auto& hintText = label(*filling(*field, "Placeholder"), "Tap here to type", 26, Color::rgb(0xa0a6b0));
    input->placeholder = &hintText;
    window->infoField = input;
    // Matches the panel's starting height. showHint reads this active flag, so a card left on
    // would also keep the hint hidden.
    detail->SetActive(false);

    window->submitButton =
        textButton(*bg, "submitButton", {0.5f, 0}, {0, 84}, {300, 100}, kSubmitSprite, "Submit", 44);
    onClick(window->submitButton.get(), window, &HighPraiseAlert::SubmitButtonEvent);

    window->closeButton = textButton(*bg, "closeButton", {1, 1}, {-36, -36}, {80, 80}, kCloseSprite, "X", 40);
    onClick(window->closeButton.get(), window, &HighPraiseAlert::closeButtonEvent);
}

}  // namespace

void RegisterHighPraiseTemplate(eng::Resources& resources) {
    // Path and name both derive from the window kind, so the two cannot drift apart.
    resources.RegisterTemplate(UITemplatePath(UIType::highPraiseAlert),
                               eng::Template{UITypeName(UIType::highPraiseAlert), buildHighPraiseAlert});
}
