// The one place that starts threads for the core's heavy phases (reading and writing the
// transfer file): a small pipeline over large items, with a plain path on one thread.
#pragma once

#include <functional>

namespace Parallel {

// Threads the heavy phases use: the processors this process may use, at most 4, unless the
// environment asks otherwise: T846_THREADS=N for N threads (1, the plain path with everything on
// the calling thread, to 8) whatever the machine has, T846_THREADS=all for the processors (at
// most 8). Always 1 in a build configured with T846_ONE_THREAD.
int Threads();
// Test seam: a thread count in place of the machine's and of T846_THREADS (0: none), so that
// a test can compare the plain path with the threads on any machine. Never set outside tests.
extern int g_ThreadsForTests;

// Items 0 ... count - 1 go through up to three steps, on up to `threads` threads (the calling
// thread among them; the others are helper threads started once and parked between loops):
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
