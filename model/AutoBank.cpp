#include "AutoBank.h"
#include "PackedProgram.h"
#include "PanelDump.h"
#include "ProgramDump.h"

namespace
{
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
    editValues.setHandOver (&editHandOver);
    editHandOver.addSource (*block);
}

AutoBank::~AutoBank() = default;

juce::String AutoBank::getBankName() const
{
    return "Program Bank " + juce::String::charToString ((juce::juce_wchar) ('A' + bankIndex));
}

//==============================================================================
ProgramRecord AutoBank::getEditRecord() const noexcept
{
    return editValues.load();
}

void AutoBank::setEditRecord (const ProgramRecord& record) noexcept
{
    editValues.store (record);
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

    return editValues.getValue (index);
}

void AutoBank::setEditValue (int index, juce::int16 value) noexcept
{
    if (index >= 0 && index < ProgramRecord::numValues)
        editHandOver.setValue (index, value);
}

void AutoBank::setEditName (const juce::String& name)
{
    const auto codes = ProgramRecord::normaliseName (name);

    editValues.modify ([&codes] (ProgramRecord& record)
    {
        std::copy (codes.begin(), codes.end(), record.values.begin() + ProgramRecord::nameIndex);
    });
}

juce::String AutoBank::getEditName() const
{
    const auto record = getEditRecord();
    std::array<juce::juce_wchar, ProgramRecord::nameLength> codes;

    for (int j = 0; j < ProgramRecord::nameLength; ++j)
        codes[(size_t) j] = (juce::juce_wchar) (juce::uint16) record.values[(size_t) (ProgramRecord::nameIndex + j)];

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
    loadEditFrom (*this, n);
}

bool AutoBank::addEditSource (const AutoBank& source) noexcept
{
    return editHandOver.addSource (*source.block) >= 0;
}

void AutoBank::loadEditFrom (const AutoBank& source, int n) noexcept
{
    if (! BankBlock::isValidProgram (n))
        return;

    if (const auto id = editHandOver.findSource (*source.block); id >= 0)
        editHandOver.loadProgram (id, n);
    else
        setEditRecord (source.block->getRecord (n));
}

void AutoBank::storeEditToProgram (int n) noexcept
{
    block->setRecord (n, getEditRecord());
}

bool AutoBank::tryGetProgramRecord (int n, ProgramRecord& record, int attempts) const noexcept
{
    return block->tryGetRecord (n, record, attempts);
}

ProgramRecord AutoBank::getProgramRecord (int n) const noexcept
{
    return block->getRecord (n);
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

    // One write for the whole name: a dump or another rename of the record lands before or after it.
    block->modifyRecord (n, [&codes] (ProgramRecord& record)
    {
        for (size_t j = 0; j < codes.size(); ++j)
        {
            auto& v = record.values[(size_t) ProgramRecord::nameIndex + j];
            v = (juce::int16) (juce::uint16) (((juce::uint16) v & 0xff00u) | ((juce::uint16) codes[j] & 0xffu));
        }
    });
}

juce::String AutoBank::getProgramName (int n) const
{
    const auto record = block->getRecord (n);
    std::array<juce::juce_wchar, ProgramRecord::nameLength> codes;

    for (int j = 0; j < ProgramRecord::nameLength; ++j)
        codes[(size_t) j] = (juce::juce_wchar) ((juce::uint16) record.values[(size_t) (ProgramRecord::nameIndex + j)] & 0xffu);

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

//==============================================================================
juce::MemoryBlock AutoBank::getPackedProgram (int n) const
{
    juce::MemoryBlock packed ((size_t) PackedProgram::packedBlockSize, true);
    const auto record = block->getRecord (n);
    PackedProgram::pack (record.values.data(), ProgramRecord::numValues, static_cast<juce::uint8*> (packed.getData()));
    return packed;
}

juce::MemoryBlock AutoBank::buildPanelDump (int n) const
{
    return PanelDump::build (block->getRecord (n), 0);
}

AutoBank::ByteArray AutoBank::getProgramDump (int n) const
{
    const auto frame = buildPanelDump (n);
    return ByteArray (static_cast<const juce::uint8*> (frame.getData()), (int) frame.getSize());
}

juce::MemoryBlock AutoBank::buildEditPanelDump (int device) const
{
    return PanelDump::build (getEditRecord(), device);
}

AutoBank::ByteArray AutoBank::getEditPanelDump (int device) const
{
    const auto frame = buildEditPanelDump (device);
    return ByteArray (static_cast<const juce::uint8*> (frame.getData()), (int) frame.getSize());
}

juce::MemoryBlock AutoBank::buildProgramDump (int n, int target, int device) const
{
    return ProgramDump::build (block->getRecord (n), target, device);
}

juce::MemoryBlock AutoBank::getBankDump() const
{
    juce::MemoryBlock dump ((size_t) PanelDump::bankDumpSize, true);
    auto* bytes = static_cast<juce::uint8*> (dump.getData());

    for (int n = 0; n < numPrograms; ++n)
        PanelDump::write (block->getRecord (n), 0, bytes + (size_t) n * PanelDump::size);

    return dump;
}

void AutoBank::storePackedProgram (int n, const ByteArray& packed) noexcept
{
    if (BankBlock::isValidProgram (n))
        block->setRecord (n, PackedProgram::unpack (packed.begin(), (size_t) packed.size()));
}

void AutoBank::storeFrame (int n, const void* frame, size_t size) noexcept
{
    // Only the length is checked: a frame's head and tail differ between the two stored shapes.
    if (size != (size_t) PanelDump::size || ! BankBlock::isValidProgram (n))
        return;

    const auto* body = static_cast<const juce::uint8*> (frame) + PanelDump::packedOffset;
    block->setRecord (n, PackedProgram::unpack (body, (size_t) PanelDump::storedBodySize));
}

void AutoBank::storeProgramDump (int n, const ByteArray& frame) noexcept
{
    storeFrame (n, frame.begin(), (size_t) frame.size());
}

void AutoBank::storeProgramDumpBlock (int n, const juce::MemoryBlock& frame) noexcept
{
    storeFrame (n, frame.getData(), frame.getSize());
}

void AutoBank::loadEditFromDump (const ByteArray& frame) noexcept
{
    if (frame.size() != PanelDump::size)
        return;

    const auto record = PackedProgram::unpack (frame.begin() + PanelDump::packedOffset, (size_t) PanelDump::storedBodySize);

    // Only where the packed form has a value: the system's own values stay. One write, so that no
    // reader sees the old sound's values beside the new one's.
    editValues.modify ([&record] (ProgramRecord& edit)
    {
        for (int i = 0; i < ProgramRecord::numValues; ++i)
            if (PackedProgram::isCarried (i))
                edit.values[(size_t) i] = record.values[(size_t) i];
    });
}

void AutoBank::loadBankDump (const juce::MemoryBlock& data) noexcept
{
    if (data.getSize() != (size_t) PanelDump::bankDumpSize)
        return;

    const auto* bytes = static_cast<const juce::uint8*> (data.getData());

    for (int n = 0; n < numPrograms; ++n)
        storeFrame (n, bytes + (size_t) n * PanelDump::size, (size_t) PanelDump::size);
}
