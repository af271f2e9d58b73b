#include "AutoBank.h"

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;

    juce::String textFromCodes (const juce::juce_wchar* codes, int numCodes)
    {
        std::array<juce::juce_wchar, ProgramRecord::nameLength + 1> text {};
        size_t length = 0;

        for (int j = 0; j < numCodes; ++j)
            if (codes[j] != 0)
                text[length++] = codes[j];

        return juce::String (juce::CharPointer_UTF32 (text.data()));
    }
}

AutoBank::AutoBank (int index)
    : bankIndex (index),
      block (std::make_unique<BankBlock>())
{
    for (auto& v : editValues)
        v.store (0, relaxed);
}

AutoBank::~AutoBank() = default;

juce::String AutoBank::getBankName() const
{
    return "Program Bank " + juce::String::charToString ((juce::juce_wchar) ('A' + bankIndex));
}

//==============================================================================
ProgramRecord AutoBank::getEditRecord() const noexcept
{
    ProgramRecord record;

    for (size_t i = 0; i < editValues.size(); ++i)
        record.values[i] = editValues[i].load (relaxed);

    return record;
}

void AutoBank::setEditRecord (const ProgramRecord& record) noexcept
{
    for (size_t i = 0; i < editValues.size(); ++i)
        editValues[i].store (record.values[i], relaxed);
}

AutoBank::ValueArray AutoBank::getEditValues() const
{
    return getEditRecord().toArray();
}

void AutoBank::setEditValues (const ValueArray& values) noexcept
{
    setEditRecord (ProgramRecord::fromArray (values));
}

juce::int16 AutoBank::getEditValue (int index) const noexcept
{
    if (index < 0 || index >= ProgramRecord::numValues)
        return 0;

    return editValues[(size_t) index].load (relaxed);
}

void AutoBank::setEditValue (int index, juce::int16 value) noexcept
{
    if (index >= 0 && index < ProgramRecord::numValues)
        editValues[(size_t) index].store (value, relaxed);
}

void AutoBank::setEditName (const juce::String& name)
{
    const auto codes = ProgramRecord::normaliseName (name);

    for (int j = 0; j < ProgramRecord::nameLength; ++j)
        setEditValue (ProgramRecord::nameIndex + j, codes[(size_t) j]);
}

juce::String AutoBank::getEditName() const
{
    std::array<juce::juce_wchar, ProgramRecord::nameLength> codes;

    for (int j = 0; j < ProgramRecord::nameLength; ++j)
        codes[(size_t) j] = (juce::juce_wchar) (juce::uint16) getEditValue (ProgramRecord::nameIndex + j);

    return textFromCodes (codes.data(), ProgramRecord::nameLength);
}

void AutoBank::setEditCategory (int category) noexcept
{
    setEditValue (ProgramRecord::categoryIndex, (juce::int16) category);
}

int AutoBank::getEditCategory() const noexcept
{
    return getEditValue (ProgramRecord::categoryIndex);
}

int AutoBank::getEditTouchXController() const noexcept     { return getEditValue (ProgramRecord::touchXControllerIndex); }
int AutoBank::getEditTouchYController() const noexcept     { return getEditValue (ProgramRecord::touchYControllerIndex); }
int AutoBank::getEditTouchAController() const noexcept     { return getEditValue (ProgramRecord::touchAControllerIndex); }
int AutoBank::getEditTouchGateController() const noexcept  { return getEditValue (ProgramRecord::touchGateControllerIndex); }

//==============================================================================
AutoBank::ValueArray AutoBank::getProgramValues (int n) const
{
    return block->getRecord (n).toArray();
}

void AutoBank::setProgramValues (int n, const ValueArray& values) noexcept
{
    if (values.size() == ProgramRecord::numValues)
        block->setRecord (n, ProgramRecord::fromArray (values));
}

void AutoBank::loadProgramToEdit (int n) noexcept
{
    if (BankBlock::isValidProgram (n))
        setEditRecord (block->getRecord (n));
}

void AutoBank::storeEditToProgram (int n) noexcept
{
    block->setRecord (n, getEditRecord());
}

juce::MemoryBlock AutoBank::getProgramData (int n) const
{
    juce::MemoryBlock data ((size_t) ProgramRecord::numBytes);
    block->copyRecordBytesTo (n, data.getData());
    return data;
}

void AutoBank::setProgramData (int n, const juce::MemoryBlock& data) noexcept
{
    if (data.getSize() >= (size_t) ProgramRecord::numBytes)
        block->setRecordBytes (n, data.getData());
}

void AutoBank::setProgramName (int n, const juce::String& name)
{
    if (! BankBlock::isValidProgram (n))
        return;

    const auto codes = ProgramRecord::normaliseName (name);

    for (int j = 0; j < ProgramRecord::nameLength; ++j)
        block->setLowByte (n, ProgramRecord::nameIndex + j, (juce::uint8) codes[(size_t) j]);
}

juce::String AutoBank::getProgramName (int n) const
{
    std::array<juce::juce_wchar, ProgramRecord::nameLength> codes;

    for (int j = 0; j < ProgramRecord::nameLength; ++j)
        codes[(size_t) j] = (juce::juce_wchar) ((juce::uint16) block->getValue (n, ProgramRecord::nameIndex + j) & 0xffu);

    return textFromCodes (codes.data(), ProgramRecord::nameLength);
}

void AutoBank::setProgramCategory (int n, int category) noexcept
{
    block->setLowByte (n, ProgramRecord::categoryIndex, (juce::uint8) category);
}

int AutoBank::getProgramCategory (int n) const noexcept
{
    return (juce::int8) (juce::uint8) ((juce::uint16) block->getValue (n, ProgramRecord::categoryIndex) & 0xffu);
}

//==============================================================================
juce::MemoryBlock AutoBank::getBankData() const
{
    juce::MemoryBlock data ((size_t) BankBlock::numBytes);
    block->copyBytesTo (data.getData());
    return data;
}

void AutoBank::setBankData (const juce::MemoryBlock& data) noexcept
{
    if (data.getSize() == (size_t) BankBlock::numBytes)
        block->setBytes (data.getData());
}

void AutoBank::loadFromBankDataFile (int bankNumber, const juce::MemoryBlock& fileData) noexcept
{
    if (bankNumber < 0)
        return;

    const auto offset = (juce::uint64) bankDataFileHeadSize + (juce::uint64) BankBlock::numBytes * (juce::uint64) bankNumber;

    if ((juce::uint64) fileData.getSize() < offset + (juce::uint64) BankBlock::numBytes)
        return;

    block->setBytes (static_cast<const juce::uint8*> (fileData.getData()) + offset);
}
