#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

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

// Page faults the process has taken so far (first touches of fresh memory among them), which
// cost tens of microseconds each on some virtual machines.
inline double processPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

// Reports the benchmark thread's and the whole process's CPU milliseconds and the process's page
// faults per iteration, beside the wall time the benchmark reports itself. Start it just before
// the timed loop.
class CpuCounters {
public:
    CpuCounters() : m_thread(threadCpuSeconds()), m_process(processCpuSeconds()), m_faults(processPageFaults()) {}

    void report(benchmark::State& state) const {
        state.counters["main_cpu_ms"] =
            benchmark::Counter((threadCpuSeconds() - m_thread) * 1e3, benchmark::Counter::kAvgIterations);
        state.counters["process_cpu_ms"] =
            benchmark::Counter((processCpuSeconds() - m_process) * 1e3, benchmark::Counter::kAvgIterations);
        state.counters["page_faults"] =
            benchmark::Counter(processPageFaults() - m_faults, benchmark::Counter::kAvgIterations);
    }

private:
    double m_thread;
    double m_process;
    double m_faults;
};

}  // namespace talmire::bench
