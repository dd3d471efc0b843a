/*
 * Builds the main screen's object tree in code: a canvas with the top bar, the side panel and its
 * settings drawer, the upgrade bar and the key handler. Each bar's builder creates the objects,
 * adds the script that runs them, stores the widgets in that script's fields and connects the
 * clicks to its methods. BuildMainInterface sets the order: a UIManager is ensured first, the top
 * bar comes before the coin counter is looked up in it, and the side panel before the keys that
 * need its drawer.
 */
#include "screens/MainInterface.h"

#include <string>

#include "audio/SoundsManger.h"
#include "engine/Engine.h"
#include "engine/Tween.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "rewards/DailyRewardBadges.h"
#include "screens/FacilityPanelBadge.h"
#include "screens/HudKeys.h"
#include "screens/HudServices.h"
#include "screens/MianSceneButtonTap.h"
#include "screens/RightSetting.h"
#include "screens/TopButtonsScript.h"
#include "ui/Feedback.h"
#include "ui/MessageTemplates.h"
#include "ui/Notice.h"
#include "ui/TemplateKit.h"
#include "ui/UIManager.h"
#include "ui/WindowSnapshot.h"

namespace {

using eng::Color;
using eng::GameObject;
using eng::RectTransform;
using eng::Vec2;
using uikit::child;
using uikit::inset;
using uikit::onClick;
using uikit::picture;
using uikit::slicedImage;
using uikit::slicedPicture;

// The HUD's sprites (see assets/Images/images/MANIFEST.md).
constexpr const char* kCoinIcon = "Images/images/301";
constexpr const char* kDiamondIcon = "Images/images/302";
constexpr const char* kCardPanel = "Images/images/303";
constexpr const char* kCounterPill = "Images/images/304";
constexpr const char* kBarPanel = "Images/images/305";
constexpr const char* kExpTrack = "Images/images/306";
constexpr const char* kExpFill = "Images/images/307";
constexpr const char* kLevelButton = "Images/images/308";
constexpr const char* kPlusButton = "Images/images/309";
constexpr const char* kGearButton = "Images/images/310";
constexpr const char* kSignInButton = "Images/images/311";
constexpr const char* kWheelButton = "Images/images/312";
constexpr const char* kManagerButton = "Images/images/313";
constexpr const char* kUpArrow = "Images/images/314";
constexpr const char* kPriceIcon = "Images/images/315";
constexpr const char* kSpeedIcon = "Images/images/316";
constexpr const char* kEquipIcon = "Images/images/317";
constexpr const char* kDrawerPanel = "Images/images/318";
constexpr const char* kCaptionPill = "Images/images/319";

const Color kInk = Color::rgb(0x24304d);
const Color kWhite{1, 1, 1, 1};
const Color kGold = Color::rgb(0xffd25a);
const Color kOutline{0.1f, 0.13f, 0.22f, 0.9f};

// The bars' texts: one line, shrinking a little further than the windows' before they fit, with the dark
// outline where they stand on a picture.
eng::Text* text(GameObject& obj, const std::string& s, int size, Color color, eng::TextAnchor align,
                bool outline) {
    eng::Text& t = uikit::label(obj, s, size, color, align);
    t.minFontSize = 14;
    t.wrap = false;
    if (outline) {
        t.outline = kOutline;
        t.effectDistance = 2;
    }
    return &t;
}

// A button on the object's own image, which takes the presses; its disabled look dims it a little but
// keeps it readable.
eng::Button* button(GameObject& obj, eng::Image* face) {
    face->raycastTarget = true;
    eng::Button* b = &uikit::button(obj, *face);
    b->colors.disabled = {0.82f, 0.82f, 0.86f, 1};
    return b;
}

// A round icon button with a caption pill under it.
eng::Button* sideButton(GameObject& parent, const char* name, const char* sprite, const std::string& caption,
                        Vec2 anchor, Vec2 pivot, Vec2 pos) {
    // The caller chooses anchor and pivot, so a button can hang from any corner. With {1, 1} for
    // both and a position of {-24, -148} it stays 24 from the right edge and 148 below the top,
    // whatever the canvas size.
    GameObject* o = child(parent, name, anchor, pos, {100, 100}, pivot);
    auto* b = button(*o, &picture(*o, sprite));
    GameObject* pill = child(*o, "Caption", {0.5f, 0}, {0, 4}, {104, 34});
    slicedPicture(*pill, kCaptionPill, 16);
    text(*inset(*pill, "Text", {6, 0}, {-6, 0}), caption, 22, kWhite, eng::TextAnchor::MiddleCenter, false);
    return b;
}

// ---- top bar

void buildTopBar(GameObject& canvas) {
    // The bar hangs by its top edge, raised 40 above the canvas, so 136 of its 176 show and the
    // sprite's upper border stays out of view. Children are placed from the bar's own corner: a y
    // of -52 is 12 below the top of the screen.
    GameObject* bar = child(canvas, hudnames::kTopBar, {0.5f, 1}, {0, 40}, {760, 176}, {0.5f, 1});
    bar->AddComponent<SnapshotPanel>();
    slicedImage(*bar, kBarPanel, 40);
    auto* top = bar->AddComponent<TopButtonsScript>();

    // Level button over the experience bar.
    GameObject* level = child(*bar, "LevelGroup", {0, 1}, {36, -52}, {230, 112}, {0, 1});
    GameObject* levelBtn = child(*level, "levelBtn", {0, 1}, {0, 0}, {196, 62}, {0, 1});
    top->levelBtn = button(*levelBtn, &slicedImage(*levelBtn, kLevelButton, 30));
    text(*inset(*levelBtn, "Text", {12, 4}, {-12, -4}), "Level 1", 30, kWhite, eng::TextAnchor::MiddleCenter,
         true);

    GameObject* slider = child(*level, "progress", {0, 0}, {0, 8}, {230, 34}, {0, 0});
    auto* s = slider->AddComponent<eng::Slider>();
    // The slider is only a gauge. With interactable off a press cannot move it, and with colorTint
    // off that state does not discolour it.
    s->interactable = false;
    s->colorTint = false;
    slicedPicture(*inset(*slider, "Background", {0, 0}, {0, 0}), kExpTrack, 16);
    // The margin of 5 keeps the track visible around the fill, so a full bar covers 220 by 24 of
    // the 230 by 34 track.
    GameObject* area = inset(*slider, "Fill Area", {5, 5}, {-5, -5});
    GameObject* fill = inset(*area, "Fill", {0, 0}, {0, 0});
    slicedPicture(*fill, kExpFill, 12);
    s->fillRect = &RectTransform::Of(*fill);
    top->progress = s;

    // Money.
    GameObject* money = child(*bar, "MoneyGroup", {0, 1}, {290, -60}, {214, 64}, {0, 1});
    slicedPicture(*money, kCounterPill, 30);
    picture(*child(*money, "icon", {0, 0.5f}, {8, 0}, {72, 72}), kCoinIcon);
    // The left inset of 46 keeps the digits clear of the coin, which leaves 154 of the 214 for the
    // number; longer amounts shrink to fit.
    top->moneyText = text(*inset(*money, "moneyText", {46, 2}, {-14, -2}), "0", 36, kGold,
                          eng::TextAnchor::MiddleCenter, true);

    // Diamonds, with the free-diamond button at the end.
    GameObject* dia = child(*bar, "DiamondGroup", {1, 1}, {-52, -60}, {196, 64}, {1, 1});
    slicedPicture(*dia, kCounterPill, 30);
    picture(*child(*dia, "icon", {0, 0.5f}, {8, 0}, {68, 68}), kDiamondIcon);
    // Insets on both sides: 46 for the diamond and 48 for the plus button, so 102 of the 196 are
    // left for the number.
    top->DiamndText = text(*inset(*dia, "DiamndText", {46, 2}, {-48, -2}), "0", 36, kWhite,
                           eng::TextAnchor::MiddleCenter, true);
    GameObject* diaBtn = child(*dia, "diamondBtn", {1, 0.5f}, {-8, 0}, {60, 60});
    top->diamondBtn = button(*diaBtn, &picture(*diaBtn, kPlusButton));

    // The buttons are read back through the script's fields, so those must be set before these two
    // lines.
    onClick(top->levelBtn.get(), top, &TopButtonsScript::LevelButtonEvent);
    onClick(top->diamondBtn.get(), top, &TopButtonsScript::DiamondButtonEvent);
    levelBtn->AddComponent<RefusedTap>();  // tapped before the bar is full
}

// ---- side panel

// Shows the stored settings on the three toggles once, at start; after that only presses change them.
struct SettingIconsAtStart : eng::Component {
    eng::Ref<RightSetting> panel;
    void Start() override {
        RightSetting* p = panel.get();
        SoundsManger* sounds = SoundsManger::Instance();
        // Without the panel or the sound manager at this moment, the toggles keep the "on" icons
        // they were built with.
        if (!p || !sounds) return;
        // A button that is missing or has no Image is skipped, so one gap does not stop the other
        // toggles from being set.
        auto set = [](eng::Button* b, std::string_view sprite) {
            if (!b) return;
            if (auto* img = b->gameObject().GetComponent<eng::Image>()) img->sprite = std::string(sprite);
        };
        set(p->voiceBtn.get(), VolumeIsOff(sounds->MusicVolum()) ? kMusicOffIcon : kMusicOnIcon);
        set(p->musicBtn.get(), VolumeIsOff(sounds->SoundsVolum()) ? kSoundOffIcon : kSoundOnIcon);
        set(p->shakeBtn.get(), sounds->shake() ? kShakeOnIcon : kShakeOffIcon);
    }
};

// Builds the settings drawer and the buttons at the screen's edges, and returns the script so that
// the Escape key can close the drawer too.
RightSetting* buildSidePanel(GameObject& canvas) {
    GameObject* side = canvas.scene().CreateObject(hudnames::kSidePanel, &canvas);
    RectTransform::Of(*side).FillParent();
    // The closed drawer waits just off the canvas's left edge: unseen beside the canvas of a wide window too.
    side->AddComponent<eng::RectMask>();
    auto* panel = side->AddComponent<RightSetting>();
    side->AddComponent<SettingIconsAtStart>()->panel = panel;

    // The drawer sits below the gear and slides out from the left edge.
    GameObject* pop = child(*side, "settingPop", {0, 1}, {kSettingDrawerClosedX, -262}, {262, 104}, {0, 1});
    slicedImage(*pop, kDrawerPanel, 36);
    // settingPop and bgView refer to the same object, once as its transform and once as the object
    // itself.
    panel->settingPop = &RectTransform::Of(*pop);
    panel->bgView = pop;
    // One row per toggle: name, first icon, script field and click method. The icons all start as
    // "on"; SettingIconsAtStart replaces them with the stored state.
    struct Toggle {
        const char* name;
        std::string_view icon;
        eng::Ref<eng::Button> RightSetting::*field;
        void (RightSetting::*event)();
    } toggles[] = {
        {"voiceBtn", kMusicOnIcon, &RightSetting::voiceBtn, &RightSetting::voiceButtonEvent},
        {"musicBtn", kSoundOnIcon, &RightSetting::musicBtn, &RightSetting::bgButtonEvent},
        {"shakeBtn", kShakeOnIcon, &RightSetting::shakeBtn, &RightSetting::shakeButtonEvent},
    };
    // Toggles are 72 wide and start every 80, at 16, 96 and 176. The last one ends at 248, which
    // leaves 14 of the drawer's 262; a fourth would need a wider drawer.
    float x = 16;
    for (const Toggle& t : toggles) {
        GameObject* o = child(*pop, t.name, {0, 0.5f}, {x, 0}, {72, 72}, {0, 0.5f});
        auto* img = o->AddComponent<eng::Image>();
        img->sprite = std::string(t.icon);
        img->preserveAspect = true;
        eng::Button* b = button(*o, img);
        panel->*(t.field) = b;
        onClick(b, panel, t.event);
        x += 80;
    }

    eng::Button* gear =
        sideButton(*side, hudnames::kGearButton, kGearButton, "Settings", {0, 1}, {0, 1}, {24, -148});
    onClick(gear, panel, &RightSetting::SettingButtonEvent);
    eng::Button* signIn =
        sideButton(*side, hudnames::kSignInButton, kSignInButton, "Daily", {1, 1}, {1, 1}, {-24, -148});
    onClick(signIn, panel, &RightSetting::SignInButtonEvent);
    // Sits 126 below the daily button's top: 100 for that button and 26 for the caption and some
    // air.
    eng::Button* wheel =
        sideButton(*side, hudnames::kLuckyWheelButton, kWheelButton, "Spin", {1, 1}, {1, 1}, {-24, -274});
    onClick(wheel, panel, &RightSetting::ChangeScenesButtonEvent);
    auto* badges = side->AddComponent<DailyRewardBadges>();
    // The badges are attached to the two buttons themselves, so both must exist by now.
    badges->signInBadge = DailyRewardBadges::AddBadge(*signIn);
    badges->wheelBadge = DailyRewardBadges::AddBadge(*wheel);
    return panel;
}

// ---- upgrade bar

// The arrow bobs gently while it shows.
struct Bob : eng::Component {
    void Start() override {
        // A loop count of -1 with Yoyo repeats without end, half a second each way, so one full
        // bob takes a second. The tween is given a Ref to the object, not a bare pointer.
        engine()
            .tweens()
            .LocalMove(eng::Ref<GameObject>(&gameObject()), {0, 8, 0}, 0.5f)
            .SetEase(eng::Ease::InOutSine)
            .SetLoops(-1, eng::LoopType::Yoyo);
    }
};

// Carries the widgets of one finished card from upgradeCard to buildUpgradeBar, which copies them
// into the script's fields. It owns nothing and is used only while the bar is being built.
struct Card {
    eng::Button* button;
    eng::Image* arrow;
    SLLeftImgRightTex* tag;
    eng::Text* level;
};

// Builds one card and returns its widgets without connecting a click. The object names come from
// the caller since they differ from card to card, and x is the card's centre, because the pivot is
// in the middle of its lower edge.
Card upgradeCard(GameObject& bar, const char* buttonName, const char* tagName, const char* levelName,
                 const char* arrowName, const std::string& title, const char* icon, const char* tagSprite,
                 float x) {
    GameObject* card = child(bar, buttonName, {0, 0}, {x, 64}, {216, 240}, {0.5f, 0});
    Card c{};
    c.button = button(*card, &slicedImage(*card, kCardPanel, 36));
    text(*child(*card, "Title", {0.5f, 1}, {0, -12}, {200, 36}, {0.5f, 1}), title, 26, kInk,
         eng::TextAnchor::MiddleCenter, false);
    picture(*child(*card, "Icon", {0.5f, 0}, {0, 104}, {84, 84}, {0.5f, 0}), icon);
    c.level = text(*child(*card, levelName, {0.5f, 0}, {0, 72}, {200, 32}, {0.5f, 0}), "LV 1", 26,
                   Color::rgb(0x3a5a99), eng::TextAnchor::MiddleCenter, false);

    GameObject* tag = child(*card, tagName, {0.5f, 0}, {0, 14}, {192, 56}, {0.5f, 0});
    slicedPicture(*tag, tagSprite, 27);
    c.tag = tag->AddComponent<SLLeftImgRightTex>();
    c.tag->icon = &picture(*child(*tag, "icon", {0, 0.5f}, {30, 0}, {44, 44}), kCoinIcon);
    // The inset of 54 at the left starts the price just past the coin, which is 44 wide and
    // centred at 30.
    c.tag->info =
        text(*inset(*tag, "info", {54, 2}, {-12, -2}), "0", 30, kWhite, eng::TextAnchor::MiddleCenter, true);

    // At the card's left: the right-hand card's right corner lies under the facility button's label.
    GameObject* arrow = child(*card, arrowName, {0, 1}, {26, 22}, {56, 64});
    c.arrow = &picture(*arrow, kUpArrow);
    arrow->AddComponent<Bob>();
    // Hidden from the start, so no card offers an upgrade before the script that receives this
    // arrow has switched it on.
    arrow->SetActive(false);
    return c;
}

void buildUpgradeBar(GameObject& canvas) {
    // The lower 40 of the bar lie below the screen, so 290 of its 330 show. The cards stand at 64
    // in the bar and so 24 above the screen's lower edge.
    GameObject* bar = child(canvas, hudnames::kUpgradeBar, {0.5f, 0}, {0, -40}, {760, 330}, {0.5f, 0});
    bar->AddComponent<SnapshotPanel>();
    slicedImage(*bar, kBarPanel, 40);
    auto* tap = bar->AddComponent<MianSceneButtonTap>();

    // The card centres come out at 146, 380 and 614. With a width of 216 that leaves 18 between
    // cards and 38 to each end of the bar, of which 18 are on screen.
    Card price = upgradeCard(*bar, "priceButton", "left", "PriceLevel", "PriceUpImage", "Service Price",
                             kPriceIcon, "Images/images/70", 20 + 126);
    Card speed = upgradeCard(*bar, "customerSpeedButton", "center", "SpeedLevel", "SpeedUpImage",
                             "Service Speed", kSpeedIcon, "Images/images/99", 20 + 360);
    Card equip = upgradeCard(*bar, "numberOfGoodsButton", "right", "EquipLevel", "EquipUpImage", "Equipment",
                             kEquipIcon, "Images/images/100", 20 + 594);
    // The bar's own rect reaches 20 px past each screen edge, hence the shift above.
    tap->priceButton = price.button;
    tap->customerSpeedButton = speed.button;
    tap->numberOfGoodsButton = equip.button;
    tap->PriceUpImage = price.arrow;
    tap->SpeedUpImage = speed.arrow;
    tap->EquipUpImage = equip.arrow;
    // The script's left, center and right are the price tags of the service price, service speed
    // and equipment cards, in that order.
    tap->left = price.tag;
    tap->center = speed.tag;
    tap->right = equip.tag;
    tap->PriceLevel = price.level;
    tap->SpeedLevel = speed.level;
    tap->EquipLevel = equip.level;
    onClick(price.button, tap, &MianSceneButtonTap::PriceButtonEvent);
    onClick(speed.button, tap, &MianSceneButtonTap::CustomerSpeedButtonEvent);
    onClick(equip.button, tap, &MianSceneButtonTap::NumberOfGoodsButtonEvent);
    // c points at locals that end with this function, so the listener must not keep it; it
    // captures a Ref to the card's object instead. These listeners are added after the purchase
    // handlers above.
    for (const Card* c : {&price, &speed, &equip}) {
        // Bought: the card pops and coins fly to it from the counter. Refused: it shakes.
        c->button->AddListener([card = eng::Ref<GameObject>(&c->button->gameObject())] {
            if (GameObject* g = card.get()) hud::PurchaseFeedback(*g);
        });
        c->button->gameObject().AddComponent<RefusedTap>();
    }

    // The facility panel's button sits above the bar, at the right.
    eng::Button* man =
        sideButton(canvas, hudnames::kManagerButton, kManagerButton, "Upgrades", {1, 0}, {1, 0}, {-24, 312});
    // The button is a child of the canvas, not of the bar, yet its click goes to the bar's script.
    // Its lower edge at 312 clears the bar's visible top at 290, which leaves 22 for the caption.
    onClick(man, tap, &MianSceneButtonTap::manButtonEvent);
    FacilityPanelBadge::AddTo(*man);
}

}  // namespace

// Builds the whole HUD in the given scene and returns its canvas. The steps below depend on each
// other, so keep their order.
GameObject* BuildMainInterface(eng::Scene& scene) {
    GameObject* canvas = scene.CreateObject(hudnames::kCanvas);
    RectTransform::Of(*canvas).FillParent();
    canvas->AddComponent<eng::Canvas>()->sortingOrder = kHudSortingOrder;

    // A manager already in the scene is kept, and then no notice layer is made here either. The
    // new one lives on this canvas and shares its lifetime.
    if (!scene.FindComponent<UIManager>()) {
        auto* manager = canvas->AddComponent<UIManager>();
        manager->noticeSrc = CreateNoticeLayer(*canvas);
    }

    buildTopBar(*canvas);
    // Searched for again because the manager may be an earlier one, not the one made above; either
    // way it is pointed at this canvas's counter. This has to follow buildTopBar, since MoneyGroup
    // does not exist before it.
    if (UIManager* manager = scene.FindComponent<UIManager>())
        manager->coinCounter = canvas->FindDeep("MoneyGroup");
    RightSetting* drawer = buildSidePanel(*canvas);
    buildUpgradeBar(*canvas);
    // Added last, because the handler needs the drawer that buildSidePanel returned.
    canvas->AddComponent<HudKeys>()->drawer = drawer;
    return canvas;
}
