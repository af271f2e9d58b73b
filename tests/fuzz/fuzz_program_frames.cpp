// Feeds arbitrary bytes to every operation that takes frames, packed programs or bank images from
// outside: none may read or write outside its storage, and a program unpacked from any bytes must
// survive a second pack and unpack unchanged (but for value 73, which always goes out as 15).
#include "AutoBank.h"
#include "PackedProgram.h"
#include <cstdint>
#include <cstdlib>

namespace
{
    void checkRepackIsStable (const juce::uint8* data, size_t size)
    {
        auto once = PackedProgram::unpack (data, size);
        juce::uint8 packed[PackedProgram::numBytes];
        PackedProgram::pack (once.values.data(), ProgramRecord::numValues, packed);

        for (auto b : packed)
            if (b & 0x80)
                std::abort();

        auto twice = PackedProgram::unpack (packed, sizeof (packed));
        once.values[73] = twice.values[73] = 0;

        if (once != twice)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;

    static AutoBank bank (0);

    const auto operation = data[0] % 11;
    const int n = (int) (std::int8_t) data[1] * 2;   // reaches -256..254: well outside 0..127 both ways
    const auto* body = data + 2;
    const auto bodySize = size - 2;

    const AutoBank::ByteArray bytes (body, (int) bodySize);
    const juce::MemoryBlock block (body, bodySize);

    switch (operation)
    {
        case 0:  bank.storeProgramDump (n, bytes); break;
        case 1:  bank.storeProgramDumpBlock (n, block); break;
        case 2:  bank.loadEditFromDump (bytes); break;
        case 3:  bank.loadBankDump (block); break;
        case 4:  bank.storePackedProgram (n, bytes); break;
        case 5:  bank.setProgramData (n, block); break;
        case 6:  bank.setBankData (block); break;
        case 7:  bank.loadFromBankDataFile (n, block); break;
        case 8:  bank.setProgramName (n, juce::String::fromUTF8 ((const char*) body, (int) bodySize)); break;
        case 9:
        {
            juce::Array<juce::int16> values;
            for (size_t i = 0; i + 1 < bodySize; i += 2)
                values.add ((juce::int16) (juce::uint16) (body[i] | (body[i + 1] << 8)));

            bank.setEditValues (values);
            bank.storeEditToProgram (n);
            break;
        }
        default:
        {
            juce::Array<juce::int16> values;
            values.insertMultiple (0, 5, (int) (bodySize % 260));
            unpackProgram (bytes, values);

            if (values.size() != ProgramRecord::numValues)
                std::abort();

            break;
        }
    }

    checkRepackIsStable (body, bodySize);

    // Whatever was stored must read back and frame cleanly.
    (void) bank.getProgramName (n);
    (void) bank.getEditName();
    (void) bank.buildProgramDump (n, n, n);

    return 0;
}
