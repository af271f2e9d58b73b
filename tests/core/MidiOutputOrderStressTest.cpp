// The output path with every thread at once, on the real clock: the audio thread forwards the
// host's notes and controllers, the message thread changes the delay, plays the keyboard strip
// and switches the output between two synthesizers and none, and the MIDI input thread delivers
// panel dumps, with devices that lock as the framework's ALSA client does. What each device
// received must hold every note-on's note-off, in the order the senders queued them. Meant for
// ThreadSanitizer as well as plainly.

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <thread>
#include "KorbixAudioProcessor.h"
#include "MIDI_PORTS_Control.h"
#include "SimulatedSynth.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include "TestMidiBackend.h"

namespace
{
// Real threads take longer than single steps, more so under ThreadSanitizer.
constexpr int watchdogSeconds = 120;

struct PlayingHead final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo p;
        p.setBpm (120.0);
        p.setIsPlaying (false);
        return p;
    }
};

juce::MidiMessage panelDumpOf (const SimulatedSynth::Packed& packed)
{
    std::vector<juce::uint8> bytes { 0xf0, 0x04, 0x01, 0x00, 0x02 };
    bytes.insert (bytes.end(), packed.begin(), packed.end());
    bytes.push_back (0xf7);
    return juce::MidiMessage (bytes.data(), (int) bytes.size());
}

/** What one device received, checked against what its senders promise: every note-on ended by
    its own note-off, the audio thread's pitch bends (a running count) rising within each time
    the device was open, and queued messages scheduled in the order they leave.
*/
struct DeviceCheck
{
    explicit DeviceCheck (const TestMidiBackend::OutputLog& log)
    {
        std::map<std::pair<int, int>, bool> sounding;
        int lastBend = -1;
        double lastScheduled = 0;

        for (const auto& d : log.delivered)
        {
            const auto& m = d.message;

            // Written at once: the last words of a device being let go of. What is queued after
            // them went out while it was open again.
            if (d.writtenNow)
            {
                lastBend = -1;
                lastScheduled = 0;
            }
            else
            {
                if (d.scheduledTime < lastScheduled)
                    ++outOfOrder;

                lastScheduled = d.scheduledTime;
            }

            if (m.isNoteOn())
                sounding[{ m.getChannel(), m.getNoteNumber() }] = true;
            else if (m.isNoteOff (true))
                sounding[{ m.getChannel(), m.getNoteNumber() }] = false;
            else if (m.isPitchWheel())
            {
                if (m.getPitchWheelValue() <= lastBend)
                    ++outOfOrder;

                lastBend = m.getPitchWheelValue();
                ++bends;
            }

            if (m.isNoteOn())
                ++noteOns;
        }

        for (const auto& [key, on] : sounding)
            if (on)
                hanging.insert (key);
    }

    std::set<std::pair<int, int>> hanging;
    int outOfOrder = 0, noteOns = 0, bends = 0;
};

void runOnce (unsigned seed)
{
    TempHome::clear();
    SynthOnTestPorts rig (TestMidiBackend::ClockMode::realTime);
    auto& backend = rig.backend;
    backend.useSharedCallbackLock (true);
    backend.addOutput ("Other Out", "other-in");

    auto p = std::make_unique<KorbixAudioProcessor> (KorbixVariant::main);
    auto& state = p->getState();
    selectSynthPorts (state);
    const auto synthOut = state.findOutputPort ("Stelvar Out");
    const auto otherOut = state.findOutputPort ("Other Out");

    PlayingHead head;
    p->setPlayHead (&head);
    p->setRateAndBufferSizeDetails (48000.0, 128);
    p->prepareToPlay (48000.0, 128);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, dumps { 0 };

    // The host: notes on channels 1 and 3 begun and ended at random, a controller, and a pitch
    // bend per block counting the blocks. Its held notes end in its last block.
    std::thread audio ([&]
    {
        std::mt19937 random (seed);
        juce::AudioBuffer<float> buffer (1, 128);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        std::vector<std::pair<int, int>> held;

        for (int n = 1; ; ++n)
        {
            const auto last = ! running.load() || n >= 16000;
            buffer.clear();
            midi.clear();
            midi.addEvent (juce::MidiMessage::pitchWheel (1, n), 0);

            if (last)
            {
                for (const auto& [channel, note] : held)
                    midi.addEvent (juce::MidiMessage::noteOff (channel, note), 127);
            }
            else
            {
                for (int e = 0; e < 3; ++e)
                {
                    const auto position = (int) (random() % 128);

                    if (! held.empty() && random() % 2 == 0)
                    {
                        const auto i = random() % held.size();
                        midi.addEvent (juce::MidiMessage::noteOff (held[i].first, held[i].second), position);
                        held.erase (held.begin() + (long) i);
                    }
                    else
                    {
                        const std::pair<int, int> key { random() % 2 == 0 ? 1 : 3, 36 + (int) (random() % 48) };

                        if (std::find (held.begin(), held.end(), key) == held.end())
                        {
                            midi.addEvent (juce::MidiMessage::noteOn (key.first, key.second, (juce::uint8) 90), position);
                            held.push_back (key);
                        }
                    }
                }

                midi.addEvent (juce::MidiMessage::controllerEvent (1, 11, n % 128), 64);
            }

            p->processBlock (buffer, midi);
            ++blocks;

            if (last)
                break;

            // About the pace of a host playing small blocks: faster than real time, the deferred
            // queue fills whenever a slow machine keeps the ports for a while, as no host would.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    std::thread input ([&]
    {
        for (int i = 0; running; ++i)
        {
            if (backend.injectInput ("synth-out", panelDumpOf (SimulatedSynth::testPattern (0, i % 100))))
                ++dumps;

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    // The musician: the delay up and down, the output switched, keys on the strip (channel 2).
    std::mt19937 random (seed * 7919u + 1u);
    std::vector<int> keysDown;
    const auto start = juce::Time::getMillisecondCounter();

    const auto keepGoing = [&]
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        return elapsed < 60000 && (elapsed < 1200 || blocks.load() < 200);
    };

    while (keepGoing())
    {
        switch (random() % 8)
        {
            case 0:
            case 1:
            {
                const auto delay = (int) (random() % 4 == 0 ? 0 : random() % 300);
                state.setMidiDelaySettings (0, { delay, delay, delay, delay, delay, delay, delay });
                break;
            }

            case 2:
            {
                const int choices[] = { synthOut, synthOut, otherOut, 0 };
                state.selectOutputPort (choices[random() % 4]);
                break;
            }

            case 3:
            case 4:
            {
                const auto key = 60 + (int) (random() % 24);

                if (std::find (keysDown.begin(), keysDown.end(), key) == keysDown.end())
                {
                    state.sendNoteOn (2, key, 100, false);
                    keysDown.push_back (key);
                }

                break;
            }

            default:
                if (! keysDown.empty())
                {
                    const auto i = random() % keysDown.size();
                    state.sendNoteOff (2, keysDown[i], false);
                    keysDown.erase (keysDown.begin() + (long) i);
                }
                break;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (1 + random() % 4));
    }

    for (const auto key : keysDown)
        state.sendNoteOff (2, key, false);

    running = false;
    audio.join();
    input.join();

    // The output goes while the last note-offs may still wait for their delay.
    state.selectOutputPort (0);

    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (dumps.load(), 0);

    // Rising bends show that blocks reached a device while it was open; which of the two got them
    // is up to the schedule (a slow machine may switch to the other output only briefly).
    int bends = 0;
    std::string delivered;

    for (const auto* id : { "synth-in", "other-in" })
    {
        SCOPED_TRACE (id);
        const auto log = backend.getOutputLog (id);
        const DeviceCheck check (log);

        // A device too busy to send for 200 ms drops messages as the framework's does: then no
        // promise holds, and the machine, not the plug-in, is at fault.
        ASSERT_EQ (log.lateDropped, 0);
        EXPECT_EQ (check.outOfOrder, 0);
        EXPECT_TRUE (check.hanging.empty()) << check.hanging.size() << " notes hang, the first on channel "
                                            << check.hanging.begin()->first << ", note " << check.hanging.begin()->second;
        bends += check.bends;
        delivered += std::string (id) + ": " + std::to_string (log.delivered.size()) + " messages, "
                      + std::to_string (check.noteOns) + " note-ons; ";
    }

    EXPECT_GT (bends, 0) << delivered << blocks.load() << " blocks";

    EXPECT_EQ (state.getPorts().getNumDeferredDropped(), 0);

    p->releaseResources();
    p.reset();
}
} // namespace

TEST (MidiOutputOrderStress, EveryNoteEndsInOrderWhileTheDelayAndTheOutputChange)
{
    for (const auto seed : { 1u, 2u, 3u })
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));

        // The hub belongs on this thread (its timers, the message thread's part): the watchdog
        // runs beside it instead, and ends the process on a deadlock.
        std::atomic<bool> finished { false };
        std::thread watchdog ([&finished]
        {
            for (int i = 0; i < watchdogSeconds * 10 && ! finished; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (100));

            if (! finished)
            {
                std::fprintf (stderr, "DEADLOCK: the output path under every thread did not finish within %d s\n", watchdogSeconds);
                std::_Exit (3);
            }
        });

        runOnce (seed);
        finished = true;
        watchdog.join();
    }
}
