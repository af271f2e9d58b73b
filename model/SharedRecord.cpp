#include "SharedRecord.h"
#include <thread>

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;

    // A writer holds a record for the time it takes to copy 200 values. Spin that long; a thread
    // still waiting after that is waiting for one that lost its processor, so give it the processor.
    void pause (int attempt) noexcept
    {
        if (attempt >= 64)
            std::this_thread::yield();
    }
}

SharedRecord::SharedRecord() noexcept
{
    for (auto& v : values)
        v.store (0, relaxed);
}

ProgramRecord SharedRecord::load() const noexcept
{
    ProgramRecord record;

    for (int attempt = 0;; ++attempt)
    {
        const auto before = sequence.load (std::memory_order_acquire);

        if ((before & 1u) == 0)
        {
            for (size_t i = 0; i < values.size(); ++i)
                record.values[i] = values[i].load (relaxed);

            // Orders the value loads before the second look at the count: a value from a write that
            // began after `before` was read makes the count differ.
            std::atomic_thread_fence (std::memory_order_acquire);

            if (sequence.load (relaxed) == before)
                return record;
        }

        pause (attempt);
    }
}

juce::uint32 SharedRecord::beginWrite() noexcept
{
    auto current = sequence.load (relaxed);

    for (int attempt = 0;; ++attempt)
    {
        // Acquire: the previous writer's values are settled before this one reads or writes them.
        if ((current & 1u) == 0
             && sequence.compare_exchange_weak (current, current + 1, std::memory_order_acquire, relaxed))
            break;

        pause (attempt);
        current = sequence.load (relaxed);
    }

    // The odd count becomes visible before any value written after it.
    std::atomic_thread_fence (std::memory_order_release);
    return current + 1;
}

void SharedRecord::endWrite (juce::uint32 odd) noexcept
{
    sequence.store (odd + 1, std::memory_order_release);
}

void SharedRecord::writeValues (const ProgramRecord& record) noexcept
{
    for (size_t i = 0; i < values.size(); ++i)
        values[i].store (record.values[i], relaxed);
}

void SharedRecord::store (const ProgramRecord& record) noexcept
{
    const auto odd = beginWrite();
    writeValues (record);
    endWrite (odd);
}

void SharedRecord::setValue (int index, juce::int16 value) noexcept
{
    const auto odd = beginWrite();
    values[(size_t) index].store (value, relaxed);
    endWrite (odd);
}

void SharedRecord::setLowByte (int index, juce::uint8 lowByte) noexcept
{
    // Writers take turns, so nothing can change the value between this load and the store.
    const auto odd = beginWrite();
    auto& v = values[(size_t) index];
    const auto high = (juce::uint16) ((juce::uint16) v.load (relaxed) & 0xff00u);
    v.store ((juce::int16) (juce::uint16) (high | lowByte), relaxed);
    endWrite (odd);
}
