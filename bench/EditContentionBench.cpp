#include <benchmark/benchmark.h>
#include "AutoBank.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// The audio thread's write of one edit value, as host automation makes it, first with nobody else
// writing the edit and then while another thread rewrites the whole edit in a loop (as dumps from
// the synthesizer or the editor do). Each call is timed on its own: the counters are the median
// and the 99.9th percentile of both runs, in nanoseconds, and the contended figures as ratios to
// the uncontended ones.
namespace
{
    constexpr int callsPerRun = 200000;

    struct Percentiles { double median, p999; };

    Percentiles percentilesOf (std::vector<double>& times)
    {
        std::sort (times.begin(), times.end());
        return { times[times.size() / 2], times[(times.size() * 999) / 1000] };
    }

    void timeWrites (AutoBank& bank, std::vector<double>& times)
    {
        using Clock = std::chrono::steady_clock;
        times.clear();
        juce::int16 v = 0;

        for (int i = 0; i < callsPerRun; ++i)
        {
            const auto start = Clock::now();
            bank.setEditValue (20, ++v);
            const auto end = Clock::now();
            times.push_back (std::chrono::duration<double, std::nano> (end - start).count());
        }
    }
}

static void EditValueWriteWhileAnotherThreadRewritesTheEdit (benchmark::State& state)
{
    std::vector<double> times;
    times.reserve (callsPerRun);
    Percentiles alone {}, contended {};

    for (auto _ : state)
    {
        AutoBank bank (0);

        timeWrites (bank, times);
        alone = percentilesOf (times);

        std::atomic<bool> stop { false }, running { false };

        std::thread other ([&]
        {
            ProgramRecord record;
            juce::int16 k = 0;
            running = true;

            while (! stop.load (std::memory_order_relaxed))
            {
                record.values.fill (++k);
                bank.setEditRecord (record);
            }
        });

        while (! running.load())
            std::this_thread::yield();

        timeWrites (bank, times);
        contended = percentilesOf (times);

        stop = true;
        other.join();
    }

    state.counters["alone_median_ns"] = alone.median;
    state.counters["alone_p999_ns"] = alone.p999;
    state.counters["contended_median_ns"] = contended.median;
    state.counters["contended_p999_ns"] = contended.p999;
    state.counters["median_ratio"] = contended.median / alone.median;
    state.counters["p999_ratio"] = contended.p999 / alone.p999;
}
BENCHMARK (EditValueWriteWhileAnotherThreadRewritesTheEdit)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
