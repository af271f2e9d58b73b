#include "HandlerComp.h"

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

    sendChangeMessage();
}

void HandlerComp::takeChanges (juce::Array<int>& hostIndices, juce::Array<float>& normalisedValues)
{
    juce::Array<Origin> ignored;
    takeChanges (hostIndices, normalisedValues, ignored);
}

void HandlerComp::takeChanges (juce::Array<int>& hostIndices, juce::Array<float>& normalisedValues,
                               juce::Array<Origin>& changeOrigins)
{
    const juce::ScopedLock sl (queueLock);
    hostIndices = indices;
    normalisedValues = values;
    changeOrigins = origins;
    indices.clearQuick();
    values.clearQuick();
    origins.clearQuick();
}

int HandlerComp::getNumPending() const
{
    const juce::ScopedLock sl (queueLock);
    return indices.size();
}
