#include "DeferredMidiQueue.h"

DeferredMidiQueue::DeferredMidiQueue (int capacityInBytes)
    : fifo (capacityInBytes),
      storage ((size_t) capacityInBytes),
      scratch ((size_t) capacityInBytes / 4)
{
}

bool DeferredMidiQueue::push (const juce::uint8* data, int numBytes, double millisecondTime, juce::uint32 tag) noexcept
{
    const auto recordSize = headerSize + numBytes;

    if (numBytes <= 0 || numBytes > fifo.getTotalSize() / 4)
    {
        ++dropped;
        return false;
    }

    juce::uint8 header[headerSize];
    const auto size = (juce::int32) numBytes;
    std::memcpy (header, &millisecondTime, sizeof (millisecondTime));
    std::memcpy (header + sizeof (millisecondTime), &size, sizeof (size));
    std::memcpy (header + sizeof (millisecondTime) + sizeof (size), &tag, sizeof (tag));

    const juce::SpinLock::ScopedLockType sl (writeLock);

    if (fifo.getFreeSpace() < recordSize)
    {
        ++dropped;
        return false;
    }

    int start1, size1, start2, size2;
    fifo.prepareToWrite (recordSize, start1, size1, start2, size2);

    auto copyIn = [&] (int offset, const juce::uint8* src, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto pos = offset + i;
            storage[pos < size1 ? start1 + pos : start2 + (pos - size1)] = src[i];
        }
    };

    copyIn (0, header, headerSize);
    copyIn (headerSize, data, numBytes);
    fifo.finishedWrite (recordSize);
    return true;
}

void DeferredMidiQueue::copyOut (int ringPosition, juce::uint8* dest, int numBytes) const noexcept
{
    const auto capacity = fifo.getTotalSize();

    for (int i = 0; i < numBytes; ++i)
        dest[i] = storage[(ringPosition + i) % capacity];
}
