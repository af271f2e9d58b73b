#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A bounded, allocation-free queue of timed MIDI messages.

    Holds what a sender could not hand to the output at once because another thread was busy
    with the ports. Any thread may push (a spin lock guards the few bytes copied); one thread
    at a time pops, in the order pushed.
*/
class DeferredMidiQueue
{
public:
    /** A message may take up to a quarter of the capacity. */
    explicit DeferredMidiQueue (int capacityInBytes = 1 << 18);

    /** Copies one message in, with a tag of the sender's own (the output it was meant for);
        false (and counted as dropped) when it does not fit.
    */
    bool push (const juce::uint8* data, int numBytes, double millisecondTime, juce::uint32 tag) noexcept;

    /** Copies every message of a buffer in, each at startMs plus its sample position in
        milliseconds, as one piece: a reader finds all of them or none, with no other sender's
        message between them. False when any was dropped: all of them when they do not fit
        together, or one too large for the queue at all, alone.
    */
    bool pushAll (const juce::MidiBuffer&, double startMs, double msPerSample, juce::uint32 tag) noexcept;

    /** True when nothing waits; may be called from any thread. */
    bool isEmpty() const noexcept { return fifo.getNumReady() == 0; }

    /** Messages that were refused because the queue was full. */
    int getNumDropped() const noexcept { return dropped.load(); }

    /** Hands every waiting message, oldest first, to fn (data, numBytes, millisecondTime, tag). */
    template <typename Fn>
    void popAll (Fn&& fn)
    {
        int start, size1, start2, size2;
        fifo.prepareToRead (fifo.getNumReady(), start, size1, start2, size2);
        const auto ready = size1 + size2;
        int consumed = 0;

        while (ready - consumed >= headerSize)
        {
            double time;
            juce::int32 size;
            juce::uint32 tag;
            juce::uint8 header[headerSize];
            copyOut (start + consumed, header, headerSize);
            std::memcpy (&time, header, sizeof (time));
            std::memcpy (&size, header + sizeof (time), sizeof (size));
            std::memcpy (&tag, header + sizeof (time) + sizeof (size), sizeof (tag));

            copyOut (start + consumed + headerSize, scratch.get(), size);
            consumed += headerSize + size;
            fn (scratch.get(), (int) size, time, tag);
        }

        fifo.finishedRead (consumed);
    }

    /** As popAll, but a message whose time has passed goes out at now instead.

        The output's sending thread drops a message that is more than 200 ms late without a word, and
        a sender can hold the ports for longer than that (a device change, a long System Exclusive):
        what waited meanwhile, note-offs included, must still reach the synthesizer. All late messages
        get the same time, so among themselves the output keeps them in the order they were pushed
        (it queues equal times in arrival order). Keeping later messages behind one not yet due is
        the caller's part.
    */
    template <typename Fn>
    void popAllNoEarlierThan (double now, Fn&& fn)
    {
        popAll ([&fn, now] (const juce::uint8* data, int numBytes, double time, juce::uint32 tag)
        {
            fn (data, numBytes, juce::jmax (time, now), tag);
        });
    }

private:
    static constexpr int headerSize = (int) (sizeof (double) + sizeof (juce::int32) + sizeof (juce::uint32));

    void copyOut (int ringPosition, juce::uint8* dest, int numBytes) const noexcept;
    bool fits (int numBytes) const noexcept  { return numBytes > 0 && numBytes <= fifo.getTotalSize() / 4; }

    /** Writes the records of one piece into space prepared for them; the caller holds writeLock. */
    struct Writer;

    juce::AbstractFifo fifo;
    juce::HeapBlock<juce::uint8> storage, scratch;
    juce::SpinLock writeLock;   // the last lock taken: see the order beside the ports' lock
    std::atomic<int> dropped { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeferredMidiQueue)
};
