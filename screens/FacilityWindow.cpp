// The facility panel's template: a navy panel with the tab strip on top and a cream card below holding the
// three sub-panels (manager, car list, facility list).
#include "screens/FacilityWindow.h"

#include <string>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "screens/HudServices.h"
#include "screens/MineAlertViewScript.h"
#include "ui/Feedback.h"
#include "ui/UIType.h"

namespace {

using eng::Color;
using eng::GameObject;
using eng::RectTransform;
using eng::Vec2;

// The panel's sprites (see assets/Images/images/MANIFEST.md).
constexpr const char* kPanelSprite = "Images/images/520";
constexpr const char* kStripSprite = "Images/images/521";
constexpr const char* kCardSprite = "Images/images/522";
constexpr const char* kCloseSprite = "Images/images/523";
constexpr const char* kRowSprite = "Images/images/524";
constexpr const char* kPlateSprite = "Images/images/525";
constexpr const char* kMaxPlateSprite = "Images/images/526";
constexpr const char* kManagerSprite = "Images/images/527";
constexpr const char* kFacilityIcons[kFacilityRowCount] = {
    "Images/images/528", "Images/images/529", "Images/images/530", "Images/images/531", "Images/images/532"};
// One picture per car kind of the floor (0 hatchback ... 11 tow truck).
constexpr int kCarPictureBase = 533;
constexpr const char* kCarNames[kFirstCellCarType + kCarCellCount] = {
    "Hatchback", "Sedan",   "Pickup", "Van",   "Sports Car", "Taxi",
    "Jeep",      "Minibus", "Estate", "Coupe", "Camper",     "Tow Truck"};
constexpr const char* kDiamondIcon = "Images/images/302";
constexpr const char* kCoinIcon = "Images/images/301";

const Color kInk = Color::rgb(0x3a2a1a);
const Color kValueInk = Color::rgb(0xc4630f);
const Color kWhite{1, 1, 1, 1};
const Color kLabelOutline{0.2f, 0.14f, 0.08f, 0.45f};

GameObject* node(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size) {
    GameObject* o = parent.scene().CreateObject(name, &parent);
    auto& rt = RectTransform::Of(*o);
    rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return o;
}

eng::Image& image(GameObject& obj, const std::string& sprite, float border = 0, bool raycast = false) {
    auto* img = obj.AddComponent<eng::Image>();
    img->sprite = sprite;
    img->raycastTarget = raycast;
    if (border > 0) {
        img->type = eng::ImageType::Sliced;
        for (float& b : img->border) b = border;
    } else {
        img->preserveAspect = true;
    }
    return *img;
}

eng::Text& label(GameObject& obj, const std::string& text, int size, Color color,
                 eng::TextAnchor align = eng::TextAnchor::MiddleCenter) {
    auto* t = obj.AddComponent<eng::Text>();
    t->text = text;
    t->fontSize = size;
    t->minFontSize = 14;
    t->alignment = align;
    t->color = color;
    return *t;
}

// A button on an object with its own image; the image shows through without the disabled tint, since the
// panel swaps sprites and colours itself.
eng::Button& button(GameObject& obj, eng::Image& look) {
    look.raycastTarget = true;
    auto* b = obj.AddComponent<eng::Button>();
    b->targetGraphic = &look;
    b->colors.disabled = {1, 1, 1, 1};
    return *b;
}

// A purchase pops its button (coins fly to it when it was paid in coins); a refused tap shakes it.
void answerTaps(eng::Button& b, bool coins) {
    b.AddListener([button = eng::Ref<GameObject>(&b.gameObject()), coins] {
        GameObject* g = button.get();
        if (!g) return;
        if (coins)
            hud::PurchaseFeedback(*g);
        else
            feedback::Pop(*g);
    });
    b.gameObject().AddComponent<RefusedTap>();
}

template <class W, class F>
void onClick(eng::Button& b, W* target, F fn) {
    eng::Ref<W> ref(target);
    b.AddListener([ref, fn] {
        if (W* w = ref.get()) (w->*fn)();
    });
}

SegementViewSC& buildStrip(GameObject& panel) {
    GameObject* strip = node(panel, "segementView", {0, 470}, {690, 80});
    auto* sc = strip->AddComponent<SegementViewSC>();
    sc->t = &RectTransform::Of(*strip);
    struct Tab {
        const char* name;
        const char* caption;
        eng::Ref<eng::Button> SegementViewSC::*field;
        void (SegementViewSC::*fn)();
    } tabs[] = {
        {"ManagerBtn", "Manager", &SegementViewSC::ManagerBtn, &SegementViewSC::ManagerButtonEvent},
        {"CarsBtn", "Cars", &SegementViewSC::CarsBtn, &SegementViewSC::CarsButtonEvent},
        {"OilBtn", "Facilities", &SegementViewSC::OilBtn, &SegementViewSC::OilButtonEvent},
    };
    float x = -345 + 100;
    for (const Tab& tab : tabs) {
        GameObject* t = node(*strip, tab.name, {x, 0}, {200, 80});
        eng::Button& b = button(*t, image(*t, kOtherTabSprite, 30));
        b.colorTint = false;  // the tab's sprite already tells the selection
        GameObject* caption = t->scene().CreateObject("Text", t);
        auto& crt = RectTransform::Of(*caption);
        crt.FillParent();
        crt.setOffsetMin({12, 10});
        crt.setOffsetMax({-12, -6});
        label(*caption, tab.caption, 34, kOtherTabLabel);
        sc->*tab.field = &b;
        onClick(b, sc, tab.fn);
        x += 210;
    }
    GameObject* close = strip->scene().CreateObject("CloseBtn", strip);
    auto& rt = RectTransform::Of(*close);
    rt.anchorMin = rt.anchorMax = rt.pivot = {1, 0.5f};
    rt.anchoredPosition = {0, 0};
    rt.sizeDelta = {60, 60};
    eng::Button& closeButton = button(*close, image(*close, kCloseSprite));
    sc->CloseBtn = &closeButton;
    onClick(closeButton, sc, &SegementViewSC::CloseButtonEvent);
    return *sc;
}

OilAlertListScript& buildOilList(GameObject& card) {
    GameObject* root = card.scene().CreateObject("oilListAlertView", &card);
    RectTransform::Of(*root).FillParent();
    auto* list = root->AddComponent<OilAlertListScript>();
    struct Row {
        const char* button;
        eng::Ref<eng::Button> OilAlertListScript::*field;
        void (OilAlertListScript::*fn)();
        const char* hint;
    } rows[kFacilityRowCount] = {
        {"TeamButton", &OilAlertListScript::TeamButton, &OilAlertListScript::TeamButtonEvent,
         "cars that can wait per machine"},
        {"FrequencyButton", &OilAlertListScript::FrequencyButton, &OilAlertListScript::FrequencyButtonEvent,
         "how often new cars arrive"},
        {"Mineralwater", &OilAlertListScript::Mineralwater, &OilAlertListScript::MineralWaterButtonEvent,
         "extra from drinks per service"},
        {"Toilet", &OilAlertListScript::Toilet, &OilAlertListScript::ToiletButtonEvent,
         "added to the service price"},
        {"Store", &OilAlertListScript::Store, &OilAlertListScript::StoreButtonEvent, "extra from the shop"},
    };
    for (int i = 0; i < kFacilityRowCount; ++i) {
        const Row& r = rows[i];
        GameObject* row = node(*root, "row" + std::to_string(i), {0, 360.0f - 180.0f * float(i)}, {650, 166});
        image(*row, kRowSprite, 30);
        image(*node(*row, "icon", {-250, 0}, {120, 120}), kFacilityIcons[i]);
        label(*node(*row, "title", {-40, 44}, {300, 46}), FacilityRow(i).title, 32, kInk,
              eng::TextAnchor::MiddleLeft);
        eng::Text& value =
            label(*node(*row, "value", {-40, -2}, {300, 54}), "", 44, kValueInk, eng::TextAnchor::MiddleLeft);
        list->textsArr.push_back(&value);
        label(*node(*row, "hint", {-40, -46}, {300, 36}), r.hint, 22, Color::rgb(0x8a6a48),
              eng::TextAnchor::MiddleLeft);
        GameObject* b = node(*row, r.button, {200, 0}, {210, 84});
        eng::Button& btn = button(*b, image(*b, kCannotBuySprite, 27));
        eng::Text& price = label(*node(*b, "Text", {0, 3}, {190, 64}), "", 36, kWhite);
        price.outline = kLabelOutline;
        node(*b, "coin", {-70, 3}, {46, 46})->AddComponent<eng::Image>()->sprite = kCoinIcon;
        list->*r.field = &btn;
        list->btnArr.push_back(&btn);
        onClick(btn, list, r.fn);
        answerTaps(btn, true);
    }
    return *list;
}

ManagerAlertScript& buildManager(GameObject& card) {
    GameObject* root = card.scene().CreateObject("managerAlertView", &card);
    RectTransform::Of(*root).FillParent();
    auto* m = root->AddComponent<ManagerAlertScript>();
    label(*node(*root, "title", {0, 400}, {600, 64}), "Station Manager", 46, kInk);
    image(*node(*root, "portrait", {0, 210}, {280, 280}), kManagerSprite);
    m->topText = &label(*node(*root, "topText", {0, 10}, {600, 110}), "", 32, kInk);
    label(*node(*root, "hint", {0, -80}, {600, 60}),
          "While you are away the station keeps earning for the manager's time.", 24, Color::rgb(0x8a6a48));

    // The button sits on a dark plate so its white and grey labels read; its own image shows only at the
    // top level, as the light plate behind "Max Level".
    image(*node(*root, "plate", {0, -270}, {460, 250}), kPlateSprite, 36);
    GameObject* b = node(*root, "updateButton", {0, -270}, {420, 210});
    eng::Button& btn = button(*b, image(*b, kMaxPlateSprite));
    m->updateButton = &btn;
    eng::Text& notice = label(*node(*b, "noticeText", {0, 55}, {380, 64}), "Unlock", 44, kWhite);
    notice.outline = kLabelOutline;
    m->noticeText = &notice;
    GameObject* bg = node(*b, "diamondBg", {0, -35}, {260, 84});
    m->diamondBg = &image(*bg, kCannotBuySprite, 27);
    image(*node(*bg, "diamond", {-62, 3}, {46, 46}), kDiamondIcon);
    eng::Text& price =
        label(*node(*bg, "diamondText", {24, 3}, {120, 64}), "", 38, kWhite, eng::TextAnchor::MiddleLeft);
    price.outline = kLabelOutline;
    m->diamondText = &price;
    onClick(btn, m, &ManagerAlertScript::updateManagerButtonEvent);
    answerTaps(btn, false);
    return *m;
}

CarListScript& buildCars(GameObject& card) {
    GameObject* root = card.scene().CreateObject("carListAlertView", &card);
    RectTransform::Of(*root).FillParent();
    auto* cars = root->AddComponent<CarListScript>();
    for (int i = 0; i < kCarCellCount; ++i) {
        const float x = i % 2 == 0 ? -165.0f : 165.0f;
        const float y = 342.0f - 226.0f * float(i / 2);
        GameObject* cell = node(*root, "cell" + std::to_string(i), {x, y}, {316, 212});
        cars->cellArr.push_back(&image(*cell, kRowSprite, 30));
        const int kind = i + kFirstCellCarType;
        image(*node(*cell, "car", {0, 48}, {220, 104}),
              "Images/images/" + std::to_string(kCarPictureBase + kind));
        label(*node(*cell, "carName", {0, -20}, {280, 36}), kCarNames[kind], 26, kInk);
        GameObject* b = node(*cell, "cellButton" + std::to_string(i), {0, -66}, {250, 66});
        eng::Button& btn = button(*b, image(*b, kCanBuySprite, 27));
        btn.greyWhenDisabled = true;
        eng::Text& name = label(*node(*b, "Text", {-48, 3}, {130, 54}), "Unlock", 30, kWhite);
        name.outline = kLabelOutline;
        cars->nameArr.push_back(&name);
        image(*node(*b, "diamond", {38, 3}, {34, 34}), kDiamondIcon);
        eng::Text& price =
            label(*node(*b, "price", {86, 3}, {64, 50}), std::to_string(kCarUnlockDiamonds[size_t(i)]), 28,
                  kWhite, eng::TextAnchor::MiddleLeft);
        price.outline = kLabelOutline;
        cars->diamondTextArr.push_back(&price);
        eng::Ref<CarListScript> ref(cars);
        answerTaps(btn, false);
        btn.AddListener([ref, i] {
            if (CarListScript* c = ref.get()) c->ListButtonEvent(i);
        });
    }
    return *cars;
}

void buildMineAlertbackView(GameObject& root) {
    eng::Scene& s = root.scene();
    RectTransform::Of(root).FillParent();
    auto* window = root.AddComponent<MineAlertViewScript>();

    // The shade keeps the pointer off the floor and the bars while the panel is up.
    GameObject* shade = s.CreateObject("Shade", &root);
    RectTransform::Of(*shade).FillParent();
    shade->AddComponent<eng::Image>()->color = {0.05f, 0.07f, 0.12f, 0.6f};

    GameObject* panel = node(root, "Panel", {0, -10}, {710, 1060});
    window->panel = &RectTransform::Of(*panel);
    window->offscreenDrop = 1300.0f;  // the tall panel waits further down than the small windows
    window->backgroundView = &image(*panel, kPanelSprite, 40, true);

    window->segementBgView = &image(*node(*panel, "segementBgView", {0, 470}, {700, 98}), kStripSprite, 40);
    window->segementView = &buildStrip(*panel);

    GameObject* card = node(*panel, "alertBgView", {0, -50}, {690, 930});
    window->alertBgView = &image(*card, kCardSprite, 36);
    window->managerAlertView = &buildManager(*card);
    window->carListAlertView = &buildCars(*card);
    window->oilListAlertView = &buildOilList(*card);
}

}  // namespace

void RegisterFacilityWindowTemplates(eng::Resources& resources) {
    resources.RegisterTemplate(UITemplatePath(UIType::MineAlertbackView),
                               eng::Template{UITypeName(UIType::MineAlertbackView), buildMineAlertbackView});
}
