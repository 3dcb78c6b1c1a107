// The parallel loop: threads started once per call, items handed out under one lock.
#include "Parallel.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform.h"

namespace Parallel {

namespace {

constexpr int kMaxThreads = 8;

// T846_THREADS=N: 1-8, or 0 when unset or not a number.
int ThreadsAsked() {
    const char* v = std::getenv("T846_THREADS");
    if (!v || *v < '0' || *v > '9') return 0;
    const int n = std::atoi(v);
    return n <= 0 ? 0 : std::min(n, kMaxThreads);
}

// The loop's shared state. Items are taken in order under the lock; with a window (ahead), an
// item is taken only while fewer than ahead are done and not yet consumed.
struct TLoop {
    std::mutex m;
    std::condition_variable cv;
    int count = 0, ahead = 0;
    int next = 0;                 // next item to hand out
    int consumed = 0;             // items consumed so far (InOrder)
    std::vector<char> done;       // InOrder: item finished
    std::exception_ptr failure;
    bool stop = false;

    bool MayTake() const { return next < count && (ahead <= 0 || next < consumed + ahead); }
    void Fail(std::exception_ptr e) {
        std::lock_guard lock(m);
        if (!failure) failure = e;
        stop = true;
        cv.notify_all();
    }
};

// One thread's part: take items until none is left (or the loop stops).
void Work(TLoop& loop, int slot, const std::function<void(int, int)>& body) {
    for (;;) {
        int item;
        {
            std::unique_lock lock(loop.m);
            loop.cv.wait(lock, [&] { return loop.stop || loop.next >= loop.count || loop.MayTake(); });
            if (loop.stop || loop.next >= loop.count) return;
            item = loop.next++;
        }
        try {
            body(item, slot);
        } catch (...) {
            loop.Fail(std::current_exception());
            return;
        }
        if (!loop.done.empty()) {
            std::lock_guard lock(loop.m);
            loop.done[static_cast<size_t>(item)] = 1;
            loop.cv.notify_all();
        }
    }
}

// The helper threads, joined when it goes (an exception on the calling thread included).
class TCrew {
public:
    TCrew(TLoop& loop, int threads, const std::function<void(int, int)>& body) : loop_(loop) {
        for (int slot = 1; slot < threads; ++slot)
            threads_.emplace_back([&loop, slot, &body] { Work(loop, slot, body); });
    }
    ~TCrew() {
        {
            std::lock_guard lock(loop_.m);
            if (loop_.next < loop_.count) loop_.stop = true;   // leaving early: start nothing more
            loop_.cv.notify_all();
        }
        for (std::thread& t : threads_) t.join();
    }

private:
    TLoop& loop_;
    std::vector<std::thread> threads_;
};

}  // namespace

int Threads() {
#ifdef T846_ONE_THREAD
    return 1;
#else
    if (const int asked = ThreadsAsked()) return asked;
    return std::clamp(Platform::Processors(), 1, kMaxThreads);
#endif
}

void ForEach(int count, int threads, const std::function<void(int item, int slot)>& body) {
    threads = std::clamp(std::min(threads, count), 1, kMaxThreads);
    if (threads == 1) {
        for (int item = 0; item < count; ++item) body(item, 0);
        return;
    }
    TLoop loop;
    loop.count = count;
    {
        TCrew crew(loop, threads, body);
        Work(loop, 0, body);
    }
    if (loop.failure) std::rethrow_exception(loop.failure);
}

void InOrder(int count, int threads, int ahead, const std::function<void(int item, int slot)>& produce,
             const std::function<void(int item)>& consume) {
    threads = std::clamp(std::min(threads, count), 1, kMaxThreads);
    if (threads == 1) {
        for (int item = 0; item < count; ++item) {
            produce(item, 0);
            consume(item);
        }
        return;
    }
    TLoop loop;
    loop.count = count;
    loop.ahead = std::max(ahead, threads);
    loop.done.assign(static_cast<size_t>(count), 0);
    {
        TCrew crew(loop, threads, produce);
        // The calling thread consumes what is done in order, and produces while it waits.
        std::unique_lock lock(loop.m);
        while (loop.consumed < count && !loop.stop) {
            if (loop.done[static_cast<size_t>(loop.consumed)]) {
                const int item = loop.consumed;
                lock.unlock();
                try {
                    consume(item);
                } catch (...) {
                    loop.Fail(std::current_exception());
                    lock.lock();
                    break;
                }
                lock.lock();
                ++loop.consumed;
                loop.cv.notify_all();
            } else if (loop.MayTake()) {
                const int item = loop.next++;
                lock.unlock();
                try {
                    produce(item, 0);
                } catch (...) {
                    loop.Fail(std::current_exception());
                    lock.lock();
                    break;
                }
                lock.lock();
                loop.done[static_cast<size_t>(item)] = 1;
            } else {
                loop.cv.wait(lock);
            }
        }
    }
    if (loop.failure) std::rethrow_exception(loop.failure);
}

}  // namespace Parallel
