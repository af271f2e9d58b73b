#pragma once

#include "SharedRecord.h"

/** The 128 program records of one bank, held as fixed storage that is written in place.

    Banks are read and written from the message thread, the MIDI input thread and the host's threads at
    once. Each record is a SharedRecord: a whole record is read and written as one unit, so no thread
    sees a program half replaced, and the storage never moves, so no thread can be left reading freed
    memory. Operations on the whole bank are one unit per record.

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

    /** Replaces the low byte of value i of record n, keeping its high byte, as one write. */
    void setLowByte (int n, int index, juce::uint8 lowByte) noexcept;

    /** Lets change alter a copy of record n and writes it back, as one write (see SharedRecord::modify);
        ignored when n is out of range.
    */
    template <typename Change>
    void modifyRecord (int n, Change&& change) noexcept
    {
        if (isValidProgram (n))
            records[(size_t) n].modify (std::forward<Change> (change));
    }

    ProgramRecord getRecord (int n) const noexcept;

    /** Record n, giving up (false) after a few copies that writes spoiled; never waits. */
    bool tryGetRecord (int n, ProgramRecord& record, int attempts) const noexcept;
    void setRecord (int n, const ProgramRecord& record) noexcept;

    /** Copies record n as 400 little-endian bytes into dest (zeros when n is out of range). */
    void copyRecordBytesTo (int n, void* dest) const noexcept;

    /** Writes 400 little-endian bytes into record n. */
    void setRecordBytes (int n, const void* source) noexcept;

    /** Changes whenever a record is written (the sum of the records' write counts): a cheap way to
        see whether anything may have changed, without copying the bank.
    */
    juce::uint32 getWriteCount() const noexcept;

    /** Changes whenever record n is written (it wraps); 0 when n is out of range. */
    juce::uint32 getRecordWriteCount (int n) const noexcept;

    /** Copies the whole bank as 51200 little-endian bytes into dest. */
    void copyBytesTo (void* dest) const noexcept;

    /** Writes 51200 little-endian bytes over the whole bank. */
    void setBytes (const void* source) noexcept;

private:
    static bool isValidIndex (int index) noexcept  { return index >= 0 && index < ProgramRecord::numValues; }

    std::array<SharedRecord, numPrograms> records;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankBlock)
};
