// The pipeline: work handed out item by item under one lock, to helper threads started once for
// the process and parked between loops.
#include "helpers/Parallel.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "helpers/Platform.h"

namespace Parallel {

namespace {

constexpr int kMaxThreads = 8;
constexpr int kDefaultThreads = 4;

#ifndef T846_ONE_THREAD
// T846_THREADS=N: 1-8 (more counts as 8); "all": the processors, at most 8; 0 when unset or
// neither.
int ThreadsAsked() {
    const char* v = std::getenv("T846_THREADS");
    if (!v) return 0;
    if (std::string_view(v) == "all") return std::clamp(Platform::Processors(), 1, kMaxThreads);
    if (*v < '0' || *v > '9') return 0;
    const int n = std::atoi(v);
    return n <= 0 ? 0 : std::min(n, kMaxThreads);
}
#endif

class TPipeline {
public:
    TPipeline(int count, int ahead, const std::function<bool(int)>& prepare,
              const std::function<void(int, int)>& produce, const std::function<void(int)>& consume,
              bool anyThread)
        : count_(count), ahead_(ahead), prepare_(prepare), produce_(produce), consume_(consume),
          anyThread_(anyThread), done_(static_cast<size_t>(count), 0) {}

    // One thread's share; slot 0 is the calling thread, the only one that consumes unless any
    // thread may (anyThread_: then every thread waits with the helpers, and the thread that has
    // produced the next item goes on to consume it). A thread that finishes a step looks for the
    // next itself; it wakes others only for work it leaves (every wake costs, under Wine a round
    // trip to its server): a helper, and the calling thread, for a new item to produce or a place
    // to prepare the next; the calling thread for the next item to consume.
    void Run(int slot) {
        Platform::TCondition& mine = slot == 0 && !anyThread_ ? caller_ : crew_;
        std::unique_lock lock(m_);
        while (!stop_) {
            if (Consumable() && !consuming_ && (slot == 0 || !consume_ || anyThread_)) {
                const int item = consumed_;
                consuming_ = true;
                const bool ok = !consume_ || Step(lock, [&] { consume_(item); });
                consuming_ = false;
                if (!ok) break;
                ++consumed_;
                if (consumed_ == count_ && anyThread_) crew_.notify_all();   // the calling thread may go
                if (CanPrepare()) crew_.notify_one();
            } else if (CanPrepare()) {
                preparing_ = true;
                const int item = prepared_;
                bool more = true;
                const bool ok = Step(lock, [&] { more = prepare_(item); });
                preparing_ = false;
                if (!ok) break;
                if (!more) {
                    Stop(lock);
                    break;
                }
                ++prepared_;
                crew_.notify_one();    // the item to produce, or the next to prepare
                if (slot != 0) caller_.notify_one();
            } else if (taken_ < prepared_) {
                const int item = taken_++;
                if (taken_ == count_) crew_.notify_all();   // helpers with nothing left may go
                if (!Step(lock, [&] { produce_(item, slot); })) break;
                done_[static_cast<size_t>(item)] = 1;
                if (item == consumed_ && !anyThread_) caller_.notify_one();
            } else if (consumed_ == count_ || (slot != 0 && taken_ == count_)) {
                break;
            } else {
                mine.wait(lock);
            }
        }
    }

    void Stop() {
        std::unique_lock lock(m_);
        Stop(lock);
    }
    void Rethrow() const {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    bool Consumable() const { return consumed_ < count_ && done_[static_cast<size_t>(consumed_)]; }
    bool CanPrepare() const { return !preparing_ && prepared_ < count_ && prepared_ < consumed_ + ahead_; }
    void Stop(std::unique_lock<Platform::TLock>&) {
        stop_ = true;
        caller_.notify_all();
        crew_.notify_all();
    }

    // Runs a step outside the lock; false when it threw (the loop then stops).
    template <typename F>
    bool Step(std::unique_lock<Platform::TLock>& lock, F&& f) {
        lock.unlock();
        std::exception_ptr failure;
        try {
            f();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (!failure) return true;
        if (!failure_) failure_ = failure;
        Stop(lock);
        return false;
    }

    const int count_, ahead_;
    const std::function<bool(int)>& prepare_;
    const std::function<void(int, int)>& produce_;
    const std::function<void(int)>& consume_;
    const bool anyThread_;
    Platform::TLock m_;
    Platform::TCondition caller_, crew_;   // where the calling thread and the helpers wait
    int prepared_ = 0;            // items prepared
    bool preparing_ = false;
    int taken_ = 0;               // items handed to produce
    std::vector<char> done_;      // produced
    int consumed_ = 0;            // consumed (without consume: produced, counted in order)
    bool consuming_ = false;
    bool stop_ = false;
    std::exception_ptr failure_;
};

// The helper threads: started the first time a loop wants them, then parked between loops for
// the life of the process, so that a loop starts no thread (under Wine a start and an end cost
// about a millisecond each). One loop at a time has them.
class THelpers {
public:
    // Never destroyed: parked threads may outlive main, and must find their lock still there.
    static THelpers& Get() {
        static THelpers* const helpers = new THelpers;
        return *helpers;
    }

    // Runs share(1) ... share(n) on n helpers while the caller goes on. False (nothing runs) when
    // another loop has them, or when not one thread can be started; fewer threads than asked
    // for, when the system gives no more, take fewer slots.
    bool Begin(int n, const std::function<void(int)>& share) {
        std::unique_lock lock(m_);
        if (running_ > 0 || n < 1) return false;
        while (static_cast<int>(started_) < n) {
            try {
                // It takes the round about to begin (round_ before the step below).
                std::thread([this, slot = started_ + 1, seen = round_] { Park(slot, seen); }).detach();
            } catch (...) {
                break;
            }
            ++started_;
        }
        n = std::min(n, static_cast<int>(started_));
        if (n < 1) return false;
        share_ = &share;
        wanted_ = running_ = n;
        ++round_;
        wake_.notify_all();
        return true;
    }
    // Until every helper of the round has finished its share.
    void Join() {
        std::unique_lock lock(m_);
        while (running_ > 0) done_.wait(lock);
        share_ = nullptr;
    }

private:
    // A helper's life: the share of every round that wants it, from the round after seen on.
    void Park(int slot, unsigned seen) {
        std::unique_lock lock(m_);
        for (;;) {
            while (round_ == seen || slot > wanted_) {
                if (slot > wanted_) seen = round_;   // a round without this helper
                wake_.wait(lock);
            }
            seen = round_;
            const std::function<void(int)>& share = *share_;
            lock.unlock();
            share(slot);                 // the pipeline catches what its steps throw
            lock.lock();
            if (--running_ == 0) done_.notify_one();
        }
    }

    Platform::TLock m_;
    Platform::TCondition wake_, done_;
    unsigned started_ = 0;              // helpers started, slots 1 ... started_
    unsigned round_ = 0;                // loops handed out
    int wanted_ = 0, running_ = 0;      // helpers in the last round; of them still at work
    const std::function<void(int)>* share_ = nullptr;
};

}  // namespace

int g_ThreadsForTests = 0;

int Threads() {
#ifdef T846_ONE_THREAD
    return 1;
#else
    if (g_ThreadsForTests > 0) return std::min(g_ThreadsForTests, kMaxThreads);
    if (const int asked = ThreadsAsked()) return asked;
    // Up to four: beyond four the processor time and the memory the chunks in flight hold grow
    // faster than the wait shrinks (docs/benchmark.md).
    return std::clamp(Platform::Processors(), 1, kDefaultThreads);
#endif
}

void Pipeline(int count, int threads, int ahead, const std::function<bool(int item)>& prepare,
              const std::function<void(int item, int slot)>& produce,
              const std::function<void(int item)>& consume, bool consumeOnAnyThread) {
    threads = std::clamp(std::min(threads, count), 1, kMaxThreads);
    if (threads == 1) {
        for (int item = 0; item < count; ++item) {
            if (!prepare(item)) return;
            produce(item, 0);
            if (consume) consume(item);
        }
        return;
    }
    TPipeline pipeline(count, std::max(ahead, threads), prepare, produce, consume, consumeOnAnyThread);
    const std::function<void(int)> share = [&pipeline](int slot) { pipeline.Run(slot); };
    THelpers& helpers = THelpers::Get();
    // Without helpers (busy with another loop, or no thread to be had) the calling thread runs
    // every step alone, in the same order.
    const bool helped = helpers.Begin(threads - 1, share);
    pipeline.Run(0);
    if (helped) helpers.Join();
    pipeline.Rethrow();
}

}  // namespace Parallel
