#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include "TempHome.h"

int main (int argc, char** argv)
{
    TempHome::install();
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        // This thread becomes the framework's message thread for every test.
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }

    TempHome::get().deleteRecursively();
    return result;
}
