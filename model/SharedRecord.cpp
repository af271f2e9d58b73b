#include "SharedRecord.h"
#include <cstring>
#include <thread>

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;
    constexpr juce::uint32 versionMask = 0x7fffffffu;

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
    for (auto& buffer : buffers)
        for (auto& w : buffer)
            w.store (0, relaxed);
}

// The values go in and out of the words by their bytes, so a value's place in its word is the same
// both ways on any machine; getValue reads it the same way.
void SharedRecord::copyOut (const Buffer& buffer, ProgramRecord& record) noexcept
{
    std::array<juce::uint64, numWords> words;

    for (size_t i = 0; i < numWords; ++i)
        words[i] = buffer[i].load (relaxed);

    static_assert (sizeof (words) == sizeof (record.values), "the words hold the values exactly");
    std::memcpy (record.values.data(), words.data(), sizeof (words));
}

void SharedRecord::copyIn (const ProgramRecord& record, Buffer& buffer) noexcept
{
    std::array<juce::uint64, numWords> words;
    std::memcpy (words.data(), record.values.data(), sizeof (words));

    for (size_t i = 0; i < numWords; ++i)
        buffer[i].store (words[i], relaxed);
}

bool SharedRecord::tryCopy (ProgramRecord& record) const noexcept
{
    const auto before = word.load (std::memory_order_acquire);
    const auto version = versionOf (before);
    copyOut (buffers[bufferOf (version)], record);

    // Orders the value loads before the second look at the word: a value from a writer that
    // claimed the record after `before` was read makes the word show that claim or a later one.
    std::atomic_thread_fence (std::memory_order_acquire);
    return wasStillPublished (version, word.load (relaxed));
}

bool SharedRecord::wasStillPublished (juce::uint32 version, juce::uint32 after) noexcept
{
    const auto laterVersion = versionOf (after);

    // Only a writer that claims the record after the next publish writes the copy being read.
    return laterVersion == version
        || (laterVersion == ((version + 1) & versionMask) && (after & claimedBit) == 0);
}

juce::int16 SharedRecord::getValue (int index) const noexcept
{
    for (int attempt = 0;; ++attempt)
    {
        const auto version = versionOf (word.load (std::memory_order_acquire));
        const auto packed = buffers[bufferOf (version)][(size_t) index / valuesPerWord].load (relaxed);

        // As in tryCopy: a value from a writer filling this copy for a later publish is never given.
        std::atomic_thread_fence (std::memory_order_acquire);

        if (wasStillPublished (version, word.load (relaxed)))
        {
            juce::int16 values[valuesPerWord];
            std::memcpy (values, &packed, sizeof (packed));
            return values[(size_t) index % valuesPerWord];
        }

        pause (attempt);
    }
}

ProgramRecord SharedRecord::load() const noexcept
{
    ProgramRecord record;

    for (int attempt = 0; ! tryCopy (record); ++attempt)
        pause (attempt);

    return record;
}

bool SharedRecord::tryLoad (ProgramRecord& record, int attempts) const noexcept
{
    for (int attempt = 0; attempt < attempts; ++attempt)
        if (tryCopy (record))
            return true;

    return false;
}

juce::uint32 SharedRecord::claim() noexcept
{
    auto current = word.load (relaxed);

    for (int attempt = 0;; ++attempt)
    {
        // The previous writer's values are settled before this one reads or writes them.
        if ((current & claimedBit) == 0
             && word.compare_exchange_weak (current, current | claimedBit, std::memory_order_seq_cst, relaxed))
            break;

        pause (attempt);
        current = word.load (relaxed);
    }

    // The claim becomes visible before any value written after it.
    std::atomic_thread_fence (std::memory_order_release);
    return current | claimedBit;
}

bool SharedRecord::tryClaim (juce::uint32& claimed) noexcept
{
    auto current = word.load (std::memory_order_seq_cst);

    // A failed swap that finds the record free means another write ended meanwhile: try again,
    // a few times only. Finding it held means its writer lands the hand-over when it ends.
    for (int attempt = 0; attempt < tryClaimAttempts; ++attempt)
    {
        if ((current & claimedBit) != 0)
            return false;

        if (word.compare_exchange_strong (current, current | claimedBit, std::memory_order_seq_cst, relaxed))
        {
            std::atomic_thread_fence (std::memory_order_release);
            claimed = current | claimedBit;
            return true;
        }
    }

    return false;
}

void SharedRecord::copyPublished (juce::uint32 claimed, ProgramRecord& record) const noexcept
{
    // Nobody writes the published copy while this thread holds the record.
    copyOut (buffers[bufferOf (versionOf (claimed))], record);
}

void SharedRecord::publish (juce::uint32 claimed, ProgramRecord& record, bool mayWait) noexcept
{
    // When nothing is pending yet, a hand-over made from here on finds the record held and is
    // landed by landLeftOvers once this write ends.
    const auto landing = handOver != nullptr && handOver->isPending();

    if (landing)
        handOver->land (record, mayWait);

    const auto next = (versionOf (claimed) + 1) & versionMask;
    copyIn (record, buffers[bufferOf (next)]);

    // Sequentially consistent, as is the hand-over's pending flag: either this writer sees a
    // hand-over made while it held the record, or the thread that made it finds the record free.
    word.store (next << 1, std::memory_order_seq_cst);

    // Only now does the edit show what landed: until here the hand-over must not call itself settled.
    if (landing)
        handOver->landingPublished();
}

void SharedRecord::landLeftOvers (bool mayWait) noexcept
{
    if (handOver == nullptr)
        return;

    auto nothing = [] (ProgramRecord&) noexcept {};

    // Bounded even for a thread that may wait: writes that keep arriving are left to the next
    // writer or block start rather than holding this thread.
    const auto attempts = mayWait ? 16 : 2;

    for (int attempt = 0; attempt < attempts && handOver->isPending(); ++attempt)
        if (! writeOnce (nothing, true, mayWait))
            return;
}

void SharedRecord::store (const ProgramRecord& source) noexcept
{
    auto replace = [&source] (ProgramRecord& record) noexcept { record = source; };
    write (replace, false, true);
}

void SharedRecord::setValue (int index, juce::int16 value) noexcept
{
    auto set = [index, value] (ProgramRecord& record) noexcept { record.values[(size_t) index] = value; };
    write (set, true, true);
}

void SharedRecord::setLowByte (int index, juce::uint8 lowByte) noexcept
{
    auto set = [index, lowByte] (ProgramRecord& record) noexcept
    {
        auto& v = record.values[(size_t) index];
        v = (juce::int16) (juce::uint16) (((juce::uint16) v & 0xff00u) | lowByte);
    };

    write (set, true, true);
}
