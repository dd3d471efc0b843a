/*
 * Drives the message box and the notice layer through a running UI scene, frame by frame. A
 * message sent before the window is loaded waits in the static MessageUI::loadingCache; once the
 * window is showing, messages go into its own queue. Answering one runs its callback and shows the
 * next, and after the last the panel slides out before the window's cache turns inactive. Notices
 * need no answer: they expire by time, and only the newest living one is drawn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/MessageMgr.h"
#include "ui/MessageTemplates.h"
#include "ui/MessageUI.h"
#include "ui/Notice.h"

namespace {

// Scene with the message templates registered and a notice layer attached. Tests must wait for
// cache().isLoaded() before using shown(), cancelShown() or the buttons, because these dereference
// window() unchecked.
struct Messages : uitest::Scene {
    Notice* notice = nullptr;
    std::vector<std::string> said;  // callbacks that ran, in order

    Messages() {
        // The cache is static and outlives a scene, so messages left by an earlier test would
        // otherwise show up in this one. The destructor clears it for the same reason.
        MessageUI::loadingCache.clear();
        RegisterMessageTemplates(engine.resources());
        notice = CreateNoticeLayer(*canvas);
        // Makes manager->ShowNotice reach the same layer that tests use directly through notice.
        manager->noticeSrc = notice;
    }
    ~Messages() { MessageUI::loadingCache.clear(); }

    UICache& cache() { return *manager->GetUI(UIType::MessageUI); }
    MessageUI* window() { return dynamic_cast<MessageUI*>(cache().UI()); }
    std::string shown() { return window()->mLabel->text; }
    // Looks at the whole parent chain, so it is also false while the window itself is inactive.
    bool cancelShown() { return window()->mCancelBtn->gameObject().activeInHierarchy(); }
    // The callback copies the text but keeps a pointer to this fixture, so it must not run after
    // the fixture is gone.
    std::function<void()> note(std::string s) {
        return [this, s] { said.push_back(s); };
    }
    void send(const std::string& text, MessageShowType t = MessageShowType::Ensure) {
        MessageMgr::instance()->ShowMessage(text, t, note("ok " + text), note("cancel " + text));
    }
    // Presses a button through the real pointer path.
    void tap(eng::Button* b) {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its
        // own checks.
        ASSERT_TRUE(engine.ui().TapObject(&b->gameObject()));
        frames(3);
    }
    bool closedAfterSlide() {
        return until([&] { return !cache().IsActive(); }, 60);
    }
};

TEST(MessageBox, MessagesSentBeforeTheWindowExistsShowInOrderThenItCloses) {
    Messages f;
    f.send("first");
    f.send("second", MessageShowType::EnsureAndCancel);
    f.send("third");
    // Three messages were sent but only two wait here: the first one opened the window and is not
    // held in the cache.
    EXPECT_EQ(MessageUI::loadingCache.size(), 2u);
    ASSERT_TRUE(f.until([&] { return f.cache().isLoaded(); }));
    EXPECT_TRUE(MessageUI::loadingCache.empty());
    EXPECT_EQ(f.scene().FindComponents<MessageUI>().size(), 1u);

    EXPECT_EQ(f.shown(), "first");
    EXPECT_FALSE(f.cancelShown());
    // The tap goes to the button's place on screen, and the panel starts below the visible area,
    // so it has to arrive first.
    f.frames(40);  // the panel has slid in
    f.tap(f.window()->mEnsureBtn.get());
    EXPECT_EQ(f.shown(), "second");
    EXPECT_TRUE(f.cancelShown());
    {
        // Cancel was shown when the window first opened, so it clicks audibly too.
        int sounds = 0;
        UIManager::playClickSound = [&] { ++sounds; };
        f.tap(f.window()->mCancelBtn.get());
        // The hook is static and refers to the local counter, so it must be cleared before that
        // counter goes out of scope.
        UIManager::playClickSound = nullptr;
        EXPECT_EQ(sounds, 1);
    }
    EXPECT_EQ(f.shown(), "third");
    EXPECT_FALSE(f.cancelShown());
    int sounds = 0;
    UIManager::playClickSound = [&] { ++sounds; };
    f.tap(f.window()->mEnsureBtn.get());
    UIManager::playClickSound = nullptr;
    EXPECT_EQ(f.said, (std::vector<std::string>{"ok first", "cancel second", "ok third"}));
    EXPECT_EQ(sounds, 1);

    // The panel slides out, then the window is closed.
    EXPECT_TRUE(f.window()->isClosing());
    EXPECT_TRUE(f.cache().IsActive());
    ASSERT_TRUE(f.closedAfterSlide());
    EXPECT_FALSE(f.window()->gameObject().activeSelf());
}

TEST(MessageBox, EmptyCallbacksMoveOnAndCallbacksRunOnce) {
    Messages f;
    // Null callbacks for both buttons: the click must skip the call and still move on to "b".
    MessageMgr::instance()->ShowMessage("a", MessageShowType::EnsureAndCancel, nullptr, nullptr);
    MessageMgr::instance()->ShowMessage("b", MessageShowType::Ensure, f.note("b"), nullptr);
    ASSERT_TRUE(f.until([&] { return f.cache().isLoaded(); }));
    EXPECT_EQ(f.shown(), "a");
    f.window()->clickEnsure();
    EXPECT_EQ(f.shown(), "b");
    f.window()->clickEnsure();
    f.window()->clickEnsure();  // already leaving: nothing more happens
    EXPECT_EQ(f.said, std::vector<std::string>{"b"});
    ASSERT_TRUE(f.closedAfterSlide());
}

TEST(MessageBox, MessagesSentFromACallbackOrWhileShowingWaitBehindTheQueue) {
    Messages f;
    MessageMgr::instance()->ShowMessage(
        "one", MessageShowType::Ensure, [&] { f.send("from callback"); }, nullptr);
    ASSERT_TRUE(f.until([&] { return f.cache().isLoaded(); }));
    f.send("two");  // the window is showing: straight into its queue
    EXPECT_TRUE(MessageUI::loadingCache.empty());
    // Holds only "two", as the message on display has already left the queue.
    ASSERT_EQ(f.window()->userdataQuene.size(), 1u);
    // The callback of "one" sends its message while "two" is already waiting, so it lands behind
    // it and the order becomes "two", "from callback".
    f.window()->clickEnsure();
    EXPECT_EQ(f.shown(), "two");
    f.window()->clickEnsure();
    EXPECT_EQ(f.shown(), "from callback");
}

TEST(MessageBox, AMessageSentWhileThePanelSlidesOutIsShownNotLost) {
    Messages f;
    f.send("one");
    ASSERT_TRUE(f.until([&] { return f.cache().isLoaded(); }));
    f.window()->clickEnsure();
    // Far enough to be in the middle of the slide, which takes between 20 and 35 frames.
    f.frames(10);
    ASSERT_TRUE(f.window()->isClosing());
    f.send("late");
    // Longer than a whole slide, so a close that was still pending would have happened by now and
    // the checks below would fail.
    f.frames(60);
    EXPECT_TRUE(f.cache().IsActive());
    EXPECT_TRUE(f.window()->gameObject().activeInHierarchy());
    EXPECT_EQ(f.shown(), "late");
    f.window()->clickEnsure();
    ASSERT_TRUE(f.closedAfterSlide());

    // Closed: the next message opens the same window again.
    f.send("again");
    // No waiting this time: the window object already exists, so the message opens it at once.
    EXPECT_TRUE(f.window()->gameObject().activeInHierarchy());
    EXPECT_EQ(f.shown(), "again");
    EXPECT_EQ(f.scene().FindComponents<MessageUI>().size(), 1u);
}

TEST(MessageBox, PanelSlidesInAndOutOverHalfASecond) {
    Messages f;
    f.send("hello");
    ASSERT_TRUE(f.until([&] { return f.cache().isLoaded(); }));
    eng::RectTransform* panel = f.window()->panel.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_LT(panel->anchoredPosition.y, -500);  // starts below the screen
    f.frames(15);
    // Together with the next check this catches the panel on its way: it has neither stayed far
    // below nor jumped straight to its resting place at 0.
    EXPECT_GT(panel->anchoredPosition.y, -1000);
    EXPECT_NE(panel->anchoredPosition.y, 0);
    f.frames(20);
    // Compared exactly, because after 35 frames the slide must have ended on 0 and not merely near
    // it.
    EXPECT_EQ(panel->anchoredPosition.y, 0);
    f.window()->clickEnsure();
    f.frames(20);
    EXPECT_TRUE(f.cache().IsActive());
    EXPECT_LT(panel->anchoredPosition.y, 0);
    f.frames(15);
    EXPECT_FALSE(f.cache().IsActive());
}

// On a tall window the panel still starts wholly below the window's bottom edge, so it rises into view
// rather than popping up half-way and then rising.
TEST(MessageBox, OnATallWindowThePanelStartsBelowTheWindow) {
    for (eng::Vec2 output : {eng::Vec2{540, 960}, eng::Vec2{720, 2560}}) {
        SCOPED_TRACE(std::to_string(int(output.y)));
        Messages f;
        // Set before the message is sent, so the window is laid out for this size when it opens
        // and picks its starting position.
        f.platform.nullRenderer().output = output;
        f.send("hello");
        ASSERT_TRUE(f.until([&] { return f.cache().isLoaded(); }));
        eng::RectTransform* panel = f.window()->panel.get();
        const eng::Rect r = panel->screenRect();
        // Screen y grows upwards from the bottom edge, so a top edge at or below 0 means that no
        // part of the panel is visible.
        EXPECT_LE(r.y + r.h, 0);
        f.frames(40);
        EXPECT_NEAR(panel->screenRect().center().y, output.y / 2, 1);
    }
}

TEST(Notice, EachNoticeLivesForItsOwnDurationAndThenCallsBack) {
    Messages f;
    int calledBack = 0;
    const double start = f.now();
    f.notice->Show("first", 2, [&] { ++calledBack; });
    ASSERT_EQ(f.notice->count(), 1u);
    eng::GameObject* first = f.notice->gameObject().child(0);
    // In a notice item, child 1 carries the text.
    EXPECT_EQ(first->child(1)->GetComponent<eng::Text>()->text, "first");
    EXPECT_TRUE(first->activeInHierarchy());

    ASSERT_TRUE(f.until([&] { return f.now() - start >= 1.0; }));
    f.manager->ShowNotice("second");  // two seconds, no callback
    const double second = f.now();
    EXPECT_EQ(f.notice->count(), 2u);
    // Only the later one is drawn: the earlier text would show through its see-through pill.
    EXPECT_FALSE(first->activeInHierarchy());
    EXPECT_TRUE(f.notice->gameObject().child(1)->activeInHierarchy());

    ASSERT_TRUE(f.until([&] { return f.notice->count() < 2; }));
    // Allows one and a half frames of 1/60 s, as expiry can only be noticed on a frame.
    EXPECT_NEAR(f.now() - start, 2.0, 1.5 / 60);
    EXPECT_EQ(calledBack, 1);
    // The expired item has left the layer, so the second notice has moved up to child 0.
    EXPECT_EQ(f.notice->gameObject().child(0)->child(1)->GetComponent<eng::Text>()->text, "second");

    ASSERT_TRUE(f.until([&] { return f.notice->count() == 0; }));
    // Measured from its own Show call: the second notice started about a second later and must
    // also end about a second later.
    EXPECT_NEAR(f.now() - second, 2.0, 1.5 / 60);
    EXPECT_EQ(calledBack, 1);
}

TEST(Notice, AnEarlierNoticeThatOutlastsALaterOneComesBack) {
    Messages f;
    f.notice->Show("long", 3, nullptr);
    f.frames(30);
    // Shown later but over sooner: it hides "long" for its one second, and "long" still has time
    // left when it goes.
    f.notice->Show("short", 1, nullptr);
    eng::GameObject* earlier = f.notice->gameObject().child(0);
    EXPECT_FALSE(earlier->activeInHierarchy());
    ASSERT_TRUE(f.until([&] { return f.notice->count() == 1; }));
    EXPECT_TRUE(earlier->activeInHierarchy());
    EXPECT_EQ(earlier->child(1)->GetComponent<eng::Text>()->text, "long");
}

TEST(Notice, NoticesDoNotTakeThePointer) {
    Messages f;
    f.manager->ShowNotice("over everything");
    f.frames(40);
    eng::GameObject* item = f.notice->gameObject().child(0);
    auto* rt = item->GetComponent<eng::RectTransform>();
    // Asks at the centre of the notice itself, after the frames above have let it rise into place.
    EXPECT_FALSE(f.manager->IsPointerOverUI(f.engine.ui().ScreenCenter(item).value()));
    EXPECT_EQ(rt->anchoredPosition.y, 0);  // risen into place
}

}  // namespace
