#pragma once

#include "ProgramRecord.h"
#include <atomic>
#include <cstring>

/** One program record that several threads read and write in place, a whole program at a time.

    A dump arriving on the MIDI input thread, a host program change on the audio thread and a paste
    on the message thread all replace whole records; a reader must see either the old program or the
    new one, never a mix, or a project or bank file could be saved half written.

    The values are kept twice. One word holds the number of writes so far and whether a writer holds
    the record. A writer claims the record with one compare-and-swap (so writers take turns), writes
    the whole new program into the copy readers are not using, and then publishes it by moving the
    count on. A reader copies the published values and keeps the copy unless, meanwhile, another
    writer claimed the record after a publish and so may have written the copy being read: a reader
    copies again only when two writes ended during its copy, never because a writer holding the
    record was stopped part-way. No memory is allocated, and the values stay atomics, so no access
    is ever a data race.

    The waiting writers (store, setValue, setLowByte, modify) spin, then yield, until the record is
    free; there is no order among them. The try writers make a bounded number of attempts and never
    wait: they are for the audio thread, which hands over what it could not write (see HandOver).

    Indexes are not checked here: the callers check them.
*/
class SharedRecord
{
public:
    /** Writes that a thread that must not wait could not make, waiting to be applied by the next
        writer that holds the record.
    */
    class HandOver
    {
    public:
        virtual ~HandOver() = default;

        /** Whether anything is waiting. */
        virtual bool isPending() const noexcept = 0;

        /** Applies what is waiting to the program a writer is about to publish; called with the
            record held. mayWait tells whether the writer may wait for a source it reads.
        */
        virtual void land (ProgramRecord& record, bool mayWait) noexcept = 0;

        /** Called by the writer that called land, once the record it landed into is published. */
        virtual void landingPublished() noexcept = 0;
    };

    /** Every value starts at 0. */
    SharedRecord() noexcept;

    /** Lets every writer apply what the hand-over holds; set it before any other thread uses the record. */
    void setHandOver (HandOver* h) noexcept  { handOver = h; }

    /** The whole record, as one write left it. */
    ProgramRecord load() const noexcept;

    /** As load, but gives up (false) after the given number of copies each spoiled by two writes. */
    bool tryLoad (ProgramRecord& record, int attempts) const noexcept;

    /** Replaces the whole record as one write. */
    void store (const ProgramRecord&) noexcept;

    /** One value of the published program, as one write left it. A value is never torn; like load,
        this reads again only when two writes ended while it read.
    */
    juce::int16 getValue (int index) const noexcept;

    /** One value, as one write. */
    void setValue (int index, juce::int16 value) noexcept;

    /** Replaces the low byte of one value and keeps its high byte, as one write. */
    void setLowByte (int index, juce::uint8 lowByte) noexcept;

    /** Reads the record, lets change alter the copy, and writes it back, all as one write: no other
        writer's change made meanwhile is lost, and no reader sees the record in between.
        change must not throw and must not touch this record.
    */
    template <typename Change>
    void modify (Change&& change) noexcept
    {
        write (change, true, true);
    }

    /** As modify, but never waits: false, with nothing changed, when another writer holds the record. */
    template <typename Change>
    bool tryModify (Change&& change) noexcept
    {
        return write (change, true, false);
    }

    /** Applies what the hand-over holds unless another writer holds the record (that writer then
        applies it when it ends). Never waits.
    */
    void tryLandHandOver() noexcept
    {
        landLeftOvers (false);
    }

    /** How many writes have ended so far (it wraps): a different count means the record was written. */
    juce::uint32 getWriteCount() const noexcept
    {
        return versionOf (word.load (std::memory_order_acquire));
    }

private:
    // The word: bit 0 is set while a writer holds the record; the bits above count the writes.
    static constexpr juce::uint32 claimedBit = 1;
    static constexpr int tryClaimAttempts = 4;

    // Four values to a 64-bit atomic: a copy of the record is 50 loads or stores, not 200.
    static constexpr size_t valuesPerWord = 4;
    static constexpr size_t numWords = ProgramRecord::numValues / valuesPerWord;
    using Buffer = std::array<std::atomic<juce::uint64>, numWords>;

    static_assert (ProgramRecord::numValues % valuesPerWord == 0, "whole words only");

    static void copyOut (const Buffer&, ProgramRecord&) noexcept;
    static void copyIn (const ProgramRecord&, Buffer&) noexcept;

    static juce::uint32 versionOf (juce::uint32 w) noexcept  { return w >> 1; }
    static size_t bufferOf (juce::uint32 version) noexcept   { return (size_t) (version & 1u); }

    template <typename Change>
    bool write (Change& change, bool copyFirst, bool mayWait) noexcept
    {
        if (! writeOnce (change, copyFirst, mayWait))
            return false;

        landLeftOvers (mayWait);
        return true;
    }

    template <typename Change>
    bool writeOnce (Change& change, bool copyFirst, bool mayWait) noexcept
    {
        juce::uint32 claimed;

        if (mayWait)
            claimed = claim();
        else if (! tryClaim (claimed))
            return false;

        ProgramRecord record;

        if (copyFirst)
            copyPublished (claimed, record);

        change (record);
        publish (claimed, record, mayWait);
        return true;
    }

    /** What was handed over while this thread held the record, or just after. A thread that may wait
        goes on until it finds nothing pending after its own write, so that nothing handed over
        waits for the audio thread's next block; one that may not makes a few attempts, never waiting.
    */
    void landLeftOvers (bool mayWait) noexcept;

    /** Waits for the record to be free and claims it; returns the word it set. */
    juce::uint32 claim() noexcept;

    /** Claims the record with a bounded number of attempts; false when another writer holds it. */
    bool tryClaim (juce::uint32& claimed) noexcept;

    void copyPublished (juce::uint32 claimed, ProgramRecord& record) const noexcept;

    /** Lands the hand-over, writes the record into the unpublished copy, publishes it and lets go. */
    void publish (juce::uint32 claimed, ProgramRecord& record, bool mayWait) noexcept;

    bool tryCopy (ProgramRecord& record) const noexcept;

    /** After a read of the copy published as version, whether the word read after it shows that no
        writer can have written that copy meanwhile.
    */
    static bool wasStillPublished (juce::uint32 version, juce::uint32 after) noexcept;

    std::atomic<juce::uint32> word { 0 };
    std::array<Buffer, 2> buffers;
    HandOver* handOver = nullptr;

    static_assert (std::atomic<juce::uint64>::is_always_lock_free, "the values must be lock-free");
    static_assert (std::atomic<juce::uint32>::is_always_lock_free, "the word must be lock-free");

    JUCE_DECLARE_NON_COPYABLE (SharedRecord)
};
