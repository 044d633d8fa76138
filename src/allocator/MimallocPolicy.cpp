// The allocator policy of every program linked with mimalloc (the client, the test programs and
// the benchmarks), set while the program starts. Compiled into each of those programs, never into
// a library.
#include <mimalloc.h>

#include <chrono>
#include <thread>

#include "core/IdleMemory.h"

namespace {

// Freed memory is given back to the system once it has lain unused this long. mimalloc's own
// delays (25 ms for pages, 500 ms for whole segments) give back what the next burst needs again,
// and touching given-back memory costs a page fault per 4 KiB page, tens of microseconds each on
// the virtual machines we run on: the client frees and allocates in bursts of much the same size
// (a frame's server events, a batch of asset loads while the batch before is let go), and each
// burst reuses what the one before it freed well within this delay. A burst that none follows (a
// flood from the server) is given back once the client has been quiet this long; keeping all of
// it held 350 MB and more after 20 refused 16 MB texts, for the rest of the run.
constexpr long kGiveBackAfterMs = std::chrono::milliseconds(talmire::core::kIdleMemoryDelay).count();

// mimalloc gives back what has waited long enough only while it allocates or collects, and the
// threads that freed a burst (the transport's) may do neither for minutes. This thread collects
// that often, so whole segments freed and those of ended threads are given back whichever thread
// freed them. What lies free between a thread's live allocations goes back only when that thread
// allocates there or collects itself: mimalloc 2.0 gives no other thread a way to do it, so the
// threads that free much call core::releaseIdleMemory, which collects on the calling thread,
// when they go quiet and again once the delay above has passed.
constexpr std::chrono::seconds kCollectEvery{1};

// The environment still decides where it says so: MIMALLOC_ALLOW_DECOMMIT=0 keeps everything,
// MIMALLOC_DECOMMIT_DELAY and MIMALLOC_SEGMENT_DECOMMIT_DELAY set the delays in milliseconds.
const bool kGiveBackWhenQuiet = [] {
    mi_option_set_default(mi_option_decommit_delay, kGiveBackAfterMs);
    mi_option_set_default(mi_option_segment_decommit_delay, kGiveBackAfterMs);
    talmire::core::setIdleMemoryRelease([] { mi_collect(false); });
    std::thread([] {
        mi_thread_init();  // mi_collect does nothing on a thread that has never allocated
        for (;;) {
            std::this_thread::sleep_for(kCollectEvery);
            mi_collect(false);
        }
    }).detach();
    return true;
}();

}  // namespace
