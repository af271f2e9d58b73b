// Counts the heap allocations a thread makes while it sends through the MIDI ports, as the
// audio thread does for host automation. This program replaces malloc and its kin, so it has
// a folder of its own; under the sanitizers, which own the allocator, it only skips.
#include <gtest/gtest.h>
#include "KorbixAudioProcessor.h"
#include "MIDI_PORTS_Control.h"
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define KORBIX_COUNTS_ALLOCATIONS 0
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer) || __has_feature (memory_sanitizer)
  #define KORBIX_COUNTS_ALLOCATIONS 0
 #endif
#endif

#ifndef KORBIX_COUNTS_ALLOCATIONS
 #define KORBIX_COUNTS_ALLOCATIONS 1
#endif

namespace
{
    std::atomic<bool> counting { false };
    std::atomic<long> allocations { 0 };
    pthread_t countedThread;

    void noteAllocation() noexcept
    {
        if (counting.load (std::memory_order_relaxed) && pthread_equal (pthread_self(), countedThread))
            allocations.fetch_add (1, std::memory_order_relaxed);
    }
}

#if KORBIX_COUNTS_ALLOCATIONS
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);

    // operator new and the framework's HeapBlock both end here.
    void* malloc (size_t n)              { noteAllocation(); return __libc_malloc (n); }
    void* calloc (size_t n, size_t size) { noteAllocation(); return __libc_calloc (n, size); }
    void* realloc (void* p, size_t n)    { noteAllocation(); return __libc_realloc (p, n); }
    void free (void* p)                  { __libc_free (p); }
}
#endif

namespace
{
    /** Counts the allocations of the calling thread while it lives. */
    struct AllocationCount
    {
        AllocationCount()
        {
            countedThread = pthread_self();
            allocations = 0;
            counting = true;
        }

        ~AllocationCount() { counting = false; }

        long get() const { return allocations.load(); }
    };

    /** An output that keeps what it is given in fixed storage, so that only the sender's own
        allocations count; it can hold a transfer at stopBackgroundThread().
    */
    class RecordingOutput final : public MidiOutputDevice
    {
    public:
        struct Record { juce::uint8 bytes[4]; int size; bool now; };

        void startBackgroundThread() override {}

        void stopBackgroundThread() override
        {
            std::unique_lock<std::mutex> l (mutex);
            inStop = true;
            changed.notify_all();
            changed.wait (l, [this] { return ! holdStop; });
            inStop = false;
        }

        void clearAllPendingMessages() override {}

        void sendBlockOfMessages (const juce::MidiBuffer& buffer, double, double) override
        {
            for (const auto event : buffer)
                add (event.data, event.numBytes, false);
        }

        void sendMessageNow (const juce::MidiMessage& m) override { add (m.getRawData(), m.getRawDataSize(), true); }

        void add (const juce::uint8* data, int size, bool now)
        {
            const std::lock_guard<std::mutex> l (mutex);

            if (numRecords < (int) records.size())
            {
                auto& r = records[(size_t) numRecords++];
                std::copy (data, data + juce::jmin (size, 4), r.bytes);
                r.size = size;
                r.now = now;
            }
        }

        void setHoldStop (bool hold)
        {
            const std::lock_guard<std::mutex> l (mutex);
            holdStop = hold;
            changed.notify_all();
        }

        void waitUntilInStop()
        {
            std::unique_lock<std::mutex> l (mutex);
            changed.wait (l, [this] { return inStop; });
        }

        std::mutex mutex;
        std::condition_variable changed;
        bool holdStop = false, inStop = false;
        std::array<Record, 4096> records {};
        int numRecords = 0;
    };

    class OneOutputBackend final : public MidiDeviceBackend
    {
    public:
        juce::Array<juce::MidiDeviceInfo> getAvailableDevices (bool isInput) override
        {
            if (isInput)
                return {};

            return { juce::MidiDeviceInfo ("Synth In", "synth") };
        }

        std::unique_ptr<MidiInputDevice> openInput (const juce::String&, juce::MidiInputCallback*) override { return {}; }

        std::unique_ptr<MidiOutputDevice> openOutput (const juce::String&) override
        {
            auto out = std::make_unique<RecordingOutput>();
            output = out.get();
            return out;
        }

        double getMillisecondCounter() override { return 1000.0; }

        RecordingOutput* output = nullptr;
    };

    class AudioThreadAllocationTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! KORBIX_COUNTS_ALLOCATIONS)
                GTEST_SKIP() << "the sanitizer's allocator is in charge here";

            ports.updateDeviceList (false);
            ports.openDevice (false, 0, nullptr);
            ASSERT_TRUE (ports.isOutputOpen());
            ASSERT_NE (backend.output, nullptr);
        }

        OneOutputBackend backend;
        MIDI_PORTS_Control ports { backend };
    };
}

TEST_F (AudioThreadAllocationTest, OrdinarySendsAllocateNothing)
{
    struct Case { const char* name; std::function<void (MIDI_PORTS_Control&, int)> send; int messagesPerSend; };

    const Case cases[] =
    {
        { "panel parameter pair, delayed", [] (MIDI_PORTS_Control& p, int i)
            {
                const juce::uint8 bytes[] = { 3, (juce::uint8) (i & 0x7f), 35, (juce::uint8) (i >> 7) };
                p.sendParameterBytes (1, bytes, 4, 10.0, 44100.0);
            }, 2 },
        { "panel parameter single, now", [] (MIDI_PORTS_Control& p, int i)
            {
                const juce::uint8 bytes[] = { 74, (juce::uint8) (i & 0x7f) };
                p.sendParameterBytes (2, bytes, 2, 0.0, 44100.0);
            }, 1 },
        { "control change", [] (MIDI_PORTS_Control& p, int i) { p.sendControlChange (1, 1, i & 0x7f); }, 1 },
        { "pitch bend",     [] (MIDI_PORTS_Control& p, int i) { p.sendPitchBend (1, i * 50); }, 1 },
        { "note on",        [] (MIDI_PORTS_Control& p, int i) { p.sendNoteOn (1, i & 0x7f, 100); }, 1 },
        { "host MIDI",      [] (MIDI_PORTS_Control& p, int i)
            {
                p.forwardMessage (juce::MidiMessage (0x90, 60, (i & 0x7f) + 1), i & 511, 10.0, 44100.0);
            }, 1 },
        { "short sysex",    [] (MIDI_PORTS_Control& p, int i)
            {
                juce::uint8 sysex[200] {};
                sysex[0] = 0xf0;
                sysex[1] = (juce::uint8) (i & 0x7f);
                sysex[199] = 0xf7;
                p.sendSysex (sysex, sizeof (sysex));
            }, 1 },
    };

    constexpr int sends = 100;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = backend.output->numRecords;
        long counted;
        {
            const AllocationCount count;

            for (int i = 0; i < sends; ++i)
                c.send (ports, i);

            counted = count.get();
        }

        EXPECT_EQ (counted, 0);
        EXPECT_EQ (backend.output->numRecords - before, sends * c.messagesPerSend);
    }
}

TEST_F (AudioThreadAllocationTest, SendsDeferredBehindATransferAllocateNothingAndFollowIt)
{
    auto* output = backend.output;
    output->setHoldStop (true);

    std::thread transfer ([this]
    {
        juce::MemoryBlock dump (600, true);
        static_cast<juce::uint8*> (dump.getData())[0] = 0xf0;
        static_cast<juce::uint8*> (dump.getData())[599] = 0xf7;
        ports.sendSysex (dump);
    });

    output->waitUntilInStop();
    long counted;
    {
        const AllocationCount count;

        for (int i = 0; i < 100; ++i)
        {
            const juce::uint8 bytes[] = { 3, (juce::uint8) i, 35, 0 };
            ports.sendParameterBytes (1, bytes, 4, 10.0, 44100.0);
        }

        counted = count.get();
    }

    EXPECT_EQ (counted, 0);
    EXPECT_EQ (output->numRecords, 0);   // all waiting behind the transfer

    output->setHoldStop (false);
    transfer.join();

    ASSERT_EQ (output->numRecords, 3 + 200);   // three pieces, then the deferred pairs in order
    EXPECT_EQ (ports.getNumDeferredDropped(), 0);

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (output->records[(size_t) i].now);

    for (int i = 0; i < 100; ++i)
    {
        const auto& high = output->records[(size_t) (3 + 2 * i)];
        EXPECT_FALSE (high.now);
        EXPECT_EQ (high.bytes[0], 0xb0);
        EXPECT_EQ (high.bytes[1], 3);
        EXPECT_EQ (high.bytes[2], i);
    }
}

//==============================================================================
namespace
{
    /** A host transport that moves on block by block. */
    struct PlayingHead final : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return position; }
        PositionInfo position;
    };

    /** An editor that is open: every event is queued for it. */
    struct IdleListener final : public MidiCntrStateListener
    {
        void midiCntrStateChanged (MidiCntrState*) override {}
    };
}

TEST_F (AudioThreadAllocationTest, ProcessorBlocksWithTrafficAllocateNothing)
{
    // The whole audio-thread road of the instrument: clock, host MIDI forwarded and applied,
    // the synthesizer's notes handed to the host, and host automation of every kind; now and then
    // bypassed or rendering offline, where the first block lets go of what the host held on both
    // sides and the first block after it restores it; a transport that stands in play or gives no
    // tempo; and the block that drives an output chosen anew.
    const MidiDeviceBackend::ScopedOverride useDevices { backend };
    KorbixAudioProcessor processor (KorbixVariant::main);
    auto& state = processor.getState();
    state.selectOutputPort (1);
    ASSERT_TRUE (state.getPorts().isOutputOpen());
    state.clockOutput = true;

    IdleListener editor;
    state.addListener (&editor);

    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;
    PlayingHead head;
    head.position.setBpm (120.0);
    head.position.setPpqPosition (0.0);
    head.position.setIsPlaying (true);
    processor.setPlayHead (&head);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> audio (1, blockSize);
    juce::MidiBuffer hostMidi;
    hostMidi.ensureSize (4096);   // the host's own buffer, reserved by the host

    long counted = 0;

    for (int block = 0; block < 200; ++block)
    {
        // The synthesizer plays on the MIDI input thread meanwhile.
        state.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 40 + block % 40, (juce::uint8) 90));
        state.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOff (1, 40 + (block + 39) % 40));

        hostMidi.clear();
        hostMidi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, (juce::uint8) 100), 0);
        hostMidi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block & 0x7f), 10);
        hostMidi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 64) & 0x3fff), 20);
        hostMidi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 3 == 0 ? 1 : 127), 30);
        hostMidi.addEvent (juce::MidiMessage::controllerEvent (2, 66, block % 5 == 0 ? 0 : 127), 40);
        hostMidi.addEvent (juce::MidiMessage::channelPressureChange (1, 1 + block % 100), 50);
        hostMidi.addEvent (juce::MidiMessage::noteOff (1, 60 + (block + 11) % 12), 100);

        if (block % 16 == 0)
            hostMidi.addEvent (juce::MidiMessage::programChange (1, block % 128), 200);

        const auto x = (float) (block % 100) / 100.0f;
        const bool warmingUp = block < 20;

        // The synthesizer's wheel, pressure and a knob (none of them automated here) reported to
        // the host on the message thread; the host hands each back 20 blocks later, with a block.
        const auto reported = [] (int b, int top) { return (float) ((b * 5) % (top + 1)) / (float) top; };
        const int echoed[] = { HostParameterMap::modWheelIndex, HostParameterMap::channelPressureIndex, 2 };
        const int tops[] = { 127, 127, 255 };

        for (int i = 0; i < 3; ++i)
            state.getHandler().postParameterChange (echoed[i], reported (block, tops[i]));

        processor.changeListenerCallback (&state.getHandler());

        const auto phase = block % 50;
        const bool bypassed = phase >= 30 && phase < 40, offline = phase >= 40 && phase < 45;
        const bool standing = phase >= 45 && phase < 48, noTempo = phase >= 48;
        const auto before = counted;
        processor.setNonRealtime (offline);

        if (noTempo)
            head.position.setBpm ({});
        else
            head.position.setBpm (120.0);

        // The musician picks the output again: the old one is let go of on this thread, and the
        // next block drives the new one afresh.
        if (block == 110)
            state.selectOutputPort (1);
        {
            const AllocationCount count;

            processor.setParameter (0, x);                                   // panel pair
            processor.setParameter (40, block % 2 == 0 ? 1.0f : 0.0f);       // panel switch
            processor.setParameter (HostParameterMap::volumeIndex, x);       // control change
            processor.setParameter (HostParameterMap::pitchBendIndex, x);    // pitch bend
            processor.setParameter (HostParameterMap::programIndex, x);      // program select
            processor.setParameter (HostParameterMap::channelPressureIndex, x);

            for (int i = 0; i < 3; ++i)                                      // echoes
                if (block >= 20)
                    processor.setParameter (echoed[i], reported (block - 20, tops[i]));

            if (bypassed)
                processor.processBlockBypassed (audio, hostMidi);
            else
                processor.processBlock (audio, hostMidi);

            counted += count.get();
        }

        if (warmingUp)
            counted = before;

        if (! standing)
            head.position.setPpqPosition (*head.position.getPpqPosition() + blockSize * 2.0 / rate);
    }

    EXPECT_EQ (counted, 0);
    EXPECT_GT (backend.output->numRecords, 0);

    // Standing aside ended the notes, the pedals, the pressure and the bend and stopped the clock.
    auto sent = [&] (std::initializer_list<juce::uint8> bytes)
    {
        const auto& records = backend.output->records;
        return std::any_of (records.begin(), records.begin() + backend.output->numRecords, [&] (const RecordingOutput::Record& r)
        {
            return r.size == (int) bytes.size() && std::equal (bytes.begin(), bytes.end(), r.bytes);
        });
    };

    EXPECT_TRUE (sent ({ 0xfc }));
    EXPECT_TRUE (sent ({ 0xb0, 64, 0 }));
    EXPECT_TRUE (sent ({ 0xb1, 66, 0 }));
    EXPECT_TRUE (sent ({ 0xd0, 0 }));
    EXPECT_TRUE (sent ({ 0xe0, 0, 64 }));

    state.removeListener (&editor);
    processor.setPlayHead (nullptr);
}

TEST_F (AudioThreadAllocationTest, LettingGoOfAndRestoringEverythingTheHostHoldsAllocatesNothing)
{
    // The most the host can hold: every note, every controller it plays, the pressure and the
    // bend, on every channel. Bypass ends all of it in its first block, the first block after
    // bypass gives all of it back, each in one hand-over beside the clock.
    const MidiDeviceBackend::ScopedOverride useDevices { backend };
    KorbixAudioProcessor processor (KorbixVariant::main);
    auto& state = processor.getState();
    state.selectOutputPort (1);
    ASSERT_TRUE (state.getPorts().isOutputOpen());
    state.clockOutput = true;

    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;
    PlayingHead head;
    head.position.setBpm (120.0);
    head.position.setPpqPosition (0.0);
    head.position.setIsPlaying (true);
    processor.setPlayHead (&head);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> audio (1, blockSize);
    juce::MidiBuffer hostMidi;
    hostMidi.ensureSize (65536);

    // A channel a block, as a host would spread it.
    auto holdEverything = [&] (int channel, int value)
    {
        hostMidi.clear();

        for (int note = 0; note < 128; ++note)
            hostMidi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100), 0);

        for (int controller = 1; controller < 120; ++controller)
            hostMidi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, value), 1);

        hostMidi.addEvent (juce::MidiMessage::channelPressureChange (channel, value), 2);
        hostMidi.addEvent (juce::MidiMessage::pitchWheel (channel, value * 100), 3);
    };

    auto run = [&] (bool bypassed)
    {
        if (bypassed)
            processor.processBlockBypassed (audio, hostMidi);
        else
            processor.processBlock (audio, hostMidi);

        hostMidi.clear();
        head.position.setPpqPosition (*head.position.getPpqPosition() + blockSize * 2.0 / rate);
    };

    // Warmed up once with less held, so that only what the most costs is counted.
    for (int i = 0; i < 3; ++i)
        run (false);

    for (int channel = 1; channel <= 16; ++channel)
    {
        holdEverything (channel, 100);
        run (false);
    }

    long counted = 0;
    {
        const AllocationCount count;
        run (true);                 // every note, controller, pressure and bend let go of

        for (int channel = 1; channel <= 16; ++channel)
        {
            holdEverything (channel, 50);
            run (true);             // held aside
        }

        // All of it given back, beside a full block of the host's own.
        hostMidi.clear();
        for (int channel = 1; channel <= 16; ++channel)
            for (int note = 0; note < 128; ++note)
                hostMidi.addEvent (juce::MidiMessage::noteOff (channel, note), 1);

        run (false);
        counted = count.get();
    }

    EXPECT_EQ (counted, 0);
    processor.setPlayHead (nullptr);
}
