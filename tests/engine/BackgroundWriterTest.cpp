// The writer thread behind the saves: order, the newest waiting write winning, outcomes, and shutdown.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/AtomicFile.h"
#include "tests/support/LogGuard.h"

namespace {

// A write function that records what it was handed and can be held at its start.
struct Disk {
    struct Write {
        std::string text;
        bool flush;
        friend bool operator==(const Write&, const Write&) = default;
    };
    std::mutex m;
    std::condition_variable cv;
    std::vector<Write> writes;
    bool held = false;
    bool inside = false;  // a held write has started
    std::string failing;  // a write of this text fails
    std::string throwing;

    eng::BackgroundWriter::WriteFn fn() {
        return [this](const std::string& text, bool flush) {
            std::unique_lock lock(m);
            inside = true;
            cv.notify_all();
            cv.wait(lock, [&] { return !held; });
            writes.push_back({text, flush});
            if (text == throwing) throw std::runtime_error("disk on fire");
            return text != failing;
        };
    }
    void hold() {
        std::lock_guard lock(m);
        held = true;
        inside = false;
    }
    void waitInside() {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return inside; });
    }
    void release() {
        std::lock_guard lock(m);
        held = false;
        cv.notify_all();
    }
    std::vector<Write> written() {
        std::lock_guard lock(m);
        return writes;
    }
};

TEST(BackgroundWriter, WritesInOrderAndTheNewestWaitingWriteWins) {
    Disk disk;
    disk.failing = "d";
    eng::BackgroundWriter writer(disk.fn());
    disk.hold();
    EXPECT_EQ(writer.Submit("a", false), 1u);
    disk.waitInside();  // "a" is under way; the next three wait behind it
    EXPECT_EQ(writer.Submit("b", false), 2u);
    EXPECT_EQ(writer.Submit("c", true), 3u);
    EXPECT_EQ(writer.Submit("d", false), 4u);
    EXPECT_TRUE(writer.busy());
    disk.release();
    // A dropped write's outcome is that of the write that took its place.
    EXPECT_FALSE(writer.Wait(2));
    EXPECT_TRUE(writer.Wait(1));
    writer.WaitIdle();
    EXPECT_FALSE(writer.busy());
    // "d" keeps the flush "c" asked for.
    EXPECT_EQ(disk.written(), (std::vector<Disk::Write>{{"a", false}, {"d", true}}));
    auto outcomes = writer.TakeOutcomes();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].ticket, 1u);
    EXPECT_TRUE(outcomes[0].ok);
    EXPECT_EQ(outcomes[1].ticket, 4u);
    EXPECT_FALSE(outcomes[1].ok);
    EXPECT_TRUE(writer.TakeOutcomes().empty());
    EXPECT_FALSE(writer.Wait(4));   // taken already: still answered
    EXPECT_FALSE(writer.Wait(99));  // never handed over: no wait for ever
}

TEST(BackgroundWriter, AThrowingWriteFailsAndTheNextOneStillRuns) {
    testlog::ExpectError("background write failed: disk on fire");
    Disk disk;
    disk.throwing = "x";
    eng::BackgroundWriter writer(disk.fn());
    EXPECT_FALSE(writer.Wait(writer.Submit("x", true)));
    EXPECT_TRUE(writer.Wait(writer.Submit("y", true)));
}

// Ending the writer while a write is under way and another waits: both reach the disk first.
TEST(BackgroundWriter, DestructionFinishesWhatWasHandedOver) {
    Disk disk;
    std::thread late;
    {
        eng::BackgroundWriter writer(disk.fn());
        disk.hold();
        writer.Submit("under way", true);
        disk.waitInside();
        writer.Submit("waiting", true);
        late = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            disk.release();
        });
    }
    late.join();
    EXPECT_EQ(disk.written(), (std::vector<Disk::Write>{{"under way", true}, {"waiting", true}}));
}

}  // namespace
