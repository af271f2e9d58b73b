/*
 * Keeps pending changes in three parallel arrays, appended together under queueLock so each index
 * lines up with its value and origin. loadedAfter marks where an edit load fell in that queue.
 * Posting and marking both broadcast a change message, and takeChanges copies and clears
 * everything in one locked step.
 */
#include "HandlerComp.h"
#include <utility>

HandlerComp::HandlerComp() = default;

HandlerComp::~HandlerComp() = default;

void HandlerComp::postParameterChange (int hostIndex, float normalised, Origin origin)
{
    {
        const juce::ScopedLock sl (queueLock);
        values.add (normalised);
        indices.add (hostIndex);
        origins.add (origin);
    }

    // The broadcast happens after the lock is released.
    sendChangeMessage();
}

void HandlerComp::noteEditLoaded()
{
    {
        const juce::ScopedLock sl (queueLock);
        loadedAfter = indices.size();
    }

    sendChangeMessage();
}

int HandlerComp::takeChanges (juce::Array<int>& hostIndices, juce::Array<float>& normalisedValues)
{
    juce::Array<Origin> ignored;
    return takeChanges (hostIndices, normalisedValues, ignored);
}

int HandlerComp::takeChanges (juce::Array<int>& hostIndices, juce::Array<float>& normalisedValues,
                               juce::Array<Origin>& changeOrigins)
{
    const juce::ScopedLock sl (queueLock);
    hostIndices = indices;
    normalisedValues = values;
    changeOrigins = origins;
    indices.clearQuick();
    values.clearQuick();
    origins.clearQuick();
    // The mark is returned once and then reset. Three changes followed by noteEditLoaded give 3;
    // the next take gives -1.
    return std::exchange (loadedAfter, -1);
}

int HandlerComp::getNumPending() const
{
    const juce::ScopedLock sl (queueLock);
    return indices.size();
}
