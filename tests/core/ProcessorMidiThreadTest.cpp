// The audio thread's MIDI path against everything else at once, on the real clock: a flood of
// the synthesizer's messages on the MIDI input thread; keyboard notes, host parameters, device
// changes, the input let go of and the reports to the host on this thread; host automation on
// the audio thread, whose blocks now and then stand aside (bypassed or offline) with notes and
// the pedal down. Meant for ThreadSanitizer; in a plain build it checks that nothing deadlocks
// and that the host keeps receiving notes.

#include <gtest/gtest.h>
#include <random>
#include <thread>
#include "HostParameterMap.h"
#include "KorbixAudioProcessor.h"
#include "MIDI_PORTS_Control.h"
#include "SimulatedSynth.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include "TestMidiBackend.h"
#include "WidgetHarness.h"

namespace
{
struct PlayingHead final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo p;
        p.setBpm (140.0);
        p.setPpqPosition (ppq.load());
        p.setIsPlaying (true);
        return p;
    }

    std::atomic<double> ppq { 0.0 };
};

/** The main plug-in on the simulated synthesizer's ports, prepared for 128-sample blocks at 48 kHz. */
std::unique_ptr<KorbixAudioProcessor> makeProcessorOnTheSynth()
{
    auto p = std::make_unique<KorbixAudioProcessor> (KorbixVariant::main);
    selectSynthPorts (p->getState());
    p->setRateAndBufferSizeDetails (48000.0, 128);
    p->prepareToPlay (48000.0, 128);
    return p;
}
} // namespace

TEST (ProcessorMidiThreads, AudioBlocksAgainstInputFloodAndDeviceChanges)
{
    TempHome::clear();
    SynthOnTestPorts rig (TestMidiBackend::ClockMode::realTime);
    auto& backend = rig.backend;

    auto p = makeProcessorOnTheSynth();
    auto& state = p->getState();
    state.clockOutput = true;
    state.setMidiDelaySettings (0, { 5, 0, 0, 0, 0, 0, 0 });

    PlayingHead head;
    p->setPlayHead (&head);

    // A new seed each run; a failure names it.
    const auto seed = (unsigned) juce::Time::getHighResolutionTicks();
    SCOPED_TRACE ("seed " + std::to_string (seed));

    std::atomic<bool> running { true };
    std::atomic<long> notesToHost { 0 }, blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (1, 128);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        int n = 0;
        std::mt19937 random (seed);
        int aside = 0, asideLeft = 0;

        while (running)
        {
            buffer.clear();
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + n % 12, (juce::uint8) 80), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (n + 11) % 12), 64);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, n % 128), 10);
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + n % 2, 64, random() % 2 == 0 ? 0 : 127), 30);

            if (n % 50 == 0)
                midi.addEvent (juce::MidiMessage::programChange (1, n % 128), 20);

            // Host automation of the panel from the audio thread, against the reports of the
            // synthesizer's moves and loads on the message thread.
            JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
            p->setParameter ((int) (random() % 52), (float) (random() % 256) / 255.0f);
            JUCE_END_IGNORE_WARNINGS_GCC_LIKE

            // Runs of ordinary, bypassed and offline blocks of random lengths.
            if (asideLeft-- <= 0)
            {
                aside = (int) (random() % 3);
                asideLeft = (int) (random() % 20);
            }

            p->setNonRealtime (aside == 2);

            if (aside == 1)
                p->processBlockBypassed (buffer, midi);
            else
                p->processBlock (buffer, midi);
            notesToHost += midi.getNumEvents();
            head.ppq = head.ppq.load() + 128.0 * 140.0 / 60.0 / 48000.0;
            ++blocks;
            ++n;
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    std::thread input ([&]
    {
        for (int i = 0; running; ++i)
        {
            const auto note = 40 + i % 40;
            backend.injectInput ("synth-out", juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));
            backend.injectInput ("synth-out", juce::MidiMessage::noteOff (1, note));
            backend.injectInput ("synth-out", juce::MidiMessage::pitchWheel (1, i % 16384));
            backend.injectInput ("synth-out", juce::MidiMessage::controllerEvent (1, 3, i % 128));

            if (i % 20 == 0)
            {
                backend.injectInput ("synth-out", juce::MidiMessage::controllerEvent (1, 32, i % 9));
                backend.injectInput ("synth-out", juce::MidiMessage::programChange (1, i % 128));
            }

            if (i % 64 == 0)
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    // At least 1.5 s and 100 audio blocks: on a loaded machine (sanitizers, parallel tests) the
    // audio thread may get few turns, which is not a deadlock; one that never ends the minute is.
    const auto start = juce::Time::getMillisecondCounter();
    const auto keepGoing = [&]
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        return elapsed < 60000 && (elapsed < 1500 || blocks.load() <= 100);
    };

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    for (int i = 0; keepGoing(); ++i)
    {
        state.sendNoteOn (1, 72 + i % 12, 100, true);
        state.sendNoteOff (1, 72 + i % 12, true);
        p->setParameter (313, (float) (i % 100) / 100.0f);
        p->setParameter (89, (float) (i % 7) / 6.0f);

        if (i % 25 == 0)
        {
            state.selectOutputPort (i % 50 == 0 ? 1 : state.findOutputPort ("Stelvar Out"));
            state.selectInputPort (i % 75 == 0 ? 0 : state.findInputPort ("Stelvar In"));
            state.setMidiDelaySettings (0, { i % 30, 0, 0, 0, 0, 0, 0 });
        }

        // The reports to the host, their gestures and the loads it is told of.
        WidgetHarness::pumpMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    running = false;
    audio.join();
    input.join();

    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (notesToHost.load(), 0);

    p->releaseResources();
    p.reset();
}

// The synthesizer's input let go of at random moments, in every way the musician can (none,
// the same input again, the device unplugged and the list refreshed), while the musician plays
// notes and the pedal on it and the host takes blocks: once the input is let go of for good,
// no note the host was given still sounds there and the pedal is up.
TEST (ProcessorMidiThreads, NothingHeldOnTheSynthesizerHangsInTheHostWhateverLetsGoOfTheInput)
{
    for (const auto seed : { 1u, 2u, 3u, 4u, 5u, 6u })
    {
        SCOPED_TRACE (seed);
        TempHome::clear();
        SynthOnTestPorts rig (TestMidiBackend::ClockMode::realTime);
        auto& backend = rig.backend;

        auto p = makeProcessorOnTheSynth();
        auto& state = p->getState();

        std::atomic<bool> playing { true }, hosting { true };
        std::atomic<long> blocks { 0 };
        std::array<bool, 16 * 128> soundingAtHost {};   // the audio thread's alone until it ends

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (1, 128);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);

            while (hosting)
            {
                midi.clear();
                p->processBlock (buffer, midi);

                for (const auto e : midi)
                {
                    const auto key = (size_t) ((e.data[0] & 0x0f) * 128 + e.data[1]);
                    soundingAtHost[key] = (e.data[0] & 0xf0) == 0x90 && e.data[2] != 0;
                }

                ++blocks;
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }
        });

        std::thread musician ([&]
        {
            std::mt19937 random (seed);

            while (playing)
            {
                const auto channel = 1 + (int) (random() % 2);
                const auto note = 60 + (int) (random() % 8);

                switch (random() % 4)
                {
                    case 0:  backend.injectInput ("synth-out", juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100)); break;
                    case 1:  backend.injectInput ("synth-out", juce::MidiMessage::noteOff (channel, note)); break;
                    case 2:  backend.injectInput ("synth-out", juce::MidiMessage::controllerEvent (channel, 64, (random() % 2) * 127)); break;
                    default: std::this_thread::sleep_for (std::chrono::microseconds (random() % 500)); break;
                }
            }
        });

        std::mt19937 random (seed * 7919u);

        for (int i = 0; i < 40; ++i)
        {
            switch (random() % 3)
            {
                case 0:
                    state.selectInputPort (0);
                    break;
                case 1:
                    backend.removeDevice (true, "synth-out");
                    state.getPorts().updateDeviceList (true);
                    backend.addInput ("Stelvar In", "synth-out");
                    break;
                default:
                    break;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (random() % 8));
            state.selectInputPort (state.findInputPort ("Stelvar In"));
            std::this_thread::sleep_for (std::chrono::milliseconds (random() % 8));
        }

        // The input goes for good while the musician still plays; the host takes a few more blocks.
        state.selectInputPort (0);
        playing = false;
        musician.join();

        const auto until = blocks.load() + 5;
        while (blocks.load() < until)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        hosting = false;
        audio.join();

        EXPECT_EQ (std::count (soundingAtHost.begin(), soundingAtHost.end(), true), 0);

        WidgetHarness::pumpMessages();
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        EXPECT_EQ (p->getParameter (HostParameterMap::firstControllerIndex + 64), 0.0f);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE

        p->releaseResources();
        p.reset();
    }
}

// Outputs switched under play while the host's MIDI (audio thread) and its automation (this
// thread) move the same bend and pressure: every synthesizer let go of is at rest the moment the
// switch returns, and once everything is quiet the synthesizer chosen last holds what the host
// holds: for the bend and the pressure, the last value of one of the two writers.
TEST (ProcessorMidiThreads, OutputsSwitchedUnderPlayLeaveEachSynthesizerAsTheHostHasIt)
{
    using Map = HostParameterMap;

    for (const auto seed : { 1u, 2u, 3u, 4u })
    {
        SCOPED_TRACE (seed);
        TempHome::clear();
        SynthOnTestPorts rig (TestMidiBackend::ClockMode::realTime);
        auto& backend = rig.backend;
        backend.addOutput ("Other Out", "other-in");
        SimulatedSynth other (backend, "other-in", "other-out");
        SimulatedSynth* const synths[] = { &rig.synth, &other };

        auto p = makeProcessorOnTheSynth();
        auto& state = p->getState();
        state.setMidiDelaySettings (0, { 0, 0, 0, 0, 0, 0, 0 });

        std::atomic<bool> hosting { true }, moving { true };
        std::atomic<long> blocks { 0 };
        std::atomic<int> lastBend { 8192 }, lastWheel { 0 }, lastPressure { 0 };

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (1, 128);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);
            std::mt19937 random (seed);

            while (hosting)
            {
                midi.clear();

                if (moving)
                {
                    const auto bend = (int) (random() % 16384), wheel = (int) (random() % 128), pressure = (int) (random() % 128);
                    midi.addEvent (juce::MidiMessage::pitchWheel (1, bend), 0);
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, wheel), 1);
                    midi.addEvent (juce::MidiMessage::channelPressureChange (1, pressure), 2);
                    lastBend = bend;
                    lastWheel = wheel;
                    lastPressure = pressure;
                }

                p->processBlock (buffer, midi);
                ++blocks;
                std::this_thread::sleep_for (std::chrono::microseconds (100 + random() % 400));
            }
        });

        auto waitBlocks = [&] (int n)
        {
            const auto until = blocks.load() + n;
            while (blocks.load() < until)
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        };

        auto atRest = [] (const SimulatedSynth& s)
        {
            return s.getPitchBend() == 8192 && s.getController (1) == 0 && s.getChannelPressure() == 0;
        };

        std::mt19937 random (seed * 7919u);
        int lastParamBend = 8192, lastParamPressure = 0;
        int chosen = 0;     // 0: the synthesizer, 1: the other, 2: none
        const juce::String names[] = { "Stelvar Out", "Other Out" };

        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        for (int i = 0; i < 300; ++i)
        {
            const auto x = (float) (random() % 1000) / 999.0f, y = (float) (random() % 1000) / 999.0f;
            p->setParameter (Map::pitchBendIndex, x);
            p->setParameter (Map::channelPressureIndex, y);
            lastParamBend = Map::denormalise (Map::pitchBendIndex, x);
            lastParamPressure = Map::denormalise (Map::channelPressureIndex, y);

            if (random() % 4 == 0)
            {
                const auto next = (int) (random() % 3);
                state.selectOutputPort (next == 2 ? 0 : state.findOutputPort (names[next]));

                if (chosen != 2 && chosen != next)
                    EXPECT_TRUE (atRest (*synths[chosen])) << "let go of at switch " << i << ": bend " << synths[chosen]->getPitchBend()
                                                           << ", wheel " << synths[chosen]->getController (1)
                                                           << ", pressure " << synths[chosen]->getChannelPressure();
                chosen = next;
            }

            std::this_thread::sleep_for (std::chrono::microseconds (random() % 700));
        }
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE

        // Quiet: nothing moves any more; the synthesizer is chosen afresh and given what the host holds.
        moving = false;
        waitBlocks (3);
        state.selectOutputPort (0);
        state.selectOutputPort (state.findOutputPort ("Stelvar Out"));
        waitBlocks (5);
        std::this_thread::sleep_for (std::chrono::milliseconds (50));

        const auto& s = rig.synth;
        EXPECT_TRUE (s.getPitchBend() == lastBend.load() || s.getPitchBend() == lastParamBend)
            << s.getPitchBend() << " for " << lastBend.load() << " or " << lastParamBend;
        EXPECT_EQ (s.getController (1), lastWheel.load());
        EXPECT_TRUE (s.getChannelPressure() == lastPressure.load() || s.getChannelPressure() == lastParamPressure)
            << s.getChannelPressure() << " for " << lastPressure.load() << " or " << lastParamPressure;
        EXPECT_TRUE (atRest (other));

        hosting = false;
        audio.join();
        p.reset();
    }
}
