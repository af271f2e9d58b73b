#include <benchmark/benchmark.h>
#include "AutoBank.h"

// The cost of reading and writing whole programs and single values of a bank, with no other
// thread touching it: what every editor repaint, host parameter and dump pays.
namespace
{
    ProgramRecord makeRecord (int seed)
    {
        ProgramRecord record;

        for (int i = 0; i < ProgramRecord::numValues; ++i)
            record.values[(size_t) i] = (juce::int16) ((seed * 31 + i * 7) & 0x7f);

        return record;
    }

    void fillBank (AutoBank& bank)
    {
        for (int n = 0; n < AutoBank::numPrograms; ++n)
        {
            bank.setEditRecord (makeRecord (n));
            bank.storeEditToProgram (n);
        }
    }
}

// 128 whole programs read from the bank.
static void ReadBankRecords (benchmark::State& state)
{
    AutoBank bank (0);
    fillBank (bank);

    for (auto _ : state)
        for (int n = 0; n < AutoBank::numPrograms; ++n)
            benchmark::DoNotOptimize (bank.getProgramRecord (n));

    state.SetItemsProcessed (state.iterations() * AutoBank::numPrograms);
}
BENCHMARK (ReadBankRecords);

// 128 whole programs written into the edit values and stored, as a host program change does.
static void StoreAndLoadRecords (benchmark::State& state)
{
    AutoBank bank (0);
    fillBank (bank);
    const auto record = makeRecord (7);

    for (auto _ : state)
        for (int n = 0; n < AutoBank::numPrograms; ++n)
        {
            bank.setEditRecord (record);
            bank.storeEditToProgram (n);
            bank.loadProgramToEdit ((n + 1) & 127);
        }

    state.SetItemsProcessed (state.iterations() * AutoBank::numPrograms);
}
BENCHMARK (StoreAndLoadRecords);

// One edit value written and read, as a knob or host automation does.
static void SetAndGetEditValue (benchmark::State& state)
{
    AutoBank bank (0);
    juce::int16 v = 0;

    for (auto _ : state)
    {
        bank.setEditValue (20, ++v);
        benchmark::DoNotOptimize (bank.getEditValue (20));
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (SetAndGetEditValue);

// A rename and a category change: byte updates of a stored record.
static void RenameRecord (benchmark::State& state)
{
    AutoBank bank (0);
    fillBank (bank);
    const juce::String name ("Deep Held   Bass");
    int n = 0;

    for (auto _ : state)
    {
        n = (n + 1) & 127;
        bank.setProgramName (n, name);
        bank.setProgramCategory (n, 3);
        benchmark::DoNotOptimize (bank.getProgramName (n));
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (RenameRecord);
