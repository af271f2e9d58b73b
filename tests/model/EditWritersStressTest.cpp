// The edit's writers at random: the audio thread's never-wait writes (values and whole programs, with
// landings at block starts) while other threads write and hold the edit and a reader copies it.
// Every copy is checked as it is taken: it holds one program and only values written after that
// program's load, never a value written before it. Each round ends with one write made while a
// single other writer is busy, and the edit must hold every write once that writer has ended, before
// any block starts; the run ends with writes no writer's end can land, and one more block start
// must land them. The edit then equals the serial result of the audio thread's writes.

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

                add (w);
            }
        }

        /** Appends a program of the source other than the one loaded last; returns its number. */
        int appendProgramOfSource (std::mt19937& random)
        {
            Write w { Write::programOfSource, 0 };

            do
                w.index = (int) (random() % (unsigned) programsPerBank);
            while (w.programId() == programOfEpoch.back());

            programOfEpoch.push_back (w.programId());
            add (w);
            return w.index;
        }

        void appendValues (std::mt19937& random, int count)
        {
            for (int n = 0; n < count; ++n)
                add ({ Write::value, (int) (random() % (unsigned) ProgramRecord::numValues) });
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
        void add (const Write& w)
        {
            writes.push_back (w);
            epochOf.push_back ((int) programOfEpoch.size() - 1);
        }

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
    void fillBank (BankBlock& block, int firstId)
    {
        for (int n = 0; n < programsPerBank; ++n)
            block.setRecord (n, programOf (firstId + n));
    }

    /** The edit of a bank with one added source, as the audio thread and the other threads use it;
        every program carries its id.
    */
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

        void landAtBlockStart() noexcept   { bank.landEditWrites(); }
        bool isSettled() const noexcept    { return bank.isEditSettled(); }
        ProgramRecord copy() const         { return ProgramRecord::fromArray (bank.getEditValues()); }

        template <typename Change>
        void modify (Change&& change) noexcept  { bank.modifyEdit (std::forward<Change> (change)); }

        void storeCategory (int n, juce::uint8 category) noexcept  { source.setProgramCategory (n, category); }

        AutoBank source { 1 }, bank { 0 };
    };

    /** Widens, for the waiting writers, the moments at which a write of the audio thread can slip
        past a landing: between a writer's look at what is pending and its publish, and between the
        end of a landing and its publish. A writer on another processor can be stopped there as long.
    */
    class WideningHandOver  : public EditHandOver
    {
    public:
        using EditHandOver::EditHandOver;

        /** Set on the threads whose landings are widened. */
        static thread_local std::mt19937* widened;

        bool isPending() const noexcept override
        {
            const auto waiting = EditHandOver::isPending();

            if (widened != nullptr)
            {
                if (! waiting)
                    ++slips;

                widen();
            }

            return waiting;
        }

        void land (ProgramRecord& record, bool mayWait) noexcept override
        {
            EditHandOver::land (record, mayWait);

            if (widened != nullptr)
            {
                ++slips;
                widen();
            }
        }

        /** Counts the moments at which a write can slip past the landing of the writer holding the
            edit: after it found nothing pending, and after it landed what was.
        */
        mutable std::atomic<int> slips { 0 };

        /** How long those moments last, in turns of a spin: at least the first, at most both. */
        std::atomic<int> shortest { 0 }, widening { 2000 };

    private:
        void widen() const noexcept
        {
            spin (shortest.load() + (int) ((*widened)() % (unsigned) widening.load()));
        }
    };

    thread_local std::mt19937* WideningHandOver::widened = nullptr;

    /** The edit record with its hand-over and two banks of programs, as a bank holds them, with the
        hand-over's moments widened.
    */
    struct RecordEdit
    {
        RecordEdit()
        {
            fillBank (own, programsPerBank);
            fillBank (source, 0);
            record.store (programOf (startProgramId));
            handOver.addSource (own);
            handOver.addSource (source);
            record.setHandOver (&handOver);
        }

        void write (const Write& w, juce::int16 value) noexcept
        {
            if (w.kind == Write::value)
                handOver.setValue (w.index, value);
            else
                handOver.loadProgram (w.kind == Write::programOfSource ? 1 : 0, w.index);
        }

        void landAtBlockStart() noexcept   { handOver.tryLand(); }
        bool isSettled() const noexcept    { return handOver.isSettled(); }
        ProgramRecord copy() const         { return record.load(); }

        template <typename Change>
        void modify (Change&& change) noexcept  { record.modify (std::forward<Change> (change)); }

        void storeCategory (int n, juce::uint8 category) noexcept  { source.setLowByte (n, ProgramRecord::categoryIndex, category); }

        BankBlock own, source;
        SharedRecord record;
        WideningHandOver handOver { record };
    };

    /** The audio thread's stand-in, on the test's thread: it makes the sequence's writes one by one
        and keeps the serial result of those made so far.
    */
    template <typename Edit>
    struct AudioThread
    {
        void write()
        {
            ++made;
            const auto& w = sequence[made];
            edit.write (w, (juce::int16) made);

            if (w.kind == Write::value)
                serial.values[(size_t) w.index] = (juce::int16) made;
            else
                serial = programOf (w.programId());

            // Whenever the edit reports its writes settled, a copy must hold them all.
            if (edit.isSettled() && edit.copy() != serial)
                faults.add ("settled after write " + juce::String (made) + ", but a copy misses a write");
        }

        /** What is wrong with the edit, when it should hold every write made so far. */
        juce::String findDifference() const
        {
            if (! edit.isSettled())
                return "the edit is not settled";

            const auto end = edit.copy();

            for (size_t i = 0; i < end.values.size(); ++i)
                if (end.values[i] != serial.values[i])
                    return "value " + juce::String ((int) i) + " is " + juce::String (end.values[i])
                             + ", not " + juce::String (serial.values[i]);

            return {};
        }

        Edit& edit;
        const Sequence& sequence;
        Faults& faults;
        int made = 0;
        ProgramRecord serial = programOf (startProgramId);
    };

    /** What the other threads do while the audio thread writes. */
    struct OtherThreads
    {
        int numHolders, maxHoldSpin;
        int numStorers = 0, storedProgram = 0;
    };

    /** What the audio thread tells the other threads. Clearing running stops them all; setting
        ending stops every holder but the first, which then holds the edit back to back, each time
        only for as long as a write takes.
    */
    struct Control
    {
        std::atomic<bool> running { true }, ending { false };

        /** How many writes the first holder has begun: it counts each as it holds the edit. */
        std::atomic<int> holdsBegun { 0 };

        /** Returns once the first holder has begun a write after this call. */
        void awaitNextHold() const
        {
            const auto begun = holdsBegun.load();

            while (holdsBegun.load() == begun)
                std::this_thread::yield();
        }
    };

    /** Runs body on this thread while other threads use the edit: holders that write it back as they
        found it (the serial result is then the audio thread's alone, whenever their writes fall),
        each checking the copy it was given; a reader checking every copy it takes; and threads
        storing a program of the source unchanged, so that reading it without waiting may fail.
    */
    template <typename Edit, typename Body>
    void withOtherThreads (Edit& edit, const Sequence& sequence, Faults& faults, unsigned seed,
                           const OtherThreads& others, Body&& body)
    {
        Control control;
        auto& running = control.running;
        auto& ending = control.ending;
        std::atomic<int> started { 0 };
        std::vector<std::thread> threads;

        for (int h = 0; h < others.numHolders; ++h)
        {
            threads.emplace_back ([&, h]
            {
                std::mt19937 r (seed * 7919u + (unsigned) h);
                WideningHandOver::widened = &r;
                auto holdSpin = [&] { return ending.load() ? 0 : (int) (r() % (unsigned) others.maxHoldSpin); };
                ++started;

                while (running.load() && ! (h > 0 && ending.load()))
                {
                    edit.modify ([&] (ProgramRecord& record) noexcept
                    {
                        if (h == 0)
                            ++control.holdsBegun;

                        if (const auto fault = sequence.findFault (record); fault.isNotEmpty())
                            faults.add ("a writer was given a copy with " + fault);

                        spin (holdSpin());
                    });

                    spin (holdSpin());
                }
            });
        }

        for (int n = 0; n < others.numStorers; ++n)
        {
            threads.emplace_back ([&]
            {
                // A new category, as the editor sets one: the low byte of a value, here the one it holds.
                const auto category = (juce::uint8) programValue (others.storedProgram);
                ++started;

                while (running.load())
                    edit.storeCategory (others.storedProgram, category);
            });
        }

        threads.emplace_back ([&]
        {
            ++started;

            while (running.load())
                if (const auto fault = sequence.findFault (edit.copy()); fault.isNotEmpty())
                    faults.add ("a reader saw " + fault);
        });

        // Every thread runs before the writes begin, so that they overlap on a busy machine too.
        while (started.load() < (int) threads.size())
            std::this_thread::yield();

        body (control);
        running = false;

        for (auto& t : threads)
            t.join();
    }

    constexpr int numRounds = 8;
    constexpr int writesPerRound = 400;
    constexpr int numHolders = 2;
    constexpr int valuesAtTheEnd = 16;
    constexpr int slippingWritesAtMost = 64;

    /** The last writes, on the record with widened moments: one holder writes the edit once, and a
        write slips past each of its landings (its publish, then each landing of what was left) until
        its landings give up and it ends. Returns then, before any block start.
    */
    template <typename Edit>
    void slipPastOneWriter (Edit&, AudioThread<Edit>&) {}

    void slipPastOneWriter (RecordEdit& edit, AudioThread<RecordEdit>& audio)
    {
        edit.handOver.shortest = 20000;
        std::atomic<bool> ended { false };
        auto slips = edit.handOver.slips.load();

        std::thread holder ([&]
        {
            std::mt19937 r (1);
            WideningHandOver::widened = &r;
            edit.modify ([] (ProgramRecord&) noexcept {});
            ended = true;
        });

        for (; audio.made < audio.sequence.size(); ++slips)
        {
            while (edit.handOver.slips.load() <= slips && ! ended.load()) {}

            if (edit.handOver.slips.load() <= slips)
                break;

            audio.write();
        }

        holder.join();
    }

    /** One run; the faults found, or an empty string. */
    template <typename Edit>
    juce::String runWriters (unsigned seed)
    {
        std::mt19937 random (seed);
        const auto blockLength = 4 + (int) (random() % 61u);
        const auto programsInHundred = 3 + (int) (random() % 20u);
        const auto maxHoldSpin = 1 + (int) (random() % 2000u);
        const auto maxWriteSpin = (int) (random() % 300u);

        // The last writes load a program that other threads store meanwhile, then set values.
        Sequence sequence (random, numRounds * writesPerRound, programsInHundred);
        const auto storedProgram = sequence.appendProgramOfSource (random);
        sequence.appendValues (random, valuesAtTheEnd + slippingWritesAtMost);

        Edit edit;
        Faults faults;
        AudioThread<Edit> audio { edit, sequence, faults };
        juce::String atTheEnd;

        for (int round = 0; round < numRounds; ++round)
        {
            withOtherThreads (edit, sequence, faults, seed + (unsigned) round, { numHolders, maxHoldSpin },
                              [&] (Control& control)
            {
                std::mt19937 r (seed + 1000u + (unsigned) round);

                for (int w = 1; w < writesPerRound; ++w)
                {
                    audio.write();

                    // Blocks start while the holders' writes are still arriving.
                    if (audio.made % blockLength == 0)
                        edit.landAtBlockStart();

                    if (maxWriteSpin > 0)
                        spin ((int) (r() % (unsigned) maxWriteSpin));
                }

                // The round ends with one write made as a single holder begins a write of its own,
                // once nothing else waits; that holder then stops, and no block starts after the write.
                // Its landings of what comes during its write then start afresh: one write can never
                // use them up.
                control.ending = true;

                for (int block = 0; block < 100000 && ! edit.isSettled(); ++block)
                {
                    edit.landAtBlockStart();
                    std::this_thread::yield();
                }

                control.awaitNextHold();
                control.running = false;
                audio.write();
            });

            // A write made while another thread held the edit lands when that thread's write ends.
            if (const auto difference = audio.findDifference(); difference.isNotEmpty())
                atTheEnd << "; when the other writers of round " << round << " had ended, " << difference;
        }

        // The holder's landings may give up while writes keep coming, and a program that is being
        // stored cannot always be read without waiting: the next block start lands what was left.
        withOtherThreads (edit, sequence, faults, seed, { 1, 1, 2, storedProgram },
                          [&] (Control& control)
        {
            control.ending = true;

            while (audio.made < sequence.size() - slippingWritesAtMost)
                audio.write();
        });

        for (int block = 0; block < 100000 && ! edit.isSettled(); ++block)
            edit.landAtBlockStart();

        slipPastOneWriter (edit, audio);


        edit.landAtBlockStart();

        if (const auto difference = audio.findDifference(); difference.isNotEmpty())
            atTheEnd << "; at the end, after one more block start, " << difference;

        if (faults.count.load() == 0)
            return atTheEnd.isEmpty() ? juce::String() : atTheEnd.substring (2);

        return faults.describe() + atTheEnd;
    }
}

namespace
{
    template <typename Edit>
    void runSeeds()
    {
        constexpr unsigned numSeeds = 24;
        int failed = 0;

        for (unsigned seed = 1; seed <= numSeeds; ++seed)
        {
            if (const auto fault = runWriters<Edit> (seed); fault.isNotEmpty())
            {
                ++failed;
                ADD_FAILURE() << "seed " << seed << ": " << fault;
            }
        }

        EXPECT_EQ (failed, 0) << "seeds failed of " << numSeeds;
    }
}

TEST (EditWritersStress, NeverWaitWritesLandWholeAndInOrderWhileOthersHoldTheEdit)
{
    runSeeds<BankEdit>();
}

// The same writes on the edit record and its hand-over, with the moments a write can slip past a
// landing widened: there only the landing at a writer's end or at the next block start lands it.
TEST (EditWritersStress, WritesThatSlipPastALandingLandAtTheWritersEndOrTheNextBlock)
{
    runSeeds<RecordEdit>();
}
