#pragma once

#include "ProgramRecord.h"
#include <atomic>

/** One program record that several threads read and write in place, a whole program at a time.

    A dump arriving on the MIDI input thread, a host program change on the audio thread and a paste
    on the message thread all replace whole records; a reader must see either the old program or the
    new one, never a mix, or a project or bank file could be saved half written.

    A sequence count guards the values. A writer claims the record by moving the count from even to
    odd with one compare-and-swap (so writers take turns), writes, and moves it on to even again. A
    reader copies the values and keeps the copy only when the count was the same even number before
    and after; otherwise it copies again. Nobody waits longer than one other thread takes to copy 200
    values, no memory is allocated, and the values stay atomics, so no access is ever a data race.

    Indexes are not checked here: the callers check them.
*/
class SharedRecord
{
public:
    /** Every value starts at 0. */
    SharedRecord() noexcept;

    /** The whole record, as it was between two writes. */
    ProgramRecord load() const noexcept;

    /** Replaces the whole record as one write. */
    void store (const ProgramRecord&) noexcept;

    /** One value; a single value is never torn, so this does not wait. */
    juce::int16 getValue (int index) const noexcept
    {
        return values[(size_t) index].load (std::memory_order_relaxed);
    }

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
        const auto odd = beginWrite();
        ProgramRecord record;

        for (size_t i = 0; i < values.size(); ++i)
            record.values[i] = values[i].load (std::memory_order_relaxed);

        change (record);
        writeValues (record);
        endWrite (odd);
    }

    /** How many writes have ended so far (it wraps): a different count means the record was written. */
    juce::uint32 getWriteCount() const noexcept
    {
        return sequence.load (std::memory_order_acquire) >> 1;
    }

private:
    /** Waits for the record to be free and claims it; returns the odd count it set. */
    juce::uint32 beginWrite() noexcept;
    void endWrite (juce::uint32 odd) noexcept;
    void writeValues (const ProgramRecord&) noexcept;

    std::atomic<juce::uint32> sequence { 0 };
    std::array<std::atomic<juce::int16>, ProgramRecord::numValues> values;

    static_assert (std::atomic<juce::int16>::is_always_lock_free, "16-bit values must be lock-free");
    static_assert (std::atomic<juce::uint32>::is_always_lock_free, "the sequence count must be lock-free");

    JUCE_DECLARE_NON_COPYABLE (SharedRecord)
};
