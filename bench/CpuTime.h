#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

namespace talmire::bench {

// CPU seconds used so far by the calling thread, or by every thread of the process together
// (the renderer's and the rasteriser's threads as well as the caller).
inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Reports the benchmark thread's and the whole process's CPU milliseconds per iteration, beside
// the wall time the benchmark reports itself. Start it just before the timed loop.
class CpuCounters {
public:
    CpuCounters() : m_thread(threadCpuSeconds()), m_process(processCpuSeconds()) {}

    void report(benchmark::State& state) const {
        state.counters["main_cpu_ms"] =
            benchmark::Counter((threadCpuSeconds() - m_thread) * 1e3, benchmark::Counter::kAvgIterations);
        state.counters["process_cpu_ms"] =
            benchmark::Counter((processCpuSeconds() - m_process) * 1e3, benchmark::Counter::kAvgIterations);
    }

private:
    double m_thread;
    double m_process;
};

}  // namespace talmire::bench
