// The allocator policy of every program linked with mimalloc (the client and the benchmarks),
// set while the program starts. Compiled into each of those programs, never into a library.
#include <mimalloc.h>

namespace {

// mimalloc gives freed pages back to the system 25 ms after they were freed, and touching them
// again costs a page fault per 4 KiB page: tens of microseconds each on the virtual machines we
// run on. The client frees and allocates in bursts of much the same size (a frame's server
// events, a batch of asset loads while the batch before is let go), so it keeps freed memory for
// reuse instead, and the process stays at its peak. Giving back is turned off for the segments
// made from now on; the few that mimalloc made for the libraries' start-up before this ran still
// may, and the long delay keeps their pages too. The environment still decides where it says so
// (MIMALLOC_ALLOW_DECOMMIT=1 MIMALLOC_DECOMMIT_DELAY=25 gives the pages back again, for measuring).
const bool kKeepFreedMemory = [] {
    mi_option_set_default(mi_option_allow_decommit, 0);
    mi_option_set_default(mi_option_decommit_delay, 24L * 60 * 60 * 1000);
    return true;
}();

}  // namespace
