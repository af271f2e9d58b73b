#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

/** Runs fn and ends the process when it hangs, so that a deadlock fails the run instead of
    stalling it. */
template <typename Fn>
void underWatchdog (const char* what, Fn&& fn, int seconds = 20)
{
    auto done = std::async (std::launch::async, std::forward<Fn> (fn));

    if (done.wait_for (std::chrono::seconds (seconds)) != std::future_status::ready)
    {
        std::fprintf (stderr, "DEADLOCK: %s did not finish within %d s\n", what, seconds);
        std::_Exit (3);
    }

    done.get();
}
