/*
 * Checks what an Event does when its subscriber list changes while it is being raised. The first
 * test runs a table of cases on three subscribers that log their letters: the second one alters
 * the list in mid-raise, and the log is compared for that raise and for the following one. The
 * other test raises the event again from within a subscriber.
 */
#include "engine/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Subscribers that join or leave while the list is raised: each case is what one subscriber does during
// its call, and who is called in the raise and in the next one.
TEST(Event, SubscribersComingAndGoingDuringARaise) {
    enum class During { nothing, leaveItself, leaveNext, leaveFirst, leaveAll, joinNew, clearList };
    struct Case {
        const char* name;
        During second;  // what the second of three subscribers does when called
        std::vector<std::string> raise, next;
    } cases[] = {
        {"nothing", During::nothing, {"a", "b", "c"}, {"a", "b", "c"}},
        {"leaves itself", During::leaveItself, {"a", "b", "c"}, {"a", "c"}},
        {"takes the next one out", During::leaveNext, {"a", "b"}, {"a", "b"}},
        {"takes an earlier one out", During::leaveFirst, {"a", "b", "c"}, {"b", "c"}},
        {"takes itself and both others out", During::leaveAll, {"a", "b"}, {}},
        {"a newcomer waits for the next raise", During::joinNew, {"a", "b", "c"}, {"a", "b", "c", "d"}},
        {"the list is cleared", During::clearList, {"a", "b"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Event<int> e;
        std::vector<std::string> calls;
        // The subscribers capture these by reference, since a token is known only once add has
        // returned: the second lambda reads cc, which is filled in after that lambda was made.
        eng::Event<int>::Token a = 0, b = 0, cc = 0;
        // Limits the change to the first raise; otherwise the second raise would add another
        // newcomer or remove tokens that are already gone.
        bool acted = false;
        a = e.add([&](int) { calls.push_back("a"); });
        b = e.add([&](int) {
            calls.push_back("b");
            if (acted) return;
            acted = true;
            switch (c.second) {
                case During::nothing:
                    break;
                case During::leaveItself:
                    // Taking b out while it runs must not make the raise skip c, which stands
                    // right behind it.
                    e.remove(b);
                    break;
                case During::leaveNext:
                    e.remove(cc);
                    break;
                case During::leaveFirst:
                    e.remove(a);
                    break;
                case During::leaveAll:
                    e.remove(a);
                    e.remove(b);
                    e.remove(cc);
                    break;
                case During::joinNew:
                    e.add([&](int) { calls.push_back("d"); });
                    break;
                case During::clearList:
                    e.clear();
                    break;
            }
        });
        cc = e.add([&](int) { calls.push_back("c"); });
        e(1);
        EXPECT_EQ(calls, c.raise);
        calls.clear();
        e(2);
        EXPECT_EQ(calls, c.next);
    }
}

TEST(Event, ARaiseInsideARaiseCallsEveryoneOnceEach) {
    eng::Event<int> e;
    std::vector<int> seen;
    eng::Event<int>::Token first = 0;
    first = e.add([&](int depth) {
        seen.push_back(depth);
        if (depth == 0) {
            e.remove(first);
            e(1);  // the inner raise no longer reaches the first subscriber
        }
    });
    e.add([&](int depth) { seen.push_back(10 + depth); });
    e(0);
    // The outer raise logs 0, then the inner one logs 11 from inside the first subscriber; only
    // after that returns does the outer raise reach the second subscriber, which logs 10.
    EXPECT_EQ(seen, (std::vector<int>{0, 11, 10}));
}

}  // namespace
