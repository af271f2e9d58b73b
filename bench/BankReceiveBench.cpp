// A bank received from the simulated synthesizer at wire speed on the virtual clock: the receive
// should take no longer than its bytes need to cross the wire, one request and one reply per program.

#include <benchmark/benchmark.h>
#include "MidiCntrState.h"
#include "SimulatedSynth.h"
#include "SynthOnTestPorts.h"
#include "TestMidiBackend.h"

namespace
{
/** The framework set up once, with a private home so that the hub's files go nowhere real. */
struct ReceiveFramework
{
    ReceiveFramework()
    {
        home = juce::File::createTempFile ("korbix-receive-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~ReceiveFramework() { home.deleteRecursively(); }

    juce::File home;
    juce::ScopedJuceInitialiser_GUI gui;
};

/** Notes the virtual time of the latest event; the last event of a receive is its end. */
struct EventClock final : public MidiCntrStateListener
{
    explicit EventClock (TestMidiBackend& b) : backend (b) {}

    void midiCntrStateChanged (MidiCntrState*) override
    {
        lastEventAt = backend.getMillisecondCounter();
    }

    TestMidiBackend& backend;
    std::atomic<double> lastEventAt { 0.0 };
};

bool hasEnded (MidiCntrState& hub)
{
    juce::Array<MidiCntrEventCode> events;
    hub.takeEvents (events);
    return events.contains (MidiCntrEvent::RequestEnded);
}

constexpr double requestBytes = 7, replyBytes = 154;

void BM_ReceiveOneBankAtWireSpeed (benchmark::State& st)
{
    static ReceiveFramework framework;

    SynthOnTestPorts rig;
    auto& backend = rig.backend;
    auto& synth = rig.synth;
    synth.fillWithTestPatterns();

    MidiCntrState hub;
    selectSynthPorts (hub);
    EventClock clock (backend);
    hub.addListener (&clock);

    const auto wireMs = 128.0 * (requestBytes + replyBytes) / SimulatedSynth::bytesPerMs;
    double ratio = 0;

    for (auto _ : st)
    {
        backend.advanceBy (1000);
        hasEnded (hub);
        const auto start = backend.getMillisecondCounter();
        hub.startBankReceive (MidiCntrState::receiveOneBank, 0);
        bool ended = false;

        while (! ended && backend.getMillisecondCounter() - start < 4 * wireMs)
        {
            backend.advanceBy (100);
            ended = hasEnded (hub);
        }

        hub.endBankReceive();
        ratio = ended ? (clock.lastEventAt.load() - start) / wireMs : 0.0;
    }

    hub.removeListener (&clock);

    // Virtual receive time over the wire time of the 128 requests and replies; 1.0 is the wire's limit.
    st.counters["virtual_to_wire_ratio"] = ratio;
}
} // namespace

BENCHMARK (BM_ReceiveOneBankAtWireSpeed)->Unit (benchmark::kMillisecond);
