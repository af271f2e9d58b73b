/*
 * Keeps one atomic end time per parameter: noteSent raises it with a compare-and-swap loop, and
 * isOpen compares it with the current clock, all without locks.
 */
#include "SentValueWindows.h"

static_assert (std::atomic<juce::uint32>::is_always_lock_free, "the audio thread notes sends");

void SentValueWindows::noteSent (int parameter, juce::uint32 nowMs, juce::uint32 windowMs) noexcept
{
    if (! juce::isPositiveAndBelow (parameter, numParameters))
        return;

    auto& end = ends[(size_t) parameter];
    // The window is cut to longestWindowMs, and an end that lands on 0 becomes 1, since 0 means no
    // window was noted.
    const auto until = juce::jmax ((juce::uint32) 1, nowMs + juce::jmin (windowMs, longestWindowMs));
    auto held = end.load();

    // Compared as a signed difference, so that the wrap does not make a later end look earlier.
    while ((held == 0 || (juce::int32) (until - held) > 0) && ! end.compare_exchange_weak (held, until))
    {
    }
}

bool SentValueWindows::isOpen (int parameter, juce::uint32 nowMs) const noexcept
{
    if (! juce::isPositiveAndBelow (parameter, numParameters))
        return false;

    const auto until = ends[(size_t) parameter].load();
    // With until 1000, now 900 gives 100 ahead, which is open; now 1100 gives -100, which is
    // closed.
    const auto ahead = (juce::int32) (until - nowMs);
    return until != 0 && ahead > 0 && ahead <= (juce::int32) longestWindowMs;
}
