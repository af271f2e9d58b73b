#pragma once

#include <sys/resource.h>
#include <csignal>

/** Lowers the largest file this process may write while it lives, so a write fails part-way as
    on a full disk.
*/
struct FileSizeLimit
{
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &old);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = old;
        limit.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &old);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit old {};
    void (*previousHandler) (int) = nullptr;
};
