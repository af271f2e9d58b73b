#pragma once

#include <juce_core/juce_core.h>

/** Points HOME at a fresh temporary folder for the life of the test process.

    The plug-in keeps its settings and banks beside the user's application-data folder,
    which the framework derives from HOME; no test may touch the real user's files.

    On Windows no variable moves that folder: the home is then the parent of the profile's
    roaming application-data folder, and the tests run only in a throwaway profile (they refuse
    to start unless KORBIX_TEST_PROFILE_IS_TEMPORARY=1 says so).
*/
namespace TempHome
{
    /** Creates the folder and sets HOME; call before anything reads a user location. A test
        program started by a test as a child process (see ChildProcessTest.h) takes its parent's
        folder instead, from the variable the parent sets, and never removes it.
    */
    void install();

    /** The variable that hands a parent's temporary home to its child process. */
    constexpr const char* parentHomeVariable = "KORBIX_TEST_PARENT_HOME";

    /** The temporary home folder. */
    juce::File get();

    /** Empties the temporary home folder, so a test starts as on a fresh machine. */
    void clear();

    /** Removes what the tests left: the whole folder (on Windows, everything but its own folders). */
    void remove();
}
