// The retry schedule of a file operation that another program holds: on a clock of the test's,
// with the failures a script gives.
#include "helpers/Retry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Time stands still but for the sleeps, which it records.
struct TFakeClock : TRetryClock {
    double now = 1000;   // any start: the limit counts from the first try
    std::vector<int> sleeps;
    double NowMs() override { return now; }
    void SleepMs(int ms) override {
        sleeps.push_back(ms);
        now += ms;
    }
};

// The error codes the tries give one after another, then 0; the times of the tries.
struct TScript {
    TFakeClock& clock;
    std::vector<int> codes;
    std::vector<double> tries;
    int operator()() {
        tries.push_back(clock.now);
        const size_t k = tries.size() - 1;
        return k < codes.size() ? codes[k] : 0;
    }
};

bool Momentary(int code) { return code == 5 || code == 32 || code == 33; }

struct TOutcome {
    int code;
    std::vector<int> sleeps;
    int notices;
};

TOutcome RunScript(TFakeClock& clock, TScript& script) {
    int notices = 0;
    const int code = RetryWhileHeld([&] { return script(); }, Momentary, [&] { ++notices; }, clock);
    return {code, clock.sleeps, notices};
}

}  // namespace

TEST(RetryWhileHeld, MomentaryFailuresAreTriedAgainAfterShortGrowingSleeps) {
    struct Case {
        const char* label;
        std::vector<int> codes;        // what the tries give before they succeed
        int code;                      // the result
        std::vector<int> sleeps;
        int notices;
    };
    const Case cases[] = {
        {"at once", {}, 0, {}, 0},
        {"twice 32, then free", {32, 32}, 0, {1, 2}, 1},
        {"33, 5, 32, then free", {33, 5, 32}, 0, {1, 2, 5}, 1},
        {"eight times, then free", {32, 32, 32, 32, 32, 32, 32, 32}, 0, {1, 2, 5, 10, 20, 40, 80, 100}, 1},
        {"not found: at once", {2}, 2, {}, 0},
        {"32, then a disk full: that one at once", {32, 112}, 112, {1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TFakeClock clock;
        TScript script{clock, c.codes, {}};
        const TOutcome out = RunScript(clock, script);
        EXPECT_EQ(out.code, c.code);
        EXPECT_EQ(out.sleeps, c.sleeps);
        EXPECT_EQ(out.notices, c.notices) << "the wait is told once";
        EXPECT_EQ(script.tries.size(), c.sleeps.size() + 1);
    }
}

// Held for 3 s: the tries end at 2 s after the first with the last error; the last sleep is cut
// short to meet the limit, and no sleep is longer than 100 ms.
TEST(RetryWhileHeld, AHoldLongerThanTwoSecondsFailsWithTheLastErrorAtTwoSeconds) {
    TFakeClock clock;
    const double start = clock.now;
    std::vector<double> tries;
    const int code = RetryWhileHeld(
        [&] {
            tries.push_back(clock.now);
            return clock.now - start < 3000 ? (tries.size() % 2 ? 32 : 33) : 0;
        },
        Momentary, {}, clock);
    EXPECT_EQ(code, tries.size() % 2 ? 32 : 33);
    ASSERT_FALSE(tries.empty());
    EXPECT_EQ(tries.back() - start, kRetryForMs);
    EXPECT_EQ(tries.front(), start);
    int longest = 0, total = 0;
    for (int s : clock.sleeps) {
        longest = std::max(longest, s);
        total += s;
    }
    EXPECT_EQ(total, kRetryForMs);
    EXPECT_EQ(longest, 100);
    EXPECT_EQ(clock.sleeps.size(), 26u) << "1, 2, 5, 10, 20, 40, 80, 18 x 100, then the 42 ms left";
    EXPECT_EQ(clock.sleeps.back(), 42);
}

// Tries that take time themselves (a slow disk, a scanner that answers late) use up the limit too.
TEST(RetryWhileHeld, TheLimitCountsTheTriesOwnTime) {
    TFakeClock clock;
    const double start = clock.now;
    int tries = 0;
    const int code = RetryWhileHeld(
        [&] {
            ++tries;
            clock.now += 700;   // each try takes 0.7 s
            return 32;
        },
        Momentary, {}, clock);
    EXPECT_EQ(code, 32);
    EXPECT_EQ(tries, 3) << "0, 0.7 + 1 ms, 1.4 + 3 ms; the third ends after the limit";
    EXPECT_LT(clock.now - start, kRetryForMs + 700 + 1);
}
