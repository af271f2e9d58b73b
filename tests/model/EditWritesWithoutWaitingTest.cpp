// Writes to a bank's edit values from a thread that must never wait (the audio thread), while
// another thread holds the edit: they return at once and land when that writer ends, in order.
// Then, on the edit record itself with one writer's steps held, the moments between two steps at
// which a write can fall, lined up one by one.

#include <gtest/gtest.h>
#include "AutoBank.h"
#include "EditHold.h"
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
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

//==============================================================================
// The same hand-over on the edit record itself, with one writer's steps held.

namespace
{
    /** The edit's hand-over with the looks and landings of one thread, the held writer, reported
        to that writer's hooks as they happen; every other thread passes through. It also lets a
        test stop a write that never waits between its first look at what waits and its attempt to
        take the edit (EditHandOver's protected overloads).
    */
    class HeldHandOver  : public EditHandOver
    {
    public:
        using EditHandOver::EditHandOver;
        using EditHandOver::setValue;
        using EditHandOver::loadProgram;

        /** Set on the held writer's thread only. */
        static thread_local bool onHeldWriter;

        /** After each look of the held writer at what waits, with its answer: the first is made
            while it holds the edit, just before it publishes; the next after it let go.
        */
        std::function<void (int look, bool waiting)> afterLook;

        /** After each landing of the held writer, while it still holds the edit. */
        std::function<void (int landing)> afterLanding;

        bool isPending() const noexcept override
        {
            const auto waiting = EditHandOver::isPending();

            if (onHeldWriter && afterLook)
                afterLook (++looks, waiting);

            return waiting;
        }

        void land (ProgramRecord& record, bool mayWait) noexcept override
        {
            EditHandOver::land (record, mayWait);

            if (onHeldWriter && afterLanding)
                afterLanding (++landings);
        }

    private:
        mutable int looks = 0;
        int landings = 0;
    };

    thread_local bool HeldHandOver::onHeldWriter = false;

    /** Moments of a test's choreography, counted upward: a thread tells one when it gets there,
        and another waits for it, a few seconds at most.
    */
    class Moments
    {
    public:
        void tell (int moment)
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                reached = juce::jmax (reached, moment);
            }

            changed.notify_all();
        }

        /** False when the moment did not come. */
        bool waitFor (int moment)
        {
            std::unique_lock<std::mutex> lock (mutex);
            return changed.wait_for (lock, std::chrono::seconds (5), [&] { return reached >= moment; });
        }

    private:
        std::mutex mutex;
        std::condition_variable changed;
        int reached = 0;
    };

    /** The edit record with the held hand-over and two banks of programs it may load. */
    struct HeldEdit
    {
        static constexpr int ownBank = 0, otherBank = 1;

        HeldEdit()
        {
            for (int n = 0; n < BankBlock::numPrograms; ++n)
            {
                own.setRecord (n, patterned (200 + n));
                other.setRecord (n, patterned (400 + n));
            }

            handOver.addSource (own);
            handOver.addSource (other);
            record.setHandOver (&handOver);
            record.store (start);
        }

        const BankBlock& bank (int source) const  { return source == ownBank ? own : other; }

        const ProgramRecord start = patterned (1);
        BankBlock own, other;
        SharedRecord record;
        HeldHandOver handOver { record };
    };

    /** Where a record differs from the one expected: empty when it does not. */
    juce::String differenceFrom (const ProgramRecord& expected, const ProgramRecord& seen)
    {
        juce::String first;
        int count = 0;

        for (size_t i = 0; i < seen.values.size(); ++i)
            if (seen.values[i] != expected.values[i] && count++ == 0)
                first << "value " << (int) i << " is " << seen.values[i] << ", not " << expected.values[i];

        return count > 1 ? first + " (and " + juce::String (count - 1) + " more)" : first;
    }

    /** A write that never waits: a value, or program n of one of the edit's two banks. */
    struct NeverWaitWrite
    {
        enum Kind { value, program } kind;
        int index, number;   // a value's index and value; a program's bank and number

        void applyTo (ProgramRecord& serial, const HeldEdit& edit) const
        {
            if (kind == value)
                serial.values[(size_t) index] = (juce::int16) number;
            else
                serial = edit.bank (index).getRecord (number);
        }

        juce::String describe() const
        {
            return kind == value ? "value " + juce::String (index) + " = " + juce::String (number)
                                 : "program " + juce::String (number) + " of bank " + juce::String (index);
        }
    };
}

// A write that never waits looks at what waits, finds nothing and then takes the edit. Whatever
// waits by the time it holds the edit must land before it: the write looks again and goes behind
// it, and its own landing takes both. Taking the edit as it found it, the write would land first
// and what waited would land over it, as a program the host changed to would over the knob
// turned just after. What waits here was handed over by another thread while a third held the
// edit, having already looked: a landing that puts back a program it could not read (its bank
// being written at that moment) leaves the edit in the same state, but cannot be lined up.
TEST (EditWritesWithoutWaiting, AWriteThatFindsTheEditFreeGoesBehindWhatWasHandedOverBeforeItTookIt)
{
    constexpr int index = 20;
    using W = NeverWaitWrite;

    const std::pair<W, W> orders[] = {
        { { W::program, HeldEdit::otherBank, 5 }, { W::value, index, 7 } },
        { { W::value, index, 9 },                 { W::value, index, 7 } },
        { { W::program, HeldEdit::otherBank, 5 }, { W::program, HeldEdit::ownBank, 6 } },
    };

    for (const auto& order : orders)
    {
        const auto& before = order.first;
        const auto& write = order.second;
        SCOPED_TRACE ("handed over: " + before.describe() + "; then made: " + write.describe());

        HeldEdit edit;
        Moments moments;
        enum { holderHasLooked = 1, handedOver, holderLetGo, writeEnded };

        // The third thread: a writer of the edit (the editor, say) that looks at what waits just
        // before it publishes, finds nothing, and is held there while the other write comes; once
        // it has let go, it is held again before it looks at what came meanwhile.
        edit.handOver.afterLook = [&] (int look, bool)
        {
            if (look == 1)
            {
                moments.tell (holderHasLooked);
                moments.waitFor (handedOver);
            }
            else
            {
                moments.tell (holderLetGo);
                moments.waitFor (writeEnded);
            }
        };

        std::thread holder;
        auto foundFree = false, waitingWhenTaking = false;

        auto stopBeforeTaking = [&] (const W& w, const std::function<void()>& beforeTaking)
        {
            if (w.kind == W::value)
                edit.handOver.setValue (w.index, (juce::int16) w.number, beforeTaking);
            else
                edit.handOver.loadProgram (w.index, w.number, beforeTaking);
        };

        // The write under test, on this thread: stopped between its first look and taking the edit.
        stopBeforeTaking (write, [&]
        {
            foundFree = true;

            holder = std::thread ([&]
            {
                HeldHandOver::onHeldWriter = true;
                edit.record.modify ([] (ProgramRecord&) noexcept {});
                moments.tell (holderLetGo);
            });

            ASSERT_TRUE (moments.waitFor (holderHasLooked));

            // Another thread's write that never waits (a host call, a program change from the
            // synthesizer's input) finds the edit held and is handed over.
            std::thread other ([&]
            {
                if (before.kind == W::value)
                    edit.handOver.setValue (before.index, (juce::int16) before.number);
                else
                    edit.handOver.loadProgram (before.index, before.number);
            });

            other.join();

            moments.tell (handedOver);
            ASSERT_TRUE (moments.waitFor (holderLetGo));
            waitingWhenTaking = edit.handOver.isPending();
        });

        moments.tell (writeEnded);

        if (holder.joinable())
            holder.join();

        ASSERT_TRUE (foundFree) << "the write did not find the edit free";
        ASSERT_TRUE (waitingWhenTaking) << "nothing waited when the write took the edit";

        auto serial = edit.start;
        before.applyTo (serial, edit);
        write.applyTo (serial, edit);

        EXPECT_TRUE (edit.handOver.isSettled());
        EXPECT_EQ (differenceFrom (serial, edit.record.load()), juce::String());
    }
}

// A writer that may wait (the editor, a dump arriving) goes on landing what is handed over to it
// until nothing is left after its own write: the edit holds every write handed over before the
// writer returns, with no block start to land it. When the host has stopped calling blocks none
// comes, and the editor and a saved project would lack the host's last values.
//
// Each write is handed over as late as it can be: the first once the writer, holding the edit,
// has looked at what waits and found nothing; each next one once the writer, holding the edit
// again, has landed the one before. Up to sixteen such landings follow the writer's own write.
TEST (EditWritesWithoutWaiting, AWriterThatMayWaitLandsWhatIsHandedOverUntilNothingIsLeftBeforeItReturns)
{
    struct Writer
    {
        const char* what;
        std::function<void (SharedRecord&)> write;
        std::function<void (ProgramRecord&)> serial;
    };

    const auto stored = patterned (3);

    const Writer writers[] = {
        { "modify",      [] (SharedRecord& r) { r.modify ([] (ProgramRecord& x) noexcept { x.values[199] = 555; }); },
                         [] (ProgramRecord& x) { x.values[199] = 555; } },
        { "store",       [&] (SharedRecord& r) { r.store (stored); },
                         [&] (ProgramRecord& x) { x = stored; } },
        { "setValue",    [] (SharedRecord& r) { r.setValue (199, 555); },
                         [] (ProgramRecord& x) { x.values[199] = 555; } },
        { "setLowByte",  [] (SharedRecord& r) { r.setLowByte (150, 0x42); },
                         [] (ProgramRecord& x) { x.values[150] = (juce::int16) (((juce::uint16) x.values[150] & 0xff00u) | 0x42u); } },
    };

    // The k-th write handed over: a program now and then, values between them, one place twice.
    auto handedOverWrite = [] (int k)
    {
        using W = NeverWaitWrite;

        if (k % 4 == 2)
            return W { W::program, k % 8 == 2 ? HeldEdit::otherBank : HeldEdit::ownBank, k };

        return W { W::value, k % 5 == 0 ? 20 : 30 + k, 1000 + k };
    };

    for (const auto& writer : writers)
    {
        for (const auto numWrites : { 1, 3, 16 })
        {
            SCOPED_TRACE (juce::String (writer.what) + ", " + juce::String (numWrites) + " writes handed over");

            HeldEdit edit;
            std::mutex mutex;
            std::condition_variable changed;
            int asked = 0, made = 0;
            auto writerEnded = false;

            // On the writer's thread, holding the edit: asks for write k and waits until it was made.
            auto handOverWrite = [&] (int k)
            {
                std::unique_lock<std::mutex> lock (mutex);
                asked = k;
                changed.notify_all();
                changed.wait_for (lock, std::chrono::seconds (5), [&] { return made >= k; });
            };

            edit.handOver.afterLook = [&] (int look, bool waiting)
            {
                if (look == 1 && ! waiting)
                    handOverWrite (1);
            };

            edit.handOver.afterLanding = [&] (int landing)
            {
                if (landing < numWrites)
                    handOverWrite (landing + 1);
            };

            std::thread writerThread ([&]
            {
                HeldHandOver::onHeldWriter = true;
                writer.write (edit.record);

                const std::lock_guard<std::mutex> lock (mutex);
                writerEnded = true;
                changed.notify_all();
            });

            // This thread stands in for the audio thread: each write finds the edit held, is
            // handed over and returns.
            auto serial = edit.start;
            writer.serial (serial);

            for (int k = 1; k <= numWrites; ++k)
            {
                {
                    std::unique_lock<std::mutex> lock (mutex);
                    changed.wait_for (lock, std::chrono::seconds (5), [&] { return asked >= k || writerEnded; });

                    if (asked < k)
                        break;
                }

                const auto w = handedOverWrite (k);

                if (w.kind == NeverWaitWrite::value)
                    edit.handOver.setValue (w.index, (juce::int16) w.number);
                else
                    edit.handOver.loadProgram (w.index, w.number);

                w.applyTo (serial, edit);

                const std::lock_guard<std::mutex> lock (mutex);
                made = k;
                changed.notify_all();
            }

            writerThread.join();

            // No block start: what the writer's return left is what the editor and a save see.
            EXPECT_EQ (made, numWrites) << "the writer returned after " << made << " writes were handed over";
            EXPECT_TRUE (edit.handOver.isSettled()) << "writes still wait for a block start";
            EXPECT_EQ (differenceFrom (serial, edit.record.load()), juce::String());
        }
    }
}
