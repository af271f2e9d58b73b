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

    /** Holds the update lock, and then the lock of the shared files' folder that every process
        and both plug-ins take (the system's, named after the folder), for its lifetime. The
        system's lock is waited for at most timeoutMs, so that no thread hangs on a process that
        holds it: isHeld() is then false, and the caller must neither read for a merge nor write.

        On Linux the system's lock is a record lock, which belongs to the whole process: it keeps
        other processes out, but not the other plug-in loaded into the same process (whose own
        copy of this code takes the same lock file, and lets go of the process's lock when it
        closes its handle). On Windows it is a named mutex, which keeps out every other thread.
    */
    class ScopedUpdate
    {
    public:
        explicit ScopedUpdate (const juce::File& folder, int timeoutMs = defaultUpdateTimeoutMs);
        ~ScopedUpdate();

        /** False when another process held the folder's lock for longer than the wait. */
        bool isHeld() const noexcept    { return held; }

        JUCE_DECLARE_NON_COPYABLE (ScopedUpdate)

    private:
        juce::InterProcessLock processLock;
        bool held = false;
    };

    /** How long an update waits for another process's; a save takes a few milliseconds. */
    static constexpr int defaultUpdateTimeoutMs = 1500;

    /** The name of the system's lock for the files of a folder: the same in every process. */
    static juce::String getProcessLockName (const juce::File& folder);

    /** Deletes the temporary files that a writer killed part-way left in the folder: only those
        last written more than staleAfterMs ago, so that a write in progress is never touched. The
        caller holds the folder's lock (ScopedUpdate), which every write there holds too.
    */
    static void removeLeftovers (const juce::File& folder, juce::int64 staleAfterMs = leftoverAgeMs);

    /** A temporary file untouched for this long is a dead writer's. */
    static constexpr juce::int64 leftoverAgeMs = 60 * 1000;

    /** Threads waiting for the update lock through a ScopedUpdate now: lets a test line up a
        start with another instance's save at the lock itself.
    */
    static int getNumWaitingForUpdate() noexcept;

private:
    SafeFileWriter() = delete;
};
