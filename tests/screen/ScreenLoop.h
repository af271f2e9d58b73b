#pragma once

// What the real-window checks share: the message loop run by hand, waiting on a condition, and
// the "ok:"/"FAIL:" lines they print.

#include <juce_events/juce_events.h>
#include <functional>
#include <iostream>

namespace juce
{
    // The framework's own step of its message loop on Linux: dispatches one pending message.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace ScreenLoop
{
    inline int failures = 0;

    inline void check (bool condition, const juce::String& what)
    {
        std::cout << (condition ? "ok: " : "FAIL: ") << what << std::endl;
        if (! condition)
            ++failures;
    }

    /** Delivers messages, timers included, for a while. */
    inline void spin (int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (juce::Time::getMillisecondCounter() < end)
        {
            for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
            juce::Thread::sleep (5);
        }
    }

    /** Runs the loop until the condition holds or about ms have passed; the condition's last answer. */
    inline bool waitFor (std::function<bool()> condition, int ms)
    {
        for (int waited = 0; waited < ms; waited += 20)
        {
            if (condition())
                return true;
            spin (20);
        }
        return condition();
    }
}
