#include "screens/MineAlertViewScript.h"

#include <string>

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tables/SLLevelManager.h"
#include "tables/TableRows.h"

namespace {

const eng::Color kLockedCarButton = eng::Color::rgb(0x8a8f96);

eng::Image* ownImage(eng::Button* b) {
    return b ? b->gameObject().GetComponent<eng::Image>() : nullptr;
}

eng::Text* firstLabel(eng::Component* c) {
    return c ? c->gameObject().GetComponentInChildren<eng::Text>(true) : nullptr;
}

void setButtonOn(eng::Button* b, bool on) {
    if (!b) return;
    if (b->enabled() != on) b->setEnabled(on);
}

}  // namespace

// ---- Tab strip -----------------------------------------------------------------------------------------

void SegementViewSC::Start() {
    const float width = eng::RectTransform::Of(gameObject()).rect().w;
    SegementWidths w = ComputeSegementWidths(width, closeBtnWidth, space, btnCount);
    defaultWidth = w.defaultWidth;
    SelectedWidth = w.SelectedWidth;
    otherWidth = w.otherWidth;
    ManagerButtonEvent();
}

void SegementViewSC::ManagerButtonEvent() {
    select(SegementViewButtonType::manager);
}
void SegementViewSC::CarsButtonEvent() {
    select(SegementViewButtonType::cars);
}
void SegementViewSC::OilButtonEvent() {
    select(SegementViewButtonType::oil);
}

void SegementViewSC::CloseButtonEvent() {
    if (segementButtonTapped) segementButtonTapped(SegementViewButtonType::close);
}

void SegementViewSC::select(SegementViewButtonType type) {
    selected_ = type;
    const std::pair<eng::Button*, SegementViewButtonType> tabs[] = {
        {ManagerBtn.get(), SegementViewButtonType::manager},
        {CarsBtn.get(), SegementViewButtonType::cars},
        {OilBtn.get(), SegementViewButtonType::oil},
    };
    for (auto [button, kind] : tabs) {
        if (!button) continue;
        const bool chosen = kind == type;
        eng::RectTransform::Of(button->gameObject())
            .SetSize({chosen ? SelectedWidth : otherWidth, defaultHeight});
        if (eng::Image* img = ownImage(button)) img->sprite = chosen ? kSelectedTabSprite : kOtherTabSprite;
        if (eng::Text* label = firstLabel(button)) label->color = chosen ? kSelectedTabLabel : kOtherTabLabel;
    }
    layout();
    if (segementButtonTapped) segementButtonTapped(type);
}

// The tabs stand side by side from the strip's left edge, `space` apart.
void SegementViewSC::layout() {
    float x = 0;
    for (eng::Button* button : {ManagerBtn.get(), CarsBtn.get(), OilBtn.get()}) {
        if (!button) continue;
        auto& rt = eng::RectTransform::Of(button->gameObject());
        rt.anchorMin = rt.anchorMax = {0, 0.5f};
        rt.pivot = {0, 0.5f};
        rt.anchoredPosition = {x, 0};
        x += rt.rect().w + space;
    }
}

// ---- Facility list -------------------------------------------------------------------------------------

void OilAlertListScript::TeamButtonEvent() {
    tapped(0);
}
void OilAlertListScript::FrequencyButtonEvent() {
    tapped(1);
}
void OilAlertListScript::MineralWaterButtonEvent() {
    tapped(2);
}
void OilAlertListScript::ToiletButtonEvent() {
    tapped(3);
}
void OilAlertListScript::StoreButtonEvent() {
    tapped(4);
}

void OilAlertListScript::tapped(int row) {
    if (ButtonTappedCallBack) ButtonTappedCallBack(FacilityRow(row).notification);
}

namespace {
constexpr float kPriceBesideCoinX = 24.0f;
constexpr float kPriceBesideCoinWidth = 140.0f;
constexpr float kPriceFullWidth = 190.0f;
}  // namespace

void OilAlertListScript::Update() {
    GameManager* game = GameManager::_instance;
    if (!game) return;
    for (size_t i = 0; i < btnArr.size() && i < size_t(kFacilityRowCount); ++i) {
        eng::Button* button = btnArr[i].get();
        if (!button) continue;
        const int row = int(i);
        const BigInt cost = FacilityCost(FacilityModel(*game, row), row);
        FacilityButtonLook look = FacilityLook(row, game->currentLevel(), game->currentMoney, cost);
        setButtonOn(button, look.enabled);
        if (eng::Image* img = ownImage(button)) img->sprite = look.sprite;
        if (eng::Text* label = firstLabel(button)) {
            label->color = look.label;
            label->text = look.text;
            // A price sits right of its coin; "LV 5" and "Max" use the whole button.
            if (auto* rt = label->gameObject().GetComponent<eng::RectTransform>()) {
                rt->anchoredPosition.x = look.price ? kPriceBesideCoinX : 0.0f;
                rt->sizeDelta.x = look.price ? kPriceBesideCoinWidth : kPriceFullWidth;
            }
        }
        if (eng::GameObject* coin = button->gameObject().Find("coin")) coin->SetActive(look.price);
    }
    for (size_t i = 0; i < textsArr.size() && i < size_t(kFacilityRowCount); ++i)
        if (eng::Text* value = textsArr[i].get())
            value->text = FacilityValueText(FacilityModel(*game, int(i)), int(i));
}

// ---- Manager -------------------------------------------------------------------------------------------

void ManagerAlertScript::Start() {
    if (eng::Image* img = ownImage(updateButton.get())) img->color = img->color.withAlpha(0);
}

void ManagerAlertScript::Update() {
    GameManager* game = GameManager::_instance;
    if (!game) return;
    const SLLevelManager* tables = game->LevelManager.get();
    const AddtionLevelInfoModel blank{};
    const AddtionLevelInfoModel& row =
        tables && tables->managerLevelModel ? *tables->managerLevelModel : blank;
    ManagerLook look = ManagerLookFor(game->managerLevel(), row.manager_price_diamond, row.manager_time,
                                      game->currentDiamond);
    eng::Button* button = updateButton.get();
    if (look.max) {
        setButtonOn(button, false);
        if (eng::Text* label = firstLabel(button)) {
            label->text = look.noticeText;
            label->color = kLabelGrey;
        }
        if (eng::Image* img = ownImage(button)) img->color = kLabelWhite;
        // The price has nothing left to show at the top level.
        if (eng::Image* bg = diamondBg.get(); bg && bg->gameObject().activeSelf())
            bg->gameObject().SetActive(false);
    } else {
        if (eng::Image* bg = diamondBg.get(); bg && !bg->gameObject().activeSelf())
            bg->gameObject().SetActive(true);
        if (eng::Text* n = noticeText.get()) n->text = look.noticeText;
        if (eng::Text* d = diamondText.get()) d->text = look.diamondText;
        const bool on = look.enabled && CanBuyManager(*game);
        setButtonOn(button, on);
        if (eng::Text* d = diamondText.get()) d->color = on ? kLabelWhite : kLabelGrey;
        if (eng::Text* n = noticeText.get()) n->color = on ? kLabelWhite : kLabelGrey;
        if (eng::Image* bg = diamondBg.get()) bg->sprite = on ? kCanBuySprite : kCannotBuySprite;
    }
    if (eng::Text* top = topText.get()) top->text = look.topText;
}

void ManagerAlertScript::updateManagerButtonEvent() {
    if (GameManager* game = GameManager::_instance) BuyManager(*game);
}

// ---- Car list ------------------------------------------------------------------------------------------

void CarListScript::Update() {
    GameManager* game = GameManager::_instance;
    if (!game) return;
    for (size_t i = 0; i < cellArr.size(); ++i) {
        eng::Image* cell = cellArr[i].get();
        if (!cell) continue;
        const int index = int(i);
        const CarCellLook look = CarCellLookFor(*game, index);
        eng::Button* button = cell->gameObject().GetComponentInChildren<eng::Button>(true);
        if (look.mapLocked) {
            setButtonOn(button, false);
            if (eng::Image* img = ownImage(button)) img->color = kLockedCarButton;
            if (eng::Text* label = firstLabel(button)) label->text = "Lock";
            continue;
        }
        if (i < nameArr.size())
            if (eng::Text* name = nameArr[i].get()) name->text = look.name;
        if (i < diamondTextArr.size())
            if (eng::Text* price = diamondTextArr[i].get()) price->text = std::to_string(look.price);
        setButtonOn(button, look.enabled);
    }
}

void CarListScript::ListButtonEvent(int index) {
    if (GameManager* game = GameManager::_instance) BuyCar(*game, index);
}

// ---- Window --------------------------------------------------------------------------------------------

void MineAlertViewScript::Awake() {
    SlidingWindow::Awake();
    eng::Ref<MineAlertViewScript> self(this);
    if (SegementViewSC* strip = segementView.get())
        strip->segementButtonTapped = [self](SegementViewButtonType type) {
            if (auto* w = self.get()) w->segementViewTapped(type);
        };
    if (OilAlertListScript* list = oilListAlertView.get())
        list->ButtonTappedCallBack = [self](LevelTypeChangeNotification type) {
            if (auto* w = self.get()) w->oilListTapped(type);
        };
}

void MineAlertViewScript::segementViewTapped(SegementViewButtonType type) {
    auto show = [](eng::Component* c, bool on) {
        if (c && c->gameObject().activeSelf() != on) c->gameObject().SetActive(on);
    };
    switch (type) {
        case SegementViewButtonType::manager:
        case SegementViewButtonType::cars:
        case SegementViewButtonType::oil:
            show(managerAlertView.get(), type == SegementViewButtonType::manager);
            show(carListAlertView.get(), type == SegementViewButtonType::cars);
            show(oilListAlertView.get(), type == SegementViewButtonType::oil);
            break;
        default:
            Close();
            break;
    }
}

void MineAlertViewScript::oilListTapped(LevelTypeChangeNotification type) {
    GameManager* game = GameManager::_instance;
    if (!game) return;
    if (!FacilityRowOf(type)) {
        eng::log::warn("facility panel: a purchase for a level it does not sell");
        return;
    }
    BuyFacility(*game, type);
}
