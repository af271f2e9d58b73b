#pragma once

// Runs one test of this same test program in a child process that shares this process's
// temporary home, so that the child can stand for a host that goes away without closing the
// plug-in. The child's test is named DISABLED_..., which an ordinary run leaves out.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <cstdio>
#include <cstdlib>
#include "TempHome.h"

namespace ChildProcessTest
{
    /** The exit code of a child that reached its end and died as planned. */
    constexpr int diedAsPlanned = 42;

    struct Result
    {
        bool started = false, finished = false;
        int exitCode = -1;
        juce::String output;
    };

    inline void setVariable (const char* name, const juce::String& value)
    {
       #ifdef _WIN32
        _putenv_s (name, value.toRawUTF8());
       #else
        if (value.isEmpty())
            unsetenv (name);
        else
            setenv (name, value.toRawUTF8(), 1);
       #endif
    }

    /** Starts the test "Suite.DISABLED_Name" of this program in a child process; the caller
        waits for it with finish().
    */
    inline bool start (juce::ChildProcess& child, const juce::String& fullTestName)
    {
        setVariable (TempHome::parentHomeVariable, TempHome::get().getFullPathName());

        const auto started = child.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                              "--gtest_also_run_disabled_tests",
                                                              "--gtest_filter=" + fullTestName },
                                          juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
        setVariable (TempHome::parentHomeVariable, {});
        return started;
    }

    /** Waits for a child that start() started. */
    inline Result finish (juce::ChildProcess& child, int timeoutMs = 60000)
    {
        Result result;
        result.started = true;

        // The child writes little, so its pipe never fills while this waits.
        result.finished = child.waitForProcessToFinish (timeoutMs);

        if (! result.finished)
        {
            child.kill();
            return result;
        }

        result.output = child.readAllProcessOutput();
        result.exitCode = (int) child.getExitCode();
        return result;
    }

    /** Runs the test "Suite.DISABLED_Name" of this program in a child process and waits for it. */
    inline Result run (const juce::String& fullTestName, int timeoutMs = 60000)
    {
        juce::ChildProcess child;

        if (! start (child, fullTestName))
            return {};

        return finish (child, timeoutMs);
    }

    /** Ends the child at once, as a host that crashes or is killed: no destructor and no exit
        handler runs, nothing is saved on the way out.
    */
    [[noreturn]] inline void die (int code)
    {
        std::fflush (stdout);
        std::fflush (stderr);
        std::_Exit (code);
    }
}
