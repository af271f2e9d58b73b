#include "SafeFileWriter.h"

namespace
{
    std::atomic<int> numWaitingForUpdate { 0 };
}

bool SafeFileWriter::replaceWith (const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    if (! target.getParentDirectory().createDirectory().wasOk())
        return false;

    // A hidden, uniquely named sibling: same folder, so the final rename cannot cross devices.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile());

        if (out.failedToOpen())
            return false;

        if (numBytes > 0 && ! out.write (data, numBytes))
            return false;

        out.flush();

        if (! out.getStatus().wasOk())
            return false;
    }

    if (temp.getFile().getSize() != (juce::int64) numBytes)
        return false;

    // rename() replaces the target atomically; the temporary object then finds nothing left to delete.
    return temp.getFile().replaceFileIn (target);
}

juce::CriticalSection& SafeFileWriter::getUpdateLock()
{
    static juce::CriticalSection updateLock;
    return updateLock;
}

SafeFileWriter::ScopedUpdate::ScopedUpdate() noexcept
{
    // Counted from before the lock is asked for: whoever sees the count knows the thread has come
    // to the lock and cannot pass it while another holds it.
    ++numWaitingForUpdate;
    getUpdateLock().enter();
    --numWaitingForUpdate;
}

SafeFileWriter::ScopedUpdate::~ScopedUpdate()
{
    getUpdateLock().exit();
}

int SafeFileWriter::getNumWaitingForUpdate() noexcept
{
    return numWaitingForUpdate.load();
}
