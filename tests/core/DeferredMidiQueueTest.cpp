#include <gtest/gtest.h>
#include "DeferredMidiQueue.h"
#include <map>
#include <thread>

namespace
{
    struct Popped { std::vector<int> bytes; double time; juce::uint32 tag; };

    std::vector<Popped> popAll (DeferredMidiQueue& q)
    {
        std::vector<Popped> result;
        q.popAll ([&] (const juce::uint8* data, int size, double time, juce::uint32 tag)
        {
            result.push_back ({ std::vector<int> (data, data + size), time, tag });
        });
        return result;
    }
}

TEST (DeferredMidiQueue, KeepsOrderBytesAndTimesAcrossTheRingsEnd)
{
    DeferredMidiQueue q (256);
    int next = 0;

    // Many rounds of uneven sizes, so that records wrap around the end of the ring.
    for (int round = 0; round < 50; ++round)
    {
        std::vector<Popped> expected;

        for (int k = 0; k < 1 + round % 4; ++k, ++next)
        {
            const int size = 1 + next % 9;
            std::vector<juce::uint8> data ((size_t) size);
            for (int i = 0; i < size; ++i)
                data[(size_t) i] = (juce::uint8) (next + i);

            ASSERT_TRUE (q.push (data.data(), size, next * 1.5, (juce::uint32) next * 7u));
            expected.push_back ({ std::vector<int> (data.begin(), data.end()), next * 1.5, (juce::uint32) next * 7u });
        }

        const auto got = popAll (q);
        ASSERT_EQ (got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ (got[i].bytes, expected[i].bytes);
            EXPECT_EQ (got[i].time, expected[i].time);
            EXPECT_EQ (got[i].tag, expected[i].tag);
        }
        EXPECT_TRUE (q.isEmpty());
    }

    EXPECT_EQ (q.getNumDropped(), 0);
}

TEST (DeferredMidiQueue, RefusesWhatDoesNotFitAndCountsIt)
{
    DeferredMidiQueue q (256);
    const juce::uint8 three[] = { 0x90, 60, 100 };
    int accepted = 0;

    while (q.push (three, 3, 0, 0))
        ++accepted;

    EXPECT_EQ (accepted, 255 / 19);   // a 16-byte header (time, size, tag) before each message
    EXPECT_EQ (q.getNumDropped(), 1);

    std::vector<juce::uint8> large (65, 0);
    EXPECT_FALSE (popAll (q).empty());
    EXPECT_FALSE (q.push (large.data(), (int) large.size(), 0, 0));   // over a quarter of the ring
    EXPECT_FALSE (q.push (three, 0, 0, 0));
    EXPECT_EQ (q.getNumDropped(), 3);
    EXPECT_TRUE (q.push (three, 3, 0, 0));
}

// A buffer goes in as one piece, across the ring's end too, each message at its time; one that does
// not fit whole goes in not at all, and every message of it counts as dropped.
TEST (DeferredMidiQueue, ABufferGoesInWholeOrNotAtAll)
{
    DeferredMidiQueue q (256);
    juce::MidiBuffer choice;
    choice.addEvent (juce::MidiMessage::controllerEvent (1, 0, 0), 0);
    choice.addEvent (juce::MidiMessage::controllerEvent (1, 32, 5), 10);
    choice.addEvent (juce::MidiMessage::programChange (1, 20), 20);

    for (int round = 0; round < 12; ++round)
    {
        ASSERT_TRUE (q.pushAll (choice, 1000.0 + round, 0.5, 7u)) << round;
        const auto got = popAll (q);
        ASSERT_EQ (got.size(), 3u);
        EXPECT_EQ (got[1].bytes, (std::vector<int> { 0xb0, 32, 5 }));
        EXPECT_EQ (got[2].time, 1000.0 + round + 10.0);
        EXPECT_EQ (got[2].tag, 7u);
    }

    // Twelve records of 19 bytes leave 27 bytes free: the choice's 56 no longer fit.
    const juce::uint8 three[] = { 0x90, 60, 100 };
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE (q.push (three, 3, 0, 0));

    EXPECT_FALSE (q.pushAll (choice, 0, 1, 0));
    EXPECT_EQ (q.getNumDropped(), 3);
    EXPECT_EQ (popAll (q).size(), 12u);
}

// Writers push buffers of three while a reader takes what is there: it never finds part of one.
TEST (DeferredMidiQueue, AReaderNeverTakesPartOfABuffer)
{
    DeferredMidiQueue q (4096);
    std::atomic<bool> done { false };
    std::atomic<int> partial { 0 }, pieces { 0 };
    constexpr int buffersPerWriter = 50000;

    std::thread reader ([&]
    {
        std::map<juce::uint32, int> counts;

        while (! done.load() || ! q.isEmpty())
        {
            counts.clear();
            q.popAll ([&] (const juce::uint8*, int, double, juce::uint32 tag) { ++counts[tag]; });

            for (auto& [tag, n] : counts)
            {
                partial += n % 3 != 0;
                pieces += n / 3;
            }
        }
    });

    std::vector<std::thread> writers;

    for (juce::uint32 w = 0; w < 2; ++w)
    {
        writers.emplace_back ([&, w]
        {
            juce::MidiBuffer b;
            for (int i = 0; i < 3; ++i)
                b.addEvent (juce::MidiMessage::controllerEvent (1, 32, i), i);

            for (int i = 0; i < buffersPerWriter; ++i)
                while (! q.pushAll (b, 0, 1, w))
                    std::this_thread::yield();
        });
    }

    for (auto& t : writers)
        t.join();

    done = true;
    reader.join();
    EXPECT_EQ (partial.load(), 0);
    EXPECT_EQ (pieces.load(), 2 * buffersPerWriter);
}

// A host block that waits for the ports may carry a System Exclusive message too large for the
// queue at all: that message alone is lost. The block's notes and note-offs still wait, in order
// and at their times, so that no note hangs on the synthesizer.
TEST (DeferredMidiQueue, AMessageTooLargeForTheQueueIsDroppedAloneFromItsBuffer)
{
    DeferredMidiQueue q (1024);
    std::vector<juce::uint8> sysex (300, 0x11);
    sysex.front() = 0xf0;
    sysex.back() = 0xf7;

    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage (0x90, 62, 100), 0);
    ASSERT_TRUE (block.addEvent (sysex.data(), (int) sysex.size(), 10));
    block.addEvent (juce::MidiMessage (0x80, 60, 0), 20);
    block.addEvent (juce::MidiMessage (0x80, 62, 0), 40);

    EXPECT_FALSE (q.pushAll (block, 2000.0, 1.0, 3u)) << "a message was lost";
    EXPECT_EQ (q.getNumDropped(), 1);

    const auto got = popAll (q);
    ASSERT_EQ (got.size(), 3u);
    EXPECT_EQ (got[0].bytes, (std::vector<int> { 0x90, 62, 100 }));
    EXPECT_EQ (got[1].bytes, (std::vector<int> { 0x80, 60, 0 }));
    EXPECT_EQ (got[2].bytes, (std::vector<int> { 0x80, 62, 0 }));
    EXPECT_EQ (got[1].time, 2020.0);
    EXPECT_EQ (got[2].time, 2040.0);
}
