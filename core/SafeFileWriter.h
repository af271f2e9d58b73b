#pragma once

#include <juce_core/juce_core.h>

/** Replaces a file's contents without ever leaving it half written.

    The new bytes go to a temporary file beside the target, are flushed to disk and then
    renamed over the target in one step. If anything fails on the way, the old file stays
    exactly as it was and the caller is told.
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

    /** Held while a file that every instance shares is read, merged with one instance's changes
        and replaced, and while a start that found such a file missing looks again and writes it,
        so that two instances in this process never interleave their updates. Taken only by file
        work on the message thread or a host's thread: never on the audio thread or the MIDI input
        thread, never held while the ports' lock is waited for, nor taken under it. The hub's
        settings lock may be taken under it, never the other way round.
    */
    static juce::CriticalSection& getUpdateLock();

    /** Holds the update lock for its lifetime. */
    class ScopedUpdate
    {
    public:
        ScopedUpdate() noexcept;
        ~ScopedUpdate();

        JUCE_DECLARE_NON_COPYABLE (ScopedUpdate)
    };

    /** Threads waiting for the update lock through a ScopedUpdate now: lets a test line up a
        start with another instance's save at the lock itself.
    */
    static int getNumWaitingForUpdate() noexcept;

private:
    SafeFileWriter() = delete;
};
