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

// mimalloc gives back what has waited long enough only while a thread allocates or collects, and
// what lies free among a thread's live allocations only when that thread itself does: mimalloc
// 2.0 gives no other thread a way to; what another thread freed of it, too, is given back only
// once the owner collects. So the threads that free much call core::releaseIdleMemory, which this
// policy makes a collect on the calling thread: the transport's, which may then sleep for minutes,
// when they go quiet and once the delay above has passed since the last of a burst was freed or
// handed back to them; the main thread from its frame loop's poll, once that long after a burst.
// A collect frees pages into their segments but gives back only whole free segments: what lies
// free in a segment that still holds a live block waits for the owner to allocate a page there
// again, and a thread gone quiet never does (two 45 MB trees let go late kept 56 MB for good). So
// the settled release of any thread but the process's first lets go of its heap as a thread that
// ends does: its segments are left to the other threads, which give back what has waited out the
// delay whenever they collect and take the segments over when they need room; the thread starts
// a fresh heap at its next allocation. mimalloc cannot do that for the first thread's heap.
// The environment still decides where it says so: MIMALLOC_ALLOW_DECOMMIT=0 keeps everything,
// MIMALLOC_DECOMMIT_DELAY and MIMALLOC_SEGMENT_DECOMMIT_DELAY set the delays in milliseconds.
const bool kGiveBackWhenQuiet = [] {
    mi_option_set_default(mi_option_decommit_delay, kGiveBackAfterMs);
    mi_option_set_default(mi_option_segment_decommit_delay, kGiveBackAfterMs);
    static const std::thread::id first = std::this_thread::get_id();
    talmire::core::setIdleMemoryRelease([](talmire::core::IdleRelease how) {
        if (how == talmire::core::IdleRelease::Settled && std::this_thread::get_id() != first) {
            mi_thread_done();
        } else {
            mi_collect(false);
        }
    });
    return true;
}();

}  // namespace
