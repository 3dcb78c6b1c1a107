// The one place that starts threads for the core's heavy phases (reading and writing the
// transfer file): a small pipeline over large items, with a plain path on one thread.
#pragma once

#include <functional>

namespace Parallel {

// Threads the heavy phases use: min(processors, 8). 1 (the plain path: everything on the
// calling thread) on a one-processor machine, in a build configured with T846_ONE_THREAD, or
// with T846_THREADS=1 in the environment; T846_THREADS=N asks for N threads (1-8) whatever the
// machine has.
int Threads();
// Test seam: a thread count in place of the machine's and of T846_THREADS (0: none), so that
// a test can compare the plain path with the threads on any machine. Never set outside tests.
extern int g_ThreadsForTests;

// Items 0 ... count - 1 go through up to three steps, on up to `threads` threads (the calling
// thread among them; threads started for this call and joined before it returns):
// - prepare(item): one item at a time, in order, on any of the threads; false stops the loop
//   (no further item is prepared, produced or consumed);
// - produce(item, slot): side by side, once the item is prepared; slot (0 to threads - 1) names
//   the thread, so that each can keep a scratch of its own;
// - consume(item), when given: in order, once the item is produced: on the calling thread, or
//   with consumeOnAnyThread on whichever thread finds it next, one item at a time; a thread
//   that has just produced the next item consumes it itself, while its data are in its cache.
// At most `ahead` items are prepared and not yet consumed (or, without consume, produced in
// order), which bounds what the items hold at once. Preparing comes first whenever it may run,
// as it is the part that cannot be shared. An exception in any step stops the loop; the first
// one is thrown here once every thread has finished its step. On one thread the steps simply
// run item by item.
void Pipeline(int count, int threads, int ahead, const std::function<bool(int item)>& prepare,
              const std::function<void(int item, int slot)>& produce,
              const std::function<void(int item)>& consume = {}, bool consumeOnAnyThread = false);

}  // namespace Parallel
