#include <gtest/gtest.h>
#include "PendingNoteQueue.h"

namespace
{
std::vector<std::array<int, 3>> takeAll (PendingNoteQueue& q)
{
    static std::array<PendingNoteQueue::Note, PendingNoteQueue::capacity> taken;
    const auto n = q.takeAll (taken.data());

    std::vector<std::array<int, 3>> notes;
    for (int i = 0; i < n; ++i)
        notes.push_back ({ taken[(size_t) i].bytes[0], taken[(size_t) i].bytes[1], taken[(size_t) i].bytes[2] });
    return notes;
}
} // namespace

TEST (PendingNoteQueue, KeepsOnlyNotesAndKeepsTimesInOrder)
{
    PendingNoteQueue q;
    EXPECT_FALSE (q.add (0xb0, 1, 2, 0.0));
    EXPECT_FALSE (q.add (0xe0, 1, 2, 0.0));
    EXPECT_TRUE (q.add (0x90, 60, 100, 100.0));
    EXPECT_TRUE (q.add (0x80, 60, 0, 50.0));    // a clock that stepped back counts as the last time

    std::array<PendingNoteQueue::Note, PendingNoteQueue::capacity> taken;
    ASSERT_EQ (q.takeAll (taken.data()), 2);
    EXPECT_EQ (taken[0].timeMs, 100.0);
    EXPECT_EQ (taken[1].timeMs, 100.0);
}

TEST (PendingNoteQueue, AFullQueueGivesWayToNoteOffsAndNeverLosesAnOwedOne)
{
    PendingNoteQueue q;

    // The host has taken note-ons of 64 notes: their note-offs are owed.
    for (int note = 0; note < 64; ++note)
        q.add (0x90, (juce::uint8) note, 100, 0.0);
    takeAll (q);

    // Fill the queue with note-ons that the host has not taken.
    for (int i = 0; q.size() < PendingNoteQueue::capacity; ++i)
        ASSERT_TRUE (q.add (0x91, (juce::uint8) (i % 128), 1, 1.0));

    EXPECT_FALSE (q.add (0x91, 5, 1, 1.0));                 // no room for another note-on
    EXPECT_EQ (q.getNumDropped(), 1);

    for (int note = 0; note < 64; ++note)
        ASSERT_TRUE (q.add (0x80, (juce::uint8) note, 0, 2.0));   // each takes the place of the oldest note-on

    // Half a second later an addition drops the old note-ons, and a clear drops the rest of
    // what the host has not seen; the owed note-offs stay through both.
    q.add (0x92, 1, 1, 1000.0);
    q.clear();

    const auto left = takeAll (q);
    ASSERT_EQ (left.size(), 64u);
    for (int note = 0; note < 64; ++note)
        EXPECT_EQ (left[(size_t) note], (std::array<int, 3> { 0x80, note, 0 }));

    EXPECT_FALSE (q.isSoundingAtHost (1, 0));
}

TEST (PendingNoteQueue, SoundingNotesFollowWhatTheHostTook)
{
    PendingNoteQueue q;
    q.add (0x9f, 60, 100, 0.0);
    EXPECT_FALSE (q.isSoundingAtHost (16, 60));   // not taken yet
    takeAll (q);
    EXPECT_TRUE (q.isSoundingAtHost (16, 60));

    q.add (0x9f, 60, 0, 1.0);                      // a note-on of velocity 0 ends it
    takeAll (q);
    EXPECT_FALSE (q.isSoundingAtHost (16, 60));

    q.add (0x9f, 60, 100, 2.0);
    takeAll (q);
    q.reset();
    EXPECT_FALSE (q.isSoundingAtHost (16, 60));
    EXPECT_FALSE (q.isSoundingAtHost (17, 60));
}
