#include "BankBlock.h"

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;
}

BankBlock::BankBlock() noexcept
{
    for (auto& v : values)
        v.store (0, relaxed);
}

juce::int16 BankBlock::getValue (int n, int index) const noexcept
{
    if (! isValidProgram (n) || ! isValidIndex (index))
        return 0;

    return values[(size_t) n * ProgramRecord::numValues + (size_t) index].load (relaxed);
}

void BankBlock::setValue (int n, int index, juce::int16 value) noexcept
{
    if (isValidProgram (n) && isValidIndex (index))
        values[(size_t) n * ProgramRecord::numValues + (size_t) index].store (value, relaxed);
}

void BankBlock::setLowByte (int n, int index, juce::uint8 lowByte) noexcept
{
    if (! isValidProgram (n) || ! isValidIndex (index))
        return;

    auto& v = values[(size_t) n * ProgramRecord::numValues + (size_t) index];
    const auto high = (juce::uint16) ((juce::uint16) v.load (relaxed) & 0xff00u);
    v.store ((juce::int16) (juce::uint16) (high | lowByte), relaxed);
}

ProgramRecord BankBlock::getRecord (int n) const noexcept
{
    ProgramRecord record;

    if (isValidProgram (n))
    {
        const auto* first = values.data() + (size_t) n * ProgramRecord::numValues;

        for (size_t i = 0; i < (size_t) ProgramRecord::numValues; ++i)
            record.values[i] = first[i].load (relaxed);
    }

    return record;
}

void BankBlock::setRecord (int n, const ProgramRecord& record) noexcept
{
    if (! isValidProgram (n))
        return;

    auto* first = values.data() + (size_t) n * ProgramRecord::numValues;

    for (size_t i = 0; i < (size_t) ProgramRecord::numValues; ++i)
        first[i].store (record.values[i], relaxed);
}

void BankBlock::copyRecordBytesTo (int n, void* dest) const noexcept
{
    getRecord (n).toBytes (dest);
}

void BankBlock::setRecordBytes (int n, const void* source) noexcept
{
    if (isValidProgram (n))
        setRecord (n, ProgramRecord::fromBytes (source));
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
