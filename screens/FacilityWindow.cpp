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
#include "ui/TemplateKit.h"
#include "ui/UIType.h"

namespace {

using eng::Color;
using eng::GameObject;
using eng::RectTransform;
using uikit::child;
using uikit::inset;
using uikit::picture;
using uikit::slicedImage;
using uikit::slicedPicture;

// The panel's sprites (see assets/Images/images/MANIFEST.md).
constexpr const char* kPanelSprite = "Images/images/520";
constexpr const char* kStripSprite = "Images/images/521";
constexpr const char* kCardSprite = "Images/images/522";
constexpr const char* kCloseSprite = "Images/images/523";
constexpr const char* kRowSprite = "Images/images/524";
constexpr const char* kPlateSprite = "Images/images/525";
constexpr const char* kMaxPlateSprite = "Images/images/526";
constexpr const char* kManagerSprite = "Images/images/527";
// Indexed by facility row, in the same order as the rows table in buildOilList and the titles from
// FacilityRow. Reordering one of them alone puts the wrong picture on a row.
constexpr const char* kFacilityIcons[kFacilityRowCount] = {
    "Images/images/528", "Images/images/529", "Images/images/530", "Images/images/531", "Images/images/532"};
// One picture per car kind of the floor (0 hatchback ... 11 tow truck).
constexpr int kCarPictureBase = 533;
// Indexed by car kind, in step with the pictures: kind 0 uses picture 533 and kind 11 uses 544.
// The kinds below kFirstCellCarType are named here too, although the car list starts at that kind.
// If the constants grow without new names, the tail holds null pointers, which must not be turned
// into strings.
constexpr const char* kCarNames[kFirstCellCarType + kCarCellCount] = {
    "Hatchback", "Sedan",   "Pickup", "Van",   "Sports Car", "Taxi",
    "Jeep",      "Minibus", "Estate", "Coupe", "Camper",     "Tow Truck"};
constexpr const char* kDiamondIcon = "Images/images/302";
constexpr const char* kCoinIcon = "Images/images/301";

const Color kInk = Color::rgb(0x3a2a1a);
const Color kValueInk = Color::rgb(0xc4630f);
const Color kWhite{1, 1, 1, 1};
const Color kLabelOutline{0.2f, 0.14f, 0.08f, 0.45f};

// The panel's texts may shrink a little further than the windows' before they fit.
eng::Text& label(GameObject& obj, const std::string& text, int size, Color color,
                 eng::TextAnchor align = eng::TextAnchor::MiddleCenter) {
    // The qualified name is needed: a plain label here would call this function again without end.
    eng::Text& t = uikit::label(obj, text, size, color, align);
    t.minFontSize = 14;
    return t;
}

// A button on an object with its own image; the image shows through without the disabled tint, since the
// panel swaps sprites and colours itself.
eng::Button& button(GameObject& obj, eng::Image& look) {
    look.raycastTarget = true;
    eng::Button& b = uikit::button(obj, look);
    // White as a multiplier leaves the image's own colours as they are.
    b.colors.disabled = {1, 1, 1, 1};
    return b;
}

// A purchase pops its button (coins fly to it when it was paid in coins); a refused tap shakes it.
void answerTaps(eng::Button& b, bool coins) {
    // The listener keeps a Ref and checks it, so a click that arrives after the object is gone
    // does nothing. It does not ask whether a purchase went through; it answers each click that
    // reaches the button.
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

SegementViewSC& buildStrip(GameObject& panel) {
    GameObject* strip = child(panel, "segementView", {0, 470}, {690, 80});
    auto* sc = strip->AddComponent<SegementViewSC>();
    sc->t = &RectTransform::Of(*strip);
    // One row per tab: the object's name, its caption, the script field that receives the button
    // and the method its click calls. The member pointers let a single loop fill the fields and
    // wire the clicks, so a new tab needs a row here and room in the strip.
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
    // The strip is 690 wide, so its left edge is at -345 and the first 200 wide tab is centred 100
    // further in. Steps of 210 give the centres -245, -35 and 175 with gaps of 10. The last tab
    // ends at 275, just short of the close button, which takes 285 to 345.
    float x = -345 + 100;
    for (const Tab& tab : tabs) {
        GameObject* t = child(*strip, tab.name, {x, 0}, {200, 80});
        // All three tabs start with the look of an unselected tab; nothing in this builder marks
        // one as chosen.
        eng::Button& b = button(*t, slicedImage(*t, kOtherTabSprite, 30));
        b.colorTint = false;  // the tab's sprite already tells the selection
        label(*inset(*t, "Text", {12, 10}, {-12, -6}), tab.caption, 34, kOtherTabLabel);
        sc->*tab.field = &b;
        uikit::onClick(&b, sc, tab.fn);
        x += 210;
    }
    GameObject* close = child(*strip, "CloseBtn", {1, 0.5f}, {0, 0}, {60, 60}, {1, 0.5f});
    eng::Button& closeButton = button(*close, picture(*close, kCloseSprite));
    sc->CloseBtn = &closeButton;
    uikit::onClick(&closeButton, sc, &SegementViewSC::CloseButtonEvent);
    return *sc;
}

// Builds the facility rows and fills the script's arrays in row order, so that index i means the
// same facility in textsArr, btnArr, kFacilityIcons and FacilityRow. Keep the pushes one per row
// and in this order.
OilAlertListScript& buildOilList(GameObject& card) {
    GameObject* root = uikit::filling(card, "oilListAlertView");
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
    // Rows are 180 apart and 166 high, which leaves gaps of 14. The five centres run 360, 180, 0,
    // -180, -360, so the outer edges at 443 and -443 stay inside the 930 high card.
    for (int i = 0; i < kFacilityRowCount; ++i) {
        const Row& r = rows[i];
        GameObject* row =
            child(*root, "row" + std::to_string(i), {0, 360.0f - 180.0f * float(i)}, {650, 166});
        slicedPicture(*row, kRowSprite, 30);
        picture(*child(*row, "icon", {-250, 0}, {120, 120}), kFacilityIcons[i]);
        label(*child(*row, "title", {-40, 44}, {300, 46}), FacilityRow(i).title, 32, kInk,
              eng::TextAnchor::MiddleLeft);
        // Starts empty and goes to the script through textsArr, which is its only link to this
        // label from here.
        eng::Text& value = label(*child(*row, "value", {-40, -2}, {300, 54}), "", 44, kValueInk,
                                 eng::TextAnchor::MiddleLeft);
        list->textsArr.push_back(&value);
        label(*child(*row, "hint", {-40, -46}, {300, 36}), r.hint, 22, Color::rgb(0x8a6a48),
              eng::TextAnchor::MiddleLeft);
        GameObject* b = child(*row, r.button, {200, 0}, {210, 84});
        // The button starts with the look of something that cannot be bought, and its price below
        // starts empty.
        eng::Button& btn = button(*b, slicedImage(*b, kCannotBuySprite, 27));
        // Unlike the value, the price label is not stored in a script field here. It can be
        // reached only as the button's child called "Text", so check the script before renaming
        // it.
        eng::Text& price = label(*child(*b, "Text", {0, 3}, {190, 64}), "", 36, kWhite);
        price.outline = kLabelOutline;
        uikit::image(*child(*b, "coin", {-70, 3}, {46, 46}), kCoinIcon);
        list->*r.field = &btn;
        list->btnArr.push_back(&btn);
        uikit::onClick(&btn, list, r.fn);
        // Facilities are paid in coins, so the click also sends coins from the counter to the
        // button.
        answerTaps(btn, true);
    }
    return *list;
}

ManagerAlertScript& buildManager(GameObject& card) {
    GameObject* root = uikit::filling(card, "managerAlertView");
    auto* m = root->AddComponent<ManagerAlertScript>();
    label(*child(*root, "title", {0, 400}, {600, 64}), "Station Manager", 46, kInk);
    picture(*child(*root, "portrait", {0, 210}, {280, 280}), kManagerSprite);
    m->topText = &label(*child(*root, "topText", {0, 10}, {600, 110}), "", 32, kInk);
    // Two lines as written: a long time ("2 hours 30 minutes") makes the text smaller, not a third line.
    m->topText->wrap = false;
    label(*child(*root, "hint", {0, -80}, {600, 60}),
          "While you are away the station keeps earning for the manager's time.", 24, Color::rgb(0x8a6a48));

    // The button sits on a dark plate so its white and grey labels read; its own image shows only at the
    // top level, as the light plate behind "Max Level".
    slicedPicture(*child(*root, "plate", {0, -270}, {460, 250}), kPlateSprite, 36);
    // Shares its centre with the plate and is 40 smaller each way, so a dark rim of 20 stays
    // visible around it.
    GameObject* b = child(*root, "updateButton", {0, -270}, {420, 210});
    eng::Button& btn = button(*b, picture(*b, kMaxPlateSprite));
    m->updateButton = &btn;
    eng::Text& notice = label(*child(*b, "noticeText", {0, 55}, {380, 64}), "Unlock", 44, kWhite);
    notice.outline = kLabelOutline;
    m->noticeText = &notice;
    GameObject* bg = child(*b, "diamondBg", {0, -35}, {260, 84});
    // The diamond icon and the price are children of this background, so the whole price block can
    // be moved or deactivated through one object.
    m->diamondBg = &slicedPicture(*bg, kCannotBuySprite, 27);
    picture(*child(*bg, "diamond", {-62, 3}, {46, 46}), kDiamondIcon);
    eng::Text& price =
        label(*child(*bg, "diamondText", {24, 3}, {120, 64}), "", 38, kWhite, eng::TextAnchor::MiddleLeft);
    price.outline = kLabelOutline;
    m->diamondText = &price;
    uikit::onClick(&btn, m, &ManagerAlertScript::updateManagerButtonEvent);
    // The price is in diamonds, so the click only pops the button and leaves out the coin flight.
    answerTaps(btn, false);
    return *m;
}

// Builds one cell per car that can be unlocked. The script's lists run in parallel: entry i of
// cellArr, carNameArr, carNames, nameArr and diamondTextArr belongs to cell i, so each pass of the
// loop must push exactly once to each.
CarListScript& buildCars(GameObject& card) {
    GameObject* root = uikit::filling(card, "carListAlertView");
    auto* cars = root->AddComponent<CarListScript>();
    for (int i = 0; i < kCarCellCount; ++i) {
        // Two columns, filled left to right and then down: even cells go left, odd ones right, and
        // the integer division i / 2 gives the row. Cell 3, for example, lands at x 165 and y 342
        // - 226 = 116. The gaps are 14 both ways.
        const float x = i % 2 == 0 ? -165.0f : 165.0f;
        const float y = 342.0f - 226.0f * float(i / 2);
        GameObject* cell = child(*root, "cell" + std::to_string(i), {x, y}, {316, 212});
        cars->cellArr.push_back(&slicedPicture(*cell, kRowSprite, 30));
        // Cell index and car kind differ by kFirstCellCarType. Pictures and names go by kind,
        // while the prices and the script's lists go by cell.
        const int kind = i + kFirstCellCarType;
        picture(*child(*cell, "car", {0, 48}, {220, 104}),
                "Images/images/" + std::to_string(kCarPictureBase + kind));
        cars->carNameArr.push_back(
            &label(*child(*cell, "carName", {0, -20}, {280, 36}), kCarNames[kind], 26, kInk));
        cars->carNames.push_back(kCarNames[kind]);
        GameObject* b = child(*cell, "cellButton" + std::to_string(i), {0, -66}, {250, 66});
        eng::Button& btn = button(*b, slicedImage(*b, kCanBuySprite, 27));
        // The button helper above took the disabled tint away, so the greying is what sets a
        // disabled button apart here.
        btn.greyWhenDisabled = true;
        eng::Text& name = label(*child(*b, "Text", {-48, 3}, {130, 54}), "Unlock", 30, kWhite);
        name.outline = kLabelOutline;
        // nameArr holds the captions on the buttons ("Unlock"); the names of the cars are in
        // carNameArr and carNames.
        cars->nameArr.push_back(&name);
        picture(*child(*b, "diamond", {38, 3}, {34, 34}), kDiamondIcon);
        eng::Text& price =
            label(*child(*b, "price", {86, 3}, {64, 50}), std::to_string(kCarUnlockDiamonds[size_t(i)]), 28,
                  kWhite, eng::TextAnchor::MiddleLeft);
        price.outline = kLabelOutline;
        cars->diamondTextArr.push_back(&price);
        eng::Ref<CarListScript> ref(cars);
        answerTaps(btn, false);
        // Captures i by value, so each button reports its own cell, and hands on the cell index
        // rather than the car kind. The Ref makes a click do nothing once the script is gone.
        btn.AddListener([ref, i] {
            if (CarListScript* c = ref.get()) c->ListButtonEvent(i);
        });
    }
    return *cars;
}

void buildMineAlertbackView(GameObject& root) {
    RectTransform::Of(root).FillParent();
    auto* window = root.AddComponent<MineAlertViewScript>();
    uikit::shade(root);

    GameObject* panel = child(root, "Panel", {0, -10}, {710, 1060});
    window->panel = &RectTransform::Of(*panel);
    window->offscreenDrop = 1300.0f;  // the tall panel waits further down than the small windows
    window->backgroundView = &slicedImage(*panel, kPanelSprite, 40);

    // Same centre as the tab strip and made before it, so the 690 by 80 strip lies on top with 5
    // to spare at each side and 9 above and below.
    window->segementBgView =
        &slicedPicture(*child(*panel, "segementBgView", {0, 470}, {700, 98}), kStripSprite, 40);
    window->segementView = &buildStrip(*panel);

    // Reaches from -515 to 415 within the panel: 15 above the panel's lower edge and 6 below the
    // strip's background, which ends at 421. A taller card would run into the tabs.
    GameObject* card = child(*panel, "alertBgView", {0, -50}, {690, 930});
    window->alertBgView = &slicedPicture(*card, kCardSprite, 36);
    // The three sub-panels are built together, each filling the same card, and none is hidden
    // here. The window script gets all three so that it can switch between them.
    window->managerAlertView = &buildManager(*card);
    window->carListAlertView = &buildCars(*card);
    window->oilListAlertView = &buildOilList(*card);
}

}  // namespace

// Hands over the builder function, not a finished panel. Path and name both come from the same
// UIType, so the two cannot drift apart.
void RegisterFacilityWindowTemplates(eng::Resources& resources) {
    resources.RegisterTemplate(UITemplatePath(UIType::MineAlertbackView),
                               eng::Template{UITypeName(UIType::MineAlertbackView), buildMineAlertbackView});
}
