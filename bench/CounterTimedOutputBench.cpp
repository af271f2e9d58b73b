// What the output that keeps the framework's queue clear of the counter's wrap costs a hand-over:
// a block of three messages handed straight to an output that only counts them, and the same
// through it, away from the wrap (the everyday case) and in the stretch before it (held).

#include <benchmark/benchmark.h>
#include "MidiDeviceBackend.h"

namespace
{
    class CountingOutput final : public MidiOutputDevice
    {
    public:
        void startBackgroundThread() override   {}
        void stopBackgroundThread() override    {}
        void clearAllPendingMessages() override {}
        void sendMessageNow (const juce::MidiMessage&) override {}

        void sendBlockOfMessages (const juce::MidiBuffer& b, double, double) override
        {
            events += b.getNumEvents();
        }

        int events = 0;
    };

    juce::MidiBuffer threeMessages()
    {
        juce::MidiBuffer b;
        b.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        b.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 100);
        b.addEvent (juce::MidiMessage::noteOff (1, 60), 400);
        return b;
    }
}

static void BM_HandOverStraight (benchmark::State& state)
{
    CountingOutput output;
    const auto block = threeMessages();

    for (auto _ : state)
        output.sendBlockOfMessages (block, 1.0e6, 44100.0);

    benchmark::DoNotOptimize (output.events);
}

// Arg 0: away from the wrap; 1: in the stretch before it, where each message is held (and the
// held ones are let go every 1000 hand-overs, as the release would).
static void BM_HandOverThroughCounterTimedOutput (benchmark::State& state)
{
    const auto nearWrap = state.range (0) != 0;
    const auto now = nearWrap ? MillisecondCounterExtension::wrapMs - 50.0 : 1.0e6;
    auto counting = std::make_unique<CountingOutput>();
    auto* inner = counting.get();
    CounterTimedOutput output (std::move (counting), [&now] { return now; }, CounterTimedOutput::Release::byOwner);
    output.startBackgroundThread();
    const auto block = threeMessages();
    int n = 0;

    for (auto _ : state)
    {
        output.sendBlockOfMessages (block, now, 44100.0);

        if (nearWrap && ++n % 1000 == 0)
        {
            state.PauseTiming();
            output.clearAllPendingMessages();
            state.ResumeTiming();
        }
    }

    benchmark::DoNotOptimize (inner->events);
}

BENCHMARK (BM_HandOverStraight);
BENCHMARK (BM_HandOverThroughCounterTimedOutput)->ArgName ("nearWrap")->Arg (0)->Arg (1);
