#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace juce
{
    // One step of the framework's message loop (its own loop is only offered with modal loops).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace HostTest
{
    /** Lets the host's message thread run: the hosting classes hand parameter values over on it. */
    inline void runMessagesFor (int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    /** The hosted parameter with a VST3 parameter ID, or nullptr. */
    inline juce::AudioProcessorParameter* findById (juce::AudioPluginInstance& p, int id)
    {
        for (auto* param : p.getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (param))
                if (hosted->getParameterID() == juce::String (id))
                    return param;

        return nullptr;
    }
}
