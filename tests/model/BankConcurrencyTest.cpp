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

namespace
{
    // Every value of a stamped program is the stamp; its high byte is the round, its low byte the writer.
    juce::int16 stampFor (int writer, int round) noexcept
    {
        return (juce::int16) (juce::uint16) (((round % 120 + 1) << 8) | writer);
    }

    ProgramRecord stampedRecord (juce::int16 stamp)
    {
        ProgramRecord record;
        record.values.fill (stamp);
        return record;
    }

    /** The category and the name: a rename or a new category replaces their low bytes. */
    bool isRenamedIndex (int i) noexcept
    {
        return i >= ProgramRecord::categoryIndex && i < ProgramRecord::nameIndex + ProgramRecord::nameLength;
    }

    /** A whole program of one writer: one stamp everywhere, except that a rename may have replaced
        the low bytes of the category and the name, never their high bytes.
    */
    bool isWholeProgram (const ProgramRecord& record)
    {
        const auto stamp = record.values[0];

        for (int i = 0; i < ProgramRecord::numValues; ++i)
        {
            const auto v = record.values[(size_t) i];

            if (isRenamedIndex (i) ? ((juce::uint16) v >> 8) != ((juce::uint16) stamp >> 8) : v != stamp)
                return false;
        }

        return true;
    }
}

// Two threads store whole programs into the same records and the edit values (as a dump on the MIDI
// input thread and a host program change on the audio thread do), a third renames those records, and
// a reader copies them meanwhile, as a project save or a bank file would. The reader must only ever
// see whole programs, and a rename must never bring back the high bytes of a program already replaced.
TEST (BankConcurrency, ProgramsAreSeenOnlyWholeWhileTwoWritersAndARenameRace)
{
    AutoBank bank (0);
    constexpr int records[] = { 3, 4 };

    for (auto n : records)
        bank.setProgramValues (n, stampedRecord (stampFor (1, 0)).toArray());

    bank.setEditRecord (stampedRecord (stampFor (1, 0)));

    constexpr int rounds = 20000;
    std::atomic<int> writersDone { 0 }, started { 0 };

    // Every thread begins only when all are running, so that they overlap on a busy machine too.
    auto startTogether = [&started]
    {
        ++started;
        while (started.load() < 4)
            std::this_thread::yield();
    };

    auto writer = [&] (int id)
    {
        startTogether();

        for (int r = 0; r < rounds; ++r)
        {
            const auto record = stampedRecord (stampFor (id, r));

            // Each of the whole-program stores the threads use, in turn.
            switch (r % 4)
            {
                case 0:  bank.setEditRecord (record); bank.storeEditToProgram (records[0]); break;
                case 1:  bank.setProgramValues (records[1], record.toArray()); bank.loadProgramToEdit (records[1]); break;
                case 2:  bank.setEditValues (record.toArray()); bank.storeEditToProgram (records[1]); break;
                default:
                {
                    juce::MemoryBlock data ((size_t) ProgramRecord::numBytes);
                    record.toBytes (data.getData());
                    bank.setProgramData (records[0], data);
                    break;
                }
            }
        }

        ++writersDone;
    };

    std::thread first (writer, 1), second (writer, 2);

    std::thread renamer ([&]
    {
        startTogether();

        for (int r = 0; writersDone.load() < 2; ++r)
        {
            bank.setProgramName (records[r & 1], r % 3 == 0 ? "Deep Held   Bass" : "Init");
            bank.setProgramCategory (records[r & 1], r & 31);
        }
    });

    int reads = 0, halfWritten = 0;
    startTogether();

    while (writersDone.load() < 2)
    {
        for (auto n : records)
        {
            halfWritten += isWholeProgram (bank.getProgramRecord (n)) ? 0 : 1;
            halfWritten += isWholeProgram (ProgramRecord::fromArray (bank.getProgramValues (n))) ? 0 : 1;
            halfWritten += isWholeProgram (ProgramRecord::fromBytes (bank.getProgramData (n).getData())) ? 0 : 1;
        }

        halfWritten += isWholeProgram (ProgramRecord::fromArray (bank.getEditValues())) ? 0 : 1;
        ++reads;
    }

    first.join();
    second.join();
    renamer.join();

    EXPECT_GT (reads, 0);
    EXPECT_EQ (halfWritten, 0) << "of " << reads << " rounds of reads";

    for (auto n : records)
        EXPECT_TRUE (isWholeProgram (bank.getProgramRecord (n))) << n;
}
