#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// How the benchmarks time a step and hand the figure to scripts/bench.sh: the median of a few
// runs, so that one run slowed by the machine does not decide, printed as a "BENCH name value"
// line the script reads.
namespace BenchTiming {

constexpr int Runs = 5;

inline double medianMs(const std::function<void()>& step)
{
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

inline void report(const char* name, double value)
{
    std::printf("BENCH %s %.3f\n", name, value);
    std::fflush(stdout);
}

} // namespace BenchTiming
