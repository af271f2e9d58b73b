#pragma once

#include <gtest/gtest.h>

/** Lowers the largest file this process may write while it lives, so a write fails part-way as
    on a full disk. Windows has no such limit: a test that needs one starts with
    KORBIX_NEEDS_FILE_SIZE_LIMIT(), which skips it there.
*/
#ifndef _WIN32
#include <sys/resource.h>
#include <csignal>

#define KORBIX_NEEDS_FILE_SIZE_LIMIT() (void) 0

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
#else
#define KORBIX_NEEDS_FILE_SIZE_LIMIT() GTEST_SKIP() << "Windows has no per-process file-size limit"

struct FileSizeLimit
{
    explicit FileSizeLimit (long long) {}
};
#endif
