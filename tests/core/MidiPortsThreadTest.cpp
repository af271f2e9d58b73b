#include <gtest/gtest.h>
#include "MIDI_PORTS_Control.h"
#include "SimulatedSynth.h"
#include "Watchdog.h"
#include <future>
#include <mutex>

// Real threads on the real clock: meant to run under ThreadSanitizer as well as plainly.
namespace
{
    // Real threads take longer than single steps, more so under ThreadSanitizer.
    constexpr int watchdogSeconds = 120;

    /** The hub's part in a bank receive: each ProgramDump asks for the next program. */
    struct BankReceiver final : juce::MidiInputCallback
    {
        MIDI_PORTS_Control* ports = nullptr;
        std::atomic<bool> running { true };
        std::atomic<int> replies { 0 }, notes { 0 };

        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            if (m.isNoteOnOrOff())
                ++notes;

            if (m.getRawDataSize() != SimulatedSynth::programDumpSize || ! running)
                return;

            ++replies;
            const juce::uint8 next[] = { 0xf0, 0x04, 0x01, 0x00, 0x06, (juce::uint8) ((m.getRawData()[5] + 1) & 0x7f), 0xf7 };
            ports->sendSysex (next, sizeof (next));
        }
    };

    class MidiPortsThreadTest : public ::testing::Test
    {
    protected:
        MidiPortsThreadTest()
        {
            backend.addInput ("Synth Out", "from-synth");
            backend.addOutput ("Synth In", "to-synth");
            backend.addOutput ("Spare In", "spare");
            receiver.ports = &ports;
            ports.updateDeviceList (true);
            ports.openDevice (true, 0, &receiver);
            ports.updateDeviceList (false);
            ports.openDevice (false, 0, nullptr);
        }

        ~MidiPortsThreadTest() override
        {
            receiver.running = false;
            ports.closeDevice (true, ports.getInputIndex());
        }

        void startBankReceive()
        {
            const juce::uint8 first[] = { 0xf0, 0x04, 0x01, 0x00, 0x06, 0x00, 0xf7 };
            ports.sendSysex (first, sizeof (first));
        }

        TestMidiBackend backend { TestMidiBackend::ClockMode::realTime };
        MidiDeviceBackend::ScopedOverride installed { backend };
        SimulatedSynth synth { backend, "to-synth", "from-synth" };
        BankReceiver receiver;
        MIDI_PORTS_Control ports;
    };
}

TEST_F (MidiPortsThreadTest, AudioThreadSendsArriveWholeAndInOrderWhileDevicesChange)
{
    constexpr int count = 3000;
    startBankReceive();

    underWatchdog ("audio sends during device changes", [&]
    {
        std::atomic<bool> audioDone { false };

        std::thread audio ([&]
        {
            // Numbered messages: polyphonic pressure carries 14 bits of sequence.
            for (int i = 0; i < count; ++i)
            {
                ports.sendPolyPressure (1, i >> 7, i & 0x7f);

                if (i % 64 == 0)
                    std::this_thread::yield();
            }

            audioDone = true;
        });

        std::thread player ([&]
        {
            for (int i = 0; i < 200 && ! audioDone; ++i)
            {
                synth.playNote (60 + i % 12, 100);
                synth.releaseNote (60 + i % 12);
            }
        });

        // The message thread keeps changing what the ports hold; the output stays in use.
        for (int round = 0; ! audioDone; ++round)
        {
            ports.closeDevice (true, 0);
            ports.updateDeviceList (true);
            ports.openDevice (true, 0, &receiver);
            ports.refreshOutputNames();

            if (round % 2 == 0)
                backend.addOutput ("Hot Plug", "hot");
            else
                backend.removeDevice (false, "hot");

            ports.updateDeviceList (false);

            if (round % 10 == 0)
                startBankReceive();
        }

        audio.join();
        player.join();
    }, watchdogSeconds);

    // Every numbered message reached the synthesizer, once and in order.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    std::vector<int> sequence;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        sequence.clear();
        for (auto& m : synth.getReceived ([] (auto& m) { return m.isAftertouch(); }))
            sequence.push_back (m.getNoteNumber() * 128 + m.getAfterTouchValue());

        if ((int) sequence.size() >= count)
            break;

        juce::Thread::sleep (10);
    }

    ASSERT_EQ ((int) sequence.size(), count);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ (sequence[(size_t) i], i);

    EXPECT_EQ (ports.getNumDeferredDropped(), 0);
}

TEST_F (MidiPortsThreadTest, SendsFromEveryThreadSurviveLongTransfersAndOutputSwitches)
{
    startBankReceive();

    underWatchdog ("senders during transfers and switches", [&]
    {
        std::atomic<bool> stop { false };

        std::thread audio ([&]
        {
            for (int i = 0; ! stop; ++i)
            {
                const juce::uint8 pair[] = { 77, (juce::uint8) (i & 0x7f) };
                ports.sendParameterBytes (1, pair, 2, i % 3, 44100);
                ports.forwardMessage (juce::MidiMessage (0x90, 60, 100), i % 512, 5, 44100);

                juce::MidiBuffer clock;
                clock.addEvent (juce::MidiMessage::midiClock(), 0);
                ports.sendDelayed (clock, 3, 44100);

                if (i % 32 == 0)
                    std::this_thread::yield();
            }
        });

        std::thread player ([&]
        {
            while (! stop)
            {
                synth.playNote (60, 100);
                synth.releaseNote (60);
                std::this_thread::yield();
            }
        });

        juce::MemoryBlock longDump (400, true);
        static_cast<juce::uint8*> (longDump.getData())[0] = 0xf0;
        static_cast<juce::uint8*> (longDump.getData())[399] = 0xf7;

        for (int round = 0; round < 60; ++round)
        {
            ports.sendSysex (longDump);
            ports.updateDeviceList (false);
            ports.openDevice (false, round % 2, nullptr);
            ports.closeDevice (false, (round + 1) % 2);

            if (round % 3 == 0)
            {
                ports.closeDevice (true, 0);
                ports.openDevice (true, 0, &receiver);
                startBankReceive();
            }
        }

        stop = true;
        audio.join();
        player.join();
    }, watchdogSeconds);

    EXPECT_TRUE (ports.isOutputOpen());
    EXPECT_GT (synth.getReceived().size(), 0u);
}

// Choices from two threads while the ports are held, so that both wait in the deferred queue, and
// handed over by whoever takes the ports next, perhaps while the other still adds its own: each
// bank select still goes out with its own program change, never with the other thread's.
TEST_F (MidiPortsThreadTest, ChoicesKeptWhileThePortsAreHeldAreNeverSplit)
{
    constexpr int rounds = 10, choicesPerThread = 400;
    int splits = 0, choices = 0;

    for (int round = 0; round < rounds; ++round)
    {
        synth.clearReceived();
        std::atomic<bool> held { false }, release { false }, go { false };

        std::thread holder ([&]
        {
            ports.sendNowIf ({}, [&] { held = true; while (! release.load()) std::this_thread::yield(); return false; });
        });

        while (! held.load()) {}

        std::thread a ([&]
        {
            while (! go.load()) {}
            for (int i = 0; i < choicesPerThread; ++i)
                ports.sendChoice (1, 1, 11);
        });

        std::thread b ([&]
        {
            juce::MidiBuffer choice;
            choice.addEvent (juce::MidiMessage::controllerEvent (1, 0, 0), 0);
            choice.addEvent (juce::MidiMessage::controllerEvent (1, 32, 2), 0);
            choice.addEvent (juce::MidiMessage::programChange (1, 22), 0);
            while (! go.load()) {}

            for (int i = 0; i < choicesPerThread; ++i)
            {
                ports.sendNow (choice, MIDI_PORTS_Control::Choices::musicians);

                // Now and then the ports come free while the other thread still sends.
                if (i == choicesPerThread / 2)
                    release = true;
            }
        });

        go = true;
        a.join();
        b.join();
        release = true;
        holder.join();

        // Every message handed over reaches the synthesizer in order.
        for (int wait = 0; wait < 5000 && (int) synth.getReceived().size() < 6 * choicesPerThread; ++wait)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        int bank = -1;

        for (const auto& m : synth.getReceived())
        {
            if (m.isController() && m.getControllerNumber() == 32)
            {
                bank = m.getControllerValue();
            }
            else if (m.isProgramChange())
            {
                ++choices;
                splits += (bank == 1) != (m.getProgramChangeNumber() == 11) || bank < 0;
                bank = -1;
            }
        }
    }

    EXPECT_EQ (splits, 0) << "of " << choices << " choices, a bank select went out with another's program change";
    EXPECT_EQ (choices, 2 * rounds * choicesPerThread);
    EXPECT_EQ (ports.getNumDeferredDropped(), 0);
}

// A choice that waits in the deferred queue while another thread holds the ports, and the output
// let go of as that thread lets go: whichever takes the ports first, the choice reaches the device
// before it closes, or closing sends it again as recorded; it is never dropped unseen.
TEST_F (MidiPortsThreadTest, AChoiceKeptWhileThePortsAreHeldStillReachesAnOutputLetGoOfThen)
{
    constexpr int rounds = 200;
    int lost = 0;

    const auto restore = [this] (juce::MidiBuffer& first, bool choiceWaiting, bool programWaiting)
    {
        int bank = 0, program = 0;

        if (! choiceWaiting || ! ports.getSynthPlace().getKnown (bank, program))
            return;

        first.addEvent (juce::MidiMessage::controllerEvent (1, 32, bank), 0);

        if (programWaiting)
            first.addEvent (juce::MidiMessage::programChange (1, program), 0);
    };

    for (int round = 0; round < rounds; ++round)
    {
        ports.updateDeviceList (false);
        ports.openDevice (false, 0, nullptr);
        ASSERT_TRUE (ports.isOutputOpen());
        synth.clearReceived();

        std::atomic<bool> held { false }, release { false }, closing { false };
        std::thread holder ([&]
        {
            ports.sendNowIf ({}, [&] { held = true; while (! release.load()) std::this_thread::yield(); return false; });
        });

        while (! held.load()) {}
        ports.sendChoice (1, 5, 20);

        std::thread closer ([&] { closing = true; ports.closeOutputAfter ({}, restore); });
        while (! closing.load()) {}
        std::this_thread::sleep_for (std::chrono::microseconds (200));
        release = true;
        holder.join();
        closer.join();

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        const auto got = synth.getReceived ([] (const juce::MidiMessage& m) { return m.isProgramChange() && m.getProgramChangeNumber() == 20; });
        lost += got.empty();
    }

    EXPECT_EQ (lost, 0) << "of " << rounds << " choices kept while the ports were held, some never reached the output";
}

//==============================================================================
// An input is let go of while its thread is delivering a note-on: past the input's flag, so that
// a stop no longer keeps it from the callback, as the framework's Linux input allows. The let-go,
// which ends the input's notes at the host, must come after that note-on, whichever way the input
// is let go of, or the note hangs there.
TEST (MidiPortsLetGoTest, AnInputIsLetGoOfOnlyOnceItsNoteOnUnderWayWasDelivered)
{
    const struct Case
    {
        const char* what;
        std::function<void (TestMidiBackend&, MIDI_PORTS_Control&, juce::MidiInputCallback*)> letGo;
    } cases[] = {
        { "closed (NONE chosen)",      [] (auto&, auto& ports, auto*) { ports.closeDevice (true, ports.getInputIndex()); } },
        { "gone when the list is read again", [] (auto& b, auto& ports, auto*) { b.removeDevice (true, "in-a"); ports.updateDeviceList (true); } },
        { "opened again in its place", [] (auto&, auto& ports, auto* cb) { ports.openDevice (true, 0, cb); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        struct Recorder final : juce::MidiInputCallback
        {
            std::mutex mutex;
            std::vector<juce::String> log;

            void add (const juce::String& s)
            {
                const std::lock_guard<std::mutex> l (mutex);
                log.push_back (s);
            }

            std::vector<juce::String> get()
            {
                const std::lock_guard<std::mutex> l (mutex);
                return log;
            }

            void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
            {
                add ("on " + juce::String (m.getNoteNumber()));
            }
        } recorder;

        TestMidiBackend backend { TestMidiBackend::ClockMode::realTime };
        MidiDeviceBackend::ScopedOverride installed { backend };
        backend.addInput ("In A", "in-a");
        backend.addInput ("In B", "in-b");

        juce::WaitableEvent delivering, letGo;

        // The thread waits past the flag until the let-go has run, or for half a second when the
        // let-go waits for it.
        backend.setInputDeliveryHook ([&] (const juce::MidiMessage& m)
        {
            if (m.getNoteNumber() == 62)
            {
                delivering.signal();
                letGo.wait (500);
            }
        });

        {
            MIDI_PORTS_Control ports;
            ports.setInputLetGo ([&] { recorder.add ("let go"); letGo.signal(); });
            ports.updateDeviceList (true);
            ports.openDevice (true, 0, &recorder);

            ASSERT_TRUE (backend.injectInput ("in-a", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
            ASSERT_TRUE (backend.waitForInputs());
            ASSERT_TRUE (backend.injectInput ("in-a", juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100)));
            ASSERT_TRUE (delivering.wait (5000));

            underWatchdog ("letting go of the input", [&] { c.letGo (backend, ports, &recorder); });

            // Whatever the thread still had to deliver has gone by now, or never comes.
            for (int i = 0; i < 100 && recorder.get().size() < 3; ++i)
                juce::Thread::sleep (10);

            EXPECT_EQ (recorder.get(), (std::vector<juce::String> { "on 60", "on 62", "let go" }));
            ports.closeDevice (true, ports.getInputIndex());
        }
    }
}
