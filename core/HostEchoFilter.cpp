#include "HostEchoFilter.h"
#include <cstring>

namespace
{
// A slot that holds no report: its value is a NaN, which equals nothing.
constexpr juce::uint64 emptyReport = (juce::uint64) 0x7fc00000u << 32;

juce::uint64 pack (float value, juce::uint32 timeMs) noexcept
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return ((juce::uint64) bits << 32) | timeMs;
}

float valueOf (juce::uint64 report) noexcept
{
    const auto bits = (juce::uint32) (report >> 32);
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
} // namespace

HostEchoFilter::HostEchoFilter (int n)
    : numParameters (juce::jmax (0, n)),
      parameters (new Parameter[(size_t) numParameters])
{
    for (int i = 0; i < numParameters; ++i)
        for (auto& r : parameters[(size_t) i].reports)
            r.store (emptyReport, std::memory_order_relaxed);
}

void HostEchoFilter::noteReported (int index, float value, juce::uint32 nowMs) noexcept
{
    if (! juce::isPositiveAndBelow (index, numParameters) || std::isnan (value))
        return;

    auto& p = parameters[(size_t) index];
    const auto slot = p.next.fetch_add (1, std::memory_order_relaxed) % (juce::uint32) reportsPerParameter;

    // The host hears of the value only after this store, through the wrapper and the host's own
    // hand-over to its threads; the echo is read after that, so it finds this report (or a later
    // one in the slot, which is then recent too). Release only makes that explicit.
    p.reports[slot].store (pack (value, nowMs), std::memory_order_release);
}

bool HostEchoFilter::isEcho (int index, float value, juce::uint32 nowMs) const noexcept
{
    if (! juce::isPositiveAndBelow (index, numParameters) || std::isnan (value))
        return false;

    const auto& p = parameters[(size_t) index];

    for (const auto& r : p.reports)
    {
        const auto report = r.load (std::memory_order_acquire);

        if (valueOf (report) != value)
            continue;

        // Unsigned, so that the counter's wrap costs nothing; a report stamped a moment after the
        // reader's clock (another thread read it later) counts as recent too.
        const auto age = nowMs - (juce::uint32) report;

        if (age <= windowMs || age >= 0u - windowMs)
            return true;
    }

    return false;
}

bool HostEchoFilter::mayBeEcho (int index, float value) const noexcept
{
    if (! juce::isPositiveAndBelow (index, numParameters) || std::isnan (value))
        return false;

    for (const auto& r : parameters[(size_t) index].reports)
        if (valueOf (r.load (std::memory_order_acquire)) == value)
            return true;

    return false;
}

void HostEchoFilter::forget (int index) noexcept
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return;

    // A report noted meanwhile on another thread may go too: its echo is then taken as the host's
    // value, which is what the host holds once it has heard of it.
    for (auto& r : parameters[(size_t) index].reports)
        r.store (emptyReport, std::memory_order_relaxed);
}
