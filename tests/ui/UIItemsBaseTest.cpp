/*
 * Tests how a list cell turns pointer input into down, long press, up and click callbacks, and
 * when it passes drags on to a scroll view. The scene runs at 0.05 s a frame, so the 0.2 s
 * decision time falls on the fourth frame after a press. Callbacks are logged with their time, and
 * the tests compare the log as "what@frame" texts, which checks order and timing together. Mouse
 * helpers take a frame of their own, and this counts in the expected numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/UIItemsBase.h"

namespace {

using eng::GameObject;
using eng::RectTransform;

// Writes down each callback with the frame it came in, counted from the press.
struct Cell : UIItemsBase {};

// One scroll view with one cell, plus a log of the cell's callbacks. The log lambdas hold a
// pointer to this object, so it has to stay where it was built.
struct Items : uitest::Scene {
    static constexpr double kFrame = 0.05;
    eng::ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    Cell* cell = nullptr;
    double pressedAt = 0;
    struct Event {
        std::string what;
        double at;
    };
    std::vector<Event> events;

    // A scroll view at (100, 200) 400 x 500 with one cell across the top of its content.
    explicit Items(bool withScroll) {
        platform.delta = kFrame;
        GameObject* view = scene().CreateObject("view", canvas);
        auto& vr = RectTransform::Of(*view);
        // Anchors and pivot in the bottom-left corner make the position below the view's lower
        // left corner. The view then spans x 100 to 500 and y 200 to 700, and the cell takes the
        // top 100 of it.
        vr.anchorMin = vr.anchorMax = vr.pivot = {0, 0};
        vr.anchoredPosition = {100, 200};
        vr.sizeDelta = {400, 500};
        view->AddComponent<eng::Image>();
        scroll = view->AddComponent<eng::ScrollRect>();
        // Without inertia the content stops with the pointer, so the distance dragged can be
        // checked exactly.
        scroll->inertia = false;
        GameObject* c = scene().CreateObject("content", view);
        content = &RectTransform::Of(*c);
        content->anchorMin = {0, 1}, content->anchorMax = {1, 1}, content->pivot = {0.5f, 1};
        // 2000 high in a view of 500 leaves ample room to scroll the 200 that the drag test needs.
        content->sizeDelta = {0, 2000};
        scroll->content = content;

        eng::Scene::BuildScope build(scene());  // fields first, as a scene file sets them
        GameObject* o = scene().CreateObject("cell", c);
        auto& r = RectTransform::Of(*o);
        r.anchorMin = {0, 1}, r.anchorMax = {1, 1}, r.pivot = {0.5f, 1};
        r.sizeDelta = {0, 100};
        o->AddComponent<eng::Image>();
        cell = o->AddComponent<Cell>();
        if (withScroll) cell->_scrollRect = scroll;
        auto record = [this](const char* what) {
            return [this, what](UIItemsBase* item) {
                // Each callback must be handed the very cell that was pressed.
                EXPECT_EQ(item, cell);
                events.push_back({what, now()});
            };
        };
        cell->UIPointDownCallBack = record("down");
        cell->UIPointPressCallBack = record("long");
        cell->UIPointUpCallBack = record("up");
        cell->setUIClickCallback(record("click"));
    }
    // "what@frame", frames counted from the press.
    std::vector<std::string> log() const {
        std::vector<std::string> out;
        for (auto& e : events)
            out.push_back(e.what + "@" + std::to_string(std::lround((e.at - pressedAt) / kFrame)));
        return out;
    }
    void press() {
        // {300, 650} is the middle of the cell. The time is taken after the call, so that the down
        // event counts as frame 0.
        mouseDown({300, 650});
        pressedAt = now();
    }
    void release(eng::Vec2 where = {300, 650}) { mouseUp(where); }
    void wait(int n) { frames(n); }
};

TEST(UIItemsBase, ClickIsDecidedAfterTheDecisionTimeAndLongPressInsteadOfIt) {
    struct Case {
        const char* what;
        int releaseAfter;  // frames of 0.05 s after the press
        int replaceAfter;  // frames after which the click callback is replaced; -1 never
        std::vector<std::string> expected;
    };
    // With a decision on frame 4, a release on frame 2 gives a click two frames later, while a
    // release on frame 10 comes after the long press. In the last row the press belongs to a
    // callback that is no longer set at decision time, so neither the old nor the new one runs.
    const Case cases[] = {
        {"tap: click 0.2 s after the press, not at the release", 2, -1, {"down@0", "up@2", "click@4"}},
        {"held: long press at 0.2 s, no click", 10, -1, {"down@0", "long@4", "up@10"}},
        {"callback replaced during the press: no click", 3, 2, {"down@0", "up@3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Items f(false);
        f.press();
        for (int i = 1; i <= 12; ++i) {
            if (i == c.releaseAfter) {
                // The release takes this round's frame, so frame() is skipped; running both would
                // shift the later events by one.
                f.release();
                continue;
            }
            if (i == c.replaceAfter)
                f.cell->setUIClickCallback([&](UIItemsBase*) { f.events.push_back({"new click", f.now()}); });
            f.frame();
        }
        EXPECT_EQ(f.log(), c.expected);
    }
}

TEST(UIItemsBase, EachPressDecidesWithTheStateAtItsOwnTime) {
    Items f(false);
    f.press();
    f.release();              // frame 1
    f.mouseDown({300, 650});  // frame 2: a second press, held
    // Runs past both decision times: frame 4 for the press at 0 and frame 6 for the press at 2.
    f.wait(8);
    // The first press's routine sees the finger down again at its decision time: a long press.
    EXPECT_EQ(f.log(), (std::vector<std::string>{"down@0", "up@1", "down@2", "long@4", "long@6"}));
}

TEST(UIItemsBase, LosingFocusWhilePressedReleasesOnceButStillCountsAsHeld) {
    Items f(false);
    f.press();
    f.frame();
    f.platform.next.focusChanged = false;  // heard before the clock moves on, so at frame 1
    f.frame();
    f.platform.next.focusChanged = true;
    f.frame();
    // Goes on past frame 4, so the long press has its chance and a second "up" after the focus
    // returns would be logged.
    f.wait(3);
    EXPECT_EQ(f.log(), (std::vector<std::string>{"down@0", "up@1", "long@4"}));
    EXPECT_TRUE(f.cell->isPointDown);
}

TEST(UIItemsBase, DragsGoToTheScrollViewOnlyWhenOneIsSet) {
    for (bool withScroll : {false, true}) {
        SCOPED_TRACE(withScroll ? "with scroll view" : "without");
        Items f(withScroll);
        EXPECT_EQ(f.cell->scrollComponent.get(), withScroll ? f.scroll : nullptr);
        f.press();
        f.mouseMove({300, 700});
        f.mouseMove({300, 850});
        f.release({300, 850});
        // The pointer rises from 650 to 850, so the content follows by 200, or stays put when the
        // cell knows no scroll view.
        EXPECT_NEAR(f.content->anchoredPosition.y, withScroll ? 200.0f : 0.0f, 1e-2);
        EXPECT_FALSE(f.scroll->isDragging());
        f.wait(4);
        auto log = f.log();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[0], "down@0");
        // Two moves take frames 1 and 2, and the release is frame 3. Later entries are left open,
        // as this test is about the drag.
        EXPECT_EQ(log[1], "up@3");
    }
}

}  // namespace
