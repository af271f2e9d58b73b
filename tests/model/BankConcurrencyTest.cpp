#include <gtest/gtest.h>
#include "AutoBank.h"
#include "PackedProgram.h"
#include "RandomProgramValues.h"
#include <atomic>
#include <random>
#include <thread>

namespace
{
    // A record that survives the packed form unchanged: carried values in range, value 73 at 15 and
    // the system's own values at 0.
    ProgramRecord makeStableRecord (unsigned seed)
    {
        std::mt19937 random (seed);
        ProgramRecord record;
        fillCarriedValuesAtRandom (record, random);

        record.values[73] = 15;
        return record;
    }
}

// The message thread, the MIDI input thread and the host write one bank while others read it. Run
// under ThreadSanitizer this shows the accesses are free of data races; here it checks that every
// value a reader sees is one that some writer wrote at that place.
TEST (BankConcurrency, ReadersSeeOnlyWrittenValuesWhileThreeThreadsWrite)
{
    const auto x = makeStableRecord (1);
    const auto y = makeStableRecord (2);
    ASSERT_NE (x, y);

    AutoBank bank (0);
    bank.setEditValues (x.toArray());
    bank.setProgramValues (5, x.toArray());

    AutoBank yBank (0);
    yBank.setProgramValues (0, y.toArray());
    const auto yFrame = yBank.getProgramDump (0);

    AutoBank xBank (0);
    for (int n = 0; n < 128; ++n)
        xBank.setProgramValues (n, x.toArray());
    const auto xBlock = xBank.getBankData();

    constexpr int rounds = 300;
    std::atomic<int> writersDone { 0 };

    std::thread midiInput ([&]
    {
        for (int r = 0; r < rounds; ++r)
        {
            bank.loadEditFromDump (yFrame);
            bank.storeProgramDump (5, yFrame);
        }
        ++writersDone;
    });

    std::thread host ([&]
    {
        for (int r = 0; r < rounds; ++r)
        {
            bank.setEditValues (x.toArray());
            bank.setBankData (xBlock);
        }
        ++writersDone;
    });

    std::thread editor ([&]
    {
        for (int r = 0; r < rounds; ++r)
        {
            bank.loadProgramToEdit (5);
            bank.storeEditToProgram (5);
        }
        ++writersDone;
    });

    int badValues = 0;

    while (writersDone.load() < 3)
    {
        const auto edit = bank.getEditValues();
        const auto program = bank.getProgramValues (5);
        (void) bank.buildEditPanelDump (0);
        (void) bank.getProgramName (5);

        for (int i = 0; i < ProgramRecord::numValues; ++i)
        {
            const auto a = x.values[(size_t) i], b = y.values[(size_t) i];

            if (edit[i] != a && edit[i] != b)        ++badValues;
            if (program[i] != a && program[i] != b)  ++badValues;
        }
    }

    midiInput.join();
    host.join();
    editor.join();

    EXPECT_EQ (badValues, 0);
}
