// An instance open when the framework's 32-bit millisecond counter wraps, 2^32 ms after the machine
// started: the test devices' counter wraps as the framework's does, and their outputs compare
// times with its unsigned arithmetic. Sends, the MIDI delay and a choice made on the synthesizer's
// panel keep working across the wrap; the extended clock itself under many readers.

#include <gtest/gtest.h>
#include <random>
#include <thread>
#include "MidiCntrState.h"
#include "MIDI_PORTS_Control.h"
#include "SimulatedSynth.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include "TestMidiBackend.h"

namespace
{
constexpr double wrapMs = MillisecondCounterExtension::wrapMs;

/** A plug-in on the simulated synthesizer's ports, its clock taken to a time near the wrap. The
    test keeps its own time, so that a clock of the plug-in's that went wrong cannot hold it up.
*/
struct Rig
{
    explicit Rig (double startAt)
    {
        walkTo (startAt);
        selectSynthPorts (hub);
        advanceBy (1);
    }

    /** Moves the virtual clock on in steps that the plug-in's clock follows: it is read at least
        once every 2^32 ms, as any instance that does something reads it. */
    void walkTo (double time)
    {
        for (; now + 1.0e9 < time; now += 1.0e9)
        {
            backend.advanceTo (now + 1.0e9);
            backend.getMillisecondCounter();
        }

        advanceBy (time - now);
    }

    void advanceBy (double ms)
    {
        now += ms;
        backend.advanceTo (now);
    }

    double now = 1000.0;   // the test devices' clock starts there

    static TestMidiBackend& makeBackend (TestMidiBackend& b)
    {
        TempHome::clear();
        return addSynthPorts (b);
    }

    TestMidiBackend backend;
    MidiDeviceBackend::ScopedOverride useTestDevices { makeBackend (backend) };
    SimulatedSynth synth { backend, "synth-in", "synth-out" };
    MidiCntrState hub;
};

/** A message that carries its number in its bytes and moves nothing on the synthesizer. */
juce::MidiMessage numbered (int n)  { return juce::MidiMessage (0xa0, (n >> 7) & 0x7f, n & 0x7f); }
int numberOf (const juce::MidiMessage& m)  { return (m.getRawData()[1] << 7) | m.getRawData()[2]; }

struct Sent
{
    double handedAt, due;
};

/** Where the framework's output cannot keep time, a message may wait for the stretch after the wrap
    to end, never leave early. */
bool awayFromTheWrap (const Sent& s, double wrap)
{
    const auto before = wrap - CounterTimedOutput::beforeWrapMs, after = wrap + CounterTimedOutput::afterWrapMs;
    return (s.due < before && s.handedAt < before) || s.handedAt >= after;
}

/** Every numbered message reached the synthesizer once, in order, none early, none dropped or left
    waiting, and only the framework's thread wrote the device; away from the wrap each at its own
    millisecond (or its hand-over, if that was later), by a thread lagMs late, and near it no later
    than the end of the stretch after it. */
void expectAllArrived (Rig& rig, const std::vector<Sent>& sent, double wrap = wrapMs, double lagMs = 0)
{
    const auto log = rig.backend.getOutputLog ("synth-in");
    EXPECT_EQ (log.lateDropped, 0);
    EXPECT_EQ (log.stopDropped, 0);
    EXPECT_EQ (log.writtenBesideThread, 0) << "written beside the framework's thread";
    EXPECT_EQ (rig.backend.getNumPending ("synth-in"), 0);

    std::vector<TestMidiBackend::Delivered> numberedOnes;
    for (const auto& d : log.delivered)
        if (d.message.isAftertouch())
            numberedOnes.push_back (d);

    ASSERT_EQ (numberedOnes.size(), sent.size());

    for (size_t i = 0; i < sent.size(); ++i)
    {
        const auto& d = numberedOnes[i];
        const auto& s = sent[i];
        SCOPED_TRACE (juce::String ("message handed over at the wrap ") + (s.handedAt >= wrap ? "+" : "")
                      + juce::String (s.handedAt - wrap, 2) + " ms, due at " + juce::String (s.due - wrap, 2));
        ASSERT_EQ (numberOf (d.message), (int) i) << "out of order";
        EXPECT_GE (d.deliveredAt, std::nearbyint (s.due)) << "early";

        if (awayFromTheWrap (s, wrap))
            EXPECT_EQ (d.deliveredAt - wrap, juce::jmax (std::nearbyint (s.due), s.handedAt) + lagMs - wrap) << "not at its time";
        else
            EXPECT_LE (d.deliveredAt, juce::jmax (std::nearbyint (s.due), wrap + CounterTimedOutput::afterWrapMs) + lagMs) << "held too long";
    }
}
} // namespace

//==============================================================================
// The readings a thread extends: the first as it is, then on across the wrap, a reading a little
// behind the latest as the earlier time it is (before and after the wrap), a long quiet stretch.
TEST (ClockWrapTest, TheExtendedCounterIsEachReadingsOwnTimeAcrossTheWrap)
{
    const struct Case
    {
        const char* what;
        std::vector<std::pair<double, double>> readings;   // the counter shows, the clock comes back with
    } cases[] = {
        { "first reading near the wrap",  { { wrapMs - 10.0, wrapMs - 10.0 }, { 5.5, wrapMs + 5.5 } } },
        { "across two wraps",             { { 100.0, 100.0 }, { wrapMs / 2, wrapMs / 2 }, { wrapMs - 1.0, wrapMs - 1.0 }, { 0.0, wrapMs },
                                            { wrapMs / 2, 1.5 * wrapMs }, { wrapMs - 0.25, 2 * wrapMs - 0.25 }, { 3.0, 2 * wrapMs + 3.0 } } },
        { "a late reader before the wrap", { { wrapMs - 5.0, wrapMs - 5.0 }, { wrapMs - 900.0, wrapMs - 900.0 }, { wrapMs - 4.0, wrapMs - 4.0 } } },
        { "a late reader across the wrap", { { wrapMs - 40000.0, wrapMs - 40000.0 }, { 20.0, wrapMs + 20.0 }, { wrapMs - 200.0, wrapMs - 200.0 }, { 40.0, wrapMs + 40.0 },
                                             { wrapMs - 30000.0, wrapMs - 30000.0 }, { 41.0, wrapMs + 41.0 } } },
        { "49 days without a reading",    { { 1000.0, 1000.0 }, { 900.0 - MillisecondCounterExtension::staleLimitMs - 1.0,
                                                                  wrapMs + 900.0 - MillisecondCounterExtension::staleLimitMs - 1.0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MillisecondCounterExtension clock;

        for (const auto& [reading, expected] : c.readings)
            EXPECT_EQ (clock.extend (reading), expected) << "reading " << reading;
    }
}

// Several threads read a counter that wraps while they read, each at its own pace: every result is
// the time its reading was taken at, so each thread's results only ever grow.
TEST (ClockWrapTest, ManyReadersAcrossTheWrapEachGetTheirReadingsOwnTime)
{
    constexpr int numReaders = 4;
    constexpr double msPerRealMs = 100.0;   // a reader kept off its processor for 600 ms is still no later than the limit

    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        std::mt19937 random (seed);
        const auto startAt = wrapMs - std::uniform_real_distribution<double> (0.0, 3000.0) (random);
        const auto realStart = juce::Time::getMillisecondCounterHiRes();
        const auto trueTime = [&] { return startAt + (juce::Time::getMillisecondCounterHiRes() - realStart) * msPerRealMs; };

        // Read once before the readers start, as the clock is from the moment the plug-in opens: its
        // round is the counter's own, so the wrap is behind it if that reading came after it.
        MillisecondCounterExtension clock;
        const auto firstReading = trueTime();
        const auto round = firstReading - clock.extend (std::fmod (firstReading, wrapMs));
        std::atomic<int> wrong { 0 }, backwards { 0 }, afterTheWrap { 0 };
        std::vector<std::thread> readers;

        for (int r = 0; r < numReaders; ++r)
        {
            readers.emplace_back ([&, threadSeed = seed * 100 + (unsigned) r]
            {
                std::mt19937 pace (threadSeed);
                auto last = -1.0;

                while (trueTime() < startAt + 6000.0)
                {
                    const auto now = trueTime();
                    const auto reading = std::fmod (now, wrapMs);

                    // Taken, then extended a moment later, as a thread that loses its processor between.
                    if (pace() % 4 == 0)
                        std::this_thread::yield();

                    const auto extended = clock.extend (reading);
                    wrong += extended != now - round ? 1 : 0;
                    backwards += extended < last ? 1 : 0;
                    afterTheWrap += now >= wrapMs ? 1 : 0;
                    last = extended;
                }
            });
        }

        for (auto& t : readers)
            t.join();

        EXPECT_EQ (wrong.load(), 0);
        EXPECT_EQ (backwards.load(), 0);
        EXPECT_GT (afterTheWrap.load(), 0);
    }
}

// The clock's very first readings, made on both sides of the wrap by threads let go at once: one of
// them sets the round, and every result is its own reading's time in that round.
TEST (ClockWrapTest, FirstReadingsRacingAcrossTheWrapAgreeOnOneRound)
{
    constexpr int numReaders = 4;
    int bothRounds = 0;

    for (unsigned seed = 1; seed <= 3000; ++seed)
    {
        std::mt19937 random (seed);
        MillisecondCounterExtension clock;
        std::atomic<int> waiting { numReaders };
        double readingTimes[numReaders], results[numReaders];
        std::vector<std::thread> readers;

        for (int r = 0; r < numReaders; ++r)
        {
            // Even readers a moment before the wrap, odd ones a moment after it.
            const auto sinceWrap = std::uniform_real_distribution<double> (0.0, 5.0) (random);
            readingTimes[r] = r % 2 == 0 ? wrapMs - 1.0 - sinceWrap : wrapMs + sinceWrap;

            readers.emplace_back ([&, r]
            {
                const auto reading = std::fmod (readingTimes[r], wrapMs);
                --waiting;

                while (waiting.load() > 0)
                    ;

                results[r] = clock.extend (reading);
            });
        }

        for (auto& t : readers)
            t.join();

        const auto offset = readingTimes[0] - results[0];
        ASSERT_TRUE (offset == 0.0 || offset == wrapMs) << "seed " << seed;

        for (int r = 1; r < numReaders; ++r)
            ASSERT_EQ (readingTimes[r] - results[r], offset) << "seed " << seed << ", reader " << r;

        bothRounds += offset == 0.0 ? 1 : 2;
    }

    // Now a reading from before the wrap got in first, now one from after it.
    EXPECT_GT (bothRounds, 3000);
    EXPECT_LT (bothRounds, 6000);
}

//==============================================================================
// Streams of messages handed over every 7 ms through a stretch around the wrap, at once and with a
// delay that carries them across it, then one long after the wrap: the output's order is kept by
// times that never wrap, so nothing is held back behind a time from before the wrap.
TEST (ClockWrapTest, SendsAroundTheWrapAllArriveInOrder)
{
    const struct Stream
    {
        double from;    // ms from the wrap
        double delay;
    } streams[] = {
        { -2000, 0 }, { -600, 0 }, { -130, 0 }, { -30, 0 }, { 120, 0 }, { 240, 0 },
        { -2000, 300 }, { -700, 300 }, { -330, 300 }, { -60, 300 }, { 10, 300 },
        { -900, 1000 },
    };

    // At the second wrap too, where the times of a block come back to the counter by two wraps; the
    // framework's thread on time, late as a loaded machine makes it, and late by almost as much as
    // it may be before it drops what it takes.
    for (const auto wrap : { wrapMs, 2 * wrapMs })
    for (const auto lag : { 0.0, 5.0, 40.0, 150.0 })
    for (const auto& stream : streams)
    {
        SCOPED_TRACE ("wrap " + std::to_string ((int) (wrap / wrapMs)) + ", thread " + std::to_string ((int) lag)
                      + " ms late, from " + std::to_string ((int) stream.from) + " ms, delay " + std::to_string ((int) stream.delay));
        Rig rig (wrap + stream.from);
        rig.backend.setOutputLag ("synth-in", lag);
        auto& ports = rig.hub.getPorts();
        rig.backend.clearOutputLog ("synth-in");
        std::vector<Sent> sent;

        for (int i = 0; i < 150; ++i)
        {
            juce::MidiBuffer b;
            b.addEvent (numbered (i), 0);
            sent.push_back ({ rig.now, rig.now + stream.delay });
            ports.sendDelayed (b, stream.delay, 44100.0);
            rig.advanceBy (7);
        }

        rig.walkTo (wrap + 5000.0);
        juce::MidiBuffer last;
        last.addEvent (numbered ((int) sent.size()), 0);
        sent.push_back ({ wrap + 5000.0, wrap + 5000.0 });
        ports.sendNow (last);
        rig.advanceBy (2000);

        expectAllArrived (rig, sent, wrap, lag);
    }
}

// The host's notes forwarded through the MIDI delay, block after block across the wrap, each block's
// notes at their places in it.
TEST (ClockWrapTest, TheMidiDelayKeepsItsNotesAcrossTheWrap)
{
    constexpr int blockSize = 512;
    constexpr double rate = 44100.0;

    for (const auto wrap : { wrapMs, 2 * wrapMs })
    for (const auto lag : { 0.0, 5.0, 40.0 })
    for (const auto delay : { 0, 20, 200, 1000 })
    {
        SCOPED_TRACE ("wrap " + std::to_string ((int) (wrap / wrapMs)) + ", thread " + std::to_string ((int) lag)
                      + " ms late, delay " + std::to_string (delay));
        Rig rig (wrap - 1500.0);
        rig.backend.setOutputLag ("synth-in", lag);
        rig.hub.setMidiDelaySettings (0, { delay, delay, delay, delay, delay, delay, delay });
        rig.backend.clearOutputLog ("synth-in");
        std::vector<Sent> sent;
        int lastNote = 0;

        for (int block = 0; block < 3000.0 * rate / 1000.0 / blockSize; ++block)
        {
            juce::MidiBuffer host;
            const auto now = rig.now;

            for (const auto position : { 0, 200, 511 })
            {
                host.addEvent (numbered ((int) sent.size()), position);
                sent.push_back ({ now, now + delay + 1000.0 * position / rate });
            }

            // A short note from the end of each block into the next: its note-off, handed over with
            // the next block, must never overtake its note-on.
            if (block > 0)
                host.addEvent (juce::MidiMessage::noteOff (1, 60 + (block - 1) % 12), 10);

            host.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, (juce::uint8) 100), 500);
            rig.hub.processHostMidi (host, blockSize, (int) rate, true);
            rig.advanceBy (1000.0 * blockSize / rate);
            lastNote = 60 + block % 12;
        }

        juce::MidiBuffer end;
        end.addEvent (juce::MidiMessage::noteOff (1, lastNote), 0);
        rig.hub.processHostMidi (end, blockSize, (int) rate, true);

        rig.advanceBy (2500);
        expectAllArrived (rig, sent, wrap, lag);
        EXPECT_TRUE (rig.synth.getSoundingNotes().empty()) << "a note hangs";
    }
}

// The host chooses a bank and a program in every block across the wrap: the synthesizer hears every
// choice in the order made and ends on the last, and the plug-in records the bank it is on.
TEST (ClockWrapTest, TheHostsBankAndProgramChoicesArriveInOrderAcrossTheWrap)
{
    constexpr int blockSize = 512;
    constexpr double rate = 44100.0;

    for (const auto wrap : { wrapMs, 2 * wrapMs })
    for (const auto lag : { 0.0, 5.0, 40.0 })
    for (const auto delay : { 0, 300 })
    {
        SCOPED_TRACE ("wrap " + std::to_string ((int) (wrap / wrapMs)) + ", thread " + std::to_string ((int) lag)
                      + " ms late, delay " + std::to_string (delay));
        Rig rig (wrap - 900.0);
        rig.synth.fillWithTestPatterns();
        rig.backend.setOutputLag ("synth-in", lag);
        rig.hub.setMidiDelaySettings (0, { delay, delay, delay, delay, delay, delay, delay });
        std::vector<int> programs;
        int bank = 0;

        for (int block = 0; rig.now < wrap + 900.0; ++block)
        {
            bank = block % 7;
            programs.push_back ((block * 5) % 128);
            juce::MidiBuffer host;
            host.addEvent (juce::MidiMessage (0xB0, 32, bank), 0);
            host.addEvent (juce::MidiMessage (0xC0, programs.back()), 0);
            rig.hub.processHostMidi (host, blockSize, (int) rate, true);
            rig.advanceBy (1000.0 * blockSize / rate);
        }

        rig.advanceBy (2000);
        std::vector<int> heard;
        for (const auto& m : rig.synth.getReceived ([] (const juce::MidiMessage& m) { return m.isProgramChange(); }))
            heard.push_back (m.getProgramChangeNumber());

        // The choice in force when the synthesizer was placed on its ports may come first.
        if (heard.size() == programs.size() + 1)
            heard.erase (heard.begin());

        EXPECT_EQ (heard, programs);
        EXPECT_EQ (rig.synth.getCurrentBank(), bank);
        EXPECT_EQ (rig.hub.getSynthBank(), bank);
        EXPECT_EQ (rig.backend.getOutputLog ("synth-in").writtenBesideThread, 0);
    }
}

// The plug-in selects a bank for the host's choice; the musician then presses a bank on the
// synthesizer. Once the plug-in's bank select has reached the synthesizer, the press counts,
// wherever the wrap fell; while it is still on its way, the plug-in's own bank select undoes the
// press. Either way the plug-in knows the bank the synthesizer is on.
TEST (ClockWrapTest, APanelChoiceAfterThePlugInsBankSelectCountsAcrossTheWrap)
{
    const struct Case
    {
        const char* what;
        double choiceAt, delay, pressAfter;   // the host's choice, ms from the wrap
        int bank;                             // where the synthesizer ends
    } cases[] = {
        { "choice long before the wrap, press after it",     -3000,   0, 4000, 6 },
        { "choice just before the wrap, press after it",      -400,   0,  700, 6 },
        { "choice carried across the wrap by the delay",      -600, 200, 1200, 6 },
        { "choice and press after the wrap",                   400,   0,  400, 6 },
        { "press while the choice is on its way, after the wrap", 400, 200, 50, 2 },
        { "choice held at the wrap, press while it waits",    -300, 250, 230, 2 },
        { "choice handed over at the wrap, press while it is held", -60, 200, 100, 2 },
        { "choice held at the wrap, press once it has gone",   -60, 200, 500, 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig (wrapMs + c.choiceAt - 500.0);
        rig.synth.fillWithTestPatterns();
        ASSERT_TRUE (rig.hub.selectProgram (3, 9, true, false));
        rig.walkTo (wrapMs + c.choiceAt);

        rig.hub.setMidiDelaySettings (0, { (int) c.delay, (int) c.delay, (int) c.delay, (int) c.delay,
                                           (int) c.delay, (int) c.delay, (int) c.delay });
        juce::MidiBuffer host;
        host.addEvent (juce::MidiMessage (0xB0, 32, 2), 0);
        host.addEvent (juce::MidiMessage (0xC0, 5), 0);
        rig.hub.processHostMidi (host, 512, 44100, true);

        rig.advanceBy (c.pressAfter);
        rig.synth.sendBankSelect (6);
        rig.advanceBy (500);

        ASSERT_EQ (rig.synth.getCurrentBank(), c.bank);
        EXPECT_EQ (rig.hub.getSynthBank(), c.bank);
    }
}

// A panel value the plug-in sent may be on its way for its delay and the margin after it, wherever
// the wrap falls; a parameter never sent has nothing on its way when the counter comes round to 0,
// nor one sent long ago once the counter has gone half round.
TEST (ClockWrapTest, ASentValueIsOnItsWayForItsWindowAcrossTheWrapAndNoLonger)
{
    constexpr int parameter = 17, delay = 100;
    constexpr double window = delay + MidiCntrState::sentValueMarginMs;

    const struct Case
    {
        const char* what;
        double startAt;   // on the test devices' clock
        bool send;
        double askAfter;  // ms after the send (or the start)
        bool onItsWay;
    } cases[] = {
        { "sent before the wrap, asked after it within its window",   wrapMs - 50,  true,  window - 10, true },
        { "sent before the wrap, asked after its window",             wrapMs - 50,  true,  window + 1,  false },
        { "sent after the wrap, asked within its window",             wrapMs + 50,  true,  window - 10, true },
        { "sent, asked half a round of the counter later",            5000,         true,  wrapMs / 2 + 1000, false },
        { "never sent, asked just before the wrap",                   wrapMs - 600, false, 500,         false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig (c.startAt);
        rig.hub.setMidiDelaySettings (0, { delay, delay, delay, delay, delay, delay, delay });

        if (c.send)
            rig.hub.sendParameter (parameter, 150);

        rig.walkTo (rig.now + c.askAfter);
        EXPECT_EQ (rig.hub.maySentValueBeOnItsWay (parameter), c.onItsWay);
    }
}

// Near the wrap a choice waits for the stretch after it to end. Letting go of the output takes it
// for not sent while it still waits, so that it still gets there, and for sent once it has left, so
// that the synthesizer does not load the program again (the musician may be editing it by then).
TEST (ClockWrapTest, AChoiceHeldAtTheWrapReachesTheSynthesizerOnceWhenTheOutputIsLetGoOf)
{
    // The choice is made 300 ms before the wrap, due 250 ms later, and leaves 250 ms after the wrap.
    for (const auto letGoAfter : { 100.0, 230.0, 700.0 })
    {
        SCOPED_TRACE ("let go of " + std::to_string ((int) letGoAfter) + " ms after the choice");
        // The program in place beforehand is chosen before anything is held.
        Rig rig (wrapMs - CounterTimedOutput::beforeWrapMs - 800.0);
        rig.synth.fillWithTestPatterns();
        ASSERT_TRUE (rig.hub.selectProgram (3, 9, true, false));
        rig.walkTo (wrapMs - 300.0);
        rig.hub.setMidiDelaySettings (0, { 250, 250, 250, 250, 250, 250, 250 });
        rig.backend.clearOutputLog ("synth-in");

        juce::MidiBuffer host;
        host.addEvent (juce::MidiMessage (0xB0, 32, 2), 0);
        host.addEvent (juce::MidiMessage (0xC0, 5), 0);
        rig.hub.processHostMidi (host, 512, 44100, true);

        rig.advanceBy (letGoAfter);
        rig.hub.selectOutputPort (0);
        rig.advanceBy (500);

        int programChanges = 0;
        for (const auto& d : rig.backend.getOutputLog ("synth-in").delivered)
            programChanges += d.message.isProgramChange() ? 1 : 0;

        EXPECT_EQ (programChanges, 1);
        EXPECT_EQ (rig.synth.getCurrentBank(), 2);
        EXPECT_EQ (rig.synth.getCurrentProgram(), 5);
    }
}

// The synthesizer's notes wait for the host's next block on the plug-in's own time: dropped after
// half a second, kept until then, and spread over the block by their arrival, across the wrap.
TEST (ClockWrapTest, TheSynthesizersNotesWaitForTheHostsBlockAcrossTheWrap)
{
    const auto hostBlock = [] (Rig& rig)
    {
        juce::MidiBuffer buffer;
        rig.hub.processHostMidi (buffer, 512, 44100, true);
        std::vector<std::pair<int, int>> notes;   // note, position
        for (const auto e : buffer)
            notes.emplace_back (e.data[1], e.samplePosition);
        return notes;
    };

    for (const auto gap : { 600.0, 400.0 })
    {
        SCOPED_TRACE ("gap " + std::to_string ((int) gap));
        Rig rig (wrapMs - gap / 2 - 100);
        hostBlock (rig);
        rig.advanceBy (100);
        rig.hub.handleIncomingMidiMessage (nullptr, juce::MidiMessage (0x90, 60, 100));
        rig.advanceBy (gap);
        rig.hub.handleIncomingMidiMessage (nullptr, juce::MidiMessage (0x90, 62, 100));

        const auto expected = gap > 500 ? std::vector<std::pair<int, int>> { { 62, 0 } }
                                        : std::vector<std::pair<int, int>> { { 60, 0 }, { 62, 511 } };
        EXPECT_EQ (hostBlock (rig), expected);
    }

    Rig rig (wrapMs - 15);
    hostBlock (rig);
    rig.advanceBy (5);
    rig.hub.handleIncomingMidiMessage (nullptr, juce::MidiMessage (0x90, 60, 100));
    rig.advanceBy (10);
    rig.hub.handleIncomingMidiMessage (nullptr, juce::MidiMessage (0x90, 62, 100));
    rig.advanceBy (10);
    rig.hub.handleIncomingMidiMessage (nullptr, juce::MidiMessage (0x80, 60, 0));
    // 20 ms of arrivals are longer than the 512-sample block: squeezed so the last lands on its end.
    EXPECT_EQ (hostBlock (rig), (std::vector<std::pair<int, int>> { { 60, 0 }, { 62, 256 }, { 60, 511 } }));
}
