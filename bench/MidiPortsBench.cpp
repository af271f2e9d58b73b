#include <benchmark/benchmark.h>
#include "MIDI_PORTS_Control.h"
#include <algorithm>
#include <chrono>
#include <thread>

// The cost of a send on the audio thread, with the port lock free and while another thread
// holds it for a long System Exclusive transfer. Reports the median and the 99.9th percentile.
// deferred_dropped counts messages the bounded deferral queue refused: a tight loop of millions
// of sends a second against a lock held for about a millisecond at a time overflows it, while
// an audio thread's real traffic (clock, host MIDI, parameters) is a few thousand a second.
namespace
{
    class CountingOutput final : public MidiOutputDevice
    {
    public:
        explicit CountingOutput (std::atomic<bool>& slow) : slowStop (slow) {}

        void startBackgroundThread() override {}
        void stopBackgroundThread() override
        {
            // Stands for the framework waiting for its sending thread to end.
            if (slowStop)
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        void clearAllPendingMessages() override { const juce::ScopedLock sl (lock); queued.clear(); }
        void sendBlockOfMessages (const juce::MidiBuffer& b, double, double) override
        {
            // Like the framework: its own lock, one allocation per queued message.
            const juce::ScopedLock sl (lock);
            for (const auto e : b)
                queued.push_back (e.getMessage());
            if (queued.size() > 4096)
                queued.clear();
        }
        void sendMessageNow (const juce::MidiMessage&) override {}

    private:
        std::atomic<bool>& slowStop;
        juce::CriticalSection lock;
        std::vector<juce::MidiMessage> queued;
    };

    class BenchBackend final : public MidiDeviceBackend
    {
    public:
        juce::Array<juce::MidiDeviceInfo> getAvailableDevices (bool) override { return { juce::MidiDeviceInfo ("Synth", "synth") }; }
        std::unique_ptr<MidiInputDevice> openInput (const juce::String&, juce::MidiInputCallback*) override { return {}; }
        std::unique_ptr<MidiOutputDevice> openOutput (const juce::String&) override { return std::make_unique<CountingOutput> (slowStop); }
        double getMillisecondCounter() override { return juce::Time::getMillisecondCounterHiRes(); }

        std::atomic<bool> slowStop { true };
    };

    template <typename Send>
    void measureAudioSends (benchmark::State& state, Send&& send)
    {
        BenchBackend backend;
        MIDI_PORTS_Control ports (backend);
        ports.updateDeviceList (false);
        ports.openDevice (false, 0, nullptr);

        const bool contended = state.range (0) != 0;
        std::atomic<bool> stop { false };
        std::thread holder;

        if (contended)
        {
            holder = std::thread ([&]
            {
                juce::MemoryBlock dump (400, true);
                static_cast<juce::uint8*> (dump.getData())[0] = 0xf0;
                static_cast<juce::uint8*> (dump.getData())[399] = 0xf7;

                while (! stop)
                    ports.sendSysex (dump);
            });

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        std::vector<double> samples;
        samples.reserve (1 << 20);
        int i = 0;

        for (auto _ : state)
        {
            const auto t0 = std::chrono::steady_clock::now();
            send (ports, i++);
            const auto t1 = std::chrono::steady_clock::now();

            if (samples.size() < samples.capacity())
                samples.push_back (std::chrono::duration<double, std::nano> (t1 - t0).count());
        }

        stop = true;
        if (holder.joinable())
            holder.join();

        std::sort (samples.begin(), samples.end());
        auto at = [&] (double q) { return samples.empty() ? 0.0 : samples[(size_t) (q * (double) (samples.size() - 1))]; };
        state.counters["median_ns"] = at (0.5);
        state.counters["p99.9_ns"] = at (0.999);
        state.counters["deferred_dropped"] = ports.getNumDeferredDropped();
    }

    void BM_ParameterSendFromAudioThread (benchmark::State& state)
    {
        measureAudioSends (state, [] (MIDI_PORTS_Control& p, int i)
        {
            const juce::uint8 bytes[] = { 3, (juce::uint8) (i & 0x7f), 35, 0 };
            p.sendParameterBytes (1, bytes, 4, 10, 44100);
        });
    }

    void BM_ForwardHostMidiFromAudioThread (benchmark::State& state)
    {
        measureAudioSends (state, [] (MIDI_PORTS_Control& p, int i)
        {
            p.forwardMessage (juce::MidiMessage (0x90, 60, (i & 0x7f)), i & 511, 10, 44100);
        });
    }

    // A host's choice of bank and program as one hand-over that moves the synthesizer's place,
    // beside the same three messages as separate sends (how they went before), in one run.
    void BM_HostChoiceFromAudioThread (benchmark::State& state)
    {
        measureAudioSends (state, [] (MIDI_PORTS_Control& p, int i)
        {
            p.sendChoice (1, i & 7, i & 0x7f);
        });
    }

    void BM_HostChoiceAsThreeSendsFromAudioThread (benchmark::State& state)
    {
        measureAudioSends (state, [] (MIDI_PORTS_Control& p, int i)
        {
            p.sendControlChange (1, 0, 0);
            p.sendControlChange (1, 32, i & 7);
            p.sendProgramChange (1, i & 0x7f);
        });
    }
}

BENCHMARK (BM_ParameterSendFromAudioThread)->ArgName ("lockHeldElsewhere")->Arg (0)->Arg (1);
BENCHMARK (BM_ForwardHostMidiFromAudioThread)->ArgName ("lockHeldElsewhere")->Arg (0)->Arg (1);
BENCHMARK (BM_HostChoiceFromAudioThread)->ArgName ("lockHeldElsewhere")->Arg (0)->Arg (1);
BENCHMARK (BM_HostChoiceAsThreeSendsFromAudioThread)->ArgName ("lockHeldElsewhere")->Arg (0)->Arg (1);
