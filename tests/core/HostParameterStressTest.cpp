// Host automation moving panel parameters back and forth on the audio thread while other threads
// hold the edit: a value equal to what the edit shows is skipped only when nothing is still on its
// way to the edit, so the host's last value of each parameter always ends in the edit. Whenever the
// edit reports itself settled it shows the host's values; each round ends with one call made while a
// single other writer is busy, and that writer's end lands it, before any block starts.

#include <gtest/gtest.h>
#include "HostParameterMap.h"
#include "KorbixAudioProcessor.h"
#include "ParameterControllerMap.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include <array>
#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace
{
using Map = HostParameterMap;

void spin (int iterations) noexcept
{
    for (volatile int i = 0; i < iterations; i = i + 1) {}
}

// Pair parameters (their value in the high byte) and plain ones; no touch parameter, whose values
// live outside the edit.
constexpr std::array<int, 6> automated { 0, 5, 28, 29, 40, 51 };

constexpr int numHolders = 2;
constexpr int numRounds = 8;
constexpr int callsPerRound = 400;

class HostParameterStressTest : public ::testing::Test, protected SynthOnTestPorts
{
protected:
    HostParameterStressTest()  { TempHome::clear(); }

    /** One run; the first fault found and how many there were, or an empty string. */
    juce::String run (unsigned seed)
    {
        std::mt19937 random (seed);
        const auto blockLength = 2 + (int) (random() % 40u);
        const auto maxHoldSpin = 1 + (int) (random() % 3000u);

        // No synthesizer connected: the ports stay closed.
        KorbixAudioProcessor processor (KorbixVariant::main);
        processor.setRateAndBufferSizeDetails (48000.0, 32);
        processor.prepareToPlay (48000.0, 32);
        auto& edit = processor.getState().getHostBank();

        // Each automated parameter starts at 0, as the host stores it; the host then sets 0 or 1 at random.
        for (const auto p : automated)
        {
            processor.setParameter (p, 1.0f);
            processor.setParameter (p, 0.0f);
        }

        const auto start = ProgramRecord::fromArray (edit.getEditValues());
        std::array<float, automated.size()> lastSet {};

        std::atomic<int> faults { 0 };
        std::mutex firstFaultLock;
        juce::String firstFault;

        auto fault = [&] (const juce::String& what)
        {
            if (faults++ == 0)
            {
                const std::lock_guard<std::mutex> lock (firstFaultLock);
                firstFault = what;
            }
        };

        // The host's reading of every automated parameter against the last value it set.
        auto findDifference = [&]() -> juce::String
        {
            for (size_t k = 0; k < automated.size(); ++k)
                if (const auto read = processor.getParameter (automated[k]); read != lastSet[k])
                    return "parameter " + juce::String (automated[k]) + " reads " + juce::String (read)
                             + ", the host set " + juce::String (lastSet[k]);

            return {};
        };

        juce::AudioBuffer<float> buffer (juce::jmax (2, processor.getTotalNumOutputChannels(), processor.getTotalNumInputChannels()), 32);
        juce::MidiBuffer midi;

        auto startBlock = [&]
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        };

        std::mt19937 r (seed + 1);
        int call = 0;

        auto hostCall = [&]
        {
            ++call;
            const auto k = r() % automated.size();
            lastSet[k] = (r() & 1u) != 0 ? 1.0f : 0.0f;
            processor.setParameter (automated[k], lastSet[k]);

            // Once the edit reports nothing on its way, it shows what the host set. A difference
            // that stays while the edit keeps reporting itself settled is a host value thrown away.
            if (edit.isEditSettled())
            {
                if (const auto difference = findDifference(); difference.isNotEmpty())
                {
                    auto kept = true;

                    for (int look = 0; look < 1000 && kept; ++look)
                    {
                        std::this_thread::yield();
                        kept = edit.isEditSettled() && findDifference().isNotEmpty();
                    }

                    fault ((kept ? "a host value was lost after call " : "settled before the edit showed call ")
                             + juce::String (call) + ": " + difference);
                }
            }
        };

        juce::String atTheEnd;

        for (int round = 0; round < numRounds; ++round)
        {
            std::atomic<bool> calling { true }, ending { false };
            std::atomic<int> started { 0 }, holdsBegun { 0 };
            std::vector<std::thread> others;

            // Other writers of the edit (the editor, an incoming dump) write it back as they found it.
            // Once the round is ending, only the first holds it, back to back and each time briefly.
            for (int h = 0; h < numHolders; ++h)
            {
                others.emplace_back ([&, h]
                {
                    std::mt19937 hr (seed * 7919u + (unsigned) (round * numHolders + h));
                    auto holdSpin = [&] { return ending.load() ? 0 : (int) (hr() % (unsigned) maxHoldSpin); };
                    ++started;

                    while (calling.load() && ! (h > 0 && ending.load()))
                    {
                        edit.modifyEdit ([&] (ProgramRecord&) noexcept
                        {
                            if (h == 0)
                                ++holdsBegun;

                            spin (holdSpin());
                        });

                        spin (holdSpin());
                    }
                });
            }

            // A copy holds the start program, apart from the automated values, each at one of its two ends.
            others.emplace_back ([&]
            {
                std::array<bool, ProgramRecord::numValues> isAutomated {};
                std::array<juce::int16, ProgramRecord::numValues> atOne {};

                for (const auto p : automated)
                {
                    const auto i = (size_t) Map::hostToInternal (p);
                    const auto top = Map::denormalise (p, 1.0f);
                    isAutomated[i] = true;
                    atOne[i] = (juce::int16) (i <= (size_t) ParameterControllerMap::lastPairParameter ? top * 256 : top);
                }

                ++started;

                while (calling.load())
                {
                    const auto seen = ProgramRecord::fromArray (edit.getEditValues());

                    for (size_t i = 0; i < seen.values.size(); ++i)
                    {
                        const auto v = seen.values[i];

                        if (isAutomated[i] ? (v != start.values[i] && v != atOne[i]) : v != start.values[i])
                        {
                            fault ("a reader saw value " + juce::String ((int) i) + " as " + juce::String (v));
                            break;
                        }
                    }
                }
            });

            while (started.load() < (int) others.size())
                std::this_thread::yield();

            // This thread stands in for the audio thread; blocks start while the holders' writes still arrive.
            for (int c = 1; c < callsPerRound; ++c)
            {
                hostCall();

                if (call % blockLength == 0)
                    startBlock();
            }

            // The round ends with one call made as a single holder begins a write of its own, once
            // nothing else waits; that holder then stops, and no block starts after the call. Its
            // landings of what comes during its write then start afresh: one call can never use them up.
            ending = true;

            for (int block = 0; block < 100000 && ! edit.isEditSettled(); ++block)
            {
                startBlock();
                std::this_thread::yield();
            }

            for (const auto begun = holdsBegun.load(); holdsBegun.load() == begun;)
                std::this_thread::yield();

            calling = false;
            hostCall();

            for (auto& t : others)
                t.join();

            // A value handed over while another thread held the edit lands when that thread's write ends.
            if (! edit.isEditSettled())
                atTheEnd << "; when the other writers of round " << round << " had ended, the edit is not settled";
            else if (const auto difference = findDifference(); difference.isNotEmpty())
                atTheEnd << "; when the other writers of round " << round << " had ended, " << difference;
        }

        // The next block, with nothing else running.
        startBlock();

        if (const auto difference = findDifference(); difference.isNotEmpty())
            atTheEnd << "; at the end, " << difference;

        if (! edit.isEditSettled())
            atTheEnd << "; at the end, the edit is not settled";

        processor.releaseResources();

        const std::lock_guard<std::mutex> lock (firstFaultLock);

        if (faults.load() == 0)
            return atTheEnd.isEmpty() ? juce::String() : atTheEnd.substring (2);

        return juce::String (faults.load()) + " faults, first: " + firstFault + atTheEnd;
    }
};
}

TEST_F (HostParameterStressTest, TheHostsLastValueOfEachParameterEndsInTheEditWhileOthersHoldIt)
{
    constexpr unsigned numSeeds = 16;
    int failed = 0;

    for (unsigned seed = 1; seed <= numSeeds; ++seed)
    {
        if (const auto fault = run (seed); fault.isNotEmpty())
        {
            ++failed;
            ADD_FAILURE() << "seed " << seed << ": " << fault;
        }
    }

    EXPECT_EQ (failed, 0) << "seeds failed of " << numSeeds;
}
