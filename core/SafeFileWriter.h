#pragma once

#include <juce_core/juce_core.h>

/** Replaces a file's contents without ever leaving it half written.

    The new bytes go to a temporary file beside the target, are flushed to disk, checked and then
    renamed over the target in one step (rename() on POSIX, MoveFileExW on Windows), with no copy
    to fall back on. If anything fails on the way, the old file stays exactly as it was and the
    caller is told; the temporary file is removed then, unless the file that was there has gone
    meanwhile, when it holds the only copy and stays.
*/
class SafeFileWriter
{
public:
    /** Writes the bytes as the new contents of the target, creating its folder if needed.
        Returns false (leaving any old file untouched) when the target is not a usable file path
        or the write fails.
    */
    static bool replaceWith (const juce::File& target, const void* data, size_t numBytes);

    static bool replaceWith (const juce::File& target, const juce::MemoryBlock& bytes)
    {
        return replaceWith (target, bytes.getData(), bytes.getSize());
    }

    /** For tests: runs in every replaceWith between the write of the temporary file and its
        rename, given the temporary file and the target, to stand for what another hand may do to
        them meanwhile. Set it only while no write runs; an empty function removes it.
    */
    static void setBeforeRenameHook (std::function<void (const juce::File& temporary, const juce::File& target)>);

    /** Held while a file that every instance shares is read, merged with one instance's changes
        and replaced, and while a start that found such a file missing looks again and writes it,
        so that two instances in this process never interleave their updates. Taken only by file
        work on the message thread or a host's thread: never on the audio thread or the MIDI input
        thread, never held while the ports' lock is waited for, nor taken under it. The hub's
        settings lock may be taken under it, never the other way round.
    */
    static juce::CriticalSection& getUpdateLock();

    /** The system's lock of a folder's files, which every process and both plug-ins take: one
        holder per object, so that two objects exclude each other as two processes do.

        On Linux it is a flock() on a lock file opened afresh by each enter: the lock belongs to
        that open file, so the instrument and the effect loaded into one process (each with its own
        copy of this code) keep each other out, one's release leaves the other's lock alone, and a
        process that dies lets go of it. On Windows it is the framework's named mutex.
    */
    class FolderLock
    {
    public:
        explicit FolderLock (const juce::File& folder);
        ~FolderLock();

        /** Waits at most timeoutMs for the lock. False when another holder kept it that long, or
            when the lock itself cannot be made (its file cannot be opened): never held by mistake.
        */
        bool enter (int timeoutMs);

        /** Lets go of a lock that enter took. */
        void exit();

        JUCE_DECLARE_NON_COPYABLE (FolderLock)

    private:
       #if JUCE_LINUX
        juce::File lockFile;
        int handle = -1;
       #else
        juce::InterProcessLock lock;
        bool entered = false;
       #endif
    };

    /** Holds the update lock, and then the folder's lock (FolderLock) for its lifetime. The
        folder's lock is waited for at most timeoutMs, so that no thread hangs on a process that
        holds it: isHeld() is then false, and the caller must neither read for a merge nor write.

        An update made inside another on the same thread shares the outer one's lock and its
        outcome and waits for nothing: a caller waits once for several files, and once it has
        timed out, the files within give up at once.
    */
    class ScopedUpdate
    {
    public:
        explicit ScopedUpdate (const juce::File& folder, int timeoutMs = defaultUpdateTimeoutMs);
        ~ScopedUpdate();

        /** False when another holder kept the folder's lock for longer than the wait. */
        bool isHeld() const noexcept    { return held; }

        JUCE_DECLARE_NON_COPYABLE (ScopedUpdate)

    private:
        FolderLock folderLock;
        bool held = false, outermost = false;
    };

    /** How long an update waits for another process's; a save takes a few milliseconds. */
    static constexpr int defaultUpdateTimeoutMs = 1500;

    /** The name of the system's lock for the files of a folder: the same in every process. */
    static juce::String getProcessLockName (const juce::File& folder);

   #if JUCE_LINUX
    /** The file that the folder's lock is taken on (in the system's shared temporary folder). */
    static juce::File getProcessLockFile (const juce::File& folder);
   #endif

    /** Deletes the temporary files that a writer killed part-way left in the folder: only those
        last written more than staleAfterMs ago, so that a write in progress is never touched. The
        caller holds the folder's lock (ScopedUpdate), which every write there holds too.
    */
    static void removeLeftovers (const juce::File& folder, juce::int64 staleAfterMs = leftoverAgeMs);

    /** A temporary file untouched for this long is a dead writer's. */
    static constexpr juce::int64 leftoverAgeMs = 60 * 1000;

    /** The milliseconds that updates have waited in all for a folder's lock they did not get:
        what another holder of the files has cost the threads that save, so far.
    */
    static juce::int64 getTimedOutWaitMs() noexcept;

    /** Threads waiting for the update lock through a ScopedUpdate now: lets a test line up a
        start with another instance's save at the lock itself.
    */
    static int getNumWaitingForUpdate() noexcept;

private:
    SafeFileWriter() = delete;
};
