#pragma once

#include <juce_events/juce_events.h>
#include <functional>

class MidiCntrState;

/** Waits for the synthesizer's answer to a panel request that the musician asked for, on the
    MIDI ports' clock: an answer ends the wait without a word; no answer within answerWithinMs
    calls onNoAnswer, once. The timer only decides how often to look: whether the time is up is
    read from the ports' clock, so the wait can be driven in virtual time.
*/
class PanelReplyWatch : public juce::Timer
{
public:
    PanelReplyWatch (MidiCntrState& hub, std::function<void()> onNoAnswer);
    ~PanelReplyWatch() override;

    /** The request is about to go out: an answer is a panel dump that comes after this call. A
        wait already running starts again from now. */
    void start();
    void stop();
    bool isWaiting() const noexcept     { return isTimerRunning(); }

    void timerCallback() override;

    static constexpr double answerWithinMs = 1000.0;
    static constexpr int lookEveryMs = 100;

private:
    double now() const;

    MidiCntrState& hub;
    std::function<void()> onNoAnswer;
    double askedAt = 0.0;
    juce::uint32 dumpsBefore = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelReplyWatch)
};
