#pragma once

#include <juce_core/juce_core.h>

/** Keeps a shared file that the plug-in found but could not take, before a write replaces it.

    A bank-data file one byte too long still holds the musician's only copy of banks A to G; the
    plug-in starts on the defaults without a word, as it must, but the bytes must not go with the
    next save. They are copied beside the file, under its name with " (unreadable)" before the
    extension ("kxkorbixdata (unreadable).dat", then "(unreadable 2)" and so on), and an earlier
    kept copy is never written over. A file whose very bytes were kept already is not kept twice,
    so a save that keeps failing, or damage met at every start, leaves one copy. A kept copy is
    whole or absent: one that could not be written (a full disk) leaves nothing behind and takes
    no name, so the next save tries again under the same name.
*/
class UnreadableFile
{
public:
    /** Copies the file beside itself unless there is nothing to lose (no file, or an empty one)
        or a kept copy already holds the same bytes. False when it could not be kept (the copy
        failed, or every kept name holds other bytes): the caller must then leave the file where
        it is. The caller holds the folder's lock (SafeFileWriter::ScopedUpdate).
    */
    static bool keep (const juce::File& file);

    /** The name of the n-th kept copy of a file (n from 1). */
    static juce::File getKeptFile (const juce::File& file, int n);

    /** More kept copies than this of one file are not made: the file then stays in place. */
    static constexpr int maxKeptCopies = 100;

private:
    UnreadableFile() = delete;
};
