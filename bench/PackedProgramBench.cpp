#include <benchmark/benchmark.h>
#include "AutoBank.h"
#include "PackedProgram.h"
#include <random>

namespace
{
    std::vector<juce::Array<juce::int16>> makeBankValues()
    {
        std::mt19937 random (1);
        std::vector<juce::Array<juce::int16>> bank;

        for (int n = 0; n < 128; ++n)
        {
            juce::Array<juce::int16> values;
            for (int i = 0; i < ProgramRecord::numValues; ++i)
                values.add ((juce::int16) (random() & 0x7f));
            bank.push_back (values);
        }

        return bank;
    }
}

// 128 programs through packProgram, as a bank transmit or a bank-dump save does.
static void PackBank (benchmark::State& state)
{
    const auto bank = makeBankValues();

    for (auto _ : state)
        for (const auto& values : bank)
            benchmark::DoNotOptimize (packProgram (values));

    state.SetItemsProcessed (state.iterations() * 128);
}
BENCHMARK (PackBank);

// 128 programs through unpackProgram, as a bank receive or a factory bank load does.
static void UnpackBank (benchmark::State& state)
{
    std::vector<juce::Array<juce::uint8>> packed;

    for (const auto& values : makeBankValues())
    {
        const auto block = packProgram (values);
        packed.emplace_back (static_cast<const juce::uint8*> (block.getData()), 144);
    }

    juce::Array<juce::int16> values;

    for (auto _ : state)
        for (const auto& bytes : packed)
        {
            unpackProgram (bytes, values);
            benchmark::DoNotOptimize (values.getRawDataPointer());
        }

    state.SetItemsProcessed (state.iterations() * 128);
}
BENCHMARK (UnpackBank);

// A whole bank dump built from a bank and stored back into one.
static void BankDumpRoundTrip (benchmark::State& state)
{
    AutoBank bank (0);
    const auto values = makeBankValues();

    for (int n = 0; n < 128; ++n)
        bank.setProgramValues (n, values[(size_t) n]);

    for (auto _ : state)
    {
        const auto dump = bank.getBankDump();
        bank.loadBankDump (dump);
    }

    state.SetItemsProcessed (state.iterations() * 128);
}
BENCHMARK (BankDumpRoundTrip);
