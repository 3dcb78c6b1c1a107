// The parallel loop: every item through each step once, preparing in order, consuming in order
// (on the calling thread, or one at a time on any), a window on what is prepared ahead, and stops and exceptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "helpers/Parallel.h"
#include "helpers/Platform.h"

namespace {

// Drives Parallel::Pipeline with small lambdas that record what happened, then compares the
// records once the call has returned. TTrace is the record the threads share: its lists and flags
// are touched under its mutex while the loop runs and read without it afterwards. Later tests make
// the loop end early, by a refusal from prepare or by an exception from one of the three steps,
// and look at what was still let through. The last test checks how many threads Parallel::Threads
// gives for values of T846_THREADS, and puts the variable back at the end.
struct TTrace {
    std::mutex m;
    std::vector<int> prepared, consumed;
    std::vector<int> produced;            // how often each item was produced
    std::atomic<int> inFlight{0}, mostAhead{0};
    std::thread::id caller = std::this_thread::get_id();
    bool consumedElsewhere = false, producedUnprepared = false;
};

TEST(Pipeline, EveryItemIsPreparedAndConsumedInOrderAndProducedOnce) {
    struct Case { int count, threads, ahead; };
    // The cases take in no items, a single item, fewer items than threads, one thread, and a
    // window exactly as wide as the thread count.
    const Case cases[] = {{0, 4, 8}, {1, 4, 8}, {7, 1, 2}, {7, 2, 2}, {100, 3, 3}, {100, 8, 16}, {333, 8, 8}};
    for (const bool anyThread : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, " << c.threads << " threads, ahead " << c.ahead
                                        << (anyThread ? ", consumed on any thread" : ""));
        TTrace t;
        std::atomic<int> consuming{0};
        bool overlapped = false;
        t.produced.assign(static_cast<size_t>(c.count), 0);
        Parallel::Pipeline(c.count, c.threads, c.ahead,
            [&](int i) {
                std::lock_guard lock(t.m);
                t.prepared.push_back(i);
                // The item just added counts as ahead. With 5 prepared and 2 consumed the distance
                // is 3. Both lists change under the same lock, so the two sizes belong together.
                const int ahead = static_cast<int>(t.prepared.size() - t.consumed.size());
                if (ahead > t.mostAhead) t.mostAhead = ahead;
                return true;
            },
            [&](int i, int slot) {
                std::lock_guard lock(t.m);
                if (slot < 0 || slot >= c.threads) ADD_FAILURE() << "slot " << slot;
                // Items are prepared in order, so a list of 3 covers items 0 to 2. A size not
                // above i means item i came here too early.
                if (static_cast<int>(t.prepared.size()) <= i) t.producedUnprepared = true;
                ++t.produced[static_cast<size_t>(i)];
            },
            [&](int i) {
                // Counting under the lock would hide an overlap, because the lock itself would
                // keep two consumers apart.
                if (++consuming > 1) overlapped = true;   // checked outside the trace's lock
                {
                    std::lock_guard lock(t.m);
                    if (std::this_thread::get_id() != t.caller) t.consumedElsewhere = true;
                    // Anything but 1 is wrong here: 0 means consumed too early, 2 means produced
                    // twice.
                    if (t.produced[static_cast<size_t>(i)] != 1) ADD_FAILURE() << "consumed " << i << " before it was produced";
                    t.consumed.push_back(i);
                }
                // The lock is free again but the counter is still raised, so giving up the
                // processor here gives a second consumer the chance to show itself.
                std::this_thread::yield();
                --consuming;
            },
            anyThread);
        std::vector<int> all;
        for (int i = 0; i < c.count; ++i) all.push_back(i);
        EXPECT_EQ(t.prepared, all);
        EXPECT_EQ(t.consumed, all);
        EXPECT_EQ(t.produced, std::vector<int>(static_cast<size_t>(c.count), 1));
        if (!anyThread) {
            EXPECT_FALSE(t.consumedElsewhere);
        }
        EXPECT_FALSE(overlapped) << "two items consumed at once";
        EXPECT_FALSE(t.producedUnprepared);
        // In each case above the window is at least the thread count, so the limit comes to
        // c.ahead: 3 for {100, 3, 3}, 16 for {100, 8, 16}.
        EXPECT_LE(t.mostAhead, std::max(c.ahead, c.threads));
    }
}

TEST(Pipeline, WithoutConsumeEveryItemIsProducedOnce) {
    // The counters are atomic because producers on several threads write to the vector without a
    // lock.
    std::vector<std::atomic<int>> produced(500);
    Parallel::Pipeline(500, 4, 8, [](int) { return true; }, [&](int i, int) { ++produced[static_cast<size_t>(i)]; });
    for (size_t i = 0; i < produced.size(); ++i) EXPECT_EQ(produced[i], 1) << i;
}

TEST(Pipeline, PrepareSayingNoStopsTheLoopThere) {
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        std::mutex m;
        std::vector<int> produced, consumed;
        Parallel::Pipeline(50, threads, 4, [](int i) { return i != 20; },
            [&](int i, int) { std::lock_guard lock(m); produced.push_back(i); },
            [&](int i) { consumed.push_back(i); });
        for (int i : produced) EXPECT_LT(i, 20);
        for (int i : consumed) EXPECT_LT(i, 20);
        // Items 0 to 19 make 20 at most. The test sets only upper bounds and does not ask that all
        // earlier items be finished.
        EXPECT_LE(consumed.size(), 20u);
    }
}

TEST(Pipeline, AnExceptionInAnyStepStopsTheLoopAndReachesTheCaller) {
    enum Where { InPrepare, InProduce, InConsume };
    for (Where where : {InPrepare, InProduce, InConsume}) {
        for (int threads : {1, 2, 8}) {
            SCOPED_TRACE(testing::Message() << "step " << where << ", " << threads << " threads");
            std::atomic<int> consumedAfter{0};
            bool thrown = false;
            try {
                Parallel::Pipeline(200, threads, 4,
                    [&](int i) {
                        if (where == InPrepare && i == 30) throw std::runtime_error("prepare");
                        return true;
                    },
                    [&](int i, int) {
                        if (where == InProduce && i == 30) throw std::runtime_error("produce");
                    },
                    [&](int i) {
                        if (where == InConsume && i == 30) throw std::runtime_error("consume");
                        // Consuming goes in order, so whichever step fails at item 30, no later
                        // item may get this far.
                        if (i > 30) ++consumedAfter;
                    });
            } catch (const std::runtime_error&) {
                thrown = true;
            }
            EXPECT_TRUE(thrown);
            EXPECT_EQ(consumedAfter, 0);
        }
    }
}

// A null value removes the variable. The change holds for the whole process, so the caller has to
// restore it.
void SetThreadsVariable(const char* value) {
#ifdef _WIN32
    _putenv_s("T846_THREADS", value ? value : "");   // an empty value removes it
#else
    if (value) setenv("T846_THREADS", value, 1);
    else unsetenv("T846_THREADS");
#endif
}

// Unset, the processors up to four; a number from 1 to 8 (more counts as 8); "all", the
// processors up to eight; anything else counts as unset.
TEST(Threads, FollowTheEnvironmentAndTheProcessors) {
    // Asks for two threads through the test override: if the answer is still 1, the build cannot
    // run more. The override goes back to 0 before the skip, so that it does not leak into other
    // tests.
    Parallel::g_ThreadsForTests = 2;
    const bool oneThreadBuild = Parallel::Threads() == 1;
    Parallel::g_ThreadsForTests = 0;
    if (oneThreadBuild) GTEST_SKIP() << "built for one thread";
    const char* saved = std::getenv("T846_THREADS");
    // The text is copied because changing the environment can invalidate the pointer from getenv.
    // Afterwards saved serves only to tell unset from set.
    const std::string keep = saved ? saved : "";
    const int cpus = Platform::Processors();
    ASSERT_GE(cpus, 1);
    struct Case { const char* value; int threads; };
    // With 6 processors, unset gives 4 and "all" gives 6. With 2 processors both give 2, yet "8"
    // still gives 8, since a number is not cut to the processors.
    const Case cases[] = {{nullptr, std::min(cpus, 4)}, {"1", 1}, {"3", 3}, {"8", 8}, {"12", 8},
                          {"all", std::min(cpus, 8)}, {"0", std::min(cpus, 4)}, {"four", std::min(cpus, 4)}};
    for (const Case& c : cases) {
        SetThreadsVariable(c.value);
        // EXPECT lets the loop go on after a mismatch, so the variable is still restored below.
        EXPECT_EQ(Parallel::Threads(), c.threads) << (c.value ? c.value : "unset");
    }
    SetThreadsVariable(saved ? keep.c_str() : nullptr);
}

}  // namespace
