#include "UnreadableFile.h"

juce::File UnreadableFile::getKeptFile (const juce::File& file, int n)
{
    const auto mark = n <= 1 ? juce::String (" (unreadable)") : " (unreadable " + juce::String (n) + ")";
    return file.getSiblingFile (file.getFileNameWithoutExtension() + mark + file.getFileExtension());
}

bool UnreadableFile::keep (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() == 0)
        return true;

    for (int n = 1; n <= maxKeptCopies; ++n)
    {
        const auto kept = getKeptFile (file, n);

        if (! kept.exists())
        {
            // copyFileTo removes what it wrote when the copy fails part-way.
            return file.copyFileTo (kept) && kept.getSize() == file.getSize();
        }

        if (kept.existsAsFile() && kept.getSize() == file.getSize() && kept.hasIdenticalContentTo (file))
            return true;
    }

    return false;
}
