/*
 * Implements a ring of variable-length records, each a header of time, size and tag followed by
 * the message bytes. An AbstractFifo tracks the positions and storage holds the bytes. A pusher
 * reserves space under writeLock, copies through a Writer that maps a running offset onto the
 * fifo's two regions, and publishes with finishedWrite; popAll reads the same layout back through
 * copyOut. scratch, a quarter of the capacity, holds one message while it is handed out, which is
 * why fits caps messages at that size.
 */
#include "DeferredMidiQueue.h"

DeferredMidiQueue::DeferredMidiQueue (int capacityInBytes)
    : fifo (capacityInBytes),
      storage ((size_t) capacityInBytes),
      scratch ((size_t) capacityInBytes / 4)
{
}

struct DeferredMidiQueue::Writer
{
    // The reservation may wrap past the ring's end, so it comes as two regions; the caller has
    // already checked free space, so the two sizes add up to total.
    Writer (DeferredMidiQueue& q, int total) : queue (q)
    {
        queue.fifo.prepareToWrite (total, start1, size1, start2, size2);
    }

    void add (const juce::uint8* data, int numBytes, double millisecondTime, juce::uint32 tag) noexcept
    {
        juce::uint8 header[headerSize];
        const auto size = (juce::int32) numBytes;
        std::memcpy (header, &millisecondTime, sizeof (millisecondTime));
        std::memcpy (header + sizeof (millisecondTime), &size, sizeof (size));
        std::memcpy (header + sizeof (millisecondTime) + sizeof (size), &tag, sizeof (tag));
        copyIn (header, headerSize);
        copyIn (data, numBytes);
    }

    void copyIn (const juce::uint8* src, int n) noexcept
    {
        // written counts bytes across every add of this Writer, so records lie back to back. With
        // size1 = 10, byte 12 lands at start2 + 2.
        for (int i = 0; i < n; ++i, ++written)
            queue.storage[written < size1 ? start1 + written : start2 + (written - size1)] = src[i];
    }

    DeferredMidiQueue& queue;
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0, written = 0;
};

bool DeferredMidiQueue::push (const juce::uint8* data, int numBytes, double millisecondTime, juce::uint32 tag) noexcept
{
    const auto recordSize = headerSize + numBytes;

    // An oversized message is refused before the lock is taken.
    if (! fits (numBytes))
    {
        ++dropped;
        return false;
    }

    const juce::SpinLock::ScopedLockType sl (writeLock);

    // Free space is checked only under the lock, because another pusher may take space in between.
    if (fifo.getFreeSpace() < recordSize)
    {
        ++dropped;
        return false;
    }

    Writer (*this, recordSize).add (data, numBytes, millisecondTime, tag);
    // The record is published only after all its bytes are copied, so a reader never sees a partly
    // written record.
    fifo.finishedWrite (recordSize);
    return true;
}

bool DeferredMidiQueue::pushAll (const juce::MidiBuffer& buffer, double startMs, double msPerSample,
                                 juce::uint32 tag) noexcept
{
    // A message too large for the queue at all is dropped alone: the rest still go, note-offs and all.
    int total = 0, count = 0;
    auto kept = true;

    for (const auto event : buffer)
    {
        if (! fits (event.numBytes))
        {
            ++dropped;
            kept = false;
            continue;
        }

        total += headerSize + event.numBytes;
        ++count;
    }

    if (count == 0)
        return kept;

    const juce::SpinLock::ScopedLockType sl (writeLock);

    if (fifo.getFreeSpace() < total)
    {
        dropped += count;
        return false;
    }

    // Published once, after the last: a reader never takes the first messages without the rest.
    Writer writer (*this, total);

    // fits is applied again so exactly the messages counted into total are written, and the
    // writer's bytes match the reservation.
    for (const auto event : buffer)
        if (fits (event.numBytes))
            writer.add (event.data, event.numBytes, startMs + msPerSample * event.samplePosition, tag);

    fifo.finishedWrite (total);
    return kept;
}

void DeferredMidiQueue::copyOut (int ringPosition, juce::uint8* dest, int numBytes) const noexcept
{
    const auto capacity = fifo.getTotalSize();

    // The modulo wraps a read past the end. With the default capacity of 262144, a 16-byte header
    // read from 262140 takes 4 bytes there and 12 from the start.
    for (int i = 0; i < numBytes; ++i)
        dest[i] = storage[(ringPosition + i) % capacity];
}
