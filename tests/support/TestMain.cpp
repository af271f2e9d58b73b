#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <cstdlib>
#include "TempHome.h"

int main (int argc, char** argv)
{
    // Headless whatever the machine offers: without DISPLAY the framework connects to ":0",
    // and a display server that another program starts and stops meanwhile would take the
    // tests down with it (and change an editor's default size). No server answers here.
   #ifndef _WIN32
    setenv ("DISPLAY", ":2047", 1);
   #endif

    TempHome::install();
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        // This thread becomes the framework's message thread for every test.
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }

    TempHome::remove();
    return result;
}
