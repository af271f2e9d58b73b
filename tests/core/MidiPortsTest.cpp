#include <gtest/gtest.h>
#include "MIDI_PORTS_Control.h"
#include "TestMidiBackend.h"
#include "Watchdog.h"
#include <future>

namespace
{
    using Bytes = std::vector<int>;

    Bytes bytesOf (const juce::MidiMessage& m)
    {
        return Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }

    std::vector<Bytes> bytesOf (const std::vector<juce::MidiMessage>& messages)
    {
        std::vector<Bytes> result;
        for (auto& m : messages)
            result.push_back (bytesOf (m));
        return result;
    }

    juce::MemoryBlock sysexOfSize (size_t size)
    {
        juce::MemoryBlock block (size);
        auto* b = static_cast<juce::uint8*> (block.getData());
        for (size_t i = 0; i < size; ++i)
            b[i] = (juce::uint8) (i % 128);
        b[0] = 0xf0;
        b[size - 1] = 0xf7;
        return block;
    }

    struct NullCallback final : juce::MidiInputCallback
    {
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override {}
    };

    class MidiPortsTest : public ::testing::Test
    {
    protected:
        MidiPortsTest()
        {
            backend.addInput ("Synth Out", "in-a");
            backend.addInput ("Other Out", "in-b");
            backend.addOutput ("Synth In", "out-a");
            backend.addOutput ("Other In", "out-b");
            backend.addOutput ("Third In", "out-c");
        }

        void openOutput (int index = 0)
        {
            ports->updateDeviceList (false);
            ports->openDevice (false, index, nullptr);
        }

        void openInput (int index, juce::MidiInputCallback* cb)
        {
            ports->updateDeviceList (true);
            ports->openDevice (true, index, cb);
        }

        /** What the synthesizer's port received once everything due now has gone out. */
        std::vector<Bytes> sent (const juce::String& id = "out-a")
        {
            backend.advanceBy (0);
            auto result = bytesOf (backend.getDeliveredMessages (id));
            backend.clearOutputLog (id);
            return result;
        }

        /** A long System Exclusive send on a thread of its own, stopped inside the output so that
            it holds the ports until endHeldTransfer. */
        bool startHeldTransfer()
        {
            backend.setOutputStopHook ([this] { transferStopped.signal(); transferRelease.wait (10000); });
            transfer = std::thread ([this, block = sysexOfSize (300)] { ports->sendSysex (block); });
            return transferStopped.wait (5000);
        }

        void endHeldTransfer()
        {
            backend.setOutputStopHook ({});
            transferRelease.signal();

            if (transfer.joinable())
                transfer.join();
        }

        ~MidiPortsTest() override
        {
            endHeldTransfer();
        }

        TestMidiBackend backend;
        MidiDeviceBackend::ScopedOverride installed { backend };
        std::unique_ptr<MIDI_PORTS_Control> ports = std::make_unique<MIDI_PORTS_Control>();
        NullCallback callback;
        juce::WaitableEvent transferStopped, transferRelease;
        std::thread transfer;
    };
}

TEST_F (MidiPortsTest, StartsClosedWithEmptyLists)
{
    EXPECT_EQ (ports->getInputIndex(), -1);
    EXPECT_EQ (ports->getOutputIndex(), -1);
    EXPECT_FALSE (ports->isInputOpen());
    EXPECT_FALSE (ports->isOutputOpen());
    EXPECT_EQ (ports->getNumDevices (true), 0);
    EXPECT_TRUE (ports->getOutputNames().isEmpty());
}

TEST_F (MidiPortsTest, WithNoOutputOpenNothingIsSentAndNothingRemembered)
{
    ports->sendControlChange (1, 7, 100);
    const juce::uint8 pair[] = { 7, 100 };
    ports->sendParameterBytes (1, pair, 2, 0, 44100);
    ports->sendSysex (sysexOfSize (300));
    EXPECT_TRUE (sent().empty());

    // The block was not remembered: once the output is open it goes out.
    openOutput();
    ports->sendParameterBytes (1, pair, 2, 0, 44100);
    EXPECT_EQ (sent(), (std::vector<Bytes> { { 0xb0, 7, 100 } }));
}

TEST_F (MidiPortsTest, ChannelSendersClampTheChannelAndMaskTheData)
{
    openOutput();

    struct Case { const char* what; std::function<void (MIDI_PORTS_Control&)> send; Bytes expected; };
    const Case cases[] = {
        { "bend centre ch1",       [] (auto& p) { p.sendPitchBend (1, 8192); },           { 0xe0, 0x00, 0x40 } },
        { "bend top ch16",         [] (auto& p) { p.sendPitchBend (16, 16383); },         { 0xef, 0x7f, 0x7f } },
        { "bend ch17",             [] (auto& p) { p.sendPitchBend (17, 0); },             {} },
        { "program ch0",           [] (auto& p) { p.sendProgramChange (0, 5); },          { 0xc0, 0x05 } },
        { "program ch17",          [] (auto& p) { p.sendProgramChange (17, 5); },         { 0xcf, 0x05 } },
        { "program ch-3",          [] (auto& p) { p.sendProgramChange (-3, 5); },         { 0xc0, 0x05 } },
        { "program 128",           [] (auto& p) { p.sendProgramChange (1, 128); },        {} },
        { "program -1",            [] (auto& p) { p.sendProgramChange (1, -1); },         {} },
        { "note on ch17",          [] (auto& p) { p.sendNoteOn (17, 60, 100); },          {} },
        { "note on ch-1",          [] (auto& p) { p.sendNoteOn (-1, 60, 100); },          {} },
        { "note on ch0",           [] (auto& p) { p.sendNoteOn (0, 60, 100); },           { 0x90, 0x3c, 0x64 } },
        { "note on velocity 200",  [] (auto& p) { p.sendNoteOn (1, 60, 200); },           { 0x90, 0x3c, 0x7f } },
        { "note on note masked",   [] (auto& p) { p.sendNoteOn (16, 188, 100); },         { 0x9f, 0x3c, 0x64 } },
        { "note off",              [] (auto& p) { p.sendNoteOff (1, 60); },               { 0x80, 0x3c, 0x00 } },
        { "note off ch17",         [] (auto& p) { p.sendNoteOff (17, 60); },              {} },
        { "channel pressure",      [] (auto& p) { p.sendChannelPressure (2, 200); },      { 0xd1, 0x48 } },
        { "poly pressure",         [] (auto& p) { p.sendPolyPressure (3, 60, 130); },     { 0xa2, 0x3c, 0x02 } },
        { "control change",        [] (auto& p) { p.sendControlChange (1, 7, 100); },     { 0xb0, 0x07, 0x64 } },
        { "control change masked", [] (auto& p) { p.sendControlChange (16, 200, 300); },  { 0xbf, 0x48, 0x2c } },
    };

    for (auto& c : cases)
    {
        c.send (*ports);
        const auto out = sent();
        EXPECT_EQ (out, c.expected.empty() ? std::vector<Bytes>() : std::vector<Bytes> { c.expected }) << c.what;
    }
}

TEST_F (MidiPortsTest, ParameterBytesSuppressOnlyAnExactRepeatOfTheSameLength)
{
    openOutput();

    struct Case { const char* what; std::vector<Bytes> blocks; std::vector<Bytes> expected; };
    const Case cases[] = {
        { "same pair twice",
          { { 77, 127 }, { 77, 127 } },
          { { 0xb0, 77, 127 } } },
        { "pair again after another pair",
          { { 77, 127 }, { 78, 0 }, { 77, 127 } },
          { { 0xb0, 77, 127 }, { 0xb0, 78, 0 }, { 0xb0, 77, 127 } } },
        { "same four twice",
          { { 3, 127, 35, 64 }, { 3, 127, 35, 64 } },
          { { 0xb0, 3, 127 }, { 0xb0, 35, 64 } } },
        { "four whose first two equal the last pair",
          { { 3, 127 }, { 3, 127, 35, 64 } },
          { { 0xb0, 3, 127 }, { 0xb0, 3, 127 }, { 0xb0, 35, 64 } } },
        { "pair equal to the high half of the last four",
          { { 3, 126, 35, 0 }, { 3, 126 } },
          { { 0xb0, 3, 126 }, { 0xb0, 35, 0 }, { 0xb0, 3, 126 } } },
        // A pair in between leaves the old low half behind: the four bytes after it must
        // still go out, or the synthesizer would hold a high half with no low half.
        { "four after a pair that left the old low half",
          { { 12, 49, 44, 0 }, { 12, 50 }, { 12, 50, 44, 0 } },
          { { 0xb0, 12, 49 }, { 0xb0, 44, 0 }, { 0xb0, 12, 50 }, { 0xb0, 12, 50 }, { 0xb0, 44, 0 } } },
        { "data bytes masked",
          { { 0x83, 0xff } },
          { { 0xb0, 0x03, 0x7f } } },
        { "fewer than two bytes",
          { { 5 }, {} },
          {} },
        // Whatever System Exclusive message went out since may have set the value otherwise.
        { "three bytes go out as System Exclusive, and the pair after them again",
          { { 66, 1 }, { 0xf0, 0x7d, 0xf7 }, { 66, 1 } },
          { { 0xb0, 66, 1 }, { 0xf0, 0x7d, 0xf7 }, { 0xb0, 66, 1 } } },
        { "five bytes go out as System Exclusive",
          { { 0xf0, 0x7d, 0x01, 0x02, 0xf7 }, { 0xf0, 0x7d, 0x01, 0x02, 0xf7 } },
          { { 0xf0, 0x7d, 0x01, 0x02, 0xf7 }, { 0xf0, 0x7d, 0x01, 0x02, 0xf7 } } },
    };

    for (auto& c : cases)
    {
        // A fresh object per case: the memory starts out as nothing sent.
        ports.reset();
        ports = std::make_unique<MIDI_PORTS_Control>();
        openOutput();
        sent();

        for (auto& block : c.blocks)
        {
            std::vector<juce::uint8> raw (block.begin(), block.end());
            ports->sendParameterBytes (1, raw.data(), (int) raw.size(), 0, 44100);
        }

        EXPECT_EQ (sent(), c.expected) << c.what;
    }
}

TEST_F (MidiPortsTest, ARepeatIsHeldBackOnlyWhileNothingMayHaveChangedTheSynthesizersValues)
{
    struct Case
    {
        const char* what;
        std::function<void()> between;
        bool sentAgain;
    };

    const auto hostBuffer = [this] (const juce::MidiMessage& m)
    {
        juce::MidiBuffer b;
        b.addEvent (m, 0);
        ports->sendDelayed (b, 10, 44100);
    };

    const std::vector<Case> cases
    {
        { "nothing", [] {}, false },
        { "a note", [this] { ports->sendNoteOn (1, 60, 100); ports->sendNoteOff (1, 60); }, false },
        { "pitch bend and pressure", [this] { ports->sendPitchBend (1, 9000); ports->sendChannelPressure (1, 3); }, false },
        { "a program change", [this] { ports->sendProgramChange (1, 4); }, true },
        { "a program change on another channel", [this] { ports->sendProgramChange (9, 4); }, true },
        { "a bank select", [this] { ports->sendControlChange (1, 32, 2); }, true },
        { "a program change among the host's delayed messages",
          [&] { hostBuffer (juce::MidiMessage::programChange (1, 4)); }, true },
        { "System Exclusive among the host's delayed messages",
          [&] { hostBuffer (juce::MidiMessage::createSysExMessage ("\x7d\x01", 2)); }, true },
        { "the hub's word that the synthesizer changed", [this] { ports->forgetParameterRepeat(); }, true },
        { "the output let go of and opened again", [this] { ports->closeOutputAfter ({}); openOutput(); }, true },
        { "another output in between", [this] { openOutput (1); openOutput (0); }, true },
    };

    const juce::uint8 on[] = { 77, 127 }, off[] = { 77, 0 };
    const std::vector<Bytes> onAgain { { 0xb0, 77, 127 } };

    for (const auto& c : cases)
    {
        ports.reset();
        ports = std::make_unique<MIDI_PORTS_Control>();
        openOutput();

        ports->sendParameterBytes (1, on, 2, 0, 44100);
        c.between();
        backend.advanceBy (20);
        sent();

        ports->sendParameterBytes (1, on, 2, 0, 44100);
        EXPECT_EQ (sent(), c.sentAgain ? onAgain : std::vector<Bytes>()) << c.what;
    }

    // The same bytes on another channel are another message; a repeat there is held back again.
    ports->sendParameterBytes (1, off, 2, 0, 44100);
    ports->sendParameterBytes (3, off, 2, 0, 44100);
    ports->sendParameterBytes (3, off, 2, 0, 44100);
    EXPECT_EQ (sent(), (std::vector<Bytes> { { 0xb0, 77, 0 }, { 0xb2, 77, 0 } }));
}

// A program change that waits while another thread holds the ports still goes out before a block
// sent after it: that block is no repeat.
TEST_F (MidiPortsTest, AProgramChangeKeptWhileThePortsAreHeldMakesTheNextBlockGoAgain)
{
    openOutput();
    const juce::uint8 on[] = { 77, 127 };
    ports->sendParameterBytes (1, on, 2, 0, 44100);
    sent();

    juce::WaitableEvent held, release;
    std::thread holder ([&]
    {
        juce::MidiBuffer nothing;
        ports->sendNowIf (nothing, [&] { held.signal(); release.wait (10000); return false; });
    });
    ASSERT_TRUE (held.wait (5000));

    ports->sendProgramChange (1, 4);
    ports->sendParameterBytes (1, on, 2, 0, 44100);

    release.signal();
    holder.join();

    EXPECT_EQ (sent(), (std::vector<Bytes> { { 0xc0, 4 }, { 0xb0, 77, 127 } }));
}

// What waits while another thread holds the ports keeps its kind until it is handed over from there:
// a parameter block is still the last block sent, not a change that makes its repeat go again, and a
// choice of the musician's moves the synthesizer's place at that hand-over, not before.
TEST_F (MidiPortsTest, AMessageKeptWhileThePortsAreHeldKeepsItsKind)
{
    openOutput();
    ASSERT_TRUE (ports->getSynthPlace().bankHeard (3, backend.getMillisecondCounter()));
    const juce::uint8 on[] = { 77, 127 };

    juce::WaitableEvent held, release;
    std::thread holder ([&]
    {
        juce::MidiBuffer nothing;
        ports->sendNowIf (nothing, [&] { held.signal(); release.wait (10000); return false; });
    });
    ASSERT_TRUE (held.wait (5000));

    ports->sendParameterBytes (1, on, 2, 0, 44100);
    ports->sendChoice (1, 5, 20);
    EXPECT_EQ (ports->getSynthPlace().getBank(), 3) << "counted before the output was handed it";

    release.signal();
    holder.join();

    int bank = -1, program = -1;
    EXPECT_TRUE (ports->getSynthPlace().getKnown (bank, program));
    EXPECT_EQ (bank, 5);
    EXPECT_EQ (program, 20);

    // The choice made the block's value change on the synthesizer; without it, a repeat stays back.
    ports->sendParameterBytes (1, on, 2, 0, 44100);
    EXPECT_EQ (sent(), (std::vector<Bytes> { { 0xb0, 77, 127 }, { 0xb0, 0, 0 }, { 0xb0, 32, 5 }, { 0xc0, 20 }, { 0xb0, 77, 127 } }));

    std::thread holder2 ([&]
    {
        juce::MidiBuffer nothing;
        ports->sendNowIf (nothing, [&] { held.signal(); release.wait (10000); return false; });
    });
    ASSERT_TRUE (held.wait (5000));
    const juce::uint8 off[] = { 77, 0 };
    ports->sendParameterBytes (1, off, 2, 0, 44100);
    release.signal();
    holder2.join();

    ports->sendParameterBytes (1, off, 2, 0, 44100);
    EXPECT_EQ (sent(), (std::vector<Bytes> { { 0xb0, 77, 0 } })) << "a repeat of a block handed over from the wait";
}

TEST_F (MidiPortsTest, ParameterBytesUseTheClampedChannelAndOneBuffer)
{
    openOutput();
    const juce::uint8 four[] = { 3, 127, 35, 64 };
    ports->sendParameterBytes (17, four, 4, 0, 44100);
    const auto log = backend.getOutputLog ("out-a");   // before delivery: both queued at one time
    backend.advanceBy (0);
    const auto delivered = backend.getOutputLog ("out-a").delivered;
    ASSERT_EQ (delivered.size(), 2u);
    EXPECT_EQ (bytesOf (delivered[0].message), (Bytes { 0xbf, 3, 127 }));
    EXPECT_EQ (bytesOf (delivered[1].message), (Bytes { 0xbf, 35, 64 }));
    EXPECT_EQ (delivered[0].scheduledTime, delivered[1].scheduledTime);
}

TEST_F (MidiPortsTest, DelayedSendsUseTheOutputQueuesClock)
{
    // A start between two milliseconds: the output sends at the whole millisecond nearest a
    // message's time, as the framework's does.
    openOutput();
    backend.advanceTo (5000.25);

    struct Case { const char* what; std::function<void()> send; double offset; };
    const Case cases[] = {
        { "sendNow reads positions as milliseconds",
          [&] { juce::MidiBuffer b; b.addEvent (juce::MidiMessage (0xf8), 5); ports->sendNow (b); }, 5 },
        { "sendDelayed at 44100",
          [&] { juce::MidiBuffer b; b.addEvent (juce::MidiMessage (0xf8), 441); ports->sendDelayed (b, 20, 44100); }, 30 },
        { "forwarded note at position 441",
          [&] { ports->forwardMessage (juce::MidiMessage (0x90, 60, 100), 441, 20, 44100); }, 30 },
        { "forwarded note at position 0",
          [&] { ports->forwardMessage (juce::MidiMessage (0x90, 60, 100), 0, 20, 44100); }, 20 },
        { "parameter with latency",
          [&] { const juce::uint8 p[] = { 77, 127 }; ports->sendParameterBytes (1, p, 2, 12, 48000); }, 12 },
        { "parameter without latency",
          [&] { const juce::uint8 p[] = { 78, 127 }; ports->sendParameterBytes (1, p, 2, 0, 48000); }, 0 },
    };

    for (auto& c : cases)
    {
        backend.clearOutputLog ("out-a");
        const auto expected = backend.getMillisecondCounter() + c.offset;
        c.send();

        // Queued for exactly its time; nothing leaves before that millisecond, and it leaves then.
        const auto millisecond = std::floor (expected + 0.5);
        backend.advanceTo (millisecond - 0.001);
        EXPECT_TRUE (backend.getOutputLog ("out-a").delivered.empty()) << c.what;
        backend.advanceTo (millisecond);
        const auto delivered = backend.getOutputLog ("out-a").delivered;
        ASSERT_EQ (delivered.size(), 1u) << c.what;
        EXPECT_NEAR (delivered[0].scheduledTime, expected, 1e-6) << c.what;
        EXPECT_EQ (delivered[0].deliveredAt, millisecond) << c.what;
    }
}

// A host that runs ahead of time (an offline render) hands over block after block within the
// same millisecond: a message that would overtake what the last block queued goes at that
// message's time, and the rest keep their own, so nothing drifts later than the delay.
TEST_F (MidiPortsTest, AMessageThatWouldOvertakeGoesWithTheLatestQueuedAndTheRestKeepTheirTimes)
{
    openOutput();
    backend.advanceTo (3000);

    for (int block = 0; block < 3; ++block)
    {
        juce::MidiBuffer b;
        b.addEvent (juce::MidiMessage (0x90, 60 + block, 100), 0);
        b.addEvent (juce::MidiMessage (0x80, 60 + block, 0), 10);     // 10 ms in
        ports->sendDelayed (b, 20, 1000);
    }

    ports->sendControlChange (1, 7, 1);   // at once: behind everything queued
    backend.advanceBy (100);

    std::vector<std::pair<Bytes, double>> got;
    for (const auto& d : backend.getOutputLog ("out-a").delivered)
        got.emplace_back (bytesOf (d.message), d.scheduledTime);

    EXPECT_EQ (got, (std::vector<std::pair<Bytes, double>> {
        { { 0x90, 60, 100 }, 3020 }, { { 0x80, 60, 0 }, 3030 },
        { { 0x90, 61, 100 }, 3030 }, { { 0x80, 61, 0 }, 3030 },
        { { 0x90, 62, 100 }, 3030 }, { { 0x80, 62, 0 }, 3030 },
        { { 0xb0, 7, 1 }, 3030 } }));
}

TEST_F (MidiPortsTest, SysexUpTo256BytesIsQueuedLongerIsWrittenInPieces)
{
    openOutput();

    struct Case { size_t size; std::vector<int> pieces; };
    const Case cases[] = { { 6, {} }, { 256, {} }, { 257, { 256, 1 } }, { 512, { 256, 256 } }, { 700, { 256, 256, 188 } } };

    for (auto& c : cases)
    {
        // A delayed message waits in the queue while the sysex is sent.
        juce::MidiBuffer delayed;
        delayed.addEvent (juce::MidiMessage (0xb0, 1, 2), 0);
        ports->sendDelayed (delayed, 50, 1000);
        backend.clearOutputLog ("out-a");

        const auto block = sysexOfSize (c.size);
        ports->sendSysex (block);
        backend.advanceBy (100);
        const auto log = backend.getOutputLog ("out-a");

        if (c.pieces.empty())
        {
            // Queued like any message, behind the delayed one queued before it.
            ASSERT_EQ (log.delivered.size(), 2u) << c.size;
            EXPECT_FALSE (log.delivered[1].writtenNow);
            EXPECT_EQ (bytesOf (log.delivered[0].message), (Bytes { 0xb0, 1, 2 }));
            EXPECT_EQ ((size_t) log.delivered[1].message.getRawDataSize(), c.size);
            EXPECT_EQ (log.clears + log.threadStops, 0);
            continue;
        }

        // The queue is discarded, the thread stopped, the bytes written in order, the thread restarted.
        EXPECT_EQ (log.clears, 1) << c.size;
        EXPECT_EQ (log.discarded, 1) << c.size;
        EXPECT_EQ (log.threadStops, 1) << c.size;
        EXPECT_EQ (log.threadStarts, 1) << c.size;
        ASSERT_EQ (log.delivered.size(), c.pieces.size()) << c.size;

        juce::MemoryBlock joined;
        for (size_t i = 0; i < c.pieces.size(); ++i)
        {
            EXPECT_TRUE (log.delivered[i].writtenNow);
            EXPECT_EQ (log.delivered[i].message.getRawDataSize(), c.pieces[i]);
            joined.append (log.delivered[i].message.getRawData(), (size_t) log.delivered[i].message.getRawDataSize());
        }
        EXPECT_EQ (joined, block) << c.size;

        // Ordinary sends work again afterwards.
        backend.clearOutputLog ("out-a");
        ports->sendControlChange (1, 7, 1);
        EXPECT_EQ (sent(), (std::vector<Bytes> { { 0xb0, 7, 1 } }));
    }
}

TEST_F (MidiPortsTest, OpeningOutsideTheListOrAFailingDeviceLeavesTheDirectionClosed)
{
    for (int index : { 5, 3, -1 })
    {
        openOutput (index);
        EXPECT_FALSE (ports->isOutputOpen()) << index;
        EXPECT_EQ (ports->getOutputIndex(), -1) << index;
    }

    backend.setOpenFails ("out-b", true);
    openOutput (1);
    EXPECT_FALSE (ports->isOutputOpen());
    EXPECT_EQ (ports->getOutputIndex(), -1);

    backend.setOpenFails ("in-a", true);
    openInput (0, &callback);
    EXPECT_FALSE (ports->isInputOpen());
    EXPECT_EQ (ports->getInputIndex(), -1);

    // Opening refreshes the name lists.
    EXPECT_EQ (ports->getOutputNames(), juce::StringArray ({ "Synth In", "Other In", "Third In" }));
    EXPECT_EQ (ports->getInputNames(), juce::StringArray ({ "Synth Out", "Other Out" }));
}

TEST_F (MidiPortsTest, OpenAndCloseKeepTheIndex)
{
    openInput (1, &callback);
    EXPECT_TRUE (ports->isInputOpen());
    EXPECT_EQ (ports->getInputIndex(), 1);
    EXPECT_TRUE (backend.isInputOpen ("in-b"));

    ports->closeDevice (true, 1);
    EXPECT_FALSE (ports->isInputOpen());
    EXPECT_EQ (ports->getInputIndex(), 1);
    EXPECT_FALSE (backend.isInputOpen ("in-b"));

    // Closing again, or outside the list, does nothing.
    ports->closeDevice (true, 1);
    ports->closeDevice (true, 7);
    ports->closeDevice (false, -1);
    EXPECT_EQ (ports->getInputIndex(), 1);

    openOutput (2);
    EXPECT_TRUE (ports->isOutputOpen());
    ports->closeDevice (false, 2);
    EXPECT_FALSE (ports->isOutputOpen());
    EXPECT_EQ (ports->getOutputIndex(), 2);
    EXPECT_FALSE (backend.isOutputOpen ("out-c"));
    ports->sendControlChange (1, 1, 1);
    EXPECT_TRUE (sent ("out-c").empty());
}

TEST_F (MidiPortsTest, SwitchingOutputsSendsToTheNewOneOnly)
{
    openOutput (0);
    openOutput (1);
    EXPECT_EQ (ports->getOutputIndex(), 1);

    // The earlier output is not closed by opening another (the caller closes it), but unused.
    EXPECT_TRUE (backend.isOutputOpen ("out-a"));
    ports->sendControlChange (1, 7, 3);
    EXPECT_TRUE (sent ("out-a").empty());
    EXPECT_EQ (sent ("out-b"), (std::vector<Bytes> { { 0xb0, 7, 3 } }));

    // Closing the old entry does not close the direction.
    ports->closeDevice (false, 0);
    EXPECT_TRUE (ports->isOutputOpen());
}

TEST_F (MidiPortsTest, DeviceListChangesAreDetectedByCountNameAndIdentifier)
{
    ports->updateDeviceList (false);
    const auto current = backend.getAvailableDevices (false);

    struct Case { const char* what; juce::Array<juce::MidiDeviceInfo> list; bool changed; };
    auto renamed = current;   renamed.getReference (1).name = "Renamed";
    auto reidentified = current; reidentified.getReference (2).identifier = "out-z";
    auto shorter = current;   shorter.remove (0);
    auto reordered = current; reordered.swap (0, 1);

    const Case cases[] = {
        { "same", current, false }, { "name", renamed, true }, { "identifier", reidentified, true },
        { "count", shorter, true }, { "order", reordered, true }, { "empty", {}, true } };

    for (auto& c : cases)
        EXPECT_EQ (ports->hasDeviceListChanged (c.list, false), c.changed) << c.what;
}

TEST_F (MidiPortsTest, HotPlugKeepsOpenEntriesAndTheirPlace)
{
    openOutput (1);
    openInput (0, &callback);
    const auto opensBefore = backend.getOutputLog ("out-b").opens;

    // Unchanged: nothing moves.
    ports->updateDeviceList (false);
    EXPECT_EQ (ports->getOutputIndex(), 1);

    // Unplugging a device that is not open removes its entry only.
    backend.removeDevice (false, "out-a");
    ports->updateDeviceList (false);
    EXPECT_EQ (ports->getNumDevices (false), 2);
    EXPECT_TRUE (ports->isOutputOpen());
    EXPECT_EQ (ports->getDeviceName (false, ports->getOutputIndex()), "Other In");

    // A new device in front: the open one keeps sending where it did.
    backend.removeDevice (false, "out-b");
    backend.removeDevice (false, "out-c");
    backend.addOutput ("New In", "out-n");
    backend.addOutput ("Other In", "out-b");
    backend.addOutput ("Third In", "out-c");
    ports->updateDeviceList (false);
    EXPECT_EQ (ports->getOutputIndex(), 1);
    EXPECT_EQ (backend.getOutputLog ("out-b").opens, opensBefore);
    ports->sendControlChange (1, 7, 9);
    EXPECT_EQ (sent ("out-b"), (std::vector<Bytes> { { 0xb0, 7, 9 } }));

    // Unplugging the open device closes its direction and the device.
    backend.removeDevice (true, "in-a");
    ports->updateDeviceList (true);
    EXPECT_FALSE (ports->isInputOpen());
    EXPECT_EQ (ports->getInputIndex(), -1);
    EXPECT_FALSE (backend.isInputOpen ("in-a"));
    EXPECT_EQ (ports->getNumDevices (true), 1);
}

TEST_F (MidiPortsTest, DeletingThePortsClosesEveryDevice)
{
    openInput (0, &callback);
    openOutput (0);
    openOutput (2);
    ports.reset();
    EXPECT_FALSE (backend.isInputOpen ("in-a"));
    EXPECT_FALSE (backend.isOutputOpen ("out-a"));
    EXPECT_FALSE (backend.isOutputOpen ("out-c"));
}

TEST_F (MidiPortsTest, SendsNeverWaitWhileALongTransferHoldsThePorts)
{
    openOutput();
    backend.advanceTo (2000);

    ASSERT_TRUE (startHeldTransfer());

    // The transfer holds the ports: these sends return at once and their messages wait.
    underWatchdog ("sends during a transfer", [&]
    {
        ports->sendControlChange (1, 7, 1);
        ports->forwardMessage (juce::MidiMessage (0x90, 60, 100), 441, 20, 44100);
        const juce::uint8 pair[] = { 77, 127 };
        ports->sendParameterBytes (1, pair, 2, 0, 44100);
    }, 5);

    EXPECT_TRUE (backend.getOutputLog ("out-a").delivered.empty());

    endHeldTransfer();
    backend.advanceBy (100);

    // The transfer first, then the deferred messages in the order sent, each at its own time
    // but never before one sent earlier: the parameter waits for the delayed note.
    const auto delivered = backend.getOutputLog ("out-a").delivered;
    ASSERT_EQ (delivered.size(), 5u);
    EXPECT_TRUE (delivered[0].writtenNow);
    EXPECT_TRUE (delivered[1].writtenNow);
    EXPECT_EQ (bytesOf (delivered[2].message), (Bytes { 0xb0, 7, 1 }));
    EXPECT_EQ (bytesOf (delivered[3].message), (Bytes { 0x90, 60, 100 }));
    EXPECT_EQ (bytesOf (delivered[4].message), (Bytes { 0xb0, 77, 127 }));
    EXPECT_DOUBLE_EQ (delivered[2].scheduledTime, 2000.0);
    EXPECT_DOUBLE_EQ (delivered[3].scheduledTime, 2030.0);
    EXPECT_DOUBLE_EQ (delivered[4].scheduledTime, 2030.0);
    EXPECT_EQ (ports->getNumDeferredDropped(), 0);
}

// The tests' outputs delete a message 200 ms late without a word, as the framework's sending
// thread does; a deferred message handed over at its own time would be lost here.
TEST_F (MidiPortsTest, MessagesDeferredDuringAHoldLongerThanTheOutputWaitsStillGoOut)
{
    openOutput();
    backend.advanceTo (2000);

    ASSERT_TRUE (startHeldTransfer());

    // A note played and let go while the transfer holds the ports, and a forwarded note still to come.
    ports->sendNoteOn (1, 60, 100);
    ports->sendNoteOff (1, 60);
    ports->forwardMessage (juce::MidiMessage (0x90, 62, 90), 0, 400, 44100);

    // The hold outlasts the 200 ms after which the output deletes a late message.
    backend.advanceBy (250);
    endHeldTransfer();
    backend.advanceBy (0);

    // Both halves of the note leave as soon as the hold ends, in order; the note still to come
    // keeps its own time.
    auto log = backend.getOutputLog ("out-a");
    EXPECT_EQ (log.lateDropped, 0);
    ASSERT_EQ (log.delivered.size(), 4u);
    EXPECT_EQ (bytesOf (log.delivered[2].message), (Bytes { 0x90, 60, 100 }));
    EXPECT_EQ (bytesOf (log.delivered[3].message), (Bytes { 0x80, 60, 0 }));
    EXPECT_DOUBLE_EQ (log.delivered[2].deliveredAt, 2250.0);
    EXPECT_DOUBLE_EQ (log.delivered[3].deliveredAt, 2250.0);

    backend.advanceTo (2399);
    EXPECT_EQ (backend.getOutputLog ("out-a").delivered.size(), 4u);
    backend.advanceTo (2400);
    log = backend.getOutputLog ("out-a");
    ASSERT_EQ (log.delivered.size(), 5u);
    EXPECT_EQ (bytesOf (log.delivered[4].message), (Bytes { 0x90, 62, 90 }));
    EXPECT_DOUBLE_EQ (log.delivered[4].deliveredAt, 2400.0);
    EXPECT_EQ (ports->getNumDeferredDropped(), 0);
}

// The ports end on the old device every note it may be sounding, whoever played it and
// whatever the caller's last messages name: a note-on that reached it while the caller was
// making up its list, and a note-off still waiting for its delay, which closing discards.
TEST_F (MidiPortsTest, ClosingAnOutputEndsEveryNoteThatMayHaveReachedIt)
{
    openOutput();
    backend.advanceTo (2000);

    ports->sendNoteOn (1, 62, 100);                                             // ended long ago
    ports->sendNoteOff (1, 62);
    backend.advanceBy (500);

    ports->forwardMessage (juce::MidiMessage (0x90, 60, 100), 0, 0, 44100);     // held: the caller names it
    ports->forwardMessage (juce::MidiMessage (0x91, 61, 100), 0, 0, 44100);     // held: the caller does not know it
    ports->forwardMessage (juce::MidiMessage (0x92, 63, 100), 0, 0, 44100);     // its note-off waits
    ports->forwardMessage (juce::MidiMessage (0x82, 63, 0), 0, 50, 44100);
    ports->forwardMessage (juce::MidiMessage (0x93, 64, 100), 0, 0, 44100);     // ended by its own note-off
    ports->forwardMessage (juce::MidiMessage (0x93, 64, 0), 0, 50, 44100);
    backend.advanceBy (60);
    ports->forwardMessage (juce::MidiMessage (0x94, 65, 100), 0, 0, 44100);     // ended by All Notes Off
    ports->sendControlChange (5, 123, 0);
    ports->sendNoteOn (6, 66, 100);                                             // ended long ago on channel 6...
    ports->sendNoteOff (6, 66);
    backend.advanceBy (500);
    ports->forwardMessage (juce::MidiMessage (0x95, 66, 0), 0, 0, 44100);       // ...a stray note-off changes nothing
    ports->forwardMessage (juce::MidiMessage (0x91, 67, 100), 0, 0, 44100);     // reached it...
    ports->forwardMessage (juce::MidiMessage (0x81, 67, 0), 0, 50, 44100);      // ...its note-off still waits
    backend.advanceBy (10);
    backend.clearOutputLog ("out-a");

    juce::MidiBuffer last;
    last.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    last.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 0);
    ports->closeOutputAfter (last);
    backend.advanceBy (1000);

    EXPECT_FALSE (backend.isOutputOpen ("out-a"));
    EXPECT_EQ (sent(), (std::vector<Bytes> { { 0x81, 61, 0 }, { 0x81, 67, 0 }, { 0x80, 60, 0 }, { 0xb0, 123, 0 } }));

    // The next output starts with nothing sounding: closing it owes no note-off.
    openOutput (1);
    ports->closeOutputAfter ({});
    EXPECT_TRUE (sent ("out-b").empty());
}

// The output's sending thread may run late: a note-off whose time has passed, by less than the
// 200 ms after which the thread would delete it, may still be waiting when the output closes.
// Closing discards it with the queue, and must end the note itself.
TEST_F (MidiPortsTest, ClosingEndsANoteWhoseNoteOffALateSendingThreadHadNotSentYet)
{
    backend.setOutputLag ("out-a", 150);
    openOutput();
    backend.advanceTo (2000);

    ports->sendNoteOn (1, 60, 100);
    backend.advanceTo (2200);
    ports->sendNoteOff (1, 60);
    backend.advanceTo (2300);

    // The note sounds; its note-off, 100 ms past its time, has not gone out.
    ASSERT_EQ (sent(), (std::vector<Bytes> { { 0x90, 60, 100 } }));
    ASSERT_EQ (backend.getNumPending ("out-a"), 1);

    ports->closeOutputAfter ({});
    backend.advanceBy (1000);

    EXPECT_EQ (sent(), (std::vector<Bytes> { { 0x80, 60, 0 } }));
}

// A send that began while the old output was open, and goes on once another output is (with
// the ports taken by a transfer, or free): its message was meant for the device that has gone,
// and must not reach the next one.
TEST_F (MidiPortsTest, MessagesMeantForAnOutputThatHasGoneNeverReachTheNextOne)
{
    static thread_local bool isHeldSender = false;

    for (const auto portsTaken : { true, false })
    {
        SCOPED_TRACE (portsTaken ? "ports taken" : "ports free");
        openOutput (0);
        backend.advanceTo (backend.getMillisecondCounter() + 1000);
        backend.clearOutputLog ("out-a");
        backend.clearOutputLog ("out-b");

        // Hold the sender when it takes its start time: it has checked that an output is open.
        juce::WaitableEvent senderHeld, senderGo;
        std::atomic<bool> holdOnce { true };
        backend.setClockHook ([&]
        {
            if (isHeldSender && holdOnce.exchange (false))
            {
                senderHeld.signal();
                senderGo.wait (10000);
            }
        });

        // Its next send begins once the next output is open: that one is meant for it.
        std::thread sender ([&]
        {
            isHeldSender = true;
            ports->sendControlChange (1, 7, 1);
            ports->forwardMessage (juce::MidiMessage (0x90, 60, 100), 0, 0, 44100);
        });
        ASSERT_TRUE (senderHeld.wait (5000));

        ports->closeOutputAfter ({});
        openOutput (1);

        if (portsTaken)
            ASSERT_TRUE (startHeldTransfer());

        senderGo.signal();
        underWatchdog ("the held sender", [&] { sender.join(); }, 10);
        backend.setClockHook ({});
        endHeldTransfer();

        ports->sendControlChange (1, 7, 2);
        backend.advanceBy (100);

        std::vector<Bytes> queuedOnNext;
        for (const auto& d : backend.getOutputLog ("out-b").delivered)
            if (! d.writtenNow)
                queuedOnNext.push_back (bytesOf (d.message));

        EXPECT_EQ (queuedOnNext, (std::vector<Bytes> { { 0x90, 60, 100 }, { 0xb0, 7, 2 } }));
        EXPECT_TRUE (sent ("out-a").empty());
        ports->closeOutputAfter ({});
    }
}

// A long System Exclusive message discards what the output still had queued: a note-off among
// it would leave its note hanging, so it follows the transfer.
TEST_F (MidiPortsTest, ALongTransferStillEndsTheNotesWhoseNoteOffsItDiscards)
{
    openOutput();
    backend.advanceTo (2000);

    ports->sendNoteOn (1, 60, 100);
    ports->sendNoteOn (2, 61, 100);                                 // still held: the host ends it later
    ports->forwardMessage (juce::MidiMessage (0x80, 60, 0), 0, 50, 44100);
    backend.advanceBy (1);
    backend.clearOutputLog ("out-a");

    ports->sendSysex (sysexOfSize (300));
    backend.advanceBy (200);

    const auto log = backend.getOutputLog ("out-a");
    ASSERT_EQ (log.delivered.size(), 3u);
    EXPECT_EQ (log.delivered[0].message.getRawDataSize(), 256);
    EXPECT_EQ (bytesOf (log.delivered[2].message), (Bytes { 0x80, 60, 0 }));
    EXPECT_EQ (log.discarded, 1);
}

TEST_F (MidiPortsTest, ClosingTheInputNeverWaitsForACallbackThatWaitsForThePorts)
{
    openOutput();

    // The callback sends what a bank receive sends: a short request and, to take the lock for
    // certain, a long System Exclusive message.
    struct Sender final : juce::MidiInputCallback
    {
        MIDI_PORTS_Control* ports = nullptr;
        juce::WaitableEvent entered, mayGo;
        std::atomic<int> sends { 0 };

        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override
        {
            entered.signal();
            mayGo.wait (10000);
            const juce::uint8 request[] = { 0xf0, 0x04, 0x01, 0x00, 0x06, 0x01, 0xf7 };
            ports->sendSysex (request, sizeof (request));
            ports->sendSysex (sysexOfSize (400));
            ++sends;
        }
    } sender;
    sender.ports = ports.get();

    openInput (0, &sender);
    ASSERT_TRUE (backend.injectInput ("in-a", juce::MidiMessage (0xfe)));
    ASSERT_TRUE (sender.entered.wait (5000));

    // Let the callback go on exactly when closing has begun waiting for the input to stop.
    backend.setInputStopHook ([&] { sender.mayGo.signal(); juce::Thread::sleep (50); });

    underWatchdog ("closing the input", [&] { ports->closeDevice (true, 0); });
    EXPECT_EQ (sender.sends.load(), 1);
    EXPECT_FALSE (ports->isInputOpen());
    EXPECT_FALSE (backend.isInputOpen ("in-a"));
    backend.setInputStopHook ({});

    // The same for the destructor, with the callback already waiting in a send.
    openInput (0, &sender);
    sender.entered.reset();
    sender.mayGo.reset();
    ASSERT_TRUE (backend.injectInput ("in-a", juce::MidiMessage (0xfe)));
    ASSERT_TRUE (sender.entered.wait (5000));
    backend.setInputStopHook ([&] { sender.mayGo.signal(); juce::Thread::sleep (50); });
    underWatchdog ("deleting the ports", [&] { ports.reset(); });
    EXPECT_EQ (sender.sends.load(), 2);
    backend.setInputStopHook ({});
}
