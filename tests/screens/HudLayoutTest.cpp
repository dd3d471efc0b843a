// The main screen on windows of every shape: the top bar hugs the window's top edge and the upgrade bar its
// bottom edge (a tall phone shows floor between them, not above and below them), and their buttons take taps
// where they are drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/RectTransform.h"
#include "tests/screens/HudTestSupport.h"
#include "ui/MessageTemplates.h"
#include "ui/Notice.h"

namespace {

TEST(HudLayout, TheBarsSitAtTheWindowsTopAndBottomEdgesOnEveryShape) {
    for (eng::Vec2 output : {eng::Vec2{540, 960}, eng::Vec2{720, 1280}, eng::Vec2{720, 1600},
                             eng::Vec2{1080, 2400}, eng::Vec2{1280, 720}}) {
        SCOPED_TRACE(std::to_string(int(output.x)) + "x" + std::to_string(int(output.y)));
        hudtest::Hud f;
        f.platform.nullRenderer().output = output;
        f.ready();
        const float k = f.engine.ui().canvasScale();
        const eng::Rect top = f.object(hudnames::kTopBar)->GetComponent<eng::RectTransform>()->screenRect();
        const eng::Rect bar =
            f.object(hudnames::kUpgradeBar)->GetComponent<eng::RectTransform>()->screenRect();
        // Both reach a little past their edge (40 reference pixels), no more.
        EXPECT_NEAR(top.y + top.h, output.y + 40 * k, 1);
        EXPECT_NEAR(bar.y, -40 * k, 1);
        // The controls at the top and the bottom answer a tap where they are drawn.
        for (const char* name : {"levelBtn", "diamondBtn", hudnames::kGearButton, hudnames::kLuckyWheelButton,
                                 "numberOfGoodsButton", hudnames::kManagerButton}) {
            eng::GameObject* o = f.object(name);
            ASSERT_NE(o, nullptr);
            const eng::Vec2 c = o->GetComponent<eng::RectTransform>()->screenRect().center();
            EXPECT_GT(c.y, 0);
            EXPECT_LT(c.y, output.y);
            eng::GameObject* hit = f.engine.ui().RaycastTop(c);
            bool onIt = false;
            for (eng::GameObject* g = hit; g && !onIt; g = g->parent()) onIt = g == o;
            EXPECT_TRUE(onIt) << name << " under " << (hit ? hit->name() : "nothing");
        }
        // The buttons beside the bars stay next to them: the gear just under the top bar, the facility
        // button just over the upgrade bar.
        const eng::Rect gear =
            f.object(hudnames::kGearButton)->GetComponent<eng::RectTransform>()->screenRect();
        EXPECT_NEAR(top.y - (gear.y + gear.h), 12 * k, 1);
        const eng::Rect man =
            f.object(hudnames::kManagerButton)->GetComponent<eng::RectTransform>()->screenRect();
        EXPECT_NEAR(man.y - (bar.y + bar.h), 22 * k, 1);
    }
}

// A notice shows over the floor for a moment: on a window of any shape it stays clear of the buttons down
// the screen's sides and of the bars, and a long one takes two lines rather than going over them.
TEST(HudLayout, ANoticeKeepsClearOfTheSideButtonsAndTheBars) {
    for (eng::Vec2 output : {eng::Vec2{540, 960}, eng::Vec2{720, 1280}, eng::Vec2{720, 1600},
                             eng::Vec2{1080, 2400}, eng::Vec2{1280, 720}}) {
        SCOPED_TRACE(std::to_string(int(output.x)) + "x" + std::to_string(int(output.y)));
        hudtest::Hud f;
        f.platform.nullRenderer().output = output;
        Notice* notices = CreateNoticeLayer(*f.canvas);
        f.ready();
        notices->Show("No video is ready yet, please try again soon", 2, nullptr);
        f.seconds(0.8);  // risen into place
        ASSERT_EQ(notices->gameObject().children().size(), 1u);
        const eng::Rect shown = eng::RectTransform::Of(*notices->gameObject().child(0)).screenRect();
        for (const char* name : {hudnames::kGearButton, hudnames::kSignInButton, hudnames::kLuckyWheelButton,
                                 hudnames::kManagerButton, hudnames::kTopBar, hudnames::kUpgradeBar}) {
            const eng::Rect r = f.object(name)->GetComponent<eng::RectTransform>()->screenRect();
            const bool apart = shown.x + shown.w <= r.x || r.x + r.w <= shown.x || shown.y + shown.h <= r.y ||
                               r.y + r.h <= shown.y;
            EXPECT_TRUE(apart) << name;
        }
    }
}

// The "can upgrade" arrows over the three cards show whole on every shape: none runs under the facility
// button or its label, even at the top of its bob.
TEST(HudLayout, TheUpgradeArrowsStayClearOfTheFacilityButton) {
    for (eng::Vec2 output : {eng::Vec2{540, 960}, eng::Vec2{720, 1600}, eng::Vec2{1280, 720}}) {
        SCOPED_TRACE(std::to_string(int(output.x)) + "x" + std::to_string(int(output.y)));
        hudtest::Hud f;
        f.platform.nullRenderer().output = output;
        f.ready();
        std::vector<eng::Rect> button;
        std::function<void(eng::GameObject&)> collect = [&](eng::GameObject& o) {
            if (auto* r = o.GetComponent<eng::RectTransform>()) button.push_back(r->screenRect());
            for (auto& c : o.children()) collect(*c);
        };
        collect(*f.object(hudnames::kManagerButton));
        const float k = f.engine.ui().canvasScale();
        for (const char* name : {"PriceUpImage", "SpeedUpImage", "EquipUpImage"}) {
            eng::Rect arrow = f.object(name)->GetComponent<eng::RectTransform>()->screenRect();
            arrow.h += 8 * k;  // the bob
            for (const eng::Rect& r : button) {
                const bool apart = arrow.x + arrow.w <= r.x || r.x + r.w <= arrow.x ||
                                   arrow.y + arrow.h <= r.y || r.y + r.h <= arrow.y;
                EXPECT_TRUE(apart) << name;
            }
        }
    }
}

}  // namespace
