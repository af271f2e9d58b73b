#include "UnreadableFile.h"
#include "SafeFileWriter.h"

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
            // Written as the shared files are (a temporary file, checked, then renamed): a copy
            // that fails part-way (a full disk) leaves nothing, and the name stays free for the
            // next try. The framework's own copy can end cut off and still report success.
            juce::MemoryBlock bytes;

            return file.loadFileAsData (bytes) && (juce::int64) bytes.getSize() == file.getSize()
                     && SafeFileWriter::replaceWith (kept, bytes);
        }

        if (kept.existsAsFile() && kept.getSize() == file.getSize() && kept.hasIdenticalContentTo (file))
            return true;
    }

    return false;
}
