// Feeds arbitrary bytes to the reader of the user's whole bank files (128 panel dumps). These
// inputs are large, so they have a target of their own and leave the damaged-files target fast.
#include "../support/FileReaderProbe.h"
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (! FileReaderProbe::runBankFile (data, size))
        std::abort();

    return 0;
}
