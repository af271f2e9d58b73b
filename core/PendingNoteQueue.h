#pragma once

#include <juce_core/juce_core.h>
#include <array>

/** The notes waiting for the host: from the synthesizer and from the on-screen keyboard,
    each with the time it arrived, in milliseconds counted from the plug-in's own start (so
    that the system's millisecond counter wrapping round changes nothing).

    Fixed storage, no allocation. Not thread-safe: the hub guards it with its lock.

    It remembers which notes it has handed to the host and are still sounding there: the
    note-off of such a note is never thrown away, neither by age, nor by clear(), nor when the
    queue is full, so that the host never keeps a stuck note.
*/
class PendingNoteQueue
{
public:
    static constexpr int capacity = 4096;

    /** Notes waiting longer than this are dropped at the next addition (unless owed to the host). */
    static constexpr double maxAgeMs = 500.0;

    struct Note
    {
        double timeMs;
        juce::uint8 bytes[3];
    };

    PendingNoteQueue() = default;

    /** Appends a note on or note off (3 bytes; anything else is ignored), then drops the notes
        older than maxAgeMs before it. Times earlier than the last one count as the last one.
        False when it had to be dropped because the queue is full of notes still owed.
    */
    bool add (juce::uint8 status, juce::uint8 note, juce::uint8 velocity, double timeMs) noexcept;

    /** Drops every waiting note except the note-offs that the host still needs. */
    void clear() noexcept;

    /** Forgets everything, the notes sounding at the host included. */
    void reset() noexcept;

    /** Drops every waiting note and ends at the host every note sounding there: writes their
        note-offs into dest (room for capacity notes) and returns how many.
    */
    int endAllAtHost (Note* dest, double timeMs) noexcept;

    /** Moves every waiting note, oldest first, into dest (room for capacity notes); returns
        how many. From here on they count as sounding at the host, or as ended there.
    */
    int takeAll (Note* dest) noexcept;

    int size() const noexcept       { return count; }
    bool isEmpty() const noexcept   { return count == 0; }

    /** A note-on of this channel (1..16) and note went to the host, and its note-off has not. */
    bool isSoundingAtHost (int channel, int note) const noexcept;

    /** Notes dropped because the queue was full. */
    int getNumDropped() const noexcept { return dropped; }

    static bool isNoteOn (const juce::uint8* bytes) noexcept  { return (bytes[0] & 0xf0) == 0x90 && bytes[2] != 0; }
    static bool isNoteOff (const juce::uint8* bytes) noexcept { return (bytes[0] & 0xf0) == 0x80 || ((bytes[0] & 0xf0) == 0x90 && bytes[2] == 0); }

private:
    static int keyOf (const juce::uint8* bytes) noexcept { return (bytes[0] & 0x0f) * 128 + (bytes[1] & 0x7f); }

    bool isOwed (const Note& n) const noexcept { return isNoteOff (n.bytes) && soundingAtHost[(size_t) keyOf (n.bytes)]; }

    /** Keeps the notes for which keep() is true, in order; returns how many were removed. */
    template <typename Predicate>
    int removeUnless (int first, int last, Predicate keep) noexcept;

    bool makeRoomFor (const Note&) noexcept;

    std::array<Note, capacity> notes {};
    int count = 0;
    int dropped = 0;
    double lastTimeMs = 0.0;
    std::array<bool, 16 * 128> soundingAtHost {};
};
