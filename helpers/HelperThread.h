// The one place the core starts a helper thread. A build with T846_ONE_THREAD (the CMake option
// of that name) starts none, so that every caller's plain one-thread path runs; CI builds and
// tests that too.
#pragma once

#include <system_error>
#include <thread>
#include <utility>

class THelperThread {
public:
    THelperThread() = default;
    THelperThread(const THelperThread&) = delete;
    THelperThread& operator=(const THelperThread&) = delete;
    ~THelperThread() { Join(); }

    // Runs f on a helper thread. False, with f not run, when the build forbids helper threads,
    // the machine has a single core or the system gives no thread: the caller then does the
    // work itself. f must not throw.
    template <typename F>
    bool Start(F&& f) {
#ifdef T846_ONE_THREAD
        (void)f;
        return false;
#else
        if (thread_.joinable() || std::thread::hardware_concurrency() < 2) return false;
        try {
            thread_ = std::thread(std::forward<F>(f));
        } catch (const std::system_error&) {
            return false;
        }
        return true;
#endif
    }

    void Join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};
