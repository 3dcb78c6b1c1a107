// The pipeline: threads started once per call, work handed out item by item under one lock.
#include "helpers/Parallel.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "helpers/Platform.h"

namespace Parallel {

namespace {

constexpr int kMaxThreads = 8;

#ifndef T846_ONE_THREAD
// T846_THREADS=N: 1-8, or 0 when unset or not a number.
int ThreadsAsked() {
    const char* v = std::getenv("T846_THREADS");
    if (!v || *v < '0' || *v > '9') return 0;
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
        std::condition_variable& mine = slot == 0 && !anyThread_ ? caller_ : crew_;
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
    void Stop(std::unique_lock<std::mutex>&) {
        stop_ = true;
        caller_.notify_all();
        crew_.notify_all();
    }

    // Runs a step outside the lock; false when it threw (the loop then stops).
    template <typename F>
    bool Step(std::unique_lock<std::mutex>& lock, F&& f) {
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
    std::mutex m_;
    std::condition_variable caller_, crew_;   // where the calling thread and the helpers wait
    int prepared_ = 0;            // items prepared
    bool preparing_ = false;
    int taken_ = 0;               // items handed to produce
    std::vector<char> done_;      // produced
    int consumed_ = 0;            // consumed (without consume: produced, counted in order)
    bool consuming_ = false;
    bool stop_ = false;
    std::exception_ptr failure_;
};

}  // namespace

int g_ThreadsForTests = 0;

int Threads() {
#ifdef T846_ONE_THREAD
    return 1;
#else
    if (g_ThreadsForTests > 0) return std::min(g_ThreadsForTests, kMaxThreads);
    if (const int asked = ThreadsAsked()) return asked;
    return std::clamp(Platform::Processors(), 1, kMaxThreads);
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
    std::vector<std::thread> crew;
    try {
        for (int slot = 1; slot < threads; ++slot) crew.emplace_back([&pipeline, slot] { pipeline.Run(slot); });
    } catch (...) {               // no thread to be had: stop the ones started, then say so
        pipeline.Stop();
        for (std::thread& t : crew) t.join();
        throw;
    }
    pipeline.Run(0);
    for (std::thread& t : crew) t.join();
    pipeline.Rethrow();
}

}  // namespace Parallel
