#include "SafeFileWriter.h"

namespace
{
    std::atomic<int> numWaitingForUpdate { 0 };

    /** A hidden file beside the target that nothing else uses, for the new bytes. Its name is
        short and of its own, not made from the target's: a target name near the file system's
        limit for one name must still leave room for it.
    */
    juce::File findTemporarySibling (const juce::File& target)
    {
        static juce::SpinLock randomLock;
        static juce::Random random;

        const auto folder = target.getParentDirectory();

        for (;;)
        {
            juce::int64 draw;
            {
                const juce::SpinLock::ScopedLockType lock (randomLock);
                draw = random.nextInt64();
            }

            auto candidate = folder.getChildFile (".kx" + juce::String::toHexString (draw).paddedLeft ('0', 16) + ".tmp");

            if (! candidate.exists())
                return candidate;
        }
    }
}

bool SafeFileWriter::replaceWith (const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    if (! target.getParentDirectory().createDirectory().wasOk())
        return false;

    // Same folder, so the final rename cannot cross devices. The temporary object deletes the
    // sibling again unless the rename took it.
    juce::TemporaryFile temp (target, findTemporarySibling (target));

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
