// Writes to a bank's edit values from a thread that must never wait (the audio thread), while
// another thread holds the edit: they return at once and land when that writer ends, in order.

#include <gtest/gtest.h>
#include "AutoBank.h"
#include "EditHold.h"
#include <atomic>
#include <vector>

namespace
{
    ProgramRecord patterned (int seed)
    {
        ProgramRecord record;

        for (int i = 0; i < ProgramRecord::numValues; ++i)
            record.values[(size_t) i] = (juce::int16) (seed * 1000 + i);

        return record;
    }

    /** One write of the audio thread: a value (index, value), or a whole program of a bank. */
    struct Write
    {
        enum Kind { value, programOfSource, programOfOwnBank } kind;
        int index;
        juce::int16 number;
    };

    constexpr int holderIndex = 199;
    constexpr juce::int16 holderValue = 555;

    struct Case
    {
        const char* what;
        std::vector<Write> writes;
    };

    const Case cases[] = {
        { "value, program, value",            { { Write::value, 20, 7 }, { Write::programOfSource, 5, 0 }, { Write::value, 21, 9 } } },
        { "program, value, program",          { { Write::programOfSource, 5, 0 }, { Write::value, 20, 7 }, { Write::programOfSource, 6, 0 } } },
        { "one value twice",                  { { Write::value, 20, 7 }, { Write::value, 20, 8 } } },
        { "values around two programs",       { { Write::value, 30, 1 }, { Write::programOfSource, 5, 0 }, { Write::value, 20, 2 },
                                                { Write::programOfOwnBank, 9, 0 }, { Write::value, 21, 3 }, { Write::value, holderIndex, 4 } } },
        { "a value where the holder writes",  { { Write::value, holderIndex, 4 } } },
    };
}

// The record a writer of the edit may leave published: the one it started from, then the holder's
// change, then each of the audio thread's writes in the order it made them.
TEST (EditWritesWithoutWaiting, WritesMadeWhileAnotherThreadHoldsTheEditReturnAndLandInOrder)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        AutoBank source (1), bank (0);
        ASSERT_TRUE (bank.addEditSource (source));

        for (int n = 0; n < AutoBank::numPrograms; ++n)
        {
            source.setProgramValues (n, patterned (10 + n).toArray());
            bank.setProgramValues (n, patterned (200 + n).toArray());
        }

        const auto start = patterned (1);
        bank.setEditRecord (start);

        // Every state the published edit may pass through, in order.
        std::vector<ProgramRecord> states { start };
        auto record = start;
        record.values[holderIndex] = holderValue;
        states.push_back (record);

        for (const auto& w : c.writes)
        {
            if (w.kind == Write::value)
                record.values[(size_t) w.index] = w.number;
            else
                record = (w.kind == Write::programOfSource ? source : bank).getProgramRecord (w.index);

            states.push_back (record);
        }

        std::atomic<bool> stop { false };
        std::atomic<int> readsWhileHeld { 0 }, mixes { 0 };
        std::atomic<bool> holding { true };

        EditHold hold (bank, [] (ProgramRecord& r) { r.values[holderIndex] = holderValue; });

        std::thread reader ([&]
        {
            while (! stop.load())
            {
                const auto seen = ProgramRecord::fromArray (bank.getEditValues());

                if (std::find (states.begin(), states.end(), seen) == states.end())
                    ++mixes;

                if (holding.load())
                    ++readsWhileHeld;
            }
        });

        AudioThreadCalls audio ([&]
        {
            for (const auto& w : c.writes)
            {
                if (w.kind == Write::value)
                    bank.setEditValue (w.index, w.number);
                else if (w.kind == Write::programOfSource)
                    bank.loadEditFrom (source, w.index);
                else
                    bank.loadProgramToEdit (w.index);
            }
        });

        EXPECT_TRUE (audio.returned()) << "the writes waited for the thread holding the edit";

        // Readers do not wait for a writer that holds the record either.
        for (int spins = 0; readsWhileHeld.load() == 0 && spins < 5000; ++spins)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        EXPECT_GT (readsWhileHeld.load(), 0) << "a reader waited for the thread holding the edit";
        EXPECT_EQ (ProgramRecord::fromArray (bank.getEditValues()), start);

        holding = false;
        hold.release();

        // Nothing else runs in between: the writes landed when the holder ended.
        EXPECT_EQ (ProgramRecord::fromArray (bank.getEditValues()), states.back());

        audio.join();
        stop = true;
        reader.join();

        EXPECT_EQ (mixes.load(), 0);
        EXPECT_EQ (ProgramRecord::fromArray (bank.getEditValues()), states.back());
    }
}

// With nobody holding the edit, each write lands before the call returns.
TEST (EditWritesWithoutWaiting, WritesToAFreeEditLandAtOnce)
{
    AutoBank source (1), bank (0);
    ASSERT_TRUE (bank.addEditSource (source));
    source.setProgramValues (5, patterned (3).toArray());
    bank.setProgramValues (9, patterned (4).toArray());

    bank.setEditValue (20, 7);
    EXPECT_EQ (bank.getEditValue (20), 7);
    EXPECT_TRUE (bank.isEditSettled());

    bank.loadEditFrom (source, 5);
    EXPECT_EQ (ProgramRecord::fromArray (bank.getEditValues()), patterned (3));

    bank.loadProgramToEdit (9);
    EXPECT_EQ (ProgramRecord::fromArray (bank.getEditValues()), patterned (4));

    // A bank never added is read and stored all the same.
    AutoBank stranger (2);
    stranger.setProgramValues (1, patterned (5).toArray());
    bank.loadEditFrom (stranger, 1);
    EXPECT_EQ (ProgramRecord::fromArray (bank.getEditValues()), patterned (5));

    // Program numbers out of range change nothing.
    bank.loadEditFrom (source, 128);
    bank.loadProgramToEdit (-1);
    EXPECT_EQ (ProgramRecord::fromArray (bank.getEditValues()), patterned (5));
}
