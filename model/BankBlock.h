#pragma once

#include "ProgramRecord.h"
#include <atomic>

/** The 128 program records of one bank, held as fixed storage that is written in place.

    Banks are read and written from the message thread, the MIDI input thread and the host's threads at
    once. Every value is a lock-free 16-bit atomic, so a reader never sees a torn value, and the storage
    never moves, so no thread can be left reading freed memory. A record that is being replaced may be
    seen half old and half new; callers that need a whole record at once order their access themselves.

    Program numbers outside 0..127 are ignored by the writers and read as an all-zero record.
*/
class BankBlock
{
public:
    static constexpr int numPrograms = 128;
    static constexpr int numBytes = numPrograms * ProgramRecord::numBytes;

    /** All values start at 0. */
    BankBlock() noexcept;

    static bool isValidProgram (int n) noexcept  { return n >= 0 && n < numPrograms; }

    /** Value i of record n, or 0 when n or i is out of range. */
    juce::int16 getValue (int n, int index) const noexcept;

    /** Sets value i of record n; ignored when n or i is out of range. */
    void setValue (int n, int index, juce::int16 value) noexcept;

    /** Replaces the low byte of value i of record n, keeping its high byte. */
    void setLowByte (int n, int index, juce::uint8 lowByte) noexcept;

    ProgramRecord getRecord (int n) const noexcept;
    void setRecord (int n, const ProgramRecord& record) noexcept;

    /** Copies record n as 400 little-endian bytes into dest (zeros when n is out of range). */
    void copyRecordBytesTo (int n, void* dest) const noexcept;

    /** Writes 400 little-endian bytes into record n. */
    void setRecordBytes (int n, const void* source) noexcept;

    /** Copies the whole bank as 51200 little-endian bytes into dest. */
    void copyBytesTo (void* dest) const noexcept;

    /** Writes 51200 little-endian bytes over the whole bank. */
    void setBytes (const void* source) noexcept;

private:
    static constexpr size_t numValues = (size_t) numPrograms * (size_t) ProgramRecord::numValues;

    static bool isValidIndex (int index) noexcept  { return index >= 0 && index < ProgramRecord::numValues; }

    std::array<std::atomic<juce::int16>, numValues> values;

    static_assert (std::atomic<juce::int16>::is_always_lock_free, "16-bit values must be lock-free");

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankBlock)
};
