#include "tutorial/GuildUI.h"

#include <algorithm>

#include "audio/SoundsManger.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "floor/AddtionsScript.h"
#include "screens/MianSceneButtonTap.h"
#include "tables/SLLevelManager.h"
#include "tutorial/FingerAnimation.h"

namespace {

using Step = GuildUI::GuildStep;

// Where the notice panel stands in the steps that place it (reference pixels above the screen's middle),
// clear of the control each step points at and of the information panel below it. No higher than about
// 120 for its 260 px: above that it cuts the side buttons (their captions end 253 above the middle of a
// 9:16 screen) in two.
constexpr float kNoticeHigh = 100.0f;     // steps 2 and 3, as where it rests
constexpr float kNoticeBuff = -150.0f;    // step 4: under the buff icon and its finger
constexpr float kNoticeCustomer = 60.0f;  // step 5: above the finger on the facility button
constexpr float kNoticePanel = 120.0f;    // steps 6 and 7: above the information panel
// Step 1 lowers the caption inside its panel a little, clear of the panel's badge.
constexpr float kStep1CaptionY = -20.0f;
// How far into the framed control the resting fingertip reaches.
constexpr float kFingerReach = 22.0f;

}  // namespace

std::string_view GuildUI::Caption(GuildStep step) {
    switch (step) {
        case Step::Get50Coins:
            return "Welcome, BOSS! Here are\n 50 coins to get your\n station going.";
        case Step::LevelUpEquip:
            return "Let's purchase a\n new equip!";
        case Step::TapToGetDoubleSpeed:
            return "Tap screen to\n motivate customers\n training with\n double speed";
        case Step::levelUpUserLevel:
            return "Level up when\n EXP is full,\nremember to\n level up in time,\nwould be useful\n to "
                   "unlock more.";
        case Step::Buff:
            return "Try this buff,\n see what's different";
        case Step::Customer:
            return "We could entertain more\n kinds of cars with\n additional increase of\n income.";
        case Step::SignIn:
            return "Sign in and Lucky Wheel\n can get diamonds. BOSS,\nremember to sign in every\n day!";
        case Step::close:
            return "Now we can upgrade the\n auto equipment. Provide\n customers with a better\n experience.";
    }
    return {};
}

void GuildUI::Awake() {
    if (auto* n = NoticeViewRect.get()) noticeRest_ = n->anchoredPosition;
    if (auto* f = mFinger.get())
        if (auto* rt = f->gameObject().GetComponent<eng::RectTransform>()) fingerRest_ = rt->anchoredPosition;
}

void GuildUI::setCurrentStep(GuildStep step) {
    _currentStep = step;
    changeState();
}

void GuildUI::show(eng::GameObject* obj, bool on) {
    if (obj && obj->activeSelf() != on) obj->SetActive(on);
}

void GuildUI::StarGuild() {
    show(mask, true);
    show(mBtn, true);
    show(NoticeViewRect, true);
    if (GameManager* game = GameManager::_instance) game->isGuilding = true;
}

void GuildUI::stopGuild() {
    for (const auto& child : gameObject().children()) show(child.get(), false);
    if (auto* f = mFinger.get()) f->StopMove();
    if (GameManager* game = GameManager::_instance) game->isGuilding = false;
}

eng::Rect GuildUI::localRectOf(const eng::RectTransform& target) const {
    const eng::Rect s = target.screenRect();
    eng::UISystem& ui = engine().ui();
    const eng::Vec2 lo = ui.ScreenToCanvas({s.x, s.y});
    const eng::Vec2 hi = ui.ScreenToCanvas({s.x + s.w, s.y + s.h});
    return {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y)};
}

namespace {

// Places a child of the guide (which fills the reference canvas) over a rectangle of that canvas.
void placeOver(eng::RectTransform& rt, eng::Rect r) {
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = r.center();
    rt.sizeDelta = {r.w, r.h};
}

eng::Rect grown(eng::Rect r, float by) {
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

}  // namespace

void GuildUI::frameControl(const eng::RectTransform* target, bool buttonToo) {
    if (!target) {
        eng::log::error("guide: the control of this step is missing");
        return;
    }
    const eng::Rect r = grown(localRectOf(*target), kHighlightMargin);
    if (auto* h = rect.get()) {
        placeOver(*h, r);
        show(&h->gameObject(), true);
    }
    if (buttonToo)
        if (auto* b = mBtn.get()) placeOver(eng::RectTransform::Of(b->gameObject()), r);
}

void GuildUI::buttonOverScreen() {
    // To the window's edges: on a wide window a tap beside the canvas counts too.
    if (auto* b = mBtn.get()) eng::RectTransform::Of(b->gameObject()).CoverWindow();
}

void GuildUI::pointAt(const eng::RectTransform* target, bool fingerBelow) {
    FingerAnimation* finger = mFinger.get();
    if (!finger) return;
    auto& rt = eng::RectTransform::Of(finger->gameObject());
    auto* image = finger->gameObject().GetComponent<eng::Image>();
    if (image) {
        image->sprite = fingerBelow ? kFingerUpSprite : kFingerDownSprite;
        // The pictures' own size: both fingers are drawn 96 x 120.
        rt.sizeDelta = {96, 120};
    }
    show(&finger->gameObject(), true);
    if (!target) return;
    const eng::Rect r = localRectOf(*target);
    rt.anchorMin = rt.anchorMax = {0, 0};
    // The fingertip sits in the picture's upper (or lower) middle.
    if (fingerBelow) {
        rt.pivot = {0.5f, 1};
        rt.anchoredPosition = {r.center().x, r.y + kFingerReach};
    } else {
        rt.pivot = {0.5f, 0};
        rt.anchoredPosition = {r.center().x, r.y + r.h - kFingerReach};
    }
}

void GuildUI::startTapping() {
    // The tap rises from the finger's resting place. Starting from wherever the last tap had got to would
    // move the resting place up a little with every step.
    if (FingerAnimation* f = mFinger.get()) f->DoLocalMove({0, 0}, {0, kFingerTapRise}, kFingerShare);
}

void GuildUI::setNoticeY(float y) {
    if (auto* n = NoticeViewRect.get()) n->anchoredPosition.y = y;
}

void GuildUI::setCaption(GuildStep step) {
    auto* t = rectNoticeLabel.get();
    if (!t) return;
    t->text = std::string(Caption(step));
    if (auto* rt = t->gameObject().GetComponent<eng::RectTransform>())
        rt->anchoredPosition.y = step == Step::LevelUpEquip ? kStep1CaptionY : 0.0f;
}

void GuildUI::changeState() {
    GameManager* game = GameManager::_instance;
    const int32_t index = int32_t(_currentStep);
    if (game) game->guildIndex = index;
    if (index >= kFinished) {
        stopGuild();
        return;
    }
    auto* finger = mFinger.get();
    switch (_currentStep) {
        case Step::Get50Coins:
            // The guide's first look: the gift on the information panel under the greeting.
            show(GetConeView, true);
            show(coineDetailView, true);
            show(SignInDetailView, false);
            show(rect, false);
            show(AddtionRect, false);
            show(mFinger, false);
            if (finger) finger->StopMove();
            if (auto* b = mBtn.get()) placeOver(eng::RectTransform::Of(b->gameObject()), {});
            if (auto* n = NoticeViewRect.get()) n->anchoredPosition = noticeRest_;
            if (auto* l = nextButtonLabel.get()) l->text = "Collect";
            setCaption(_currentStep);
            break;
        case Step::LevelUpEquip:
            show(GetConeView, false);
            pointAt(EquitLevelUpRect.get(), false);
            frameControl(EquitLevelUpRect.get(), true);
            setCaption(_currentStep);
            startTapping();
            break;
        case Step::TapToGetDoubleSpeed:
            show(mFinger, false);
            if (finger) finger->StopMove();
            show(mask, false);
            show(GetConeView, false);
            // The frame goes round the whole screen: anywhere will do.
            if (auto* h = rect.get()) {
                h->FillParent();
                show(&h->gameObject(), true);
            }
            buttonOverScreen();
            setCaption(_currentStep);
            setNoticeY(kNoticeHigh);
            break;
        case Step::levelUpUserLevel:
            // Built by the fixed step once experience is full (buildLevelUpView).
            break;
        case Step::Buff:
            show(mask, true);
            show(GetConeView, false);
            show(AddtionRect, true);
            if (auto* a = AddtionRect.get())
                if (auto* icon = a->gameObject().GetComponent<AddtionsScript>())
                    icon->setBtnType(DoubleIncomeType::speed);
            hideFloorOffer();
            pointAt(AddtionRect.get(), true);
            frameControl(AddtionRect.get(), true);
            setCaption(_currentStep);
            setNoticeY(kNoticeBuff);
            startTapping();
            break;
        case Step::Customer:
            StarGuild();
            show(mask, false);
            show(GetConeView, false);
            show(rect, false);
            show(AddtionRect, false);
            pointAt(CustomerRect.get(), false);
            buttonOverScreen();
            setCaption(_currentStep);
            setNoticeY(kNoticeCustomer);
            startTapping();
            break;
        case Step::SignIn:
        case Step::close:
            StarGuild();
            show(mFinger, false);
            if (finger) finger->StopMove();
            show(mBtn, false);
            show(rect, false);
            show(AddtionRect, false);
            show(GetConeView, true);
            show(SignInDetailView, _currentStep == Step::SignIn);
            show(coineDetailView, false);
            if (auto* l = nextButtonLabel.get()) l->text = _currentStep == Step::SignIn ? "Next" : "OK";
            setCaption(_currentStep);
            setNoticeY(kNoticePanel);
            break;
    }
}

void GuildUI::buildLevelUpView() {
    show(GetConeView, false);
    show(AddtionRect, false);
    show(mask, true);
    pointAt(UserLevelUpRect.get(), true);
    frameControl(UserLevelUpRect.get(), true);
    setCaption(Step::levelUpUserLevel);
    setNoticeY(kNoticeHigh);
    startTapping();
}

void GuildUI::NextButtonEvent() {
    GameManager* game = GameManager::_instance;
    if (int32_t(_currentStep) >= kFinished) return;
    if (_currentStep == Step::Get50Coins && game) game->currentMoney += BigInt(kGift);
    setCurrentStep(GuildStep(int32_t(_currentStep) + 1));
}

void GuildUI::RectButtonEvent() {
    GameManager* game = GameManager::_instance;
    if (!game) return;
    switch (_currentStep) {
        case Step::LevelUpEquip:
            // The guide's gift: the first equipment level costs nothing.
            if (game->equipLevel() < kMainUpgradeMaxLevel) game->setEquipLevel(game->equipLevel() + 1);
            NextButtonEvent();
            break;
        case Step::TapToGetDoubleSpeed:
            if (!game->TouchScreenEvent.empty()) game->TouchScreenEvent();
            if (auto* sounds = SoundsManger::Instance()) sounds->Shake();
            game->guildIndex += 1;
            stopGuild();
            break;
        case Step::levelUpUserLevel: {
            SLLevelManager* tables = game->LevelManager.get();
            if (tables) game->currentExp -= tables->expModel->exp;
            game->setCurrentLevel(game->currentLevel() + 1);
            NextButtonEvent();
            break;
        }
        case Step::Buff:
            // A real speed buff: the cars hear of it and hurry for its 30 seconds.
            game->isStartDoubleIncome = true;
            game->incomeType = DoubleIncomeType::speed;
            game->DoubleIncomCallBack();
            doubleSpeedTime = float(engine().time().time);
            buffRunning_ = true;
            stopGuild();
            show(AddtionRect, false);
            // Hidden, but still running: the floor's timers leave the guide's buff alone meanwhile.
            game->isGuilding = true;
            break;
        case Step::Customer:
            NextButtonEvent();
            break;
        case Step::Get50Coins:
        case Step::SignIn:
        case Step::close:
            break;
    }
}

void GuildUI::hideFloorOffer() {
    // The guide offers its own buff here: an offer icon the floor put up before the guide came would show
    // beside it, and the guide's running buff's badge would then sit on top of it, where it stands. It goes
    // unanswered; the floor's timer counts it as let go when its time is up.
    const eng::GameObject* own = AddtionRect ? &AddtionRect->gameObject() : nullptr;
    for (AddtionsScript* offer : scene().FindComponents<AddtionsScript>())
        if (eng::GameObject& icon = offer->gameObject(); &icon != own && icon.activeSelf())
            icon.SetActive(false);
}

void GuildUI::FixedUpdate() {
    GameManager* game = GameManager::_instance;
    SLLevelManager* tables = game ? game->LevelManager.get() : nullptr;
    // Nothing is shown before the tables are in: the steps need the rows (experience, equipment).
    if (!tables || !tables->tablesLoaded()) return;

    // 1. Full experience while waiting at step 3.
    const BigInt& need = tables->expModel->exp;
    const float ratio = need > BigInt(0) ? float(game->currentExp.toDouble() / need.toDouble()) : 0.0f;
    if (ratio >= 1.0f && game->guildIndex == int32_t(Step::levelUpUserLevel) && !game->isGuilding) {
        setCurrentStep(Step::levelUpUserLevel);
        StarGuild();
        buildLevelUpView();
        return;
    }
    // 2. Finished: never shown again.
    if (game->guildIndex >= kFinished) {
        if (game->isGuilding || (mask.get() && mask->activeSelf())) stopGuild();
        return;
    }
    // 3. Resume the saved step once per run. Step 3 only comes back through rule 1.
    if (!game->isGuilding && !once && game->guildIndex != int32_t(Step::levelUpUserLevel)) {
        StarGuild();
        setCurrentStep(GuildStep(std::clamp(game->guildIndex, 0, kFinished - 1)));
        once = true;
    }
    // 4. The guide's buff ends itself and the guide moves on.
    if (buffRunning_ && engine().time().time - double(doubleSpeedTime) > kBuffSeconds) {
        buffRunning_ = false;
        if (game->isStartDoubleIncome) {
            game->isStartDoubleIncome = false;
            game->incomeType = DoubleIncomeType::none;
            game->DoubleIncomCallBack();
        }
        NextButtonEvent();
    }
}
