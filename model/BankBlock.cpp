/*
 * Each accessor checks the program number, and for single values the index, then passes the work
 * to that program's SharedRecord. Out-of-range reads give 0 or an empty record, and out-of-range
 * writes do nothing. The whole-bank byte copies and the write-count sum walk the records one by
 * one. Each record is therefore copied as one unit, but the bank as a whole is not taken at one
 * moment.
 */
#include "BankBlock.h"

BankBlock::BankBlock() noexcept = default;

juce::int16 BankBlock::getValue (int n, int index) const noexcept
{
    if (! isValidProgram (n) || ! isValidIndex (index))
        return 0;

    return records[(size_t) n].getValue (index);
}

void BankBlock::setValue (int n, int index, juce::int16 value) noexcept
{
    if (isValidProgram (n) && isValidIndex (index))
        records[(size_t) n].setValue (index, value);
}

void BankBlock::setLowByte (int n, int index, juce::uint8 lowByte) noexcept
{
    if (isValidProgram (n) && isValidIndex (index))
        records[(size_t) n].setLowByte (index, lowByte);
}

ProgramRecord BankBlock::getRecord (int n) const noexcept
{
    if (! isValidProgram (n))
        return {};

    return records[(size_t) n].load();
}

bool BankBlock::tryGetRecord (int n, ProgramRecord& record, int attempts) const noexcept
{
    if (! isValidProgram (n))
    {
        record = {};
        // An out-of-range number counts as a successful read of an empty record, so a caller that
        // retries on false never loops on a bad number.
        return true;
    }

    return records[(size_t) n].tryLoad (record, attempts);
}

void BankBlock::setRecord (int n, const ProgramRecord& record) noexcept
{
    if (isValidProgram (n))
        records[(size_t) n].store (record);
}

void BankBlock::copyRecordBytesTo (int n, void* dest) const noexcept
{
    // No range check is needed here: getRecord already gives an empty record for a bad n, so dest
    // receives zeros.
    getRecord (n).toBytes (dest);
}

void BankBlock::setRecordBytes (int n, const void* source) noexcept
{
    if (isValidProgram (n))
        setRecord (n, ProgramRecord::fromBytes (source));
}

juce::uint32 BankBlock::getRecordWriteCount (int n) const noexcept
{
    return isValidProgram (n) ? records[(size_t) n].getWriteCount() : 0;
}

void BankBlock::copyBytesTo (void* dest) const noexcept
{
    auto* bytes = static_cast<juce::uint8*> (dest);

    for (int n = 0; n < numPrograms; ++n)
        copyRecordBytesTo (n, bytes + (size_t) n * ProgramRecord::numBytes);
}

void BankBlock::setBytes (const void* source) noexcept
{
    const auto* bytes = static_cast<const juce::uint8*> (source);

    for (int n = 0; n < numPrograms; ++n)
        setRecordBytes (n, bytes + (size_t) n * ProgramRecord::numBytes);
}

juce::uint32 BankBlock::getWriteCount() const noexcept
{
    juce::uint32 count = 0;

    for (auto& record : records)
        count += record.getWriteCount();

    return count;
}
