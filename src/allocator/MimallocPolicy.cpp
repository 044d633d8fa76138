// The allocator policy of every program linked with mimalloc (the client and the benchmarks),
// set while the program starts. Compiled into each of those programs, never into a library.
#include <mimalloc.h>

namespace {

// mimalloc gives freed pages back to the system 25 ms after they were freed, and touching them
// again costs a page fault per 4 KiB page: tens of microseconds each on the virtual machines we
// run on. The client frees and allocates in bursts of the same size (a frame's server events,
// a batch of asset loads, the handles of the batch before let go), so it keeps freed memory for
// reuse instead; the process stays at its peak. The environment still decides where it says so
// (MIMALLOC_ALLOW_DECOMMIT=1 with MIMALLOC_DECOMMIT_DELAY=25 gives the pages back again, for
// measuring).
// Segments mimalloc made before this runs (for the libraries' own start-up) still decommit,
// each after its delay: the delay keeps their pages too.
const bool kKeepFreedMemory = [] {
    mi_option_set_default(mi_option_allow_decommit, 0);
    mi_option_set_default(mi_option_decommit_delay, 24L * 60 * 60 * 1000);
    return true;
}();

}  // namespace
