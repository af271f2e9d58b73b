// Dumps and the host's choices from two threads at once, on the real clock: a message thread writes
// programs into slots of any bank and transmits a bank, while an audio thread makes the host's
// choices of bank and program through its MIDI (with and without the MIDI delay) and through its
// bank and program parameters. The simulated synthesizer stores every dump in the bank it is on when
// the dump arrives, as the hardware does. However the threads met, every dump must land in the slot
// it was meant for (or, for the transmit, not go at all, the transmit then stopping), no other
// program may change, and the synthesizer must end where the plug-in records it. A check made apart
// from its send, or a choice counted before the ports are handed it, fails here at moments no clock
// reading marks. Meant for ThreadSanitizer as well as plainly.

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <thread>
#include "HostParameterMap.h"
#include "MIDI_PORTS_Control.h"
#include "MidiCntrState.h"
#include "ProgramDump.h"
#include "RandomProgramValues.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"

namespace
{
void spin (int n)
{
    for (volatile int i = 0; i < n; i = i + 1) {}
}

SimulatedSynth::Packed packedOf (const juce::MemoryBlock& programDump)
{
    SimulatedSynth::Packed p {};
    std::memcpy (p.data(), static_cast<const juce::uint8*> (programDump.getData()) + 6, p.size());
    return p;
}

/** A program dump for the slot whose sound no other dump of the run has. */
juce::MemoryBlock uniqueDump (int slot, std::mt19937& random)
{
    ProgramRecord record;
    fillCarriedValuesAtRandom (record, random);
    return ProgramDump::build (record, slot, 0);
}

class DumpPlacementStress : public ::testing::Test, protected SynthOnTestPorts
{
protected:
    DumpPlacementStress() : SynthOnTestPorts (TestMidiBackend::ClockMode::realTime)
    {
        TempHome::clear();
        hub = std::make_unique<MidiCntrState>();
        selectSynthPorts (*hub);
    }

    ~DumpPlacementStress() override { hub.reset(); }

    bool waitUntilDelivered()
    {
        for (int i = 0; i < 5000; ++i)
        {
            if (backend.getNumPending ("synth-in") == 0 && hub->getPorts().getNumDeferredDropped() == 0)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (5));

                if (backend.getNumPending ("synth-in") == 0)
                    return true;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return false;
    }

    /** The host's choice of a bank and program, through its MIDI or its parameters. */
    void hostChooses (std::mt19937& r)
    {
        const auto bank = (int) (r() % MidiCntrState::numBanks), program = (int) (r() % 128);

        if (r() % 2 == 0)
        {
            juce::MidiBuffer block;
            const auto at = (int) (r() % 60);
            block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 0, 0), at);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 32, bank), at + 1);
            block.addEvent (juce::MidiMessage::programChange (1, program), at + 2);
            block.addEvent (juce::MidiMessage::noteOff (1, 60), 63);
            hub->processHostMidi (block, 64, 44100);
        }
        else
        {
            hub->sendHostParameter (HostParameterMap::bankIndex, bank);
            hub->sendHostParameter (HostParameterMap::programIndex, program);
        }
    }

    std::unique_ptr<MidiCntrState> hub;
};
} // namespace

TEST_F (DumpPlacementStress, EveryDumpLandsInItsSlotAndTheSynthesizerEndsWhereThePlugInSaysItIs)
{
    constexpr int seeds = 12, rounds = 3, choices = 60, writes = 24, transmitted = 24;
    synth.fillWithTestPatterns();

    // What each slot of the synthesizer must hold: its own pattern until a dump meant for it went.
    std::map<std::pair<int, int>, SimulatedSynth::Packed> expected;
    int transmitsStopped = 0, dumpsSent = 0;

    for (int seed = 0; seed < seeds; ++seed)
    {
        std::mt19937 random ((unsigned) seed);
        const auto seedOf = [&random] { return (unsigned) random(); };

        for (int round = 0; round < rounds; ++round)
        {
            // Now with the MIDI delay, now without: a host choice waits in the output's queue for up to
            // 30 ms while the plug-in's dumps are handed over behind it.
            const auto delay = (int) (random() % 3) * 15;
            hub->setMidiDelaySettings (0, { delay, delay, delay, delay, delay, delay, delay });

            std::atomic<bool> go { false };
            std::vector<std::pair<std::pair<int, int>, SimulatedSynth::Packed>> sentInOrder;

            std::thread audio ([&, s = seedOf()]
            {
                std::mt19937 r (s);
                while (! go.load()) {}

                for (int i = 0; i < choices; ++i)
                {
                    hostChooses (r);
                    spin ((int) (r() % 20000));
                }
            });

            std::thread message ([&, s = seedOf()]
            {
                std::mt19937 r (s);
                while (! go.load()) {}

                // A transmit of one bank, one dump per step, with writes into any slot of any bank
                // between its steps; as the editor does, the transmit stops at the first dump it may
                // not send, and ends with its trip back.
                const auto bank = (int) (r() % MidiCntrState::numBanks);
                hub->beginBankTransmit (bank);
                auto transmitting = true;

                for (int i = 0; i < juce::jmax (writes, transmitted); ++i)
                {
                    if (transmitting && i < transmitted)
                    {
                        const auto slot = (int) (r() % 128);
                        const auto dump = uniqueDump (slot, r);

                        if (hub->sendTransferDump (bank, dump))
                        {
                            sentInOrder.push_back ({ { bank, slot }, packedOf (dump) });
                        }
                        else
                        {
                            transmitting = false;
                            hub->abandonBankTransmit();
                        }
                    }

                    if (i < writes)
                    {
                        const auto writeBank = (int) (r() % MidiCntrState::numBanks), slot = (int) (r() % 128);
                        const auto dump = uniqueDump (slot, r);
                        hub->writeProgramDump (writeBank, dump);
                        sentInOrder.push_back ({ { writeBank, slot }, packedOf (dump) });
                    }

                    spin ((int) (r() % 40000));
                }

                if (transmitting)
                    hub->endBankTransmit();
                else
                    ++transmitsStopped;

                hub->sendSynthBack();
            });

            go = true;
            audio.join();
            message.join();
            ASSERT_TRUE (waitUntilDelivered());

            for (const auto& [slot, packed] : sentInOrder)
                expected[slot] = packed;

            dumpsSent += (int) sentInOrder.size();

            // Every slot holds its own pattern, or the last dump meant for it: one that landed
            // anywhere else would show in a slot it was not meant for.
            for (int b = 0; b < MidiCntrState::numBanks; ++b)
            {
                for (int p = 0; p < 128; ++p)
                {
                    const auto it = expected.find ({ b, p });
                    const auto meant = it != expected.end() ? it->second : SimulatedSynth::testPattern (b, p);
                    ASSERT_EQ (synth.getProgram (b, p), meant) << "seed " << seed << " round " << round
                                                               << ": the synthesizer's " << b << ":" << p;
                }
            }

            int bank = -1, program = -1;
            ASSERT_TRUE (hub->getPorts().getSynthPlace().getKnown (bank, program)) << "seed " << seed << " round " << round;
            ASSERT_EQ (synth.getCurrentBank(), bank) << "seed " << seed << " round " << round;
            ASSERT_EQ (synth.getCurrentProgram(), program) << "seed " << seed << " round " << round;
        }
    }

    EXPECT_EQ (hub->getPorts().getNumDeferredDropped(), 0);
    std::cout << "[ info     ] " << dumpsSent << " dumps; " << transmitsStopped << " of " << seeds * rounds
              << " transmits stopped by a host's choice" << std::endl;
}
