#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <memory>

/** The values the plug-in has lately reported to the host, per host parameter, so that the
    host's echo of one of them is not taken for a value of the host's own.

    A VST3 host hands every reported value back a block or more later, by then perhaps behind
    newer reports (a knob on the synthesizer turned quickly, a program loaded meanwhile). An
    incoming value equal to any of the last few reports of its parameter, made within the
    window, is such an echo.

    Each report is one 64-bit word (the value's bits, the time it was made), so that a reader on
    any thread sees a whole report or none, without a lock: the message thread writes, while the
    host's threads, the audio thread among them, read (and forget). Writers may also be several:
    each takes its own slot.
*/
class HostEchoFilter
{
public:
    /** Reports kept per parameter: an echo behind more reports than this is no longer known. */
    static constexpr int reportsPerParameter = 16;

    /** How long a report's echo is expected, in milliseconds. */
    static constexpr juce::uint32 windowMs = 1000;

    explicit HostEchoFilter (int numParameters);

    /** Notes that the host is about to be told this value; before telling it, so that the echo
        can never come first. An index outside the parameters is ignored. Any thread.
    */
    void noteReported (int index, float value, juce::uint32 nowMs) noexcept;

    /** True when the value equals a report of the parameter made within the window before (or,
        on a clock read a little earlier than the report's, after) nowMs. Any thread; never waits.
    */
    bool isEcho (int index, float value, juce::uint32 nowMs) const noexcept;

    /** True when the value equals any report of the parameter still kept, however old: a cheap
        first look, so that a value of the host's own needs no clock reading. Any thread.
    */
    bool mayBeEcho (int index, float value) const noexcept;

    /** Forgets the parameter's reports: the host has since set a value of its own, so a value
        equal to one of them is the host's again (automation going back and forth), not an echo.
        Later reports are kept as ever. An index outside the parameters is ignored. Any thread;
        never waits.
    */
    void forget (int index) noexcept;

private:
    struct Parameter
    {
        std::atomic<juce::uint64> reports[reportsPerParameter];
        std::atomic<juce::uint32> next { 0 };
    };

    const int numParameters;
    std::unique_ptr<Parameter[]> parameters;

    JUCE_DECLARE_NON_COPYABLE (HostEchoFilter)
};
