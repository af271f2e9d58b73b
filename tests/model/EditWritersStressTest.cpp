// The edit's writers at random: the audio thread's never-wait writes (values and whole programs, with
// landings at block starts) while other threads write and hold the edit and a reader copies it.
// Every copy is checked as it is taken, and the end is compared with the serial result of the
// audio thread's writes.

#include <gtest/gtest.h>
#include "AutoBank.h"
#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace
{
    void spin (int iterations) noexcept
    {
        for (volatile int i = 0; i < iterations; i = i + 1) {}
    }

    //==============================================================================
    // Every value of a program carries the program's id, as a negative number; every value the
    // audio thread writes is the number of that write in its sequence, a positive one. A copy then
    // tells which program it holds and, through the sequence, after which program each of its
    // written values was made.
    constexpr int programsPerBank = AutoBank::numPrograms;
    constexpr int startProgramId = 2 * programsPerBank;

    juce::int16 programValue (int id) noexcept  { return (juce::int16) -(id + 1); }

    ProgramRecord programOf (int id)
    {
        ProgramRecord record;
        record.values.fill (programValue (id));
        return record;
    }

    /** One write of the audio thread: a value, or program n of the added source or of the edit's own bank. */
    struct Write
    {
        enum Kind { value, programOfSource, programOfOwnBank } kind;
        int index;

        int programId() const noexcept  { return kind == programOfSource ? index : programsPerBank + index; }
    };

    /** A random sequence of the audio thread's writes, and what a copy of the edit may hold meanwhile. */
    class Sequence
    {
    public:
        Sequence (std::mt19937& random, int numWrites, int programsInHundred)
        {
            programOfEpoch.push_back (startProgramId);

            for (int s = 1; s <= numWrites; ++s)
            {
                Write w { Write::value, (int) (random() % (unsigned) ProgramRecord::numValues) };

                if ((int) (random() % 100u) < programsInHundred)
                {
                    // Never the program loaded just before: a copy must tell the two loads apart.
                    do
                    {
                        w = { random() % 2u == 0 ? Write::programOfSource : Write::programOfOwnBank,
                              (int) (random() % (unsigned) programsPerBank) };
                    }
                    while (w.programId() == programOfEpoch.back());

                    programOfEpoch.push_back (w.programId());
                }

                writes.push_back (w);
                epochOf.push_back ((int) programOfEpoch.size() - 1);
            }
        }

        int size() const noexcept  { return (int) writes.size(); }

        /** Write s, counted from 1: the value it writes is s. */
        const Write& operator[] (int s) const noexcept  { return writes[(size_t) s - 1]; }

        /** What is wrong with a copy of the edit, or an empty string. A copy holds one program and,
            over it, only values written after that program was loaded and before the next one.
        */
        juce::String findFault (const ProgramRecord& copy) const
        {
            int programId = -1, epoch = -1, epochWrite = 0;

            for (int i = 0; i < ProgramRecord::numValues; ++i)
            {
                const int v = copy.values[(size_t) i];

                if (v < 0)
                {
                    const auto id = -v - 1;

                    if (id > startProgramId)
                        return "value " + juce::String (i) + " is " + juce::String (v) + ", no program's";

                    if (programId < 0)
                        programId = id;
                    else if (id != programId)
                        return "programs " + juce::String (programId) + " and " + juce::String (id) + " mixed in one copy";

                    continue;
                }

                if (v == 0 || v > size() || (*this)[v].kind != Write::value || (*this)[v].index != i)
                    return "value " + juce::String (i) + " is " + juce::String (v) + ", never written there";

                const auto e = epochOf[(size_t) v - 1];

                if (epoch < 0)
                {
                    epoch = e;
                    epochWrite = v;
                }
                else if (e != epoch)
                {
                    return "writes " + juce::String (epochWrite) + " and " + juce::String (v)
                             + ", made after different programs, in one copy";
                }
            }

            if (programId >= 0 && epoch >= 0 && programOfEpoch[(size_t) epoch] != programId)
                return "write " + juce::String (epochWrite) + ", made after program " + juce::String (programOfEpoch[(size_t) epoch])
                         + ", shown over program " + juce::String (programId);

            return {};
        }

    private:
        std::vector<Write> writes;
        std::vector<int> epochOf;          // per write: how many programs were loaded before it
        std::vector<int> programOfEpoch;   // the program loaded at each epoch; the start program first
    };

    /** The first fault any thread found, and how many there were. */
    struct Faults
    {
        void add (const juce::String& what)
        {
            if (count++ == 0)
            {
                const std::lock_guard<std::mutex> lock (mutex);
                first = what;
            }
        }

        juce::String describe()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return juce::String (count.load()) + " faults, first: " + first;
        }

        std::atomic<int> count { 0 };
        std::mutex mutex;
        juce::String first;
    };

    //==============================================================================
    /** The edit of a bank with one added source; every program carries its id. */
    struct BankEdit
    {
        BankEdit()
        {
            bank.addEditSource (source);

            for (int n = 0; n < programsPerBank; ++n)
            {
                source.setProgramValues (n, programOf (n).toArray());
                bank.setProgramValues (n, programOf (programsPerBank + n).toArray());
            }

            bank.setEditRecord (programOf (startProgramId));
        }

        void write (const Write& w, juce::int16 value) noexcept
        {
            if (w.kind == Write::value)
                bank.setEditValue (w.index, value);
            else if (w.kind == Write::programOfSource)
                bank.loadEditFrom (source, w.index);
            else
                bank.loadProgramToEdit (w.index);
        }

        AutoBank source { 1 }, bank { 0 };
    };

    struct Settings
    {
        int numWrites, blockLength, programsInHundred, maxHoldSpin, maxWriteSpin;
    };

    Settings settingsFor (std::mt19937& random)
    {
        Settings s;
        s.numWrites = 3000;
        s.blockLength = 4 + (int) (random() % 61u);
        s.programsInHundred = 3 + (int) (random() % 20u);
        s.maxHoldSpin = 1 + (int) (random() % 2000u);
        s.maxWriteSpin = (int) (random() % 300u);
        return s;
    }

    constexpr int numHolders = 2;

    /** One run; the faults found, or an empty string. */
    juce::String runWriters (unsigned seed)
    {
        std::mt19937 random (seed);
        const auto settings = settingsFor (random);
        const Sequence sequence (random, settings.numWrites, settings.programsInHundred);

        BankEdit edit;
        auto& bank = edit.bank;
        Faults faults;
        std::atomic<bool> writing { true };
        std::atomic<int> started { 0 };
        constexpr int numThreads = numHolders + 2;

        // Every thread begins only when all are running, so that they overlap on a busy machine too.
        auto startTogether = [&started]
        {
            ++started;
            while (started.load() < numThreads)
                std::this_thread::yield();
        };

        // The audio thread's stand-in. Whenever the edit reports its writes settled, a copy must hold them all.
        std::thread audio ([&]
        {
            std::mt19937 r (seed + 1);
            auto expected = programOf (startProgramId);
            startTogether();

            for (int s = 1; s <= sequence.size(); ++s)
            {
                const auto& w = sequence[s];
                edit.write (w, (juce::int16) s);

                if (w.kind == Write::value)
                    expected.values[(size_t) w.index] = (juce::int16) s;
                else
                    expected = programOf (w.programId());

                if (bank.isEditSettled() && ProgramRecord::fromArray (bank.getEditValues()) != expected)
                    faults.add ("settled after write " + juce::String (s) + ", but a copy misses a write");

                // Blocks start while the holders' writes are still arriving.
                if (s % settings.blockLength == 0)
                    bank.landEditWrites();

                if (settings.maxWriteSpin > 0)
                    spin ((int) (r() % (unsigned) settings.maxWriteSpin));
            }

            bank.landEditWrites();
            writing = false;
        });

        // The other writers hold the edit for random short times and write it back as they found it:
        // the serial result is then the audio thread's alone, whenever their writes fall. Each also
        // checks the copy it was given.
        std::vector<std::thread> holders;

        for (int h = 0; h < numHolders; ++h)
        {
            holders.emplace_back ([&, h]
            {
                std::mt19937 r (seed + 2 + (unsigned) h);
                startTogether();

                while (writing.load())
                {
                    bank.modifyEdit ([&] (ProgramRecord& record) noexcept
                    {
                        if (const auto fault = sequence.findFault (record); fault.isNotEmpty())
                            faults.add ("a writer was given a copy with " + fault);

                        spin ((int) (r() % (unsigned) settings.maxHoldSpin));
                    });

                    spin ((int) (r() % (unsigned) settings.maxHoldSpin));
                }
            });
        }

        std::thread reader ([&]
        {
            startTogether();

            while (writing.load())
                if (const auto fault = sequence.findFault (ProgramRecord::fromArray (bank.getEditValues())); fault.isNotEmpty())
                    faults.add ("a reader saw " + fault);
        });

        audio.join();

        for (auto& t : holders)
            t.join();

        reader.join();

        // One more block start, with nothing else running.
        bank.landEditWrites();
        ProgramRecord serial = programOf (startProgramId);

        for (int s = 1; s <= sequence.size(); ++s)
        {
            if (sequence[s].kind == Write::value)
                serial.values[(size_t) sequence[s].index] = (juce::int16) s;
            else
                serial = programOf (sequence[s].programId());
        }

        const auto end = ProgramRecord::fromArray (bank.getEditValues());
        juce::String atTheEnd;

        if (end != serial)
        {
            int firstDifference = 0;

            while (end.values[(size_t) firstDifference] == serial.values[(size_t) firstDifference])
                ++firstDifference;

            atTheEnd << "; at the end, value " << firstDifference << " is " << end.values[(size_t) firstDifference]
                     << ", not " << serial.values[(size_t) firstDifference];
        }

        if (! bank.isEditSettled())
            atTheEnd << "; at the end, the edit is not settled";

        if (faults.count.load() == 0)
            return atTheEnd.isEmpty() ? juce::String() : atTheEnd.substring (2);

        return faults.describe() + atTheEnd;
    }
}

TEST (EditWritersStress, NeverWaitWritesLandWholeAndInOrderWhileOthersHoldTheEdit)
{
    constexpr unsigned numSeeds = 24;
    int failed = 0;

    for (unsigned seed = 1; seed <= numSeeds; ++seed)
    {
        if (const auto fault = runWriters (seed); fault.isNotEmpty())
        {
            ++failed;
            ADD_FAILURE() << "seed " << seed << ": " << fault;
        }
    }

    EXPECT_EQ (failed, 0) << "seeds failed of " << numSeeds;
}
