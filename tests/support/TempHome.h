#pragma once

#include <juce_core/juce_core.h>

/** Points HOME at a fresh temporary folder for the life of the test process.

    The plug-in keeps its settings and banks beside the user's application-data folder,
    which the framework derives from HOME; no test may touch the real user's files.
*/
namespace TempHome
{
    /** Creates the folder and sets HOME; call before anything reads a user location. */
    void install();

    /** The temporary home folder. */
    juce::File get();

    /** Empties the temporary home folder, so a test starts as on a fresh machine. */
    void clear();
}
