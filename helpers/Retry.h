// Trying a file operation again while another program (a virus scanner, an indexer, a sync
// client) holds the file for a moment.
#pragma once

#include <functional>

// The time and the sleeping of the retries; tests give one of their own.
class TRetryClock {
public:
    virtual ~TRetryClock() = default;
    virtual double NowMs() = 0;
    virtual void SleepMs(int ms) = 0;
};
TRetryClock& SystemRetryClock();

// How long one operation is tried in all, from its first try.
inline constexpr int kRetryForMs = 2000;

// Runs attempt (0: done, otherwise the system's error code) until it succeeds, fails with a
// code that held() does not count as momentary, or kRetryForMs have passed since the first try.
// Between tries it sleeps 1, 2, 5, 10, 20, 40, 80 and from then on 100 ms, the last sleep cut
// short so that the last try comes at the limit. waiting, when given, is called once, before
// the first sleep. Returns the last try's code.
int RetryWhileHeld(const std::function<int()>& attempt, const std::function<bool(int)>& held,
                   const std::function<void()>& waiting, TRetryClock& clock);
