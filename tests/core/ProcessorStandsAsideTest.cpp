// The processor as a DAW puts it through bypass, deactivation, removal, another output or none,
// a count-in, a transport that stands in play or gives no musical position or tempo, the clock
// switched on in play and an offline render, judged by what the simulated synthesizer makes of
// it: which of its voices sound, what it plays them with (pedals, bend, wheel, pressure) and
// whether its sequencer plays in step with the host. The host's side is judged by the notes it
// was handed.

#include <gtest/gtest.h>
#include <set>
#include "HostParameterMap.h"
#include "KorbixAudioProcessor.h"
#include "MIDI_PORTS_Control.h"
#include "SimulatedSynth.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include "TestMidiBackend.h"

namespace
{
using M = juce::MidiMessage;

/** A host transport that the test moves block by block. */
struct TestPlayHead final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

/** The notes sounding at the host, from what the plug-in handed it. */
struct HostNotes
{
    void apply (const juce::MidiBuffer& buffer)
    {
        for (const auto e : buffer)
        {
            const auto m = e.getMessage();
            const auto key = (size_t) ((m.getChannel() - 1) * 128 + m.getNoteNumber());

            if (m.isNoteOn())
                sounding[key] = true;
            else if (m.isNoteOff())
                sounding[key] = false;
        }
    }

    int numSounding() const { return (int) std::count (sounding.begin(), sounding.end(), true); }

    std::array<bool, 16 * 128> sounding {};
};

std::string describe (const std::vector<int>& notes)
{
    std::string text;
    for (auto n : notes)
        text += " " + std::to_string (n);
    return text.empty() ? " none" : text;
}

class ProcessorStandsAsideTest : public ::testing::Test, protected SynthOnTestPorts
{
protected:
    enum class Mode { realtime, bypassed, offline };

    ProcessorStandsAsideTest()
    {
        TempHome::clear();
    }

    std::unique_ptr<KorbixAudioProcessor> makeProcessor (KorbixVariant v, bool clockOn = true)
    {
        auto p = std::make_unique<KorbixAudioProcessor> (v);
        auto& state = p->getState();
        selectSynthPorts (state);
        state.clockOutput = clockOn;
        state.setMidiDelaySettings (0, { 0, 0, 0, 0, 0, 0, 0 });
        p->setPlayHead (&head);
        p->setRateAndBufferSizeDetails (rate, blockSize);
        p->prepareToPlay (rate, blockSize);
        return p;
    }

    /** One block at the head's position, as the host calls it in that mode; the transport moves
        on by the block, the clock by the block's duration (a tenth of it in an offline render).
    */
    void runBlock (KorbixAudioProcessor& p, juce::MidiBuffer hostMidi = {}, Mode mode = Mode::realtime)
    {
        const auto ppq = head.position.getPpqPosition();
        timeline.push_back ({ backend.getMillisecondCounter(), ppq.orFallback (0.0),
                              head.position.getIsPlaying() && ppq.hasValue() && ! transportStands });

        juce::AudioBuffer<float> audio (1, blockSize);
        audio.clear();
        p.setNonRealtime (mode == Mode::offline);

        if (mode == Mode::bypassed)
            p.processBlockBypassed (audio, hostMidi);
        else
            p.processBlock (audio, hostMidi);

        atHost.apply (hostMidi);

        if (head.position.getIsPlaying() && ppq.hasValue() && ! transportStands)
            head.position.setPpqPosition (*ppq + blockSize * bpm / 60.0 / rate);

        backend.advanceBy (1000.0 * blockSize / rate / (mode == Mode::offline ? 10.0 : 1.0));
    }

    void runFor (KorbixAudioProcessor& p, double ms, Mode mode = Mode::realtime)
    {
        const auto blocks = (int) std::ceil (ms / (1000.0 * blockSize / rate));
        for (int i = 0; i < blocks; ++i)
            runBlock (p, {}, mode);
    }

    static juce::MidiBuffer hostMessages (std::initializer_list<M> messages)
    {
        juce::MidiBuffer b;
        int position = 0;
        for (const auto& m : messages)
            b.addEvent (m, position++);
        return b;
    }

    /** The host's transport stopped at the song's start for a few blocks. */
    void stoppedAtTheStart (KorbixAudioProcessor& p)
    {
        head.position = {};
        head.position.setBpm (bpm);
        head.position.setPpqPosition (0.0);
        runFor (p, 100);
    }

    /** After one case of a test: the processor goes, and so does what was recorded of it. */
    void endCase (std::unique_ptr<KorbixAudioProcessor>& p)
    {
        p.reset();
        synth.clearReceived();
        timeline.clear();
    }

    void play (double ppq)
    {
        head.position.setBpm (bpm);
        head.position.setPpqPosition (ppq);
        head.position.setIsPlaying (true);
    }

    void stop()
    {
        head.position.setIsPlaying (false);
    }

    /** Where the host's transport was at that time, in quarter notes. */
    double hostPositionAt (double time) const
    {
        auto it = std::upper_bound (timeline.begin(), timeline.end(), time,
                                    [] (double t, const Block& b) { return t < b.time; });

        if (it == timeline.begin())
            return -1.0e9;

        --it;
        return it->ppq + (it->playing ? (time - it->time) * bpm / 60000.0 : 0.0);
    }

    /** The synthesizer's sequencer follows the host from `from` on: it missed no step from the
        first sixteenth note the host reached (at or after the song's start), every step it
        played fell where the host was when the clock arrived, and it still runs.
    */
    ::testing::AssertionResult followsTheHost (double from)
    {
        return followsTheHost (synth, from);
    }

    ::testing::AssertionResult followsTheHost (SimulatedSynth& synth, double from)
    {
        backend.advanceBy (20);
        const auto now = backend.getMillisecondCounter() - 20;
        std::vector<SimulatedSynth::Step> steps;

        for (const auto& s : synth.getSequencerSteps())
            if (s.time >= from)
                steps.push_back (s);

        const auto startPpq = juce::jmax (0.0, hostPositionAt (from));
        const auto firstSixteenth = std::ceil (startPpq * 4.0 - 1.0e-9) / 4.0;
        const auto firstDue = from + (firstSixteenth - hostPositionAt (from)) * 60000.0 / bpm;

        if (steps.empty())
            return ::testing::AssertionFailure() << "the sequencer played no step; running: " << synth.isSequencerRunning();

        if (steps.front().time > firstDue + 3.0)
            return ::testing::AssertionFailure() << "the first step came " << steps.front().time - firstDue
                                                 << " ms after the host reached position " << firstSixteenth;

        for (size_t i = 0; i < steps.size(); ++i)
        {
            const auto host = hostPositionAt (steps[i].time) * 24.0;

            if (std::abs ((double) steps[i].clock - host) > 0.25)
                return ::testing::AssertionFailure() << "step " << i << " played clock " << steps[i].clock
                                                     << " where the host was at clock " << host;

            if (i > 0 && steps[i].clock != steps[i - 1].clock + 1)
                return ::testing::AssertionFailure() << "step " << i << " played clock " << steps[i].clock
                                                     << " after " << steps[i - 1].clock;
        }

        if (! synth.isSequencerRunning() || steps.back().time < now - 3 * 60000.0 / bpm / 24.0)
            return ::testing::AssertionFailure() << "the sequencer stopped following";

        if (synth.getSongPositionsWhileRunning() != 0)
            return ::testing::AssertionFailure() << synth.getSongPositionsWhileRunning() << " Song Positions came while it ran";

        return ::testing::AssertionSuccess();
    }

    int countReceived (double from, juce::uint8 status) const
    {
        return countReceived (synth, from, status);
    }

    static int countReceived (const SimulatedSynth& synth, double from, juce::uint8 status)
    {
        int n = 0;
        for (const auto& m : synth.getReceived())
            if (m.getTimeStamp() >= from && m.getRawData()[0] == status)
                ++n;
        return n;
    }

    int countNotesReceived (double from) const
    {
        int n = 0;
        for (const auto& m : synth.getReceivedNotes())
            if (m.getTimeStamp() >= from && m.isNoteOn())
                ++n;
        return n;
    }

    struct Block { double time, ppq; bool playing; };

    TestPlayHead head;
    bool transportStands = false;   // the host reports playing, and its position stays
    std::vector<Block> timeline;
    HostNotes atHost;
    double rate = 44100.0, bpm = 120.0;
    int blockSize = 512;

    static constexpr juce::uint8 clockByte = 0xf8, stopByte = 0xfc, continueByte = 0xfb, songPositionByte = 0xf2;
};
} // namespace

//==============================================================================
// Bypass, and an offline render (which hardware cannot keep up with), take the plug-in out of the
// track: what it started on the synthesizer ends at once (the host's pedal included), its
// sequencer gets one Stop, the host's notes no longer reach it, and the host gets the note-offs
// of the synthesizer's notes it was handed. Afterwards everything picks up: the sequencer in step
// from the next sixteenth, the host's held pedal, notes both ways.
TEST_F (ProcessorStandsAsideTest, BypassAndAnOfflineRenderLeaveNothingSoundingAndPickUpAfterwards)
{
    for (const auto mode : { Mode::bypassed, Mode::offline })
    {
        SCOPED_TRACE (mode == Mode::bypassed ? "bypassed" : "offline render");
        auto p = makeProcessor (KorbixVariant::main);
        head.position = {};
        head.position.setBpm (bpm);
        head.position.setPpqPosition (0.0);
        runBlock (*p);

        // The host plays with the pedal down: one key held, one let go of and held by the pedal.
        const auto startedAt = backend.getMillisecondCounter();
        play (0.0);
        runBlock (*p, hostMessages ({ M::controllerEvent (1, 64, 127), M::noteOn (1, 60, (juce::uint8) 90),
                                      M::noteOn (1, 62, (juce::uint8) 90), M::noteOff (1, 62) }));
        synth.playNote (72, 100);
        runFor (*p, 1000);
        ASSERT_TRUE (followsTheHost (startedAt));
        ASSERT_EQ (synth.getSoundingNotes(), (std::vector<int> { 60, 62 }));
        ASSERT_EQ (atHost.numSounding(), 1);

        // Standing aside, the host lets go of 60 and plays 67; the synthesizer's player lets go of
        // 72 and plays 74.
        const auto asideAt = backend.getMillisecondCounter();
        runBlock (*p, hostMessages ({ M::noteOff (1, 60) }), mode);
        EXPECT_EQ (atHost.numSounding(), 0) << "the host still sounds the synthesizer's note";

        synth.releaseNote (72);
        synth.playNote (74, 100);

        for (int i = 0; i < 40; ++i)
            runBlock (*p, i == 10 ? hostMessages ({ M::noteOn (1, 67, (juce::uint8) 90) }) : juce::MidiBuffer(), mode);

        backend.advanceBy (50);
        EXPECT_EQ (synth.getSoundingNotes(), std::vector<int>()) << "sounding:" << describe (synth.getSoundingNotes());
        EXPECT_FALSE (synth.isPedalDown());
        EXPECT_FALSE (synth.isSequencerRunning());
        EXPECT_EQ (countReceived (asideAt, stopByte), 1);
        EXPECT_EQ (countReceived (asideAt, clockByte), 0);
        EXPECT_EQ (countNotesReceived (asideAt), 0);
        EXPECT_EQ (atHost.numSounding(), 0);

        // Back: the host still holds its pedal; it plays 69 and lets go of it; the synthesizer's
        // player plays 76.
        const auto backAt = backend.getMillisecondCounter();
        runBlock (*p, hostMessages ({ M::noteOn (1, 69, (juce::uint8) 90), M::noteOff (1, 69) }));
        synth.playNote (76, 100);
        runFor (*p, 1500);

        EXPECT_TRUE (followsTheHost (backAt));
        EXPECT_TRUE (synth.isPedalDown());
        EXPECT_EQ (synth.getSoundingNotes(), (std::vector<int> { 69 })) << "sounding:" << describe (synth.getSoundingNotes());
        EXPECT_EQ (atHost.numSounding(), 1);

        runBlock (*p, hostMessages ({ M::controllerEvent (1, 64, 0) }));
        backend.advanceBy (50);
        EXPECT_EQ (synth.getSoundingNotes(), std::vector<int>());

        synth.releaseNote (74);
        synth.releaseNote (76);
        backend.advanceBy (20);
        runBlock (*p);
        EXPECT_EQ (atHost.numSounding(), 0);

        endCase (p);
    }
}

// The Control variant hands only the synthesizer's notes to the host: bypassed, the host gets the
// note-offs it is owed at once, and nothing else until bypass ends.
TEST_F (ProcessorStandsAsideTest, TheControlVariantBypassedOwesTheHostNoNote)
{
    auto p = makeProcessor (KorbixVariant::control);
    synth.playNote (60, 100);
    synth.playNote (61, 100);
    backend.advanceBy (10);
    runBlock (*p);
    ASSERT_EQ (atHost.numSounding(), 2);

    runBlock (*p, {}, Mode::bypassed);
    EXPECT_EQ (atHost.numSounding(), 0);

    synth.releaseNote (60);
    synth.playNote (62, 100);
    for (int i = 0; i < 20; ++i)
        runBlock (*p, {}, Mode::bypassed);

    EXPECT_EQ (atHost.numSounding(), 0);

    // After bypass: the late note-offs are strays, new notes arrive as ever.
    synth.releaseNote (61);
    synth.releaseNote (62);
    synth.playNote (64, 100);
    backend.advanceBy (10);
    runBlock (*p);
    EXPECT_EQ (atHost.numSounding(), 1);
    EXPECT_TRUE (atHost.sounding[64]);
    EXPECT_TRUE (synth.getReceived().empty());
}

// Deactivated with the sustain pedal down, the notes it holds end as well as the keys still down.
TEST_F (ProcessorStandsAsideTest, DeactivationWithThePedalDownLeavesNothingSounding)
{
    auto p = makeProcessor (KorbixVariant::main, false);
    runBlock (*p, hostMessages ({ M::controllerEvent (1, 64, 127), M::noteOn (1, 60, (juce::uint8) 90),
                                  M::noteOff (1, 60), M::noteOn (1, 64, (juce::uint8) 90) }));
    runFor (*p, 100);
    backend.advanceBy (20);
    ASSERT_EQ (synth.getSoundingNotes(), (std::vector<int> { 60, 64 }));
    ASSERT_TRUE (synth.isPedalDown());

    p->releaseResources();
    backend.advanceBy (50);
    EXPECT_EQ (synth.getSoundingNotes(), std::vector<int>()) << "sounding:" << describe (synth.getSoundingNotes());
    EXPECT_FALSE (synth.isPedalDown());

    // Prepared again, notes play and end as before, and nothing more is released.
    p->prepareToPlay (rate, blockSize);
    backend.advanceBy (50);
    synth.clearReceived();
    runBlock (*p, hostMessages ({ M::noteOn (1, 67, (juce::uint8) 90) }));
    backend.advanceBy (20);
    EXPECT_EQ (synth.getSoundingNotes(), (std::vector<int> { 67 }));
    runBlock (*p, hostMessages ({ M::noteOff (1, 67) }));
    p->releaseResources();
    backend.advanceBy (50);
    EXPECT_EQ (synth.getSoundingNotes(), std::vector<int>());
    EXPECT_EQ (synth.getReceived().size(), 2u);
}

// Deactivation ends the host's pedal for good, bypassed or not: a pedal put aside by bypass before
// it does not come back down when the plug-in takes part again after reactivation, where nothing
// would lift it unless the host happened to send its release.
TEST_F (ProcessorStandsAsideTest, APedalPutAsideByBypassStaysUpAfterADeactivation)
{
    auto p = makeProcessor (KorbixVariant::main, false);
    runBlock (*p, hostMessages ({ M::controllerEvent (1, 64, 127) }));
    runFor (*p, 50);
    backend.advanceBy (20);
    ASSERT_TRUE (synth.isPedalDown());

    runFor (*p, 50, Mode::bypassed);
    backend.advanceBy (20);
    ASSERT_FALSE (synth.isPedalDown());

    p->releaseResources();
    p->prepareToPlay (rate, blockSize);
    runFor (*p, 50, Mode::bypassed);

    runBlock (*p, hostMessages ({ M::noteOn (1, 67, (juce::uint8) 90), M::noteOff (1, 67) }));
    runFor (*p, 50);
    backend.advanceBy (20);
    EXPECT_FALSE (synth.isPedalDown());
    EXPECT_EQ (synth.getSoundingNotes(), std::vector<int>()) << "sounding:" << describe (synth.getSoundingNotes());
}

// A transport started in a count-in (a pre-roll) starts the synthesizer's sequencer when the host
// reaches the song's start, not before: it stays in step for the whole take.
TEST_F (ProcessorStandsAsideTest, ACountInStartsTheSequencerAtTheSongsStart)
{
    for (const auto start : { -1.0, -0.3, -4.0, -0.01 })
    {
        SCOPED_TRACE (start);
        auto p = makeProcessor (KorbixVariant::main);
        stoppedAtTheStart (*p);

        const auto startedAt = backend.getMillisecondCounter();
        play (start);
        runFor (*p, 1000.0 * (4.0 - start) * 60.0 / bpm);   // up to bar 2

        EXPECT_TRUE (followsTheHost (startedAt));
        const auto steps = synth.getSequencerSteps();
        ASSERT_FALSE (steps.empty());
        EXPECT_EQ (steps.front().clock, 0);

        endCase (p);
    }
}

// A host that plays without a musical position cannot have the synthesizer placed in its song:
// no clock, no relocation every block, at most one Stop; once it gives a position again the
// sequencer follows it.
TEST_F (ProcessorStandsAsideTest, APlayingHostWithoutAMusicalPositionGetsOneStopAndNoClock)
{
    for (const auto playedBefore : { true, false })
    {
        SCOPED_TRACE (playedBefore ? "after playing with a position" : "from a stop");
        auto p = makeProcessor (KorbixVariant::main);
        stoppedAtTheStart (*p);

        if (playedBefore)
        {
            const auto startedAt = backend.getMillisecondCounter();
            play (0.0);
            runFor (*p, 1000);
            ASSERT_TRUE (followsTheHost (startedAt));
        }

        const auto unplacedAt = backend.getMillisecondCounter();
        auto whereItWas = head.position.getPpqPosition().orFallback (0.0);
        head.position = {};
        head.position.setBpm (bpm);
        head.position.setIsPlaying (true);
        runFor (*p, 1200);
        backend.advanceBy (20);

        EXPECT_FALSE (synth.isSequencerRunning());
        EXPECT_EQ (countReceived (unplacedAt, stopByte), playedBefore ? 1 : 0);
        EXPECT_EQ (countReceived (unplacedAt, clockByte), 0);
        EXPECT_EQ (countReceived (unplacedAt, songPositionByte), 0);
        EXPECT_EQ (countReceived (unplacedAt, continueByte), 0);

        const auto placedAt = backend.getMillisecondCounter();
        play (whereItWas + 2.6);
        runFor (*p, 1500);
        EXPECT_TRUE (followsTheHost (placedAt));

        endCase (p);
    }
}

// Switched on while the host plays, the clock output takes effect at once: the sequencer follows
// from the next sixteenth, whether it never heard the transport or was left where the clock was
// switched off.
TEST_F (ProcessorStandsAsideTest, TheClockSwitchedOnInPlayStartsTheSequencerInStep)
{
    for (const auto onBefore : { false, true })
    {
        SCOPED_TRACE (onBefore ? "switched off and on again" : "switched on for the first time");
        auto p = makeProcessor (KorbixVariant::main, onBefore);
        stoppedAtTheStart (*p);
        play (0.0);
        runFor (*p, 1000);

        p->getState().clockOutput = false;
        runFor (*p, 1000);
        backend.advanceBy (20);
        ASSERT_EQ (synth.isSequencerRunning(), onBefore);

        const auto onAt = backend.getMillisecondCounter();
        p->getState().clockOutput = true;
        runFor (*p, 1500);
        EXPECT_TRUE (followsTheHost (onAt));

        endCase (p);
    }
}

//==============================================================================
// Every way the plug-in stops driving a synthesizer leaves it as if the host had let go of
// everything it passed on, whatever the host holds: no note, no pedal, no wheel, no pressure, the
// bend centred and its sequencer stopped. Every way back gives it what the host holds then (the
// host's own let-go of a deactivation, or a new instance, holds nothing) and places it in the
// song. Another output chosen is a way out for the synthesizer left behind and a way in for the
// new one; chosen back, the first comes back in step.
TEST_F (ProcessorStandsAsideTest, EveryWayOutLetsGoOfWhatTheHostHeldAndEveryWayBackRestoresIt)
{
    backend.addOutput ("Other Out", "other-in");
    SimulatedSynth other (backend, "other-in", "other-out");

    enum class Out { bypass, offline, release, removal, none, anotherOutput };

    struct Row
    {
        Out out;
        const char* name;
        bool hostStillHolds;    // after the way back
    };

    const Row rows[] = {
        { Out::bypass, "bypass", true },
        { Out::offline, "offline render", true },
        { Out::release, "releaseResources", false },
        { Out::removal, "removal", false },
        { Out::none, "output NONE", true },
        { Out::anotherOutput, "another output", true },
    };

    // What the host holds, as the synthesizer shows it: at rest once let go of, and as the host
    // holds it after the way back. Notes the host started while nothing was driven never sound.
    constexpr int bendHeld = 12000, bendLater = 4000, wheelHeld = 90, wheelLater = 30, pressureHeld = 70, pressureLater = 20;

    struct Held
    {
        const char* name;
        std::function<bool (const SimulatedSynth&)> atRest, asHeldLater;
    };

    const Held held[] = {
        { "held note", [] (auto& s) { return s.getSoundingNotes().empty(); }, [] (auto& s) { return s.getSoundingNotes().empty(); } },
        { "sustain", [] (auto& s) { return ! s.isPedalDown(); }, [] (auto& s) { return s.isPedalDown(); } },
        { "sostenuto", [] (auto& s) { return ! s.isSostenutoDown(); }, [] (auto& s) { return s.isSostenutoDown(); } },
        { "pitch bend", [] (auto& s) { return s.getPitchBend() == 8192; }, [&] (auto& s) { return s.getPitchBend() == bendLater; } },
        { "mod wheel", [] (auto& s) { return s.getController (1) == 0; }, [&] (auto& s) { return s.getController (1) == wheelLater; } },
        { "channel pressure", [] (auto& s) { return s.getChannelPressure() == 0; }, [&] (auto& s) { return s.getChannelPressure() == pressureLater; } },
        { "running sequencer", [] (auto& s) { return ! s.isSequencerRunning(); }, {} },
    };

    auto describeSynth = [] (const SimulatedSynth& s)
    {
        return "sounding:" + describe (s.getSoundingNotes()) + ", sustain " + std::to_string (s.isPedalDown())
             + ", sostenuto " + std::to_string (s.isSostenutoDown()) + ", bend " + std::to_string (s.getPitchBend())
             + ", wheel " + std::to_string (s.getController (1)) + ", pressure " + std::to_string (s.getChannelPressure())
             + ", sequencer " + std::to_string (s.isSequencerRunning());
    };

    auto expectAtRest = [&] (const SimulatedSynth& s, const char* which)
    {
        for (const auto& h : held)
            EXPECT_TRUE (h.atRest (s)) << which << " still holds the " << h.name << "; " << describeSynth (s);
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto p = makeProcessor (KorbixVariant::main);
        stoppedAtTheStart (*p);

        // The host plays: 60 held down and by the sostenuto pedal, 62 let go of under the sustain
        // pedal, bent, with the wheel and pressure up; the synthesizer's sequencer follows.
        const auto startedAt = backend.getMillisecondCounter();
        play (0.0);
        runBlock (*p, hostMessages ({ M::noteOn (1, 60, (juce::uint8) 90), M::controllerEvent (1, 66, 127),
                                      M::controllerEvent (1, 64, 127), M::noteOn (1, 62, (juce::uint8) 90), M::noteOff (1, 62),
                                      M::pitchWheel (1, bendHeld), M::controllerEvent (1, 1, wheelHeld),
                                      M::channelPressureChange (1, pressureHeld) }));
        runFor (*p, 1000);
        ASSERT_TRUE (followsTheHost (startedAt));
        ASSERT_EQ (synth.getSoundingNotes(), (std::vector<int> { 60, 62 }));
        ASSERT_TRUE (synth.isPedalDown() && synth.isSostenutoDown());
        ASSERT_EQ (synth.getPitchBend(), bendHeld);
        ASSERT_EQ (synth.getController (1), wheelHeld);
        ASSERT_EQ (synth.getChannelPressure(), pressureHeld);

        // Out. Where blocks still run, the host lets go of 60, plays 67 and moves its wheels
        // meanwhile; its pedals stay down.
        const auto hostMoves = hostMessages ({ M::noteOff (1, 60), M::noteOn (1, 67, (juce::uint8) 90),
                                               M::pitchWheel (1, bendLater), M::controllerEvent (1, 1, wheelLater),
                                               M::channelPressureChange (1, pressureLater) });
        const auto mode = row.out == Out::bypass ? Mode::bypassed : row.out == Out::offline ? Mode::offline : Mode::realtime;
        const auto outAt = backend.getMillisecondCounter();

        switch (row.out)
        {
            case Out::bypass:
            case Out::offline:
                runBlock (*p, {}, mode);
                runBlock (*p, hostMoves, mode);
                runFor (*p, 500, mode);
                break;

            case Out::release:
                p->releaseResources();
                break;

            case Out::removal:
                p.reset();
                break;

            case Out::none:
            case Out::anotherOutput:
                p->getState().selectOutputPort (row.out == Out::none ? 0 : p->getState().findOutputPort ("Other Out"));
                runBlock (*p, hostMoves);
                runFor (*p, 500);
                break;
        }

        if (row.out == Out::anotherOutput)
        {
            EXPECT_TRUE (followsTheHost (other, outAt)) << "the other synthesizer, in its turn";
            EXPECT_TRUE (other.isPedalDown() && other.isSostenutoDown()) << describeSynth (other);
            EXPECT_EQ (other.getPitchBend(), bendLater);
            EXPECT_EQ (other.getController (1), wheelLater);
            EXPECT_EQ (other.getChannelPressure(), pressureLater);
        }

        backend.advanceBy (500);
        expectAtRest (synth, "the synthesizer let go of");

        // Back.
        switch (row.out)
        {
            case Out::bypass:
            case Out::offline:
                break;

            case Out::release:
                p->prepareToPlay (rate, blockSize);
                break;

            case Out::removal:
                p = makeProcessor (KorbixVariant::main);
                break;

            case Out::none:
            case Out::anotherOutput:
                p->getState().selectOutputPort (p->getState().findOutputPort ("Stelvar Out"));
                break;
        }

        const auto backAt = backend.getMillisecondCounter();
        runFor (*p, 1500);
        EXPECT_TRUE (followsTheHost (backAt));

        if (row.hostStillHolds)
        {
            for (const auto& h : held)
                if (h.asHeldLater)
                    EXPECT_TRUE (h.asHeldLater (synth)) << "the " << h.name << " is not as the host holds it; " << describeSynth (synth);
        }
        else
        {
            for (const auto& h : held)
                if (h.asHeldLater)
                    EXPECT_TRUE (h.atRest (synth)) << "the " << h.name << " came back; " << describeSynth (synth);
        }

        if (row.out == Out::anotherOutput)
            expectAtRest (other, "the other synthesizer, left behind,");

        endCase (p);
        other.clearReceived();
    }
}

// A transport that reports playing but stands (a host holding its start for sync or a count-in,
// or pausing in play) is no relocation every block, and neither is one that plays without a
// tempo: at most one Stop, one Song Position and one Continue, the sequencer plays no step twice,
// and once the host moves on (or gives its tempo again) the sequencer follows it.
TEST_F (ProcessorStandsAsideTest, AStandingTransportOrOneWithoutATempoCausesNoStorm)
{
    enum class Kind { stands, noTempo };

    struct Case
    {
        const char* name;
        Kind kind;
        bool playedBefore;      // it played with a tempo and moving before
        double at;              // where it stands (or starts) from a stop
        bool judgeFromStill;    // a step falls while it stands, where it stands
    };

    const Case cases[] = {
        { "held at the song's start", Kind::stands, false, 0.0, true },
        { "held in a count-in", Kind::stands, false, -1.0, false },
        { "held between sixteenths", Kind::stands, false, 2.1, false },
        { "paused in play", Kind::stands, true, 0.0, false },
        { "no tempo, from a stop", Kind::noTempo, false, 0.0, false },
        { "no tempo, in play", Kind::noTempo, true, 0.0, false },
    };

    bpm = 90.0;     // the host's own tempo, told or not

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = makeProcessor (KorbixVariant::main);
        stoppedAtTheStart (*p);

        if (c.playedBefore)
        {
            const auto startedAt = backend.getMillisecondCounter();
            play (0.0);
            runFor (*p, 1000);
            ASSERT_TRUE (followsTheHost (startedAt));
        }
        else
        {
            play (c.at);
        }

        const auto stillAt = backend.getMillisecondCounter();
        transportStands = c.kind == Kind::stands;

        if (c.kind == Kind::noTempo)
            head.position.setBpm ({});

        runFor (*p, 2000);
        backend.advanceBy (20);

        EXPECT_LE (countReceived (stillAt, stopByte), 1);
        EXPECT_LE (countReceived (stillAt, songPositionByte), 1);
        EXPECT_LE (countReceived (stillAt, continueByte), 1);

        if (c.kind == Kind::noTempo)
        {
            EXPECT_EQ (countReceived (stillAt, clockByte), 0);
            EXPECT_FALSE (synth.isSequencerRunning());
        }

        std::set<juce::int64> played;
        for (const auto& step : synth.getSequencerSteps())
            EXPECT_TRUE (played.insert (step.clock).second) << "step " << step.clock << " played again";

        const auto movedAt = backend.getMillisecondCounter();
        transportStands = false;
        head.position.setBpm (bpm);
        runFor (*p, 1500);
        EXPECT_TRUE (followsTheHost (c.judgeFromStill ? stillAt : movedAt));

        endCase (p);
        transportStands = false;
    }
}

// The host's automation of the wheels, the pressure and the bend holds them as much as its MIDI
// does: let go of with the rest when the plug-in steps aside, and given back when it returns.
TEST_F (ProcessorStandsAsideTest, TheHostsAutomatedWheelsAreLetGoOfAndRestoredAsItsMidiIs)
{
    auto p = makeProcessor (KorbixVariant::main, false);
    runBlock (*p);
    p->setParameter (HostParameterMap::pitchBendIndex, 0.9f);
    p->setParameter (HostParameterMap::modWheelIndex, 0.5f);
    p->setParameter (HostParameterMap::channelPressureIndex, 0.4f);
    runFor (*p, 50);
    backend.advanceBy (20);

    const auto bend = synth.getPitchBend(), wheel = synth.getController (1), pressure = synth.getChannelPressure();
    ASSERT_NE (bend, 8192);
    ASSERT_NE (wheel, 0);
    ASSERT_NE (pressure, 0);

    runFor (*p, 100, Mode::bypassed);
    backend.advanceBy (20);
    EXPECT_EQ (synth.getPitchBend(), 8192);
    EXPECT_EQ (synth.getController (1), 0);
    EXPECT_EQ (synth.getChannelPressure(), 0);

    runFor (*p, 50);
    backend.advanceBy (20);
    EXPECT_EQ (synth.getPitchBend(), bend);
    EXPECT_EQ (synth.getController (1), wheel);
    EXPECT_EQ (synth.getChannelPressure(), pressure);
}

// While the plug-in stands aside its host parameters reach the synthesizer no more than the host's
// MIDI does: the bend the let-go centred stays centred, and an offline render plays no automation
// live. What the host set meanwhile is what the synthesizer gets once the plug-in takes part again.
// The Control variant forwards no host MIDI, but its automated wheels, pressure and bend hold the
// synthesizer just the same, and are let go of and given back just the same.
TEST_F (ProcessorStandsAsideTest, AutomationWhileStandingAsideWaitsForTheWayBack)
{
    using Map = HostParameterMap;

    for (const auto variant : { KorbixVariant::main, KorbixVariant::control })
    for (const auto mode : { Mode::bypassed, Mode::offline })
    {
        SCOPED_TRACE (variant == KorbixVariant::main ? "instrument" : "Control");
        SCOPED_TRACE (mode == Mode::bypassed ? "bypassed" : "offline render");
        auto p = makeProcessor (variant, false);
        runBlock (*p);
        p->setParameter (Map::pitchBendIndex, 0.9f);
        p->setParameter (Map::modWheelIndex, 0.5f);
        p->setParameter (Map::channelPressureIndex, 0.4f);
        runFor (*p, 50);

        runFor (*p, 50, mode);
        p->setParameter (Map::pitchBendIndex, 0.2f);
        p->setParameter (Map::modWheelIndex, 0.8f);
        p->setParameter (Map::channelPressureIndex, 0.6f);
        runFor (*p, 50, mode);
        backend.advanceBy (20);
        EXPECT_EQ (synth.getPitchBend(), 8192);
        EXPECT_EQ (synth.getController (1), 0);
        EXPECT_EQ (synth.getChannelPressure(), 0);

        runFor (*p, 50);
        backend.advanceBy (20);
        EXPECT_EQ (synth.getPitchBend(), Map::denormalise (Map::pitchBendIndex, 0.2f));
        EXPECT_EQ (synth.getController (1), Map::denormalise (Map::modWheelIndex, 0.8f));
        EXPECT_EQ (synth.getChannelPressure(), Map::denormalise (Map::channelPressureIndex, 0.6f));

        endCase (p);
    }
}
