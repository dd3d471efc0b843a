// The first-run guide on the real interface: the walk through its steps with their views and rules, resuming
// a saved step, and the finger's tapping motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "floor/AddtionsScript.h"
#include "floor/FloorBonuses.h"
#include "screens/MianSceneButtonTap.h"
#include "tests/tutorial/GuideTestRig.h"
#include "tutorial/FingerAnimation.h"

namespace {

using guidetest::Rig;
using Step = GuildUI::GuildStep;

std::string text(Rig& r, const std::string& name) {
    auto* t = r.object(name)->GetComponent<eng::Text>();
    return t ? t->text : "<no text>";
}

// What the interface hit test finds at the centre of a control of the HUD.
eng::GameObject* hitAt(Rig& r, const std::string& name) {
    auto centre = r.engine.ui().ScreenCenter(r.hud->FindDeep(name));
    return centre ? r.engine.ui().RaycastTop(*centre) : nullptr;
}

TEST(GuildUI, ANewPlayerWalksFromTheGiftToTheEnd) {
    Rig r;
    int told = 0, touched = 0;
    r.game->DoubleIncomCallBack.add([&] { ++told; });
    r.game->TouchScreenEvent.add([&] { ++touched; });
    r.ready();

    // 0: the gift on the information panel; nothing below the guide takes a tap.
    EXPECT_EQ(r.step(), 0);
    EXPECT_TRUE(r.game->isGuilding);
    EXPECT_TRUE(r.shown("coineDetailView"));
    EXPECT_FALSE(r.shown("SignInDetailView"));
    EXPECT_EQ(text(r, "rectNoticeLabel"), GuildUI::Caption(Step::Get50Coins));
    EXPECT_NE(hitAt(r, "priceButton")->name(), "priceButton");
    r.tap("NextButton");
    EXPECT_EQ(r.game->currentMoney, BigInt(50));

    // 1: the equipment card framed, shown as a gift, and the guide's button over it takes the tap.
    EXPECT_EQ(r.step(), 1);
    EXPECT_FALSE(r.shown("GetConeView"));
    EXPECT_TRUE(r.shown("mFinger"));
    EXPECT_EQ(r.object("mFinger")->GetComponent<eng::Image>()->sprite, GuildUI::kFingerDownSprite);
    EXPECT_EQ(r.hud->FindDeep("right")->FindDeep("info")->GetComponent<eng::Text>()->text, kGiftTagText);
    EXPECT_EQ(hitAt(r, "numberOfGoodsButton")->name(), "mBtn");
    const eng::Rect card = eng::RectTransform::Of(*r.hud->FindDeep("numberOfGoodsButton")).screenRect();
    const eng::Rect frame = eng::RectTransform::Of(*r.object("rect")).screenRect();
    EXPECT_LT(frame.x, card.x);
    EXPECT_GT(frame.x + frame.w, card.x + card.w);
    r.tap("mBtn");
    EXPECT_EQ(r.game->equipLevel(), 2);
    EXPECT_EQ(r.game->currentMoney, BigInt(50)) << "the guide's equipment level is free";
    EXPECT_EQ(r.hud->FindDeep("EquipLevel")->GetComponent<eng::Text>()->text, "LV 2");
    EXPECT_NE(r.hud->FindDeep("right")->FindDeep("info")->GetComponent<eng::Text>()->text, kGiftTagText);

    // 2: a tap anywhere hurries the cars, and the guide goes away until experience is full.
    EXPECT_EQ(r.step(), 2);
    EXPECT_FALSE(r.shown("mask"));
    EXPECT_EQ(hitAt(r, "priceButton")->name(), "mBtn");
    r.tap("mBtn");
    EXPECT_EQ(touched, 1);
    EXPECT_EQ(r.step(), 3);
    EXPECT_FALSE(r.game->isGuilding);
    EXPECT_FALSE(r.shown("mBtn"));
    EXPECT_FALSE(r.shown("NoticeViewRect"));
    r.game->currentExp = r.tables->expModel->exp - BigInt(1);
    r.seconds(5);
    EXPECT_FALSE(r.game->isGuilding);
    EXPECT_EQ(hitAt(r, "priceButton")->name(), "priceButton");

    // 3: full experience brings the level button up at once; its tap raises the level and grants no coins.
    r.game->currentExp = r.tables->expModel->exp + BigInt(7);
    r.frame();
    r.frame();
    EXPECT_TRUE(r.game->isGuilding);
    EXPECT_EQ(text(r, "rectNoticeLabel"), GuildUI::Caption(Step::levelUpUserLevel));
    EXPECT_EQ(hitAt(r, "levelBtn")->name(), "mBtn");
    EXPECT_EQ(r.object("mFinger")->GetComponent<eng::Image>()->sprite, GuildUI::kFingerUpSprite);
    r.tap("mBtn");
    EXPECT_EQ(r.game->currentLevel(), 2);
    EXPECT_EQ(r.game->currentExp, BigInt(7));
    EXPECT_EQ(r.game->currentMoney, BigInt(50));

    // 4: the guide's buff is a real speed buff, and only the guide ends it, after 30 seconds.
    EXPECT_EQ(r.step(), 4);
    EXPECT_TRUE(r.shown("AddtionRect"));
    EXPECT_EQ(r.object("AddtionRect")->GetComponent<AddtionsScript>()->btnType(), DoubleIncomeType::speed);
    EXPECT_EQ(r.object("AddtionRect")->GetComponent<eng::Image>()->sprite,
              AddtionIconSprite(DoubleIncomeType::speed));
    EXPECT_EQ(told, 0);
    r.tap("mBtn");
    EXPECT_TRUE(r.game->isStartDoubleIncome);
    EXPECT_EQ(r.game->incomeType, DoubleIncomeType::speed);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(r.shown("AddtionRect"));
    EXPECT_FALSE(r.shown("NoticeViewRect"));
    EXPECT_TRUE(r.game->isGuilding) << "the floor's timers hold still while the guide's buff runs";
    const double started = r.guide->doubleSpeedTime;
    while (r.now() - started < 29.9) r.frame();
    EXPECT_TRUE(r.game->isStartDoubleIncome);
    EXPECT_EQ(r.step(), 4);
    while (r.game->isStartDoubleIncome && r.now() - started < 31) r.frame();
    EXPECT_FALSE(r.game->isStartDoubleIncome);
    EXPECT_GT(r.now() - started, 30.0);
    EXPECT_EQ(r.game->incomeType, DoubleIncomeType::none);
    EXPECT_EQ(told, 2);

    // 5: anywhere moves on; 6 and 7 on the information panel's button.
    EXPECT_EQ(r.step(), 5);
    EXPECT_EQ(text(r, "rectNoticeLabel"), GuildUI::Caption(Step::Customer));
    EXPECT_FALSE(r.shown("mask"));
    r.tap("mBtn");
    EXPECT_EQ(r.step(), 6);
    EXPECT_TRUE(r.shown("SignInDetailView"));
    EXPECT_FALSE(r.shown("coineDetailView"));
    EXPECT_FALSE(r.shown("mBtn"));
    r.tap("NextButton");
    EXPECT_EQ(r.step(), 7);
    EXPECT_TRUE(r.shown("GetConeView"));
    EXPECT_FALSE(r.shown("SignInDetailView"));
    EXPECT_FALSE(r.shown("coineDetailView"));
    r.tap("NextButton");

    // Finished: never shown again, and nothing of it is in the way.
    EXPECT_EQ(r.step(), GuildUI::kFinished);
    EXPECT_FALSE(r.game->isGuilding);
    r.fillExperience();
    r.seconds(2);
    EXPECT_FALSE(r.game->isGuilding);
    for (const auto& c : r.root->children()) EXPECT_FALSE(c->activeSelf()) << c->name();
    EXPECT_EQ(r.game->currentMoney, BigInt(50));
    EXPECT_EQ(hitAt(r, "priceButton")->name(), "priceButton");
}

// The notice panel stands over the dimmed screen in every step; the side buttons stay whole under it: each
// is either clear of the panel or hidden by it, never cut in two (a caption-less icon, or an icon's top
// peeking out above the panel).
TEST(GuildUI, TheNoticeNeverCutsASideButtonInTwo) {
    for (eng::Vec2 output : {eng::Vec2{540, 960}, eng::Vec2{720, 1600}}) {
        SCOPED_TRACE(std::to_string(int(output.x)) + "x" + std::to_string(int(output.y)));
        Rig r;
        r.platform.nullRenderer().output = output;
        r.ready();
        auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            ASSERT_TRUE(r.shown("NoticeViewRect"));
            const eng::Rect n = eng::RectTransform::Of(*r.object("NoticeViewRect")).screenRect();
            for (const char* name :
                 {hudnames::kGearButton, hudnames::kSignInButton, hudnames::kLuckyWheelButton}) {
                eng::GameObject* b = r.hud->FindDeep(name);
                eng::Rect a = eng::RectTransform::Of(*b).screenRect();
                const eng::Rect cap = eng::RectTransform::Of(*b->FindDeep("Caption")).screenRect();
                const float lo = std::min(a.y, cap.y), hi = std::max(a.y + a.h, cap.y + cap.h);
                const bool across = a.x < n.x + n.w && a.x + a.w > n.x;
                const bool clear = !across || hi <= n.y || lo >= n.y + n.h;
                const bool hidden = across && lo >= n.y && hi <= n.y + n.h;
                EXPECT_TRUE(clear || hidden)
                    << name << ": " << lo << ".." << hi << " against the notice " << n.y << ".." << n.y + n.h;
            }
        };
        check("the gift");
        r.tap("NextButton");
        check("the equipment");
        r.tap("mBtn");
        check("the tap on the floor");
        r.tap("mBtn");
        r.fillExperience();
        r.frame();
        r.frame();
        check("the level");
        r.tap("mBtn");
        r.tap("mBtn");
        while (r.step() == 4 && r.now() < 60) r.frame();
        check("the car kinds");
        r.tap("mBtn");
        check("sign-in");
        r.tap("NextButton");
        check("the close");
    }
}

TEST(GuildUI, TheSavedStepIsResumedOnceExceptStepThree) {
    struct Case {
        int saved;
        bool shows;
        int step;  // guildIndex after the first fixed steps
        const char* visible;
    } cases[] = {
        {0, true, 0, "coineDetailView"},
        {1, true, 1, "rect"},
        {2, true, 2, "mBtn"},
        {3, false, 3, nullptr},
        {4, true, 4, "AddtionRect"},
        {5, true, 5, "mFinger"},
        {6, true, 6, "SignInDetailView"},
        {7, true, 7, "NextButton"},
        {8, false, 8, nullptr},
        {11, false, 11, nullptr},
        {-2, true, 0, "coineDetailView"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        Rig r([&](GameManager& g) { g.guildIndex = c.saved; });
        r.ready();
        EXPECT_EQ(r.game->isGuilding, c.shows);
        EXPECT_EQ(r.step(), c.step);
        if (c.visible) {
            EXPECT_TRUE(r.shown(c.visible));
        }
        if (!c.shows) {
            EXPECT_FALSE(r.shown("NoticeViewRect"));
        }
    }
}

TEST(GuildUI, QuittingAtStepThreeWithoutFullExperienceShowsNothingUntilItIsFull) {
    Rig r([](GameManager& g) { g.guildIndex = 3; });
    r.ready();
    r.seconds(3);
    EXPECT_FALSE(r.game->isGuilding);
    r.fillExperience();
    r.frame();
    r.frame();
    EXPECT_TRUE(r.game->isGuilding);
    EXPECT_TRUE(r.shown("rect"));
    EXPECT_EQ(text(r, "rectNoticeLabel"), GuildUI::Caption(Step::levelUpUserLevel));
}

TEST(GuildUI, ABuffBoughtBetweenTheStepsIsNotTakenForTheGuidesOwn) {
    Rig r([](GameManager& g) { g.guildIndex = 3; });
    r.ready();
    r.game->isStartDoubleIncome = true;
    r.game->incomeType = DoubleIncomeType::coin;
    r.seconds(40);
    EXPECT_EQ(r.step(), 3);
    EXPECT_FALSE(r.game->isGuilding);
    EXPECT_TRUE(r.game->isStartDoubleIncome) << "the main scene's own 90-second limit ends this one";
    EXPECT_EQ(r.game->incomeType, DoubleIncomeType::coin);
}

// The floor's own buff offer, up when experience fills, gives way to the guide's buff: only one offer shows,
// and the badge of the guide's running buff, where the floor's icon stands, sits on nothing.
TEST(GuildUI, TheFloorsOfferGivesWayToTheGuidesBuff) {
    Rig r([](GameManager& g) { g.guildIndex = 3; });
    eng::GameObject* floorIcon = nullptr;
    {
        eng::Scene::BuildScope scope(r.scene());
        BuildFloorBonuses(*r.scene().CreateObject("Floor"), FloorFlightData{}, nullptr);
        floorIcon = r.scene().Find("Floor/FloorBonusCanvas/Addtion");
    }
    ASSERT_NE(floorIcon, nullptr);
    r.ready();
    ASSERT_TRUE(r.until([&] { return floorIcon->activeSelf(); }, 60 * 70));
    r.fillExperience();
    r.frame();
    r.frame();
    ASSERT_EQ(r.step(), 3);
    EXPECT_TRUE(floorIcon->activeSelf()) << "under the mask while the guide asks for the level";
    r.tap("mBtn");
    ASSERT_EQ(r.step(), 4);
    EXPECT_FALSE(floorIcon->activeSelf());
    EXPECT_TRUE(r.shown("AddtionRect"));
    r.tap("mBtn");
    EXPECT_TRUE(r.scene().Find("Floor/FloorBonusCanvas/DoubleIncomeBadge")->activeSelf());
    r.seconds(10);
    EXPECT_FALSE(floorIcon->activeSelf());
}

TEST(GuildUI, NothingShowsBeforeTheTablesAreIn) {
    Rig r;
    r.frame();
    EXPECT_FALSE(r.tables->tablesLoaded());
    EXPECT_FALSE(r.game->isGuilding);
    EXPECT_FALSE(r.shown("NoticeViewRect"));
}

TEST(FingerAnimation, TapsUpwardsAndJumpsBackToItsRestingPlace) {
    Rig r([](GameManager& g) { g.guildIndex = GuildUI::kFinished; });
    FingerAnimation* finger = r.guide->mFinger.get();
    finger->gameObject().SetActive(true);
    finger->DoLocalMove({3, 4}, {3, 24}, 0.2f);
    std::vector<float> ys;
    for (int i = 0; i < 40; ++i) {
        r.frame();
        ys.push_back(finger->transform().localPosition().y);
    }
    // Rising by a fifth of what is left each frame until within 0.2, then back to the start, and again.
    EXPECT_NEAR(ys[0], 4 + 20 * 0.2f, 1e-4);
    EXPECT_NEAR(ys[1], 4 + 20 * (1 - 0.8f * 0.8f), 1e-4);
    auto back = std::find_if(ys.begin(), ys.end(), [](float y) { return y == 4.0f; });
    ASSERT_NE(back, ys.end());
    EXPECT_GT(*(back - 1), 24 - 0.2f);
    EXPECT_GT(*(back + 1), 4.0f);
    finger->StopMove();
    const float y = finger->transform().localPosition().y;
    r.frame();
    EXPECT_EQ(finger->transform().localPosition().y, y);
}

TEST(EquipmentGift, OnlyWhileTheGuidesPurchaseStepIsOnScreen) {
    struct Case {
        bool guiding;
        int index;
        int equip;
        bool gift;
    } cases[] = {
        {true, 1, 1, true},  {false, 1, 1, false}, {true, 0, 1, false},
        {true, 2, 1, false}, {true, 1, 72, false},
    };
    Rig r;
    for (const Case& c : cases) {
        r.game->isGuilding = c.guiding;
        r.game->guildIndex = c.index;
        r.game->setEquipLevel(c.equip);
        EXPECT_EQ(EquipLevelIsGift(*r.game), c.gift) << c.guiding << " " << c.index << " " << c.equip;
    }
}

}  // namespace
