// Retries with short, growing sleeps, bounded in time.
#include "helpers/Retry.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

class TSystemClock final : public TRetryClock {
public:
    double NowMs() override {
        return std::chrono::duration<double, std::milli>(
                   std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// A held file is mostly free again within a few milliseconds; the sleeps grow so that a longer
// hold costs few tries, and stay short so that the end of a hold is noticed soon.
constexpr int kSleepsMs[] = {1, 2, 5, 10, 20, 40, 80, 100};

}  // namespace

TRetryClock& SystemRetryClock() {
    static TSystemClock clock;
    return clock;
}

int RetryWhileHeld(const std::function<int()>& attempt, const std::function<bool(int)>& held,
                   const std::function<void()>& waiting, TRetryClock& clock) {
    const double deadline = clock.NowMs() + kRetryForMs;
    int code = attempt();
    for (size_t k = 0; code != 0 && held(code); ++k) {
        const double left = deadline - clock.NowMs();
        if (left <= 0) break;
        if (k == 0 && waiting) waiting();
        const int step = kSleepsMs[std::min(k, std::size(kSleepsMs) - 1)];
        clock.SleepMs(std::max(1, std::min(step, static_cast<int>(left + 0.999))));
        code = attempt();
    }
    return code;
}
