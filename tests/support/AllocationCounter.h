#pragma once

namespace talmire::bench {

// Heap allocations made by the whole process so far. Linked only into the benchmarks that
// include this header, since it replaces the global allocation functions.
long allocationCount();

}  // namespace talmire::bench
