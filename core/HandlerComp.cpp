#include "HandlerComp.h"
#include <utility>

HandlerComp::HandlerComp() = default;

HandlerComp::~HandlerComp() = default;

void HandlerComp::postParameterChange (int hostIndex, float normalised)
{
    {
        const juce::ScopedLock sl (queueLock);
        values.add (normalised);
        indices.add (hostIndex);
    }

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
    const juce::ScopedLock sl (queueLock);
    hostIndices = indices;
    normalisedValues = values;
    indices.clearQuick();
    values.clearQuick();
    return std::exchange (loadedAfter, -1);
}

int HandlerComp::getNumPending() const
{
    const juce::ScopedLock sl (queueLock);
    return indices.size();
}
