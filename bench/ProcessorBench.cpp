// The processor against a minimal pass-through plug-in built from the same framework:
// instantiation and destruction, and audio blocks with and without host parameter events.
// Compare the two in one run; the "allocs" counter is the allocations made by one block.

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include "KorbixAudioProcessor.h"
#include "MidiClockGen.h"
#include "MIDI_PORTS_Control.h"
#include "MidiDeviceBackend.h"
#include <atomic>
#include <cstdlib>
#include <vector>

//==============================================================================
// Every heap allocation of the thread that counts: the framework's containers take their
// storage from malloc and realloc directly, so counting operator new alone would miss them.
namespace
{
thread_local bool countingAllocations = false;
thread_local long numAllocations = 0;

inline void countAllocation() noexcept
{
    if (countingAllocations)
        ++numAllocations;
}
} // namespace

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size)                 { countAllocation(); return __libc_malloc (size); }
void* calloc (std::size_t n, std::size_t size)  { countAllocation(); return __libc_calloc (n, size); }
void* realloc (void* p, std::size_t size)       { countAllocation(); return __libc_realloc (p, size); }
void free (void* p)                             { __libc_free (p); }
}

namespace
{
/** The framework set up once, with a private home so that the plug-in's files go nowhere real. */
struct Framework
{
    Framework()
    {
        home = juce::File::createTempFile ("korbix-bench-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~Framework() { home.deleteRecursively(); }

    juce::File home;
    juce::ScopedJuceInitialiser_GUI gui;
};

Framework& framework()
{
    static Framework f;
    return f;
}

/** What a host would load if the plug-in did nothing at all: one parameter per host event slot. */
class MinimalProcessor : public juce::AudioProcessor
{
public:
    MinimalProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::mono(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::mono(), true))
    {
        for (int i = 0; i < 315; ++i)
            addParameter (new juce::AudioParameterFloat (juce::ParameterID (juce::String (i), 1), juce::String (i), 0.0f, 1.0f, 0.0f));
    }

    const juce::String getName() const override { return "Minimal"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());
        midi.clear();
    }
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** One synthesizer output that takes whatever it is given and sends nowhere. */
class NullOutputBackend : public MidiDeviceBackend
{
public:
    juce::Array<juce::MidiDeviceInfo> getAvailableDevices (bool isInput) override
    {
        if (isInput)
            return {};

        return { juce::MidiDeviceInfo ("Bench Synth", "bench-synth") };
    }

    std::unique_ptr<MidiInputDevice> openInput (const juce::String&, juce::MidiInputCallback*) override { return {}; }

    std::unique_ptr<MidiOutputDevice> openOutput (const juce::String&) override
    {
        struct Output : public MidiOutputDevice
        {
            void startBackgroundThread() override {}
            void stopBackgroundThread() override {}
            void clearAllPendingMessages() override {}
            void sendBlockOfMessages (const juce::MidiBuffer& b, double, double) override { benchmark::DoNotOptimize (b.data.size()); }
            void sendMessageNow (const juce::MidiMessage&) override {}
        };

        return std::make_unique<Output>();
    }

    double getMillisecondCounter() override { return juce::Time::getMillisecondCounterHiRes(); }
};

std::unique_ptr<juce::AudioProcessor> create (bool korbix)
{
    if (korbix)
        return std::make_unique<KorbixAudioProcessor> (KorbixVariant::main);

    return std::make_unique<MinimalProcessor>();
}

// As the VST3 wrapper delivers automation: one parameter value at a time, before the block.
void applyHostEvents (juce::AudioProcessor& p, int numEvents, int block)
{
    auto& params = p.getParameters();

    for (int e = 0; e < numEvents; ++e)
    {
        // Panel parameters and controllers alike, with values that keep changing.
        const auto index = (e * 7) % 315;
        const auto value = (float) ((block * 31 + e * 13) % 128) / 127.0f;

        if (! params.isEmpty())
            params.getUnchecked (index)->setValue (value);
        else
            p.setParameter (index, value);
    }
}

void instantiate (benchmark::State& s, bool korbix)
{
    framework();

    for (auto _ : s)
    {
        auto p = create (korbix);
        benchmark::DoNotOptimize (p.get());
    }
}

/** The two halves of instantiate apart: what a host waits for when it loads the plug-in, and
    when it closes one (the close writes the shared files when anything in them changed).
*/
void construct (benchmark::State& s, bool korbix)
{
    framework();

    for (auto _ : s)
    {
        auto p = create (korbix);
        benchmark::DoNotOptimize (p.get());
        s.PauseTiming();
        p.reset();
        s.ResumeTiming();
    }
}

void destroy (benchmark::State& s, bool korbix)
{
    framework();

    for (auto _ : s)
    {
        s.PauseTiming();
        auto p = create (korbix);
        s.ResumeTiming();
        p.reset();
    }
}

/** Sends the plug-in's MIDI to the bench's output device, and switches the clock on when asked. */
void openBenchOutput (benchmark::State& s, juce::AudioProcessor& p, bool clock)
{
    auto& state = dynamic_cast<KorbixAudioProcessor&> (p).getState();
    state.selectOutputPort (state.findOutputPort ("Bench Synth"));
    if (clock)
        state.clockOutput = true;

    if (! state.getPorts().isOutputOpen())
        s.SkipWithError ("the bench output did not open");
}

void runBlocks (benchmark::State& s, bool korbix, double rate, int blockSize, int numEvents, bool portOpen = false,
                bool bypassed = false)
{
    framework();
    NullOutputBackend nullBackend;
    std::unique_ptr<MidiDeviceBackend::ScopedOverride> useNullBackend;

    if (portOpen)
        useNullBackend = std::make_unique<MidiDeviceBackend::ScopedOverride> (nullBackend);

    auto p = create (korbix);

    if (portOpen)
        openBenchOutput (s, *p, false);

    p->setRateAndBufferSizeDetails (rate, blockSize);
    p->prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (1, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    buffer.clear();

    // The first blocks may settle storage; what counts is an ordinary block.
    for (int warm = 0; warm < 4; ++warm)
    {
        applyHostEvents (*p, numEvents, warm);

        if (bypassed)
            p->processBlockBypassed (buffer, midi);
        else
            p->processBlock (buffer, midi);
    }

    long allocations = 0, blocks = 0;
    int block = 4;

    for (auto _ : s)
    {
        countingAllocations = true;
        numAllocations = 0;
        applyHostEvents (*p, numEvents, block++);

        if (bypassed)
            p->processBlockBypassed (buffer, midi);
        else
            p->processBlock (buffer, midi);

        countingAllocations = false;
        allocations += numAllocations;
        ++blocks;
    }

    s.counters["allocs"] = benchmark::Counter ((double) allocations / (double) juce::jmax (1L, blocks));
    p->releaseResources();
    p.reset();
}

/** Blocks whose host events are all echoes: the wheel and pitch bend swept on the synthesizer,
    each report handed back by the host up to 100 reports later, as a host with long blocks does.
    The reports of a block are made (on this thread, as the message thread makes them) with the
    timing paused, so that they stay within the echo window however long the run.
*/
void echoBlocks (benchmark::State& s, int numEvents)
{
    framework();
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int wheel = 58, bend = 313;

    KorbixAudioProcessor p (KorbixVariant::main);
    auto& handler = p.getState().getHandler();
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (1, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    buffer.clear();

    std::vector<std::pair<int, float>> reported;
    int sweep = 0;

    const auto report = [&] (int count)
    {
        reported.clear();

        for (int r = 0; r < count; ++r, ++sweep)
        {
            const auto index = r % 2 == 0 ? wheel : bend;
            const auto value = index == wheel ? (float) (sweep % 128) / 127.0f : (float) ((sweep * 97) % 16384) / 16383.0f;
            handler.postParameterChange (index, value);
            p.changeListenerCallback (&handler);
            reported.emplace_back (index, value);
        }
    };

    long allocations = 0, blocks = 0;

    for (auto _ : s)
    {
        s.PauseTiming();
        report (2 * numEvents);
        s.ResumeTiming();

        countingAllocations = true;
        numAllocations = 0;

        // The oldest first: each echo is up to 2 x numEvents reports behind.
        for (int e = 0; e < numEvents; ++e)
            p.setParameter (reported[(size_t) e].first, reported[(size_t) e].second);

        p.processBlock (buffer, midi);
        countingAllocations = false;
        allocations += numAllocations;
        ++blocks;
    }

    s.counters["allocs"] = benchmark::Counter ((double) allocations / (double) juce::jmax (1L, blocks));
    p.stopTimer();
    p.releaseResources();
}

//==============================================================================
// The MIDI clock of one block, and blocks whose host MIDI goes on to the synthesizer.

/** A transport that plays on from where the last block ended. */
struct PlayingHead final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo p;
        p.setBpm (bpm);
        p.setPpqPosition (ppq);
        p.setIsPlaying (true);
        return p;
    }

    double bpm = 120.0, ppq = 0.0;
};

void generateClock (benchmark::State& s, double rate, double bpm, int blockSize)
{
    MidiClockGen gen;
    juce::MidiBuffer buffer;
    buffer.ensureSize (2048);

    juce::AudioPlayHead::PositionInfo position;
    position.setBpm (bpm);
    position.setIsPlaying (true);
    double ppq = 0.0;
    long allocations = 0, blocks = 0;

    for (auto _ : s)
    {
        position.setPpqPosition (ppq);
        buffer.clear();

        countingAllocations = true;
        numAllocations = 0;
        gen.generate (position, &buffer, blockSize, rate);
        countingAllocations = false;

        allocations += numAllocations;
        ++blocks;
        ppq += blockSize * bpm / 60.0 / rate;
        benchmark::DoNotOptimize (buffer.data.size());
    }

    s.counters["allocs"] = benchmark::Counter ((double) allocations / (double) juce::jmax (1L, blocks));
}

/** Blocks of host MIDI (notes, pitch bend, the modulation wheel, a program change now and
    then) with the clock running, against the minimal plug-in given the same buffers.
*/
void forwardBlocks (benchmark::State& s, bool korbix, int numEvents)
{
    framework();
    NullOutputBackend nullBackend;
    const MidiDeviceBackend::ScopedOverride useNullBackend (nullBackend);
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;

    auto p = create (korbix);
    PlayingHead head;
    p->setPlayHead (&head);

    if (korbix)
        openBenchOutput (s, *p, true);

    p->setRateAndBufferSizeDetails (rate, blockSize);
    p->prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (1, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    buffer.clear();

    auto fill = [&] (int block)
    {
        midi.clear();

        for (int e = 0; e < numEvents; ++e)
        {
            const auto position = e * blockSize / juce::jmax (1, numEvents);
            const auto note = 36 + (block + e) % 48;

            switch (e % 4)
            {
                case 0:  midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), position); break;
                case 1:  midi.addEvent (juce::MidiMessage::noteOff (1, note), position); break;
                case 2:  midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 37 + e) % 16384), position); break;
                default: midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (block + e) % 128), position); break;
            }
        }

        if (block % 8 == 0)
            midi.addEvent (juce::MidiMessage::programChange (1, block % 128), blockSize / 2);
    };

    for (int warm = 0; warm < 4; ++warm)
    {
        fill (warm);
        p->processBlock (buffer, midi);
        head.ppq += blockSize * head.bpm / 60.0 / rate;
    }

    long allocations = 0, blocks = 0;
    int block = 4;

    for (auto _ : s)
    {
        s.PauseTiming();
        fill (block++);
        s.ResumeTiming();

        countingAllocations = true;
        numAllocations = 0;
        p->processBlock (buffer, midi);
        countingAllocations = false;

        allocations += numAllocations;
        ++blocks;
        head.ppq += blockSize * head.bpm / 60.0 / rate;
    }

    s.counters["allocs"] = benchmark::Counter ((double) allocations / (double) juce::jmax (1L, blocks));
    p->releaseResources();
    p.reset();
}
} // namespace

BENCHMARK_CAPTURE (instantiate, minimal, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (instantiate, korbix, true)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (construct, minimal, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (construct, korbix, true)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (destroy, minimal, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (destroy, korbix, true)->Unit (benchmark::kMicrosecond);

BENCHMARK_CAPTURE (runBlocks, minimal_44k_512_0ev, false, 44100.0, 512, 0);
BENCHMARK_CAPTURE (runBlocks, korbix_44k_512_0ev, true, 44100.0, 512, 0);
BENCHMARK_CAPTURE (runBlocks, minimal_44k_512_100ev, false, 44100.0, 512, 100);
BENCHMARK_CAPTURE (runBlocks, korbix_44k_512_100ev, true, 44100.0, 512, 100);
// Bypassed blocks: the host's parameters still arrive, its MIDI goes nowhere.
BENCHMARK_CAPTURE (runBlocks, minimal_44k_512_100ev_bypassed, false, 44100.0, 512, 100, false, true);
BENCHMARK_CAPTURE (runBlocks, korbix_44k_512_100ev_bypassed, true, 44100.0, 512, 100, false, true);
// Host events that are all echoes of values the plug-in reported, against the host's own above.
BENCHMARK_CAPTURE (echoBlocks, korbix_44k_512_100echoes, 100);
BENCHMARK_CAPTURE (runBlocks, minimal_48k_64_0ev, false, 48000.0, 64, 0);
BENCHMARK_CAPTURE (runBlocks, korbix_48k_64_0ev, true, 48000.0, 64, 0);
BENCHMARK_CAPTURE (runBlocks, minimal_48k_64_100ev, false, 48000.0, 64, 100);
BENCHMARK_CAPTURE (runBlocks, korbix_48k_64_100ev, true, 48000.0, 64, 100);

// The same blocks with the synthesizer's output open, so that every change is sent on.
BENCHMARK_CAPTURE (runBlocks, korbix_44k_512_0ev_port, true, 44100.0, 512, 0, true);
BENCHMARK_CAPTURE (runBlocks, korbix_44k_512_100ev_port, true, 44100.0, 512, 100, true);
BENCHMARK_CAPTURE (runBlocks, korbix_48k_64_100ev_port, true, 48000.0, 64, 100, true);

BENCHMARK_CAPTURE (generateClock, 44k_120bpm_1024, 44100.0, 120.0, 1024);
BENCHMARK_CAPTURE (generateClock, 192k_300bpm_1024, 192000.0, 300.0, 1024);

BENCHMARK_CAPTURE (forwardBlocks, minimal_44k_512_100midi, false, 100);
BENCHMARK_CAPTURE (forwardBlocks, korbix_44k_512_100midi, true, 100);
