#include "SafeFileWriter.h"
#include <cstdio>

#if JUCE_LINUX
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
#endif

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#endif

namespace
{
    std::atomic<int> numWaitingForUpdate { 0 };
    std::atomic<juce::int64> timedOutWaitMs { 0 };

    constexpr const char* temporaryPrefix = ".kx";
    constexpr const char* temporarySuffix = ".tmp";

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

            auto candidate = folder.getChildFile (temporaryPrefix + juce::String::toHexString (draw).paddedLeft ('0', 16) + temporarySuffix);

            if (! candidate.exists())
                return candidate;
        }
    }

    /** Puts the file in the target's place in one step, or fails leaving both as they were:
        rename() on POSIX, MoveFileExW replacing on Windows. Never a copy: the framework's own move
        falls back to deleting the target and copying over it, which can leave it empty or gone.
    */
    bool renameOver (const juce::File& from, const juce::File& to)
    {
       #if JUCE_WINDOWS
        return MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
       #else
        return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
       #endif
    }

    std::function<void (const juce::File&, const juce::File&)>& getBeforeRenameHook()
    {
        static std::function<void (const juce::File&, const juce::File&)> hook;
        return hook;
    }
}

bool SafeFileWriter::replaceWith (const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    if (! target.getParentDirectory().createDirectory().wasOk())
        return false;

    const bool targetWasThere = target.existsAsFile();

    // Same folder, so the final rename cannot cross devices.
    const auto temp = findTemporarySibling (target);
    bool written = false;

    {
        juce::FileOutputStream out (temp);

        if (out.failedToOpen())
            return false;

        written = (numBytes == 0 || out.write (data, numBytes));

        if (written)
        {
            out.flush();
            written = out.getStatus().wasOk();
        }
    }

    bool whole = false;

    if (written)
    {
        if (auto& hook = getBeforeRenameHook())
            hook (temp, target);

        // Looked at again just before the rename: what goes over the target is the whole of the
        // new bytes, never a file that another hand cut short or took away meanwhile.
        whole = temp.existsAsFile() && temp.getSize() == (juce::int64) numBytes;
        written = whole && renameOver (temp, target);
    }

    // A temporary file that could not take the target's place goes, unless it is whole and the
    // file that was there has gone meanwhile: then it holds the only copy of that file's
    // contents, and it stays.
    if (! written && ! (whole && targetWasThere && ! target.existsAsFile()))
        temp.deleteFile();

    return written;
}

void SafeFileWriter::setBeforeRenameHook (std::function<void (const juce::File&, const juce::File&)> hook)
{
    getBeforeRenameHook() = std::move (hook);
}

juce::CriticalSection& SafeFileWriter::getUpdateLock()
{
    static juce::CriticalSection updateLock;
    return updateLock;
}

namespace
{
    // Guarded by the update lock: the updates of the thread that holds it, counted, and whether
    // the outermost one got the folder's lock.
    int updateDepth = 0;
    bool outerUpdateHeld = false;
}

SafeFileWriter::ScopedUpdate::ScopedUpdate (const juce::File& folder, int timeoutMs)
    : folderLock (folder)
{
    // Counted from before the lock is asked for: whoever sees the count knows the thread has come
    // to the lock and cannot pass it while another holds it.
    ++numWaitingForUpdate;
    getUpdateLock().enter();
    --numWaitingForUpdate;

    // Within an update of this thread the folder's lock is the outer one's: a second holder here
    // would wait for the first and never get it.
    outermost = (updateDepth++ == 0);

    if (outermost)
    {
        outerUpdateHeld = folderLock.enter (timeoutMs);

        if (! outerUpdateHeld)
            timedOutWaitMs += juce::jmax (0, timeoutMs);
    }

    held = outerUpdateHeld;
}

SafeFileWriter::ScopedUpdate::~ScopedUpdate()
{
    --updateDepth;

    if (outermost && held)
        folderLock.exit();

    getUpdateLock().exit();
}

//==============================================================================
#if JUCE_LINUX
SafeFileWriter::FolderLock::FolderLock (const juce::File& folder)
    : lockFile (getProcessLockFile (folder))
{
}

SafeFileWriter::FolderLock::~FolderLock()
{
    exit();
}

bool SafeFileWriter::FolderLock::enter (int timeoutMs)
{
    if (handle >= 0)
        return true;

    // Read access is all flock() needs: a lock file that another user of the machine made
    // still serves.
    handle = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);

    if (handle < 0)
        return false;

    const auto endTime = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    for (;;)
    {
        if (::flock (handle, LOCK_EX | LOCK_NB) == 0)
            return true;

        const auto error = errno;

        if (error == EINTR)
            continue;

        if (error != EWOULDBLOCK || juce::Time::getMillisecondCounterHiRes() >= endTime)
            break;

        juce::Thread::sleep (5);
    }

    ::close (handle);
    handle = -1;
    return false;
}

void SafeFileWriter::FolderLock::exit()
{
    // Closing the only descriptor of the open file lets go of its lock.
    if (handle >= 0)
        ::close (handle);

    handle = -1;
}

juce::File SafeFileWriter::getProcessLockFile (const juce::File& folder)
{
    // Where every process of the machine looks, as the framework's own lock files lie.
    juce::File tempFolder ("/var/tmp");

    if (! tempFolder.isDirectory())
        tempFolder = juce::File ("/tmp");

    return tempFolder.getChildFile (getProcessLockName (folder));
}
#else
SafeFileWriter::FolderLock::FolderLock (const juce::File& folder)
    : lock (getProcessLockName (folder))
{
}

SafeFileWriter::FolderLock::~FolderLock()
{
    exit();
}

bool SafeFileWriter::FolderLock::enter (int timeoutMs)
{
    // The framework's object counts its holders: each FolderLock has its own, so that two holders
    // wait for each other as two processes do (the named mutex is the thread's on Windows).
    if (! entered)
        entered = lock.enter (timeoutMs);

    return entered;
}

void SafeFileWriter::FolderLock::exit()
{
    if (entered)
        lock.exit();

    entered = false;
}
#endif

juce::String SafeFileWriter::getProcessLockName (const juce::File& folder)
{
    // One name per folder, so that the instances of one user share it and nothing else does. No
    // separators: on Windows it names a mutex, on Linux a file in the shared temporary folder.
    const auto path = folder.getFullPathName();
    return "kxfiles-" + juce::String::toHexString (path.hashCode64()) + "-" + juce::String (path.length());
}

void SafeFileWriter::removeLeftovers (const juce::File& folder, juce::int64 staleAfterMs)
{
    const auto cutOff = juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds (staleAfterMs);

    // Hidden files included: the temporary names start with a dot.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String (temporaryPrefix) + "*" + temporarySuffix,
                                                            juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        const auto name = file.getFileName();

        // Only names this writer gives (a prefix and 16 hex digits): nothing else of the folder's.
        const auto digits = name.fromFirstOccurrenceOf (temporaryPrefix, false, false).upToLastOccurrenceOf (temporarySuffix, false, false);

        if (digits.length() == 16 && digits.containsOnly ("0123456789abcdef") && entry.getModificationTime() < cutOff)
            file.deleteFile();
    }
}

juce::int64 SafeFileWriter::getTimedOutWaitMs() noexcept
{
    return timedOutWaitMs.load();
}

int SafeFileWriter::getNumWaitingForUpdate() noexcept
{
    return numWaitingForUpdate.load();
}
