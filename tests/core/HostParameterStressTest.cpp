// Host automation moving panel parameters back and forth on the audio thread while other threads
// hold the edit: a value equal to what the edit shows is skipped only when nothing is still on its
// way to the edit, so the host's last value of each parameter always ends in the edit. Whenever the
// edit reports itself settled it shows the host's values; each round ends with one call made while a
// single other writer is busy, and that writer's end lands it, before any block starts. Then
// single calls timed against the end of another thread's write, with no block after any of them.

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

#if JUCE_LINUX
 #include <pthread.h>
 #include <sched.h>
#endif

namespace
{
using Map = HostParameterMap;

void spin (int iterations) noexcept
{
    for (volatile int i = 0; i < iterations; i = i + 1) {}
}

/** Keeps the calling thread on the n-th processor the process may use; false when there is no
    such processor, or where threads cannot be kept on one. Two threads racing for a moment must
    run side by side, not take turns on one processor.
*/
bool keepOnProcessor (int n)
{
   #if JUCE_LINUX
    cpu_set_t allowed;

    if (sched_getaffinity (0, sizeof (allowed), &allowed) != 0)
        return false;

    int seen = 0;

    for (size_t cpu = 0; cpu < (size_t) CPU_SETSIZE; ++cpu)
    {
        if (CPU_ISSET (cpu, &allowed) && seen++ == n)
        {
            cpu_set_t one;
            CPU_ZERO (&one);
            CPU_SET (cpu, &one);
            return pthread_setaffinity_np (pthread_self(), sizeof (one), &one) == 0;
        }
    }
   #else
    juce::ignoreUnused (n);
   #endif

    return false;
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

// The host sets a parameter on the audio thread just as another thread's write of the edit ends
// (the editor's, say), and then stops calling blocks: once both calls have returned, the edit holds
// the host's value, as that writer lands what it was handed before it returns. The host's call
// starts while the writer holds the edit and is timed at random against the end of its change, so
// that it reaches the edit before, while and after the writer looks at what waits; no block runs
// after it, so nothing but the writer can land it.
TEST_F (HostParameterStressTest, AValueSetAsAnotherWriteOfTheEditEndsIsInTheEditWithNoBlockAfterIt)
{
    constexpr int numCalls = 20000;
    constexpr int parameter = 0;
    constexpr int shortestHold = 100;
    constexpr unsigned spread = 400;

    KorbixAudioProcessor processor (KorbixVariant::main);
    processor.setRateAndBufferSizeDetails (48000.0, 32);
    processor.prepareToPlay (48000.0, 32);
    auto& edit = processor.getState().getHostBank();
    processor.setParameter (parameter, 0.0f);

    // Call c lets the writer begin its write c, holding the edit for `hold` turns of a spin; the
    // writer tells when it holds the edit and when the write has returned. The host's call comes
    // `delay` turns after the writer holds the edit: the two spans overlap in every proportion.
    std::atomic<int> begin { 0 }, holding { 0 }, returned { 0 }, hold { 0 };
    std::atomic<int> sideBySide { 0 };

    std::thread writer ([&]
    {
        sideBySide += keepOnProcessor (0) ? 1 : 0;

        for (int c = 1; c <= numCalls; ++c)
        {
            while (begin.load() < c)
                std::this_thread::yield();

            edit.modifyEdit ([&] (ProgramRecord&) noexcept
            {
                holding = c;
                spin (hold.load());
            });

            returned = c;
        }
    });

    int lost = 0, metTheWriter = 0;
    juce::String firstLost;

    // The audio thread.
    std::thread host ([&]
    {
        sideBySide += keepOnProcessor (1) ? 1 : 0;
        std::mt19937 random (1);
        auto value = 0.0f;

        for (int c = 1; c <= numCalls; ++c)
        {
            value = 1.0f - value;
            hold = shortestHold + (int) (random() % spread);
            const auto delay = (int) (random() % spread);
            begin = c;

            while (holding.load() < c)
                std::this_thread::yield();

            spin (delay);

            if (returned.load() < c)
                ++metTheWriter;

            processor.setParameter (parameter, value);

            while (returned.load() < c)
                std::this_thread::yield();

            if (! edit.isEditSettled() || processor.getParameter (parameter) != value)
            {
                if (lost++ == 0)
                    firstLost << "call " << c << ": the edit " << (edit.isEditSettled() ? "is settled" : "is not settled")
                              << " and reads " << processor.getParameter (parameter) << ", the host set " << value;

                // The next call must not find this one still waiting: a block lands it.
                juce::AudioBuffer<float> buffer (2, 32);
                juce::MidiBuffer midi;
                buffer.clear();
                processor.processBlock (buffer, midi);
            }
        }
    });

    host.join();
    writer.join();
    processor.releaseResources();

    EXPECT_EQ (lost, 0) << "host values missing from the edit once both calls had returned, first: " << firstLost;

    // Side by side, many calls start while the writer holds the edit; taking turns on one
    // processor, none would, and the test would prove nothing.
    if (sideBySide.load() == 2)
    {
        EXPECT_GT (metTheWriter, numCalls / 10);
    }
}
