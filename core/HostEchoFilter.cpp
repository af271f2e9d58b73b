#include "HostEchoFilter.h"
#include <cmath>
#include "HostParameterMap.h"

// How the threads agree without a lock:
//
// - An entry is written only by a compare-and-swap with release and read with acquire, so whoever
//   reads an entry also sees the generation its writer saw, or a later one (read-read coherence
//   through that synchronisation). A reader that finds the entry's generation still current after
//   loading the entry has found a report that no forget ordered before the reader has cancelled.
// - The generation needs no ordering of its own: it carries no other data, and a forget that
//   happens before a report or a look (through the callers' own synchronisation) is
//   seen by it through coherence alone.
// - A writer loads the generation only after the entry it compares with, so by the same coherence
//   the entry's generation is never later than the writer's: a report never overwrites one noted
//   after a forget the writer has not yet seen.
// - A report counts as made when its writer last finds the generation unchanged: after its own
//   store, or on finding an entry that stands for it. A forget seen before then is one the report
//   raced, and the host hears of the report only after the writer returns, so its echo comes after
//   that forget: the writer notes the report again under the new generation rather than leave it
//   forgotten. Each retry answers one forget; forgets are a host's own values, never endless.
// - Of two writers noting one step at once, the later report stays, whichever stores first: the
//   result is that of the serial order, given the callers' promise that writers' clocks are within
//   the window of one another (an unsigned difference cannot tell a report a window ahead from
//   one 49.7 days old).
static_assert (std::atomic<juce::uint64>::is_always_lock_free, "the audio thread reads entries");
static_assert (std::atomic<juce::uint32>::is_always_lock_free, "the audio thread forgets");

namespace
{
constexpr juce::uint64 pack (juce::uint32 generation, juce::uint32 timeMs) noexcept
{
    return ((juce::uint64) generation << 32) | timeMs;
}

constexpr juce::uint32 generationOf (juce::uint64 entry) noexcept  { return (juce::uint32) (entry >> 32); }
constexpr juce::uint32 timeOf (juce::uint64 entry) noexcept        { return (juce::uint32) entry; }
} // namespace

HostEchoFilter::HostEchoFilter (const std::vector<int>& numStepsPerParameter)
    : numParameters ((int) numStepsPerParameter.size()),
      parameters (new Parameter[numStepsPerParameter.size()])
{
    int total = 0;

    for (int i = 0; i < numParameters; ++i)
    {
        auto& p = parameters[(size_t) i];
        p.firstEntry = total;
        p.numSteps = juce::jmax (1, numStepsPerParameter[(size_t) i]);
        total += p.numSteps;
    }

    // Generation 0 is never a parameter's: an entry of 0 holds no report.
    entries.reset (new std::atomic<juce::uint64>[(size_t) total]);

    for (int i = 0; i < total; ++i)
        entries[(size_t) i].store (0, std::memory_order_relaxed);
}

const HostEchoFilter::Parameter* HostEchoFilter::find (int index, float value, int& step) const noexcept
{
    if (! juce::isPositiveAndBelow (index, numParameters) || std::isnan (value))
        return nullptr;

    const auto& p = parameters[(size_t) index];
    const auto x = juce::jlimit (0.0, 1.0, (double) value);
    // Rounded as the processor takes a host value, so that an echo is the value the report stood for.
    step = juce::jlimit (0, p.numSteps - 1, HostParameterMap::roundHalfToEven (x * (p.numSteps - 1)));
    return &p;
}

void HostEchoFilter::noteReported (int index, float value, juce::uint32 nowMs) noexcept
{
    int step = 0;
    const auto* p = find (index, value, step);

    if (p == nullptr)
        return;

    auto& entry = entries[(size_t) (p->firstEntry + step)];
    auto held = entry.load (std::memory_order_acquire);

    for (;;)
    {
        const auto generation = p->generation.load (std::memory_order_relaxed);

        // A report of the step as recent as this one (another thread's clock read a moment later)
        // stands. An older one, or one of a forgotten generation, gives way.
        if (generationOf (held) == generation && timeOf (held) - nowMs <= windowMs)
            return;

        // A failed exchange reloads the entry with acquire, as above.
        if (! entry.compare_exchange_weak (held, pack (generation, nowMs), std::memory_order_acq_rel, std::memory_order_acquire))
            continue;

        // The host hears of the value only after this, so its echo finds this report (or a later
        // one of the step), unless a forget came meanwhile: then again, under the new generation.
        if (p->generation.load (std::memory_order_relaxed) == generation)
            return;

        held = pack (generation, nowMs);
    }
}

bool HostEchoFilter::isEcho (int index, float value, juce::uint32 nowMs) const noexcept
{
    int step = 0;
    const auto* p = find (index, value, step);

    if (p == nullptr)
        return false;

    const auto held = entries[(size_t) (p->firstEntry + step)].load (std::memory_order_acquire);

    // An empty entry's generation, 0, is never current.
    if (generationOf (held) != p->generation.load (std::memory_order_relaxed))
        return false;

    // Unsigned, so that the counter's wrap costs nothing; a report stamped a moment after the
    // reader's clock (another thread read it later) counts as recent too.
    const auto age = nowMs - timeOf (held);
    return age <= windowMs || age >= 0u - windowMs;
}

bool HostEchoFilter::mayBeEcho (int index, float value) const noexcept
{
    int step = 0;
    const auto* p = find (index, value, step);

    if (p == nullptr)
        return false;

    const auto held = entries[(size_t) (p->firstEntry + step)].load (std::memory_order_acquire);
    return generationOf (held) == p->generation.load (std::memory_order_relaxed);
}

void HostEchoFilter::forget (int index) noexcept
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return;

    // One step for every entry of the parameter, however many values it has. After 2^31 forgets
    // a generation comes round again; an entry left from then would also need a time within the
    // window of the clock's 49.7-day wrap to count.
    parameters[(size_t) index].generation.fetch_add (2, std::memory_order_relaxed);
}
