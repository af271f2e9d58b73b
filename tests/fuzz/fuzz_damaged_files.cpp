// Feeds arbitrary bytes to every reader of files that may arrive damaged: the settings,
// port-name and bank-data files, and program, bank and System Exclusive files chosen by the user.
// Whole bank files, large inputs that slow every round here, have a target of their own
// (fuzz_bank_files) with their corpus.
#include "../support/FileReaderProbe.h"
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    static const juce::File scratch = juce::File::createTempFile ("korbix-fuzz.dat");
    static auto& fileMan = *new FileMan (nullptr);   // never destroyed: outlives every run

    if (! FileReaderProbe::run (data, size, scratch, fileMan))
        std::abort();

    return 0;
}
