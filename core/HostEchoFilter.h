#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <memory>
#include <vector>

/** The values the plug-in has lately reported to the host, per host parameter, so that the
    host's echo of one of them is not taken for a value of the host's own.

    A VST3 host hands every reported value back a block or more later, by then perhaps behind
    many newer reports (a wheel swept on the synthesizer reports every few milliseconds, a program
    loaded meanwhile). An incoming value that equals any report of its parameter made within the
    window is such an echo, however many reports came between.

    A parameter takes one of a fixed number of values (its steps), so the filter keeps, for each
    step of each parameter, the time of that step's latest report: nothing a sweep can outgrow.
    Values are compared by the step they round to, so that an echo is the same value the report
    stood for. Each entry is one 64-bit word (the parameter's generation and the time), so that a
    reader on any thread sees a whole report or none, without a lock; forgetting a parameter moves
    its generation on, which leaves every earlier entry of it stale at once. Writers may be several
    (any thread); readers and forgetters never wait (the audio thread among them).
*/
class HostEchoFilter
{
public:
    /** How long a report's echo is expected, in milliseconds. */
    static constexpr juce::uint32 windowMs = 1000;

    /** One parameter per entry, each with the number of values it can take (at least 1); the
        memory for all of them is taken here, once.
    */
    explicit HostEchoFilter (const std::vector<int>& numStepsPerParameter);

    /** Notes that the host is about to be told this value; before telling it, so that the echo
        can never come first. An index outside the parameters and a NaN are ignored. Any thread;
        several at once may note reports of one parameter.

        nowMs must be read just before the call, from one clock for all writers, so that the
        readings of writers noting at once are within windowMs of one another. Of two reports of
        one value, the later then stays, whichever is noted last; a reading older than that (a
        writer held up for longer than the window between its clock and this call) would replace a
        later report and lose its echo, as a 32-bit time cannot tell it from one 49.7 days old.
        A forget racing this call counts as made before the report whenever the call sees it, so
        that the echo, which can come only once the host is told, is still recognised.
    */
    void noteReported (int index, float value, juce::uint32 nowMs) noexcept;

    /** True when the value's step was reported for the parameter within the window before (or,
        on a clock read a little earlier than the report's, after) nowMs, and the parameter has
        not been forgotten since. Any thread; never waits.

        Times are 32-bit and wrap every 2^32 ms (49.7 days): a report about that long ago, within
        the window of a whole number of wraps, looks recent again unless the value was reported or
        the parameter forgotten since.
    */
    bool isEcho (int index, float value, juce::uint32 nowMs) const noexcept;

    /** True when the value's step was reported for the parameter since it was last forgotten,
        however long ago: a cheap first look, so that a value of the host's own needs no clock
        reading. Any thread; never waits.
    */
    bool mayBeEcho (int index, float value) const noexcept;

    /** Forgets the parameter's reports: the host has since set a value of its own, so a value
        equal to one of them is the host's again (automation going back and forth), not an echo.
        Reports noted after it are kept as ever. An index outside the parameters is ignored. Any
        thread; never waits.
    */
    void forget (int index) noexcept;

private:
    struct Parameter
    {
        int firstEntry = 0, numSteps = 1;

        // Odd, and moved on by 2 at each forget, so that it never equals an empty entry's 0.
        std::atomic<juce::uint32> generation { 1 };
    };

    const Parameter* find (int index, float value, int& step) const noexcept;

    const int numParameters;
    std::unique_ptr<Parameter[]> parameters;
    std::unique_ptr<std::atomic<juce::uint64>[]> entries;

    JUCE_DECLARE_NON_COPYABLE (HostEchoFilter)
};
