#include "PendingNoteQueue.h"

template <typename Predicate>
int PendingNoteQueue::removeUnless (int first, int last, Predicate keep) noexcept
{
    int write = first;

    for (int read = first; read < last; ++read)
        if (keep (notes[(size_t) read]))
            notes[(size_t) write++] = notes[(size_t) read];

    const auto removed = last - write;

    if (removed > 0)
    {
        std::copy (notes.begin() + last, notes.begin() + count, notes.begin() + write);
        count -= removed;
    }

    return removed;
}

bool PendingNoteQueue::add (juce::uint8 status, juce::uint8 note, juce::uint8 velocity, double timeMs) noexcept
{
    const auto kind = status & 0xf0;

    if (kind != 0x80 && kind != 0x90)
        return false;

    lastTimeMs = juce::jmax (lastTimeMs, timeMs);
    const Note n { lastTimeMs, { status, (juce::uint8) (note & 0x7f), (juce::uint8) (velocity & 0x7f) } };

    // The host has not taken these in time: they would land in its buffer out of place.
    const auto cutoff = lastTimeMs - maxAgeMs;
    int old = 0;

    while (old < count && notes[(size_t) old].timeMs < cutoff)
        ++old;

    if (old > 0)
        removeUnless (0, old, [this] (const Note& x) { return isOwed (x); });

    if (count == capacity && ! makeRoomFor (n))
    {
        ++dropped;
        return false;
    }

    notes[(size_t) count++] = n;
    return true;
}

bool PendingNoteQueue::makeRoomFor (const Note& incoming) noexcept
{
    // A note-on that cannot be queued is simply not played to the host; its note-off will
    // then be a harmless stray. A note-off takes the place of the oldest note-on.
    if (isNoteOn (incoming.bytes))
        return false;

    for (int i = 0; i < count; ++i)
    {
        if (isNoteOn (notes[(size_t) i].bytes))
        {
            removeUnless (i, i + 1, [] (const Note&) { return false; });
            return true;
        }
    }

    // Only note-offs are left: one the host does not need, or a repeat of an earlier one, goes.
    std::array<bool, 16 * 128> seen {};

    for (int i = 0; i < count; ++i)
    {
        const auto key = (size_t) keyOf (notes[(size_t) i].bytes);

        if (! isOwed (notes[(size_t) i]) || seen[key])
        {
            removeUnless (i, i + 1, [] (const Note&) { return false; });
            return true;
        }

        seen[key] = true;
    }

    return false;
}

void PendingNoteQueue::clear() noexcept
{
    removeUnless (0, count, [this] (const Note& x) { return isOwed (x); });
}

void PendingNoteQueue::reset() noexcept
{
    count = 0;
    soundingAtHost.fill (false);
}

int PendingNoteQueue::endAllAtHost (Note* dest, double timeMs) noexcept
{
    count = 0;
    int ended = 0;

    for (int key = 0; key < (int) soundingAtHost.size(); ++key)
    {
        if (! std::exchange (soundingAtHost[(size_t) key], false))
            continue;

        dest[ended++] = { timeMs, { (juce::uint8) (0x80 | (key / 128)), (juce::uint8) (key % 128), 0 } };
    }

    return ended;
}

int PendingNoteQueue::takeAll (Note* dest) noexcept
{
    const auto taken = count;

    for (int i = 0; i < taken; ++i)
    {
        const auto& n = notes[(size_t) i];
        dest[i] = n;
        soundingAtHost[(size_t) keyOf (n.bytes)] = isNoteOn (n.bytes);
    }

    count = 0;
    return taken;
}

bool PendingNoteQueue::isSoundingAtHost (int channel, int note) const noexcept
{
    if (channel < 1 || channel > 16 || note < 0 || note > 127)
        return false;

    return soundingAtHost[(size_t) ((channel - 1) * 128 + note)];
}
