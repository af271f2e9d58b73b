#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <atomic>

/** For each panel parameter, until when a value the plug-in sent it may still be on its way to
    the synthesizer: there, a control moved meanwhile is overridden by that value once it arrives.

    Times are whole milliseconds of one wrapping 32-bit clock. Each parameter's time is one atomic
    word: writers (any thread, the audio thread among them) and readers never wait and never
    allocate. Of windows noted at once, the one that ends later stays, whichever is stored last,
    given that the writers' clock readings are within longestWindowMs of one another.
*/
class SentValueWindows
{
public:
    static constexpr int numParameters = 56;

    /** Longer windows are cut to this. A window ends at most this long after it was noted, so
        that a time left from long ago is not taken for one to come once the clock has gone half
        round; only within this of a whole 2^32 ms after it does it look open again.
    */
    static constexpr juce::uint32 longestWindowMs = 1200;

    /** Notes a value sent at nowMs that may be on its way for windowMs; a window that ends before
        one already noted leaves that one. A parameter outside 0..numParameters - 1 is ignored.
    */
    void noteSent (int parameter, juce::uint32 nowMs, juce::uint32 windowMs) noexcept;

    /** True while a window noted for the parameter has not ended at nowMs. False for a parameter
        never noted, and for one outside 0..numParameters - 1.
    */
    bool isOpen (int parameter, juce::uint32 nowMs) const noexcept;

private:
    // 0 for none yet; a window ending at 0 is kept as ending at 1.
    std::array<std::atomic<juce::uint32>, numParameters> ends {};
};
