#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The queue of host parameter changes on their way from the synthesizer or the editor to the host.

    Any thread appends (host index, normalised value) pairs; the change message that follows
    reaches the processor on the message thread, which takes the whole queue in one step.
    A component only so that it can broadcast; it is never shown.
*/
class HandlerComp : public juce::Component,
                    public juce::ChangeBroadcaster
{
public:
    HandlerComp();
    ~HandlerComp() override;

    /** Where a change comes from, which decides whether the synthesizer is to be told of it. */
    enum class Origin : juce::uint8
    {
        plugIn,        ///< the editor or a transfer set it: the synthesizer is to take it
        synthesizer    ///< the synthesizer reported it: it has the value already
    };

    /** Appends one change and triggers the (asynchronous) change message. Safe from any thread. */
    void postParameterChange (int hostIndex, float normalised, Origin origin = Origin::plugIn);

    /** Marks the place in the queue where the edit took a program the host did not load, and
        triggers the change message: the panel values queued before it were replaced by that
        program. Safe from any thread but the audio thread.
    */
    void noteEditLoaded();

    /** Copies the queued changes in arrival order into the two arrays and empties the queue,
        in one step under the queue lock. Returns how many of them came before the last
        noteEditLoaded since the previous take, or -1 when there was none.
    */
    int takeChanges (juce::Array<int>& hostIndices, juce::Array<float>& normalisedValues);

    /** As above, with each change's origin in a third, parallel array. */
    int takeChanges (juce::Array<int>& hostIndices, juce::Array<float>& normalisedValues,
                      juce::Array<Origin>& origins);

    /** The number of changes waiting. */
    int getNumPending() const;

private:
    juce::Array<float> values;
    juce::Array<int> indices;
    juce::Array<Origin> origins;
    int loadedAfter = -1;
    juce::CriticalSection queueLock;   // the last lock taken: see the order beside the ports' lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HandlerComp)
};
