// The host's parameter and program calls, made on the audio thread while another thread holds the
// edit values: they return at once and land, in the host's order, as soon as that write ends.

#include <gtest/gtest.h>
#include "EditHold.h"
#include "HostParameterMap.h"
#include "KorbixAudioProcessor.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include <atomic>
#include <map>
#include <set>
#include <vector>

namespace
{
using Map = HostParameterMap;

ProgramRecord patterned (int seed)
{
    ProgramRecord record;

    for (int i = 0; i < ProgramRecord::numValues; ++i)
        record.values[(size_t) i] = (juce::int16) (seed * 1000 + i);

    return record;
}

/** One host call: a panel parameter set to a normalised value, a program change through the
    program parameter, or a host program selected.
*/
struct HostCall
{
    enum Kind { panel, programParameter, hostProgram } kind;
    int index;
    float value;   // for a panel parameter, below 0: the value it had before the calls
};

constexpr int selectedProgram = 10, hostProgram = 3;

struct Case
{
    const char* what;
    std::vector<HostCall> calls;
};

const Case cases[] = {
    { "value, program change, value", { { HostCall::panel, 0, 1.0f },
                                        { HostCall::programParameter, selectedProgram, 0.0f },
                                        { HostCall::panel, 40, 1.0f } } },
    { "value, host program, value",   { { HostCall::panel, 0, 1.0f },
                                        { HostCall::hostProgram, hostProgram, 0.0f },
                                        { HostCall::panel, 40, 1.0f } } },
    { "all three kinds",              { { HostCall::programParameter, selectedProgram, 0.0f },
                                        { HostCall::panel, 40, 1.0f },
                                        { HostCall::hostProgram, hostProgram, 0.0f },
                                        { HostCall::panel, 0, 1.0f },
                                        { HostCall::panel, 40, 0.0f } } },
    // The second value is what the edit still shows while the first waits: it is a change all the same.
    { "a value, then the one the edit still shows", { { HostCall::panel, 40, 1.0f },
                                                      { HostCall::panel, 40, -1.0f } } },
};

class AudioThreadEditWritesTest : public ::testing::Test, protected SynthOnTestPorts
{
protected:
    AudioThreadEditWritesTest()  { TempHome::clear(); }
};
}

TEST_F (AudioThreadEditWritesTest, HostCallsReturnWhileTheEditIsHeldAndLandInTheHostsOrder)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        KorbixAudioProcessor processor (KorbixVariant::main);
        auto& state = processor.getState();
        selectSynthPorts (state);
        auto& edit = state.getHostBank();

        // Programs unlike the edit, so that a mix of two shows.
        const auto selected = patterned (20), slot = patterned (30);

        for (int b = 0; b < MidiCntrState::numBanks; ++b)
            state.getBank (b)->setProgramValues (selectedProgram, selected.toArray());

        edit.setProgramValues (hostProgram, slot.toArray());

        const auto start = ProgramRecord::fromArray (edit.getEditValues());
        ASSERT_NE (start, selected);
        ASSERT_NE (start, slot);

        auto calls = c.calls;

        for (auto& call : calls)
            if (call.kind == HostCall::panel && call.value < 0.0f)
                call.value = processor.getParameter (call.index);

        ASSERT_NE (processor.getParameter (40), 1.0f);

        // What the host's calls leave, read from the task: the last program, then the panel values set after it.
        const ProgramRecord* lastProgram = &start;
        std::map<int, float> setAfterProgram;   // host index -> normalised value

        for (const auto& call : calls)
        {
            if (call.kind == HostCall::panel)
            {
                setAfterProgram[call.index] = call.value;
            }
            else
            {
                lastProgram = call.kind == HostCall::hostProgram ? &slot : &selected;
                setAfterProgram.clear();
            }
        }

        std::set<int> internalsSet;

        for (const auto& [index, value] : setAfterProgram)
            internalsSet.insert (Map::hostToInternal (index));

        // A record is whole when it is one of the programs, apart from panel values the host set.
        auto isWhole = [&] (const ProgramRecord& seen)
        {
            for (const auto* program : { &start, &selected, &slot })
            {
                int differences = 0;

                for (int i = 0; i < ProgramRecord::numValues; ++i)
                    if (seen.values[(size_t) i] != program->values[(size_t) i])
                        ++differences;

                if (differences <= 2)
                    return true;
            }

            return false;
        };

        std::atomic<bool> stop { false };
        std::atomic<int> mixes { 0 };

        EditHold hold (edit);

        std::thread reader ([&]
        {
            while (! stop.load())
                if (! isWhole (ProgramRecord::fromArray (edit.getEditValues())))
                    ++mixes;
        });

        AudioThreadCalls audio ([&]
        {
            for (const auto& call : calls)
            {
                if (call.kind == HostCall::panel)
                    processor.setParameter (call.index, call.value);
                else if (call.kind == HostCall::programParameter)
                    processor.setParameter (Map::programIndex, Map::normalise (Map::programIndex, call.index));
                else
                    processor.setCurrentProgram (call.index);
            }
        });

        EXPECT_TRUE (audio.returned()) << "a host call waited for the thread holding the edit";

        hold.release();
        audio.join();
        stop = true;
        reader.join();

        const auto after = ProgramRecord::fromArray (edit.getEditValues());

        for (int i = 0; i < ProgramRecord::numValues; ++i)
            if (internalsSet.count (i) == 0)
                EXPECT_EQ (after.values[(size_t) i], lastProgram->values[(size_t) i]) << "value " << i;

        // The host reads back the panel values it set after the last program.
        for (const auto& [index, value] : setAfterProgram)
            EXPECT_FLOAT_EQ (processor.getParameter (index), value) << "parameter " << index;

        EXPECT_EQ (mixes.load(), 0);
    }
}
