#include "TempHome.h"
#include <cstdlib>
#include <string>

namespace
{
    std::string& homePath()
    {
        static std::string path;
        return path;
    }
}

void TempHome::install()
{
    std::string pattern = "/tmp/korbix-test-home-XXXXXX";
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();

    homePath() = pattern;
    setenv ("HOME", pattern.c_str(), 1);
    // The framework follows the XDG variables where they are set: keep them inside too.
    setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
}

juce::File TempHome::get()
{
    return juce::File (homePath());
}

void TempHome::clear()
{
    for (const auto& f : get().findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        f.deleteRecursively();
}
