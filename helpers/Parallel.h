// The one place that starts threads for the core's heavy phases (reading and writing the
// transfer file): a small parallel loop over large items, with a plain path on one thread.
#pragma once

#include <functional>

namespace Parallel {

// Threads the heavy phases use: min(processors, 8). 1 (the plain path: everything on the
// calling thread) on a one-processor machine, in a build configured with T846_ONE_THREAD, or
// with T846_THREADS=1 in the environment; T846_THREADS=N asks for N threads (1-8) whatever the
// machine has.
int Threads();

// Calls body(item, slot) for every item in [0, count) on up to `threads` threads, the calling
// thread among them; slot (0 to threads - 1) names the thread, so that each can keep a
// scratch of its own. Items are handed out one at a time, in order. Returns when every item
// is done; when a body throws, no further item is started and the first exception is thrown
// here once the others have finished.
void ForEach(int count, int threads, const std::function<void(int item, int slot)>& body);

// As ForEach, and consume(item) is called on the calling thread for every item in order
// 0, 1, 2, ... as soon as the item and those before it are done. At most `ahead` items are
// produced and not yet consumed, which bounds what the items hold at once. An exception in
// either stops the loop and is thrown here.
void InOrder(int count, int threads, int ahead, const std::function<void(int item, int slot)>& produce,
             const std::function<void(int item)>& consume);

}  // namespace Parallel
