#include "TempHome.h"
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
    std::string& homePath()
    {
        static std::string path;
        return path;
    }

    // The folder is a parent process's: it is left for the parent to remove.
    bool& borrowed()
    {
        static bool isBorrowed = false;
        return isBorrowed;
    }

   #ifdef _WIN32
    // What the profile's folder held before the tests: Windows' own folders, never emptied.
    juce::Array<juce::File>& ownFolders()
    {
        static juce::Array<juce::File> folders;
        return folders;
    }
   #endif
}

#ifndef _WIN32
void TempHome::install()
{
    if (const auto* parentHome = std::getenv (parentHomeVariable); parentHome != nullptr && *parentHome != 0)
    {
        homePath() = parentHome;
        borrowed() = true;
        setenv ("HOME", parentHome, 1);
        setenv ("XDG_CONFIG_HOME", (homePath() + "/.config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (homePath() + "/.local/share").c_str(), 1);
        return;
    }

    std::string pattern = "/tmp/korbix-test-home-XXXXXX";
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();

    homePath() = pattern;
    setenv ("HOME", pattern.c_str(), 1);
    // The framework follows the XDG variables where they are set: keep them inside too.
    setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
}

void TempHome::remove()
{
    if (! borrowed())
        get().deleteRecursively();
}
#else
void TempHome::install()
{
    // No environment variable moves a Windows user's folders: the files live beside the roaming
    // application-data folder of the profile the process runs in. Tests therefore run only in a
    // profile made for them (a private Wine prefix in a temporary folder, see tools/test.sh).
    const auto* throwaway = std::getenv ("KORBIX_TEST_PROFILE_IS_TEMPORARY");

    if (throwaway == nullptr || std::string (throwaway) != "1")
    {
        std::fputs ("Refusing to run: these tests write into the user profile's application-data folder.\n"
                    "Run them in a throwaway profile and set KORBIX_TEST_PROFILE_IS_TEMPORARY=1.\n", stderr);
        std::exit (2);
    }

    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (appData == juce::File() || appData.getParentDirectory() == appData)
        std::abort();

    homePath() = appData.getParentDirectory().getFullPathName().toStdString();

    // A child process of a test shares the profile, and with it the parent's files.
    if (const auto* parentHome = std::getenv (parentHomeVariable); parentHome != nullptr && *parentHome != 0)
        borrowed() = true;

    ownFolders() = get().findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                         juce::File::FollowSymlinks::no);
}

void TempHome::remove()
{
    if (! borrowed())
        clear();
}
#endif

juce::File TempHome::get()
{
    return juce::File (homePath());
}

void TempHome::clear()
{
    for (const auto& f : get().findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
    {
       #ifdef _WIN32
        if (ownFolders().contains (f))
            continue;
       #endif
        f.deleteRecursively();
    }
}
