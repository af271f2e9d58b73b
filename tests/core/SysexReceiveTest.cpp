// The hub's System Exclusive conversation with the simulated synthesizer on the virtual clock:
// requests, reassembly, replies, the bank receive with its faults, and program selection.

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <thread>
#include <iostream>
#include "HostParameterMap.h"
#include "MIDI_PORTS_Control.h"
#include "MidiCntrState.h"
#include "SettingsFile.h"
#include "SimulatedSynth.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include "TestMidiBackend.h"

namespace juce
{
    // One step of the framework's Linux message loop (its loop is only offered with modal loops).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using Bytes = std::vector<int>;
using Events = std::vector<MidiCntrEventCode>;

struct SilentListener final : public MidiCntrStateListener
{
    void midiCntrStateChanged (MidiCntrState*) override {}
};

Bytes bytesOf (const std::vector<juce::MidiMessage>& messages)
{
    Bytes bytes;

    for (const auto& m : messages)
        for (int i = 0; i < m.getRawDataSize(); ++i)
            bytes.push_back (m.getRawData()[i]);

    return bytes;
}

juce::MidiMessage messageOf (const Bytes& bytes)
{
    std::vector<juce::uint8> raw (bytes.begin(), bytes.end());
    return juce::MidiMessage (raw.data(), (int) raw.size());
}

/** The dump the synthesizer sends for a packed program: a PanelDump (program < 0) or a ProgramDump. */
Bytes dumpOf (const SimulatedSynth::Packed& packed, int program = -1, int maker = 0x04)
{
    Bytes b { 0xF0, maker, 0x01, 0x00, program < 0 ? 0x02 : 0x03 };

    if (program >= 0)
        b.push_back (program);

    b.insert (b.end(), packed.begin(), packed.end());

    if (program >= 0)
        b.insert (b.end(), { 0, 0, 0, 0 });

    b.push_back (0xF7);
    return b;
}

/** The record a program of the synthesizer's memory becomes when it is stored. */
juce::MemoryBlock recordOf (const SimulatedSynth::Packed& packed)
{
    AutoBank scratch (0);
    const auto dump = dumpOf (packed, 0);
    AutoBank::ByteArray frame;

    for (size_t i = 1; i < 150; ++i)
        frame.add ((juce::uint8) dump[i]);

    scratch.storeProgramDump (0, frame);
    return scratch.getProgramData (0);
}

/** The same record as 200 values, as the edit values hold it. */
AutoBank::ValueArray valuesOf (const SimulatedSynth::Packed& packed)
{
    AutoBank scratch (0);
    scratch.setProgramData (0, recordOf (packed));
    return scratch.getProgramValues (0);
}

/** The events without the activity lamp's, which every message posts. */
Events withoutActivity (Events events)
{
    events.erase (std::remove (events.begin(), events.end(), (MidiCntrEventCode) MidiCntrEvent::SysexReceived), events.end());
    return events;
}

class SysexReceiveTest : public ::testing::Test, protected SynthOnTestPorts
{
protected:
    SysexReceiveTest()
    {
        TempHome::clear();
        hub = std::make_unique<MidiCntrState>();
        selectSynthPorts (*hub);
        hub->addListener (&listener);
        synth.fillWithTestPatterns();
        backend.advanceBy (100);
        synth.clearReceived();
        takeEvents();

        for (int b = 0; b < MidiCntrState::numBanks; ++b)
            originalBanks.push_back (hub->getBank (b)->getBankData());
    }

    ~SysexReceiveTest() override
    {
        hub->removeListener (&listener);
    }

    Events takeEvents()
    {
        juce::Array<MidiCntrEventCode> codes;
        hub->takeEvents (codes);
        return Events (codes.begin(), codes.end());
    }

    /** What reached the synthesizer since the last call. */
    Bytes received()
    {
        backend.advanceBy (50);
        auto bytes = bytesOf (synth.getReceived());
        synth.clearReceived();
        return bytes;
    }

    void fromSynth (const Bytes& bytes)
    {
        synth.sendRaw (messageOf (bytes));
        backend.advanceBy (100);
    }

    /** Runs the clock until a BankProgramReceived for at least `count` programs came in total. */
    Events runUntilPrograms (int count, Events& all, double limitMs = 60000.0)
    {
        for (double t = 0; t < limitMs; t += 10.0)
        {
            backend.advanceBy (10.0);
            fireReceiveWatch();
            const auto e = takeEvents();
            all.insert (all.end(), e.begin(), e.end());

            if (countPrograms (all) >= count)
                break;
        }

        return all;
    }

    /** One tick of the hub's receive watch, as its timer on the message thread gives it. */
    void fireReceiveWatch()
    {
        if (hub->isReceiveWatchRunning())
            hub->checkBankReceive();
    }

    /** Moves the clock in steps of the watch's tick, firing it each time. */
    Events runFor (double ms)
    {
        Events all;

        for (double t = 0; t < ms; t += MidiCntrState::receiveWatchTickMs)
        {
            backend.advanceBy (MidiCntrState::receiveWatchTickMs);
            fireReceiveWatch();
            const auto e = takeEvents();
            all.insert (all.end(), e.begin(), e.end());
        }

        return all;
    }

    static int count (const Events& events, MidiCntrEventCode code)
    {
        return (int) std::count (events.begin(), events.end(), code);
    }

    static int countPrograms (const Events& events)
    {
        return (int) std::count_if (events.begin(), events.end(), [] (auto c)
                                    { return MidiCntrEvent::kindOf (c) == MidiCntrEvent::kindOf (MidiCntrEvent::BankProgramReceived); });
    }

    /** The events a complete receive of these banks posts, in order. */
    static Events receiveEvents (int firstBank, int lastBank)
    {
        Events e;

        for (int b = firstBank; b <= lastBank; ++b)
            for (int p = 0; p < 128; ++p)
                e.push_back (MidiCntrEvent::SysexReceived), e.push_back (MidiCntrEvent::bankProgramReceived (b, p));

        e.push_back (MidiCntrEvent::BankReceiveFinished);
        e.push_back (MidiCntrEvent::RequestEnded);
        return e;
    }

    /** Each program of the bank is either the synthesizer's program or what it held before. */
    void expectIntact (int bank, int synthBank)
    {
        for (int p = 0; p < 128; ++p)
        {
            const auto now = hub->getBank (bank)->getProgramData (p);
            const juce::MemoryBlock before (static_cast<const char*> (originalBanks[(size_t) bank].getData()) + p * 400, 400);
            EXPECT_TRUE (now == before || now == recordOf (SimulatedSynth::testPattern (synthBank, p)))
                << "bank " << bank << " program " << p << " holds neither its old content nor the synthesizer's";
        }
    }

    void expectReceived (int bank, int synthBank)
    {
        for (int p = 0; p < 128; ++p)
            ASSERT_EQ (hub->getBank (bank)->getProgramData (p), recordOf (SimulatedSynth::testPattern (synthBank, p)))
                << "bank " << bank << " program " << p;
    }

    void expectUnchanged (int bank)
    {
        EXPECT_EQ (hub->getBank (bank)->getBankData(), originalBanks[(size_t) bank]) << "bank " << bank;
    }

    SilentListener listener;
    std::unique_ptr<MidiCntrState> hub;
    std::vector<juce::MemoryBlock> originalBanks;
};
} // namespace

//==============================================================================
TEST_F (SysexReceiveTest, RequestsOnTheWire)
{
    hub->requestDump (5, 0);
    EXPECT_EQ (received(), (Bytes { 0xF0, 0x04, 0x01, 0x00, 0x05, 0xF7 }));

    hub->requestDump (6, 12);
    EXPECT_EQ (received(), (Bytes { 0xF0, 0x04, 0x01, 0x00, 0x06, 0x0C, 0xF7 }));

    // Nothing for another kind or a program outside 0..127; requestDump posts no event.
    hub->requestDump (7, 0);
    hub->requestDump (6, 128);
    hub->requestDump (6, -1);
    backend.advanceBy (200);
    synth.clearReceived();
    takeEvents();
    EXPECT_TRUE (received().empty());

    hub->requestPanel();
    EXPECT_FALSE (hub->panelReplied.load());
    EXPECT_EQ (received(), (Bytes { 0xF0, 0x04, 0x01, 0x00, 0x05, 0xF7 }));
    EXPECT_EQ (takeEvents().front(), MidiCntrEvent::PanelRequested);

    // With the output closed nothing goes out, but the panel request is still posted.
    backend.advanceBy (200);
    takeEvents();
    hub->getPorts().closeDevice (false, hub->getPorts().getOutputIndex());
    hub->requestDump (5, 0);
    hub->requestDump (6, 3);
    hub->requestPanel();
    hub->loadHostProgram();
    EXPECT_TRUE (received().empty());
    EXPECT_EQ (takeEvents(), (Events { MidiCntrEvent::PanelRequested, MidiCntrEvent::EditBufferLoaded }));
}

TEST_F (SysexReceiveTest, APanelReplyLoadsTheEditValuesAndMarksTheSynthesizerOnLine)
{
    const auto pattern = SimulatedSynth::testPattern (3, 77);
    synth.setEditBuffer (pattern);

    hub->requestPanel();
    backend.advanceBy (200);

    EXPECT_TRUE (hub->panelReplied.load());
    EXPECT_EQ (takeEvents(), (Events { MidiCntrEvent::PanelRequested, MidiCntrEvent::SysexReceived,
                                       MidiCntrEvent::EditBufferLoaded, MidiCntrEvent::PanelDumpReceived }));

    AutoBank expected (0);
    expected.initBank();
    const auto dump = dumpOf (pattern);
    expected.loadEditFromDump (AutoBank::ByteArray (std::vector<juce::uint8> (dump.begin(), dump.end()).data(), (int) dump.size()));
    EXPECT_EQ (hub->getHostBank().getEditValues(), expected.getEditValues());
}

TEST_F (SysexReceiveTest, AProgramDumpOutsideABankReceiveBecomesTheCurrentProgram)
{
    hub->selectBank (1, 1);
    const auto pattern = SimulatedSynth::testPattern (6, 5);
    fromSynth (dumpOf (pattern, 5));

    EXPECT_EQ (hub->currentProgram.load(), 5);
    EXPECT_EQ (hub->getBank (1)->getProgramData (5), recordOf (pattern));
    EXPECT_EQ (hub->getHostBank().getEditValues(), valuesOf (pattern));
    EXPECT_EQ (takeEvents(), (Events { MidiCntrEvent::SysexReceived, MidiCntrEvent::ProgramReceived,
                                       MidiCntrEvent::EditBufferLoaded }));

    for (int b = 0; b < 8; ++b)
        if (b != 1)
            expectUnchanged (b);
}

TEST_F (SysexReceiveTest, ReassemblyOfPiecesWithStrayBytesAndReplacement)
{
    const auto pattern = SimulatedSynth::testPattern (2, 9);
    const auto dump = dumpOf (pattern);
    const auto edit = hub->getHostBank().getEditValues();

    // A reply in three pieces completes.
    synth.sendRaw (messageOf (Bytes (dump.begin(), dump.begin() + 40)));
    synth.sendRaw (messageOf (Bytes (dump.begin() + 40, dump.begin() + 100)));
    backend.advanceBy (100);
    EXPECT_FALSE (hub->panelReplied.load());
    synth.sendRaw (messageOf (Bytes (dump.begin() + 100, dump.end())));
    backend.advanceBy (100);
    EXPECT_TRUE (hub->panelReplied.load());
    EXPECT_NE (hub->getHostBank().getEditValues(), edit);

    // Notes and controllers in between never join a message; active sensing does (and spoils it).
    hub->panelReplied = false;
    hub->getHostBank().setEditValues (edit);
    takeEvents();
    synth.sendRaw (messageOf (Bytes (dump.begin(), dump.begin() + 50)));
    synth.sendRaw (messageOf ({ 0x90, 60, 100 }));
    synth.sendRaw (messageOf ({ 0xB0, 7, 100 }));
    synth.sendRaw (messageOf (Bytes (dump.begin() + 50, dump.end())));
    backend.advanceBy (200);
    EXPECT_TRUE (hub->panelReplied.load());

    hub->getHostBank().setEditValues (edit);
    takeEvents();
    synth.sendRaw (messageOf (Bytes (dump.begin(), dump.begin() + 50)));
    synth.sendRaw (messageOf ({ 0xFE }));
    synth.sendRaw (messageOf (Bytes (dump.begin() + 50, dump.end())));
    backend.advanceBy (200);
    EXPECT_EQ (hub->getHostBank().getEditValues(), edit) << "150 bytes are no panel dump";
    EXPECT_EQ (takeEvents(), (Events { MidiCntrEvent::SysexReceived, MidiCntrEvent::PanelDumpReceived }));

    // A new F0 discards the piece that waits; a fragment with nothing waiting is dropped.
    synth.sendRaw (messageOf (Bytes (dump.begin(), dump.begin() + 60)));
    synth.sendRaw (messageOf (dump));
    synth.sendRaw (messageOf (Bytes (dump.begin() + 60, dump.end())));
    backend.advanceBy (200);
    EXPECT_TRUE (hub->panelReplied.load());
    auto events = takeEvents();
    EXPECT_EQ (std::count (events.begin(), events.end(), MidiCntrEvent::PanelDumpReceived), 1);
}

TEST_F (SysexReceiveTest, TheReassemblyBufferIsBounded)
{
    // Far more than any reply, never ended: dropped, and what follows still works.
    Bytes endless { 0xF0, 0x04, 0x01, 0x00, 0x02 };
    synth.sendRaw (messageOf (endless));

    for (int i = 0; i < 15; ++i)
        synth.sendRaw (messageOf (Bytes (100, 0x11)));

    synth.sendRaw (messageOf ({ 0xF7 }));
    backend.advanceBy (1000);
    EXPECT_LE (hub->sysexLength, MidiCntrState::maxSysexSize);
    EXPECT_FALSE (hub->panelReplied.load());
    EXPECT_TRUE (takeEvents().empty());

    fromSynth (dumpOf (SimulatedSynth::testPattern (0, 1)));
    EXPECT_TRUE (hub->panelReplied.load());
}

TEST_F (SysexReceiveTest, APanelReplyOfTheWrongLengthCountsAsAnAnswerButLoadsNothing)
{
    const auto edit = hub->getHostBank().getEditValues();
    Bytes shortReply { 0xF0, 0x04, 0x01, 0x00, 0x02 };
    shortReply.resize (99, 0x22);
    shortReply.push_back (0xF7);

    fromSynth (shortReply);
    EXPECT_TRUE (hub->panelReplied.load());
    EXPECT_EQ (takeEvents(), (Events { MidiCntrEvent::SysexReceived, MidiCntrEvent::PanelDumpReceived }));
    EXPECT_EQ (hub->getHostBank().getEditValues(), edit);
}

TEST_F (SysexReceiveTest, OnlyTheSynthesizersOwnHeaderIsAReply)
{
    const auto pattern = SimulatedSynth::testPattern (4, 4);
    const auto edit = hub->getHostBank().getEditValues();

    // A universal identity reply has 02 in its fifth byte, as a panel dump has.
    const Bytes identityReply { 0xF0, 0x7E, 0x00, 0x06, 0x02, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7 };

    auto foreignPanel = dumpOf (pattern, -1, 0x7D);
    auto foreignProgram = dumpOf (pattern, 3, 0x7D);
    auto otherModel = dumpOf (pattern);
    otherModel[2] = 0x02;

    for (const auto& message : { identityReply, foreignPanel, foreignProgram, otherModel })
    {
        fromSynth (message);
        EXPECT_FALSE (hub->panelReplied.load());
        EXPECT_EQ (takeEvents(), (Events { MidiCntrEvent::SysexReceived }));
        EXPECT_EQ (hub->getHostBank().getEditValues(), edit);

        for (int b = 0; b < 8; ++b)
            expectUnchanged (b);
    }
}

TEST_F (SysexReceiveTest, AProgramNumberOrBankOutOfRangeReachesNoBank)
{
    auto outOfRange = dumpOf (SimulatedSynth::testPattern (1, 1), 0);
    outOfRange[5] = 0x80;
    fromSynth (outOfRange);

    // The synthesizer may be on bank 8 after its own bank select of 8, and the current bank may
    // be 8 too: a dump then has nowhere to go.
    fromSynth ({ 0xB0, 0x20, 0x08 });
    hub->currentBank = 8;
    fromSynth (dumpOf (SimulatedSynth::testPattern (1, 1), 7));
    juce::Array<int> indices;
    juce::Array<float> values;
    hub->getHandler().takeChanges (indices, values);

    for (int b = 0; b < 8; ++b)
        expectUnchanged (b);

    EXPECT_FALSE (hub->selectProgram (8, 0, true, true));
    EXPECT_FALSE (hub->selectProgram (-1, 0, true, true));
    EXPECT_FALSE (hub->selectProgram (0, 128, true, true));
    hub->selectBank (1, 8);
    EXPECT_FALSE (hub->startBankReceive (0, 8));
    EXPECT_FALSE (hub->startBankReceive (25, 0));
    EXPECT_FALSE (hub->startBankReceive (50, 7));
    EXPECT_EQ (hub->currentBank.load(), 8);
    EXPECT_TRUE (received().empty());
    EXPECT_EQ (hub->getHandler().getNumPending(), 0);
}

//==============================================================================
TEST_F (SysexReceiveTest, ReceivesOneBankAsTheSynthesizerHoldsIt)
{
    ASSERT_TRUE (hub->startBankReceive (0, 2));
    Events events;
    runUntilPrograms (128, events);
    backend.advanceBy (500);
    auto rest = takeEvents();
    events.insert (events.end(), rest.begin(), rest.end());

    EXPECT_EQ (events, receiveEvents (2, 2));
    expectReceived (2, 2);

    for (int b : { 0, 1, 3, 4, 5, 6, 7 })
        expectUnchanged (b);

    EXPECT_EQ (synth.getNumProgramRequests(), 128);
    EXPECT_EQ (synth.getCurrentBank(), 2);
}

TEST_F (SysexReceiveTest, ReceivesBanksAToGButNeverH)
{
    ASSERT_TRUE (hub->startBankReceive (50, 0));
    Events events;
    runUntilPrograms (7 * 128, events, 7 * 8000.0);
    backend.advanceBy (500);
    auto rest = takeEvents();
    events.insert (events.end(), rest.begin(), rest.end());

    EXPECT_EQ (events, receiveEvents (0, 6));

    for (int b = 0; b < 7; ++b)
        expectReceived (b, b);

    expectUnchanged (7);
    EXPECT_EQ (hub->transferBank.load(), 6);

    // Each bank was selected with controller 0 = 0 and 32 = bank before its first request.
    const auto selects = synth.getReceived ([] (const juce::MidiMessage& m) { return m.isController() && m.getControllerNumber() == 32; });
    ASSERT_EQ (selects.size(), 7u);

    for (int b = 0; b < 7; ++b)
        EXPECT_EQ (selects[(size_t) b].getControllerValue(), b);
}

TEST_F (SysexReceiveTest, ACancelledReceiveKeepsWhatCameAndDropsTheLateReply)
{
    // Cancelled through the hub, or by clearing its flags as an editor that closes does.
    const std::function<void()> cancels[] = {
        [this] { hub->endBankReceive(); },
        [this] { hub->bankReceiveActive = false; hub->transferRunning = false; },
    };

    for (const auto& cancel : cancels)
    {
        hub->getBank (1)->setBankData (originalBanks[1]);
        ASSERT_TRUE (hub->startBankReceive (0, 1));
        Events events;
        runUntilPrograms (20, events);

        // Cancel while the next request is on the wire: its reply still comes back.
        cancel();
        const auto edit = hub->getHostBank().getEditValues();
        backend.advanceBy (1000);

        auto late = takeEvents();
        EXPECT_EQ (std::count (late.begin(), late.end(), MidiCntrEvent::ProgramReceived), 0);
        EXPECT_EQ (countPrograms (late), 0);
        EXPECT_EQ (hub->getHostBank().getEditValues(), edit);

        for (int p = 0; p < 128; ++p)
        {
            const juce::MemoryBlock before (static_cast<const char*> (originalBanks[1].getData()) + p * 400, 400);
            EXPECT_EQ (hub->getBank (1)->getProgramData (p), p < 20 ? recordOf (SimulatedSynth::testPattern (1, p)) : before) << p;
        }

        for (int b : { 0, 2, 3, 4, 5, 6, 7 })
            expectUnchanged (b);

        // A program sent long after the cancel is an ordinary program dump again.
        backend.advanceBy (2000);
        takeEvents();
        fromSynth (dumpOf (SimulatedSynth::testPattern (7, 20), 20));
        EXPECT_EQ (takeEvents(), (Events { MidiCntrEvent::SysexReceived, MidiCntrEvent::ProgramReceived,
                                           MidiCntrEvent::EditBufferLoaded }));
    }
}

TEST_F (SysexReceiveTest, RepliesOfSeveralCancelledReceivesReachNoBank)
{
    // Each receive is cancelled before its first reply: two replies are on the way when the
    // musician selects a program of another bank, and neither may land there.
    for (int bank : { 2, 5 })
    {
        ASSERT_TRUE (hub->startBankReceive (0, bank));
        hub->endBankReceive();
    }

    ASSERT_TRUE (hub->selectProgram (3, 0, false, false));
    takeEvents();
    backend.advanceBy (800);

    const auto late = takeEvents();
    EXPECT_EQ (std::count (late.begin(), late.end(), MidiCntrEvent::ProgramReceived), 0);

    for (int b = 0; b < MidiCntrState::numBanks; ++b)
        expectUnchanged (b);
}

TEST_F (SysexReceiveTest, InjectedFaultsLeaveEveryBankIntact)
{
    using Fault = SimulatedSynth::Fault;

    struct Case
    {
        const char* what;
        std::function<void()> inject;
        bool completes;     // the receive still ends by itself
    };

    // A reply that is lost, mislabelled or damaged is asked for again and the receive goes on;
    // a bank that does not exist ends it.
    const Case cases[] = {
        { "dropped reply",       [this] { synth.injectFault (Fault::dropReply); }, true },
        { "duplicated reply",    [this] { synth.injectFault (Fault::duplicateReply); }, true },
        { "wrong program",       [this] { synth.injectFault (Fault::wrongProgramNumber); }, true },
        { "program 128",         [this] { synth.injectFault (Fault::programNumberOutOfRange); }, true },
        { "truncated reply",     [this] { synth.injectFault (Fault::truncatedReply); }, true },
        { "foreign header",      [this] { synth.injectFault (Fault::foreignSysex); }, true },
        { "bank 8 selected",     [this] { synth.sendBankSelect (8); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        for (int b = 0; b < 8; ++b)
            hub->getBank (b)->setBankData (originalBanks[(size_t) b]);

        // An all-banks receive, faulted near the end of bank B, so that a skipped bank would show.
        ASSERT_TRUE (hub->startBankReceive (50, 0));
        Events events;
        runUntilPrograms (128 + 120, events);
        c.inject();
        runUntilPrograms (7 * 128, events, 8000.0 * 7);
        backend.advanceBy (500);
        auto rest = takeEvents();
        events.insert (events.end(), rest.begin(), rest.end());

        const auto finished = std::count (events.begin(), events.end(), MidiCntrEvent::RequestEnded);
        EXPECT_EQ (finished, c.completes ? 1 : 0);
        const auto stopped = std::count_if (events.begin(), events.end(), [] (auto e)
                                            { return MidiCntrEvent::kindOf (e) == MidiCntrEvent::kindOf (MidiCntrEvent::ReceiveStopped); });
        EXPECT_EQ (stopped, c.completes ? 0 : 1);

        for (int b = 0; b < 7; ++b)
            expectIntact (b, b);

        expectUnchanged (7);

        if (c.completes)
        {
            EXPECT_EQ (withoutActivity (events), withoutActivity (receiveEvents (0, 6)));

            for (int b = 0; b < 7; ++b)
                expectReceived (b, b);
        }
        else
        {
            EXPECT_LT (countPrograms (events), 7 * 128);
            expectReceived (0, 0);
        }

        // Cancelled and started again, the receive is whole.
        hub->endBankReceive();
        backend.advanceBy (3000);
        hub->currentBank = 0;
        takeEvents();
        ASSERT_TRUE (hub->startBankReceive (0, 1));
        events.clear();
        runUntilPrograms (128, events);
        backend.advanceBy (500);
        expectReceived (1, 1);
        hub->endBankReceive();
        takeEvents();
    }
}

// A program whose reply does not come is asked for again, about 300 ms apart; after the last
// retry the receive ends by itself, saying where, and keeps what came before.
TEST_F (SysexReceiveTest, ALostReplyIsAskedForAgainThenTheReceiveEndsSayingWhere)
{
    struct Case { int lost; bool completes; };

    for (const auto c : { Case { MidiCntrState::receiveRetries, true }, Case { MidiCntrState::receiveRetries + 1, false } })
    {
        SCOPED_TRACE (c.lost);
        hub->getBank (2)->setBankData (originalBanks[2]);
        ASSERT_TRUE (hub->selectProgram (4, 9, true, false));
        backend.advanceBy (100);
        synth.clearReceived();

        ASSERT_TRUE (hub->startBankReceive (0, 2));
        ASSERT_TRUE (hub->isReceiveWatchRunning());
        Events events;
        runUntilPrograms (40, events);

        for (int i = 0; i < c.lost; ++i)
            synth.injectFault (SimulatedSynth::Fault::dropReply);

        // The faults hit the next reply the synthesizer makes, for program 40 or one just after.
        // Each request per program, with the time it left, on the virtual clock.
        std::map<int, std::vector<double>> asked;
        size_t seen = 0;

        for (int t = 0; t < 3000 && hub->bankReceiveActive.load(); t += 10)
        {
            backend.advanceBy (10);
            fireReceiveWatch();
            const auto requests = synth.getReceived ([] (const juce::MidiMessage& m) { return m.isSysEx() && m.getRawDataSize() == 7; });
            for (; seen < requests.size(); ++seen)
                asked[requests[seen].getRawData()[5]].push_back (backend.getMillisecondCounter());
            const auto e = takeEvents();
            events.insert (events.end(), e.begin(), e.end());

            if (c.completes && countPrograms (events) >= 128)
                break;
        }

        int lost = -1;
        for (auto& [program, times] : asked)
            if (times.size() > 1)
                lost = program;

        ASSERT_GE (lost, 40);
        ASSERT_LE (lost, 42);
        const auto& times = asked[lost];
        EXPECT_EQ ((int) times.size(), 1 + MidiCntrState::receiveRetries);
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_NEAR (times[i] - times[i - 1], MidiCntrState::receiveRetryMs, 60.0);

        if (c.completes)
        {
            runUntilPrograms (128, events);
            EXPECT_EQ (countPrograms (events), 128);
            EXPECT_EQ (count (events, MidiCntrEvent::RequestEnded), 1);
            expectReceived (2, 2);
            hub->endBankReceive();
            continue;
        }

        // Ended by the hub: where it stopped, the flags, the synthesizer back on its bank.
        EXPECT_EQ (count (events, MidiCntrEvent::receiveStopped (1, 2, lost)), 1);
        EXPECT_EQ (count (events, MidiCntrEvent::RequestEnded), 0);
        EXPECT_FALSE (hub->bankReceiveActive.load());
        EXPECT_FALSE (hub->transferRunning.load());
        EXPECT_FALSE (hub->isReceiveWatchRunning());
        EXPECT_EQ (hub->currentBank.load(), 4);
        backend.advanceBy (100);
        EXPECT_EQ (synth.getCurrentBank(), 4);
        EXPECT_EQ (synth.getCurrentProgram(), 9);

        for (int p = 0; p < 128; ++p)
        {
            const juce::MemoryBlock before (static_cast<const char*> (originalBanks[2].getData()) + p * 400, 400);
            ASSERT_EQ (hub->getBank (2)->getProgramData (p), p < lost ? recordOf (SimulatedSynth::testPattern (2, p)) : before) << p;
        }

        // Nothing more is asked for.
        const auto requests = synth.getNumProgramRequests();
        runFor (2000);
        EXPECT_EQ (synth.getNumProgramRequests(), requests);
    }
}

// A choice of the musician's that takes the synthesizer to another bank while a bank is received
// (its own bank select, or the host's program change) ends the receive at once: nothing of
// another bank lands in the one being filled, and the choice stays.
TEST_F (SysexReceiveTest, ABankChangeDuringAReceiveEndsIt)
{
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "controller 32 from the synthesizer", [this] { synth.sendBankSelect (5); } },
        { "the host's program change to F:004", [this]
          {
              hub->sendHostParameter (HostParameterMap::bankIndex, 5);
              hub->sendHostParameter (HostParameterMap::programIndex, 3);
          } },
    };

    for (const auto& [what, change] : changes)
    {
        SCOPED_TRACE (what);
        hub->getBank (2)->setBankData (originalBanks[2]);
        ASSERT_TRUE (hub->selectProgram (0, 7, true, false));
        ASSERT_TRUE (hub->startBankReceive (0, 2));
        Events events;
        runUntilPrograms (30, events);

        const auto programBefore = synth.getCurrentProgram();
        synth.clearReceived();
        change();
        const auto atChange = hub->getBank (2)->getBankData();
        auto after = runFor (1000);

        ASSERT_EQ (std::count_if (after.begin(), after.end(), [] (auto e)
                                  { return MidiCntrEvent::kindOf (e) == MidiCntrEvent::kindOf (MidiCntrEvent::ReceiveStopped); }), 1);
        const auto stop = *std::find_if (after.begin(), after.end(), [] (auto e)
                                         { return MidiCntrEvent::kindOf (e) == MidiCntrEvent::kindOf (MidiCntrEvent::ReceiveStopped); });
        EXPECT_EQ (MidiCntrEvent::receiveStopReason (stop), 2);
        EXPECT_EQ (MidiCntrEvent::receiveStopBank (stop), 2);
        EXPECT_FALSE (hub->bankReceiveActive.load());
        EXPECT_FALSE (hub->transferRunning.load());
        EXPECT_EQ (hub->currentBank.load(), 5);
        EXPECT_EQ (hub->getSynthBank(), 5);

        // At most the reply already on its way was stored, and the one request it caused was
        // the last; the synthesizer was not sent back over the bank just chosen.
        EXPECT_LE (countPrograms (after), 1);
        EXPECT_LE (synth.getNumProgramRequests(), 1);
        EXPECT_EQ (synth.getCurrentBank(), 5);
        for (auto& m : synth.getReceived ([] (auto& m) { return m.isController() && m.getControllerNumber() == 32; }))
            EXPECT_EQ (m.getControllerValue(), 5);
        for (auto& m : synth.getReceived ([] (auto& m) { return m.isProgramChange(); }))
            EXPECT_EQ (m.getProgramChangeNumber(), 3);
        EXPECT_EQ (synth.getCurrentProgram(), juce::String (what).startsWith ("the host") ? 3 : programBefore);
        for (int p = 32; p < 128; ++p)
            EXPECT_EQ (hub->getBank (2)->getProgramData (p), juce::MemoryBlock (static_cast<const char*> (atChange.getData()) + p * 400, 400)) << p;
    }
}

// A bank the host chooses alone during a receive (its bank parameter, or controller 32 in its
// MIDI) reaches the synthesizer only with the next program change: the synthesizer stays on the
// bank being received, so the receive goes on to its end. Then the synthesizer goes back to
// where the musician had put it, and the host's bank waits for its program change.
TEST_F (SysexReceiveTest, ABankTheHostChoosesAloneDuringAReceiveWaitsForItsProgramChange)
{
    struct Case
    {
        const char* what;
        bool beforeTheReceive;
        std::function<void()> change;
    };

    const Case cases[] = {
        { "host parameter 89",                   false, [this] { hub->sendHostParameter (HostParameterMap::bankIndex, 5); } },
        { "host controller 32",                  false, [this] { hub->applyHostMidi (juce::MidiMessage::controllerEvent (1, 32, 5)); } },
        { "host parameter 89 before the receive", true, [this] { hub->sendHostParameter (HostParameterMap::bankIndex, 5); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        hub->getBank (2)->setBankData (originalBanks[2]);
        ASSERT_TRUE (hub->selectProgram (0, 7, true, false));

        if (c.beforeTheReceive)
            c.change();

        ASSERT_TRUE (hub->startBankReceive (0, 2));
        Events events;
        runUntilPrograms (30, events);

        synth.clearReceived();

        if (! c.beforeTheReceive)
            c.change();

        runUntilPrograms (128, events);
        runFor (500);

        // The whole bank came, from the bank being received; only requests went out meanwhile.
        EXPECT_EQ (countPrograms (events), 128);
        EXPECT_EQ (count (events, MidiCntrEvent::RequestEnded), 1);
        expectReceived (2, 2);
        for (int b : { 0, 1, 3, 4, 5, 6, 7 })
            expectUnchanged (b);
        EXPECT_TRUE (synth.getReceived ([] (auto& m) { return ! m.isSysEx(); }).empty());
        EXPECT_EQ (synth.getCurrentBank(), 2);

        // The editor ends the receive: the synthesizer goes back to A:008, once.
        hub->endBankReceive();
        EXPECT_TRUE (hub->sendSynthBack());
        EXPECT_FALSE (hub->sendSynthBack());
        backend.advanceBy (100);
        EXPECT_EQ (synth.getCurrentBank(), 0);
        EXPECT_EQ (synth.getCurrentProgram(), 7);
        EXPECT_EQ (hub->getSynthBank(), 0);
        EXPECT_EQ (hub->currentBank.load(), 5);

        // A program the synthesizer dumps now comes from bank A, and lands there.
        takeEvents();
        fromSynth (dumpOf (SimulatedSynth::testPattern (0, 9), 9));
        EXPECT_EQ (hub->getBank (0)->getProgramData (9), recordOf (SimulatedSynth::testPattern (0, 9)));
        EXPECT_EQ (hub->getBank (5)->getBankData(), originalBanks[5]);
        hub->getBank (0)->setBankData (originalBanks[0]);

        // The host's next program change carries its bank.
        hub->sendHostParameter (HostParameterMap::programIndex, 3);
        backend.advanceBy (100);
        EXPECT_EQ (synth.getCurrentBank(), 5);
        EXPECT_EQ (synth.getCurrentProgram(), 3);
        EXPECT_EQ (hub->getSynthBank(), 5);
        synth.clearReceived();
    }
}

// With no editor and no one firing it by hand, the hub's own timer on the message thread ends a
// receive whose replies stopped.
TEST_F (SysexReceiveTest, TheHubsOwnTimerEndsAReceiveWithNoEditor)
{
    for (int i = 0; i <= MidiCntrState::receiveRetries; ++i)
        synth.injectFault (SimulatedSynth::Fault::dropReply);

    ASSERT_TRUE (hub->startBankReceive (0, 1));
    Events events;

    for (int i = 0; i < 400 && hub->bankReceiveActive.load(); ++i)
    {
        backend.advanceBy (20);
        juce::Thread::sleep (5);
        for (int n = 0; n < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++n) {}
        const auto e = takeEvents();
        events.insert (events.end(), e.begin(), e.end());
    }

    EXPECT_FALSE (hub->bankReceiveActive.load());
    EXPECT_EQ (count (events, MidiCntrEvent::receiveStopped (1, 1, 0)), 1);
    EXPECT_EQ (synth.getNumProgramRequests(), 1 + MidiCntrState::receiveRetries);
    expectUnchanged (1);
}

// A receive of every bank stopped after the last program of one bank came and before the watch
// steps to the next: by the synthesizer taken to another bank, or by its output let go of. Bank A is
// whole, so it stops at B:1, and says so, for the editor's progress box waits for it.
TEST_F (SysexReceiveTest, AReceiveOfEveryBankStoppedAtItsStepStopsAtTheNextBanksFirstProgram)
{
    const struct Stop
    {
        const char* what;
        MidiCntrState::ReceiveStop why;
        std::function<void()> stop;
    } stops[] = {
        { "a bank change", MidiCntrState::ReceiveStop::bankChanged, [this]
          {
              synth.sendBankSelect (5);
              backend.advanceBy (20);
              ASSERT_EQ (hub->getSynthBank(), 5);
              fireReceiveWatch();
          } },
        { "the output let go of", MidiCntrState::ReceiveStop::outputClosed, [this] { hub->selectOutputPort (0); } },
    };

    for (const auto& s : stops)
    {
        SCOPED_TRACE (s.what);
        hub->selectOutputPort (hub->findOutputPort ("Stelvar Out"));
        backend.advanceBy (100);
        takeEvents();

        ASSERT_TRUE (hub->startBankReceive (MidiCntrState::receiveAllBanks, 0));
        Events events;

        for (int t = 0; t < 6000 && countPrograms (events) < 128; ++t)
        {
            backend.advanceBy (5);
            const auto e = takeEvents();
            events.insert (events.end(), e.begin(), e.end());
        }

        ASSERT_EQ (countPrograms (events), 128);
        s.stop();

        const auto after = takeEvents();
        EXPECT_FALSE (hub->bankReceiveActive.load());
        EXPECT_EQ (count (after, MidiCntrEvent::receiveStopped ((int) s.why, 1, 0)), 1)
            << "the receive ended without a word to the editor, or named another program";
    }
}

// The output let go of after the last program came but before the editor ended the receive: it
// ends as finished, with its trip back on the old output, and is not said to have stopped.
TEST_F (SysexReceiveTest, AReceiveThatGotEveryProgramIsNotSaidToStopWhenTheOutputIsLetGoOf)
{
    ASSERT_TRUE (hub->selectProgram (5, 7, true, false));
    received();
    ASSERT_TRUE (hub->startBankReceive (0, 1));
    Events events;
    runUntilPrograms (128, events);
    ASSERT_EQ (count (events, MidiCntrEvent::RequestEnded), 1);
    ASSERT_TRUE (hub->bankReceiveActive.load());

    hub->selectOutputPort (0);
    backend.advanceBy (100);

    const auto after = takeEvents();
    EXPECT_FALSE (std::any_of (after.begin(), after.end(), [] (auto e)
                               { return MidiCntrEvent::kindOf (e) == MidiCntrEvent::kindOf (MidiCntrEvent::ReceiveStopped); }));
    EXPECT_FALSE (hub->bankReceiveActive.load());
    EXPECT_EQ (synth.getCurrentBank(), 5);
    EXPECT_EQ (synth.getCurrentProgram(), 7);
}

TEST_F (SysexReceiveTest, ADuplicateOfTheLastReplyIsNotTakenAsASingleProgram)
{
    // The synthesizer holds its answers from program 126 on, so that the fault reaches the
    // answer to the last program and its second copy can come after the receive has ended.
    synth.holdReplies (126);
    ASSERT_TRUE (hub->startBankReceive (0, 3));
    Events events;
    runUntilPrograms (126, events);
    synth.injectFault (SimulatedSynth::Fault::duplicateReply);
    const auto edit = hub->getHostBank().getEditValues();

    ASSERT_EQ (synth.releaseHeldReplies (1), 1);   // program 126; program 127 is asked for
    backend.advanceBy (100);
    ASSERT_EQ (synth.getNumHeldReplies(), 2);
    ASSERT_EQ (synth.releaseHeldReplies (1), 1);   // program 127: the receive is complete
    backend.advanceBy (100);
    hub->endBankReceive();

    ASSERT_EQ (synth.releaseHeldReplies (1), 1);   // its copy, after the receive ended
    backend.advanceBy (500);

    auto rest = takeEvents();
    EXPECT_EQ (std::count (rest.begin(), rest.end(), MidiCntrEvent::RequestEnded), 1);
    EXPECT_EQ (std::count (rest.begin(), rest.end(), MidiCntrEvent::ProgramReceived), 0);
    EXPECT_EQ (hub->getHostBank().getEditValues(), edit);
    expectReceived (3, 3);
}

// A slow synthesizer answers a receive's requests, the repeated ones included, only after the
// receive has ended. However it ended, none of those answers may land: not in a bank (the one
// the synthesizer went back to, the one the host chose, the one received) and not in the edit.
TEST_F (SysexReceiveTest, AnswersThatComeAfterAReceiveEndedLandNowhere)
{
    const auto isStop = [] (auto e) { return MidiCntrEvent::kindOf (e) == MidiCntrEvent::kindOf (MidiCntrEvent::ReceiveStopped); };

    struct Ending
    {
        const char* what;
        int answeredFirst;            // requests answered at once before the synthesizer slows down
        int heldAtEnd;                // answers held back when the receive has ended
        std::function<void()> end;    // ends the receive once that many requests are held
    };

    const Ending endings[] = {
        { "completed", 127, 2, [this]
          {
              // One answer to the last program completes the receive; the editor then ends it.
              synth.releaseHeldReplies (1);
              const auto events = runFor (200);
              EXPECT_EQ (count (events, MidiCntrEvent::BankReceiveFinished), 1);
              hub->endBankReceive();
          } },
        { "no reply", 0, 1 + MidiCntrState::receiveRetries, [this]
          {
              Events events;
              for (int i = 0; i < 20 && hub->bankReceiveActive.load(); ++i)
              {
                  const auto e = runFor (100);
                  events.insert (events.end(), e.begin(), e.end());
              }
              EXPECT_EQ (count (events, MidiCntrEvent::receiveStopped (1, 2, 0)), 1);
          } },
        { "bank changed", 0, 3, [this, isStop]
          {
              hub->sendHostParameter (HostParameterMap::bankIndex, 5);
              hub->sendHostParameter (HostParameterMap::programIndex, 3);
              const auto events = runFor (100);
              EXPECT_EQ (std::count_if (events.begin(), events.end(), isStop), 1);
          } },
        { "editor closed", 0, 3, [this] { EXPECT_TRUE (hub->stopBankReceive (MidiCntrState::ReceiveStop::editorClosed)); } },
        { "cancelled",     0, 3, [this] { hub->endBankReceive(); } },
    };

    for (const auto& ending : endings)
    {
        SCOPED_TRACE (ending.what);

        // The musician is on E:010 and receives bank C.
        for (int b = 0; b < MidiCntrState::numBanks; ++b)
            hub->getBank (b)->setBankData (originalBanks[(size_t) b]);

        ASSERT_TRUE (hub->selectProgram (4, 9, true, false));
        synth.holdReplies (ending.answeredFirst);
        ASSERT_TRUE (hub->startBankReceive (0, 2));

        // Wait until the program is asked for (and asked again) without an answer.
        const auto heldBeforeEnd = ending.answeredFirst > 0 ? ending.heldAtEnd + 1 : ending.heldAtEnd;
        for (int i = 0; i < 400 && synth.getNumHeldReplies() < juce::jmin (heldBeforeEnd, 3); ++i)
            runFor (MidiCntrState::receiveWatchTickMs);

        ASSERT_GE (synth.getNumHeldReplies(), juce::jmin (heldBeforeEnd, 3));
        ending.end();
        ASSERT_FALSE (hub->bankReceiveActive.load());
        ASSERT_EQ (synth.getNumHeldReplies(), ending.heldAtEnd);

        std::vector<juce::MemoryBlock> banksAtEnd;
        for (int b = 0; b < MidiCntrState::numBanks; ++b)
            banksAtEnd.push_back (hub->getBank (b)->getBankData());

        const auto edit = hub->getHostBank().getEditValues();
        const auto sentBefore = synth.getNumRepliesSent();
        takeEvents();

        // Every held answer now arrives, within a second of the latest request.
        synth.stopHoldingReplies();
        EXPECT_EQ (synth.releaseHeldReplies(), ending.heldAtEnd);
        const auto late = runFor (500);

        EXPECT_EQ (synth.getNumRepliesSent() - sentBefore, ending.heldAtEnd);
        EXPECT_EQ (count (late, MidiCntrEvent::SysexReceived), ending.heldAtEnd) << "the answers reached the plug-in";
        EXPECT_EQ (count (late, MidiCntrEvent::ProgramReceived), 0);
        EXPECT_EQ (count (late, MidiCntrEvent::EditBufferLoaded), 0);
        EXPECT_EQ (countPrograms (late), 0);
        EXPECT_EQ (hub->getHostBank().getEditValues(), edit);

        for (int b = 0; b < MidiCntrState::numBanks; ++b)
            EXPECT_EQ (hub->getBank (b)->getBankData(), banksAtEnd[(size_t) b]) << "bank " << b;

        // Once their time is over, a program the synthesizer sends is taken as before.
        backend.advanceBy (1500);
        takeEvents();
        const auto program = ending.answeredFirst;
        fromSynth (dumpOf (SimulatedSynth::testPattern (7, program), program));
        EXPECT_EQ (count (takeEvents(), MidiCntrEvent::ProgramReceived), 1);
    }
}

// A choice of the musician's (a bank select made on the synthesizer, the host's program change)
// races the transfer's own step on another thread: the trip back at its end, or its move to the
// next bank. The host's choice goes out after the step if it comes second, so it always stays. One
// made on the synthesizer stays if the plug-in heard it first; heard once the step's bank select
// was on its way, it is undone on the synthesizer by that select, which comes after it there, and
// the plug-in follows the step. Either way the plug-in knows where it is, and nothing is owed
// afterwards.
TEST_F (SysexReceiveTest, AChoiceRacingATransfersStepAlwaysStays)
{
    const auto spin = [] (int n) { for (volatile int i = 0; i < n; i = i + 1) {} };
    constexpr int rounds = 2000;

    for (int seed = 0; seed < rounds; ++seed)
    {
        std::mt19937 random ((unsigned) seed);
        const auto choice = 4 + (int) (random() % 3);
        const auto onTheSynth = random() % 2 == 0;
        const auto movesOn = random() % 2 == 0;
        const auto choiceSpin = (int) (random() % 300), stepSpin = (int) (random() % 300);

        ASSERT_TRUE (hub->selectProgram (3, 9, true, false));
        ASSERT_TRUE (hub->beginBankTransmit (1));
        backend.advanceBy (50);
        synth.clearReceived();

        // The host's bank alone moves nothing yet; its program change does.
        if (! onTheSynth)
            hub->sendHostParameter (HostParameterMap::bankIndex, choice);

        std::atomic<bool> ready { false }, go { false };
        std::thread chooser ([&]
        {
            ready = true;
            while (! go.load()) {}
            spin (choiceSpin);

            if (onTheSynth)
                hub->handleSynthChannelMessage (juce::MidiMessage::controllerEvent (1, 32, choice));
            else
                hub->applyHostMidi (juce::MidiMessage::programChange (1, 2));
        });

        while (! ready.load()) {}
        go = true;
        spin (stepSpin);

        if (movesOn)
            hub->selectTransferBank (2);
        else
            hub->endBankTransmit();

        chooser.join();

        backend.advanceBy (50);
        const auto stepBank = movesOn ? 2 : 3;
        const auto stepSent = ! synth.getReceived ([stepBank] (const juce::MidiMessage& m)
                                                   { return m.isController() && m.getControllerNumber() == 32
                                                             && m.getControllerValue() == stepBank; }).empty();

        if (onTheSynth && stepSent)
            ASSERT_EQ (hub->getSynthBank(), movesOn ? 2 : 3) << "seed " << seed;
        else
            ASSERT_EQ (hub->getSynthBank(), choice) << "seed " << seed;

        hub->endBankTransmit();
        ASSERT_FALSE (hub->sendSynthBack()) << "seed " << seed;
        backend.advanceBy (50);
    }
}


// The plug-in's idea of the synthesizer's bank and program against what the synthesizer itself
// ends on, when a host program change races a transfer's step: its trip back, its move to the next
// bank, or its start (which must not take an older program as the one to go back to).
TEST_F (SysexReceiveTest, AHostProgramChangeRacingATransfersStepLeavesTheSynthesizerWhereThePlugInSaysItIs)
{
    const auto spin = [] (int n) { for (volatile int i = 0; i < n; i = i + 1) {} };
    int mismatches = 0;
    constexpr int rounds = 4000;

    for (int seed = 0; seed < rounds; ++seed)
    {
        std::mt19937 random ((unsigned) seed);
        const auto mode = (int) (random() % 3);   // 0 trip back, 1 next bank, 2 begin (program undone)
        const auto choiceSpin = (int) (random() % 400), stepSpin = (int) (random() % 400);

        ASSERT_TRUE (hub->selectProgram (3, 9, true, false));
        if (mode != 2)
        {
            ASSERT_TRUE (hub->beginBankTransmit (1));
            hub->sendHostParameter (HostParameterMap::bankIndex, 5);
        }
        received();

        std::atomic<bool> ready { false }, go { false };
        std::thread chooser ([&]
        {
            ready = true;
            while (! go.load()) {}
            spin (choiceSpin);
            hub->applyHostMidi (juce::MidiMessage::programChange (1, 2 + seed % 50));
        });

        while (! ready.load()) {}
        go = true;
        spin (stepSpin);

        if (mode == 0)      hub->endBankTransmit();
        else if (mode == 1) hub->selectTransferBank (2);
        else                hub->beginBankTransmit (1);

        chooser.join();
        hub->endBankTransmit();
        hub->sendSynthBack();
        const auto log = received();

        const auto plugBank = hub->getSynthBank(), plugProgram = hub->currentProgram.load();

        if (synth.getCurrentBank() != plugBank || synth.getCurrentProgram() != plugProgram)
        {
            if (++mismatches < 6)
                ADD_FAILURE() << "seed " << seed << " mode " << mode << " synth " << synth.getCurrentBank() << "/"
                              << synth.getCurrentProgram() << " plug-in " << plugBank << "/" << plugProgram
                              << " log " << juce::String (juce::StringArray ([&] { juce::StringArray a; for (auto b : log) a.add (juce::String::toHexString (b)); return a; }()).joinIntoString (" "));
        }
    }

    EXPECT_EQ (mismatches, 0);
    juce::Array<int> indices;
    juce::Array<float> values;
    hub->getHandler().takeChanges (indices, values);
}

//==============================================================================
namespace
{
SimulatedSynth::Packed packedOf (const juce::MemoryBlock& block)
{
    SimulatedSynth::Packed p {};
    std::memcpy (p.data(), block.getData(), juce::jmin (p.size(), block.getSize()));
    return p;
}

bool isBankSelect (const juce::MidiMessage& m)
{
    return m.isController() && (m.getControllerNumber() == 0 || m.getControllerNumber() == 32);
}
} // namespace

class UnknownSynthBankTest : public SysexReceiveTest
{
protected:
    /** The synthesizer is taken to another bank and program on its own panel while no plug-in
        listens; the plug-in then starts. */
    void startAfterTheSynthesizerMovedTo (int bank, int program)
    {
        // Long after the last choice went out, so that closing repeats none.
        backend.advanceBy (300);
        ASSERT_TRUE (hub->syncPortNames (1));   // as the editor keeps the ports chosen
        hub->removeListener (&listener);
        hub.reset();

        synth.sendBankSelect (bank);
        synth.sendProgramChange (program);
        backend.advanceBy (100);
        ASSERT_EQ (synth.getCurrentBank(), bank);
        ASSERT_EQ (synth.getCurrentProgram(), program);

        // It opens the ports it was last set to, as a plug-in in a reopened project does.
        hub = std::make_unique<MidiCntrState>();
        ASSERT_EQ (hub->getPorts().getOutputIndex() + 1, hub->findOutputPort ("Stelvar Out"));
        ASSERT_TRUE (hub->getPorts().isOutputOpen());
        ASSERT_TRUE (hub->getPorts().isInputOpen());
        hub->addListener (&listener);
        backend.advanceBy (100);
        synth.clearReceived();
        takeEvents();
    }

    /** What the editor's WRITE hands the hub for a slot of the plug-in's bank. */
    SimulatedSynth::Packed writeInto (int bank, int program)
    {
        const auto written = packedOf (hub->getBank (bank)->getPackedProgram (program));
        EXPECT_TRUE (hub->writeProgramDump (bank, hub->getBank (bank)->buildProgramDump (program, program, hub->deviceByte.load())));
        return written;
    }
};

// A WRITE right after the start, with the synthesizer left on bank D, must land in the slot the
// musician chose in bank A: the plug-in cannot take the synthesizer to be on its own bank A.
TEST_F (UnknownSynthBankTest, AWriteRightAfterTheStartLandsInTheChosenSlot)
{
    startAfterTheSynthesizerMovedTo (3, 20);
    ASSERT_EQ (hub->currentBank.load(), 0);
    EXPECT_EQ (hub->getSynthBank(), -1);

    const auto written = writeInto (0, 10);
    ASSERT_NE (written, SimulatedSynth::testPattern (3, 10));
    backend.advanceBy (100);

    EXPECT_EQ (synth.getProgram (0, 10), written);
    EXPECT_EQ (synth.getProgram (3, 10), SimulatedSynth::testPattern (3, 10));

    // It is left on the bank the plug-in shows, and the plug-in knows it from then on. The next
    // write into that bank still selects it around its dump: where a dump lands never rests on
    // what the plug-in knows.
    EXPECT_EQ (synth.getCurrentBank(), 0);
    EXPECT_EQ (synth.getCurrentProgram(), 20);   // no program change: the sound playing stays
    EXPECT_EQ (hub->getSynthBank(), 0);

    synth.clearReceived();
    const auto next = writeInto (0, 11);
    backend.advanceBy (100);
    EXPECT_EQ (synth.getProgram (0, 11), next);
    EXPECT_EQ (synth.getReceived (isBankSelect).size(), 4u);   // controllers 0 and 32, there and back
    EXPECT_EQ (synth.getCurrentBank(), 0);
    EXPECT_EQ (synth.getCurrentProgram(), 20);
}

// Another synthesizer behind the new output has heard none of the plug-in's choices, neither
// those made on the old output nor one made while there was none.
TEST_F (UnknownSynthBankTest, AWriteAfterTheOutputChangedLandsInTheChosenSlotOfTheNewSynthesizer)
{
    backend.addOutput ("Other Out", "other-in");
    backend.addInput ("Other In", "other-out");

    const struct Path
    {
        const char* name;
        std::function<void()> change;
    } paths[] = {
        { "straight to the other output", [this]
          {
              hub->selectOutputPort (hub->findOutputPort ("Other Out"));
          } },
        { "through NONE, with a program chosen meanwhile", [this]
          {
              hub->selectOutputPort (0);
              ASSERT_TRUE (hub->selectProgram (0, 0, true, false));
              hub->selectOutputPort (hub->findOutputPort ("Other Out"));
          } },
    };

    for (const auto& path : paths)
    {
        SCOPED_TRACE (path.name);
        hub->selectOutputPort (hub->findOutputPort ("Stelvar Out"));
        ASSERT_TRUE (hub->selectProgram (0, 0, true, false));
        backend.advanceBy (300);
        ASSERT_EQ (synth.getCurrentBank(), 0);
        ASSERT_EQ (hub->getSynthBank(), 0);

        SimulatedSynth other { backend, "other-in", "other-out" };
        other.fillWithTestPatterns();
        other.sendBankSelect (3);   // on its own panel: the plug-in listens to the first one only
        backend.advanceBy (100);

        path.change();
        ASSERT_EQ (other.getCurrentBank(), 3);
        const auto written = writeInto (0, 10);
        backend.advanceBy (100);

        EXPECT_EQ (other.getProgram (0, 10), written);
        EXPECT_EQ (other.getProgram (3, 10), SimulatedSynth::testPattern (3, 10));
        EXPECT_EQ (other.getCurrentBank(), 0);
        EXPECT_EQ (hub->getSynthBank(), 0);
    }
}

// A transfer that starts while the synthesizer's place is unknown has nowhere it knows to go back
// to: it goes to the bank and program the plug-in shows, and the plug-in knows it there.
TEST_F (UnknownSynthBankTest, ATransfersTripBackWhileTheBankIsUnknownGoesWhereThePlugInShows)
{
    const struct Transfer
    {
        const char* name;
        std::function<void()> run;
    } transfers[] = {
        { "transmit", [this]
          {
              ASSERT_TRUE (hub->beginBankTransmit (1));
              backend.advanceBy (100);
              ASSERT_EQ (synth.getCurrentBank(), 1);
              ASSERT_TRUE (hub->endBankTransmit());
          } },
        { "receive", [this]
          {
              ASSERT_TRUE (hub->startBankReceive (MidiCntrState::receiveOneBank, 1));
              backend.advanceBy (100);
              ASSERT_EQ (synth.getCurrentBank(), 1);
              ASSERT_TRUE (hub->stopBankReceive (MidiCntrState::ReceiveStop::editorClosed));
          } },
    };

    for (const auto& transfer : transfers)
    {
        SCOPED_TRACE (transfer.name);
        startAfterTheSynthesizerMovedTo (3, 20);

        // The plug-in shows C:008 without having sent it.
        ASSERT_TRUE (hub->selectProgram (2, 7, false, false));
        EXPECT_EQ (hub->getSynthBank(), -1);

        transfer.run();
        backend.advanceBy (100);

        EXPECT_EQ (synth.getCurrentBank(), 2);
        EXPECT_EQ (synth.getCurrentProgram(), 7);
        EXPECT_EQ (hub->getSynthBank(), 2);
        EXPECT_EQ (hub->currentProgram.load(), 7);
    }
}

//==============================================================================
TEST_F (SysexReceiveTest, SelectingAProgramLoadsItSendsAndReports)
{
    hub->selectProgram (2, 10, true, false);

    EXPECT_EQ (hub->currentBank.load(), 2);
    EXPECT_EQ (hub->currentProgram.load(), 10);
    EXPECT_EQ (hub->getHostBank().getEditValues(), hub->getBank (2)->getProgramValues (10));
    EXPECT_EQ (takeEvents(), (Events { MidiCntrEvent::EditBufferLoaded }));
    EXPECT_EQ (received(), (Bytes { 0xB0, 0x00, 0x00, 0xB0, 0x20, 0x02, 0xC0, 0x0A }));
    EXPECT_EQ (hub->getHandler().getNumPending(), 0);

    hub->selectProgram (5, 127, false, true);
    EXPECT_TRUE (received().empty());

    juce::Array<int> indices;
    juce::Array<float> values;
    hub->getHandler().takeChanges (indices, values);
    EXPECT_EQ (indices, (juce::Array<int> { HostParameterMap::bankIndex, HostParameterMap::programIndex }));
    EXPECT_FLOAT_EQ (values[0], 5.0f / (float) HostParameterMap::getRange (HostParameterMap::bankIndex));
    EXPECT_FLOAT_EQ (values[1], 127.0f / (float) HostParameterMap::getRange (HostParameterMap::programIndex));

    // On another channel the status bytes follow it.
    hub->midiChannel = 16;
    hub->selectBank (16, 4);
    EXPECT_EQ (hub->currentBank.load(), 4);
    EXPECT_EQ (received(), (Bytes { 0xBF, 0x00, 0x00, 0xBF, 0x20, 0x04 }));
}

TEST_F (SysexReceiveTest, LoadingTheHostProgramSendsItAndTakesItsTouchControllers)
{
    auto& host = hub->getHostBank();
    auto values = host.getProgramValues (9);
    values.set (83, (juce::int16) 12);
    values.set (87, (juce::int16) 13);
    values.set (91, (juce::int16) 14);
    values.set (94, (juce::int16) 15);
    host.setProgramValues (9, values);
    hub->hostProgramNumber = 9;

    hub->loadHostProgram();

    EXPECT_EQ (host.getEditValues(), values);
    const auto touch = hub->getTouchControllers();
    EXPECT_EQ (touch.x, 12);
    EXPECT_EQ (touch.y, 13);
    EXPECT_EQ (touch.a, 14);
    EXPECT_EQ (touch.gate, 15);
    EXPECT_EQ (takeEvents(), (Events { MidiCntrEvent::EditBufferLoaded }));

    const auto dump = host.buildEditPanelDump (0);
    const auto* d = static_cast<const juce::uint8*> (dump.getData());
    EXPECT_EQ (received(), Bytes (d, d + dump.getSize()));
}

TEST_F (SysexReceiveTest, APanelReplyDuringAScanStoresThePortsThatAnswered)
{
    hub->scanActive = true;
    hub->requestPanel();
    backend.advanceBy (200);
    hub->scanActive = false;

    EXPECT_TRUE (hub->panelReplied.load());
    EXPECT_EQ (hub->getSetting (SettingsFile::entryScanFirst), juce::String (hub->getPorts().getInputIndex()));
    EXPECT_EQ (hub->getSetting (SettingsFile::entryScanSecond), juce::String (hub->getPorts().getOutputIndex()));
}

//==============================================================================
// Receives started and cancelled on this thread while replies arrive on the input thread and
// the host restores and selects programs on a third: run under ThreadSanitizer for the races.
TEST (SysexReceiveThreads, CancellingWhileRepliesArriveCorruptsNothing)
{
    TempHome::clear();
    SynthOnTestPorts rig (TestMidiBackend::ClockMode::realTime);
    auto& backend = rig.backend;
    auto& synth = rig.synth;
    synth.fillWithTestPatterns();

    MidiCntrState hub;
    selectSynthPorts (hub);
    SilentListener listener;
    hub.addListener (&listener);

    std::vector<juce::MemoryBlock> before;

    for (int b = 0; b < MidiCntrState::numBanks; ++b)
        before.push_back (hub.getBank (b)->getBankData());

    std::atomic<bool> stop { false };

    std::thread host ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            hub.hostProgramNumber = i % 128;
            hub.loadHostProgram();
            hub.selectProgram (i % 8, i % 128, true, false);
            juce::Array<MidiCntrEventCode> events;
            hub.takeEvents (events);
        }
    });

    juce::Random random (7);

    for (int round = 0; round < 40; ++round)
    {
        const auto bank = round % 2 == 0 ? 2 : 5;
        hub.startBankReceive (0, bank);
        std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (3000)));
        hub.endBankReceive();
    }

    stop = true;
    host.join();
    backend.waitForInputs();
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    backend.waitForInputs();
    hub.removeListener (&listener);

    // The host's selections moved the synthesizer between banks, so a received program may come
    // from any of its banks; what must never happen is a program that is half one and half another,
    // or a write into a bank that no receive was given.
    for (int b = 0; b < MidiCntrState::numBanks; ++b)
    {
        if (b != 2 && b != 5)
        {
            EXPECT_EQ (hub.getBank (b)->getBankData(), before[(size_t) b]) << "bank " << b;
            continue;
        }

        for (int p = 0; p < 128; ++p)
        {
            const auto now = hub.getBank (b)->getProgramData (p);
            bool known = now == juce::MemoryBlock (static_cast<const char*> (before[(size_t) b].getData()) + p * 400, 400);

            for (int s = 0; s < 8 && ! known; ++s)
                known = now == recordOf (SimulatedSynth::testPattern (s, p));

            EXPECT_TRUE (known) << "bank " << b << " program " << p;
        }
    }
}

//==============================================================================
// A host block that chooses another bank and program runs on a thread of its own at the moment a
// send of the plug-in's reads the clock, the k-th reading from when the choice is armed: between
// the plug-in's look at where the synthesizer is and the hand-over of what it decided, wherever
// that moment falls. Whatever k, nothing may land in a bank it was not meant for, and the
// synthesizer must end where the plug-in says it is.
namespace
{
/** A host's choice of F:021 meeting a send of the plug-in's that decides from where the
    synthesizer is.
*/
class HostChoiceMeetingTest : public SysexReceiveTest
{
protected:
    static constexpr int hostBank = 5, hostProgram = 20;

    ~HostChoiceMeetingTest() override { backend.setClockHook ({}); }

    /** Every program of the synthesizer still holds its own pattern, except the one slot meant
        (none for a bank of -1).
    */
    void expectOnlyStoredAt (int bank, int program, const SimulatedSynth::Packed& meant, const juce::String& when)
    {
        for (int b = 0; b < MidiCntrState::numBanks; ++b)
            for (int p = 0; p < 128; ++p)
                if (b == bank && p == program)
                    EXPECT_EQ (synth.getProgram (b, p), meant) << when;
                else if (synth.getProgram (b, p) != SimulatedSynth::testPattern (b, p))
                    ADD_FAILURE() << when << ": the synthesizer's " << b << ":" << p << " was overwritten";
    }

    static SimulatedSynth::Packed packedOf (const juce::MemoryBlock& programDump)
    {
        SimulatedSynth::Packed p {};
        std::memcpy (p.data(), static_cast<const juce::uint8*> (programDump.getData()) + 6, p.size());
        return p;
    }
};

class HostChoiceAtAClockReadingTest : public HostChoiceMeetingTest,
                                      public ::testing::WithParamInterface<int>
{
protected:

    void armHostChoice (int k)
    {
        readings = 0;
        chosen = false;

        backend.setClockHook ([this, k]
        {
            if (inHostBlock || chosen.load() || ++readings != k)
                return;

            chosen = true;
            std::thread host ([this]
            {
                inHostBlock = true;
                juce::MidiBuffer block;
                block.addEvent (juce::MidiMessage::controllerEvent (1, 0, 0), 0);
                block.addEvent (juce::MidiMessage::controllerEvent (1, 32, hostBank), 1);
                block.addEvent (juce::MidiMessage::programChange (1, hostProgram), 2);
                hub->processHostMidi (block, 64, 44100);
            });
            host.join();
        });
    }

    /** The host's choice comes now, if the send never read the clock that often. */
    void chooseIfNotYet()
    {
        backend.setClockHook ({});

        if (! chosen.exchange (true))
        {
            juce::MidiBuffer block;
            block.addEvent (juce::MidiMessage::controllerEvent (1, 0, 0), 0);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 32, hostBank), 1);
            block.addEvent (juce::MidiMessage::programChange (1, hostProgram), 2);
            hub->processHostMidi (block, 64, 44100);
        }
    }

    void expectSynthesizerWhereThePlugInSaysItIs()
    {
        received();
        EXPECT_EQ (synth.getCurrentBank(), hub->getSynthBank()) << "reading " << GetParam();
        EXPECT_EQ (synth.getCurrentProgram(), hub->currentProgram.load()) << "reading " << GetParam();
        EXPECT_EQ (hub->getSynthBank(), hostBank) << "reading " << GetParam();
        EXPECT_EQ (hub->currentProgram.load(), hostProgram) << "reading " << GetParam();
    }

    juce::String when() const  { return "reading " + juce::String (GetParam()); }

    static inline thread_local bool inHostBlock = false;
    std::atomic<int> readings { 0 };
    std::atomic<bool> chosen { false };
};
} // namespace

TEST_P (HostChoiceAtAClockReadingTest, ATransmitsDumpIsStoredInTheBankBeingTransmitted)
{
    ASSERT_TRUE (hub->selectProgram (3, 9, true, false));
    ASSERT_TRUE (hub->beginBankTransmit (1));
    received();

    auto dump = hub->getBank (2)->buildProgramDump (40, 40, 0);
    armHostChoice (GetParam());
    const auto sent = hub->sendTransferDump (1, dump);
    chooseIfNotYet();
    backend.advanceBy (500);

    // Sent, it landed in bank B; the host's choice came first, and then it was not sent at all.
    if (sent)
        expectOnlyStoredAt (1, 40, packedOf (dump), when());
    else
        expectOnlyStoredAt (-1, -1, {}, when());

    // From then on the transmit finds the synthesizer elsewhere and stops; the host's choice stays.
    EXPECT_FALSE (hub->sendTransferDump (1, dump));
    EXPECT_TRUE (hub->abandonBankTransmit());
    EXPECT_FALSE (hub->sendSynthBack());
    expectSynthesizerWhereThePlugInSaysItIs();
}

TEST_P (HostChoiceAtAClockReadingTest, AWriteIntoAnotherBankLandsInItsSlotAndLeavesTheHostsChoice)
{
    ASSERT_TRUE (hub->selectProgram (3, 9, true, false));
    received();

    auto dump = hub->getBank (2)->buildProgramDump (40, 40, 0);
    armHostChoice (GetParam());
    hub->writeProgramDump (1, dump);
    chooseIfNotYet();

    backend.advanceBy (500);
    expectOnlyStoredAt (1, 40, packedOf (dump), when());
    expectSynthesizerWhereThePlugInSaysItIs();
}

TEST_P (HostChoiceAtAClockReadingTest, AReceiveOfEveryBankStoresNothingOfTheHostsBank)
{
    ASSERT_TRUE (hub->selectProgram (3, 9, true, false));
    received();
    ASSERT_TRUE (hub->startBankReceive (MidiCntrState::receiveAllBanks, 0));

    // The choice is armed just before bank A's last program comes back, so that the receive's step
    // to bank B is among the readings that follow.
    Events all;
    runUntilPrograms (127, all);
    armHostChoice (GetParam());
    runFor (2000);
    chooseIfNotYet();
    runFor (2000);

    // The receive stopped where the host's choice reached the synthesizer, and took nothing from
    // the host's bank into another.
    EXPECT_FALSE (hub->bankReceiveActive.load());

    for (int b = 0; b < MidiCntrState::numBanks; ++b)
        expectIntact (b, b);

    expectSynthesizerWhereThePlugInSaysItIs();
}

INSTANTIATE_TEST_SUITE_P (Readings, HostChoiceAtAClockReadingTest, ::testing::Range (1, 9));

//==============================================================================
// The same meeting the other way round: the host's choice is the one interrupted. At the k-th
// reading of the clock on the host's thread (a block of its MIDI with a bank select and program
// change, or its bank and program parameters), a send of the plug-in's that decides from where the
// synthesizer is runs on a thread of its own: a write, a transmit's dump, its start or its step to
// the next bank. Wherever it falls, a dump lands in the slot it was meant for or a transmit stops,
// no other program of the synthesizer changes, and the synthesizer ends where the plug-in says.
namespace
{
struct HostChoicePath
{
    const char* what;
    bool throughMidi;
};

void PrintTo (const HostChoicePath& p, std::ostream* os) { *os << p.what; }

const HostChoicePath hostChoicePaths[] = {
    { "BankSelectAndProgramChangeInTheHostsMidi", true },
    { "BankAndProgramParameters",                 false },
};

class SendAtAHostChoiceReadingTest : public HostChoiceMeetingTest,
                                     public ::testing::WithParamInterface<std::tuple<HostChoicePath, int>>
{
protected:
    static constexpr int synthBank = 3, synthProgram = 9, slot = 40;

    juce::String when (const char* send) const
    {
        return juce::String (send) + " at the host's reading " + juce::String (std::get<1> (GetParam()));
    }

    /** The host's choice on a thread of its own; send runs on a third thread at the k-th clock
        reading of the host's thread, or after the choice when it read the clock fewer times.
    */
    void hostChoosesWhile (std::function<void()> send)
    {
        const auto k = std::get<1> (GetParam());
        std::atomic<int> readings { 0 };
        std::atomic<bool> started { false };
        std::thread sender;

        const auto runSend = [&]
        {
            started = true;
            auto done = std::make_shared<std::atomic<bool>> (false);
            sender = std::thread ([send, done] { send(); *done = true; });

            // The host's thread may read the clock while it holds the short lock of the ports' send
            // buffer, in the middle of its hand-over: a send that needs the same buffer then goes
            // once the host's thread goes on, as it would.
            for (int i = 0; i < 200 && ! done->load(); ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        };

        backend.setClockHook ([&]
        {
            if (onHostThread && ! started.load() && ++readings == k)
                runSend();
        });

        std::thread host ([this]
        {
            onHostThread = true;

            if (std::get<0> (GetParam()).throughMidi)
            {
                juce::MidiBuffer block;
                block.addEvent (juce::MidiMessage::controllerEvent (1, 0, 0), 0);
                block.addEvent (juce::MidiMessage::controllerEvent (1, 32, hostBank), 1);
                block.addEvent (juce::MidiMessage::programChange (1, hostProgram), 2);
                hub->processHostMidi (block, 64, 44100);
            }
            else
            {
                hub->sendHostParameter (HostParameterMap::bankIndex, hostBank);
                hub->sendHostParameter (HostParameterMap::programIndex, hostProgram);
            }
        });

        host.join();
        backend.setClockHook ({});

        if (! started.load())
            runSend();

        sender.join();
    }

    /** The synthesizer on D:010 with its own patterns, and no transfer left over. */
    void startOver()
    {
        synth.fillWithTestPatterns();
        hub->endBankTransmit();
        ASSERT_TRUE (hub->selectProgram (synthBank, synthProgram, true, false));
        received();
        ASSERT_EQ (synth.getCurrentBank(), synthBank);
    }

    void expectTheHostsChoiceWhereThePlugInSaysItIs (const juce::String& what)
    {
        backend.advanceBy (500);
        EXPECT_EQ (hub->getSynthBank(), hostBank) << what;
        EXPECT_EQ (hub->currentProgram.load(), hostProgram) << what;
        EXPECT_EQ (synth.getCurrentBank(), hostBank) << what;
        EXPECT_EQ (synth.getCurrentProgram(), hostProgram) << what;
    }

    static inline thread_local bool onHostThread = false;
};
} // namespace

TEST_P (SendAtAHostChoiceReadingTest, AWriteLandsInItsSlotWhereverTheHostsChoiceIs)
{
    struct Write { const char* what; int bank; };
    const Write writes[] = { { "a write into the host's bank", hostBank },
                             { "a write into the bank the synthesizer was on", synthBank },
                             { "a write into a third bank", 1 } };

    for (const auto& w : writes)
    {
        startOver();
        const auto dump = hub->getBank (6)->buildProgramDump (slot, slot, 0);
        hostChoosesWhile ([this, &w, &dump] { hub->writeProgramDump (w.bank, dump); });

        expectTheHostsChoiceWhereThePlugInSaysItIs (when (w.what));
        expectOnlyStoredAt (w.bank, slot, packedOf (dump), when (w.what));
    }
}

TEST_P (SendAtAHostChoiceReadingTest, ATransmitsDumpLandsInItsBankOrTheTransmitStops)
{
    enum class AtTheReading { dump, start, stepToNextBank };
    struct Step { const char* what; AtTheReading at; int bank; };
    const Step steps[] = { { "a transmit's dump",                  AtTheReading::dump,           1 },
                           { "a transmit's start",                 AtTheReading::start,          2 },
                           { "a transmit's step to its next bank", AtTheReading::stepToNextBank, 2 } };

    for (const auto& s : steps)
    {
        startOver();

        if (s.at != AtTheReading::start)
            hub->beginBankTransmit (1);

        received();
        const auto dump = hub->getBank (s.bank)->buildProgramDump (slot, slot, 0);
        std::atomic<bool> sent { false };

        // What runs at the reading; a start or a step is followed by the next tick's dump.
        switch (s.at)
        {
            case AtTheReading::dump:
                hostChoosesWhile ([&] { sent = hub->sendTransferDump (s.bank, dump); });
                break;

            case AtTheReading::start:
                hostChoosesWhile ([&] { hub->beginBankTransmit (s.bank); });
                sent = hub->sendTransferDump (s.bank, dump);
                break;

            case AtTheReading::stepToNextBank:
                hostChoosesWhile ([&] { hub->selectTransferBank (s.bank); });
                sent = hub->sendTransferDump (s.bank, dump);
                break;
        }

        backend.advanceBy (500);
        expectOnlyStoredAt (sent ? s.bank : -1, slot, packedOf (dump), when (s.what));

        // Ended as the editor ends it: stopped where it is when it found the synthesizer elsewhere,
        // and with its trip back in any case.
        if (! sent)
            hub->abandonBankTransmit();

        hub->endBankTransmit();
        hub->sendSynthBack();
        expectTheHostsChoiceWhereThePlugInSaysItIs (when (s.what));
    }
}

// Another choice of the musician's at any reading of the host's (the editor's program select) never
// goes between the host's bank select and its program change: the synthesizer takes one whole
// choice or the other, and the plug-in records the one it took.
TEST_P (SendAtAHostChoiceReadingTest, AnotherChoiceNeverGoesBetweenTheHostsBankAndProgram)
{
    startOver();
    hostChoosesWhile ([this] { hub->selectProgram (2, 3, true, false); });
    backend.advanceBy (500);

    const auto choices = synth.getReceived ([] (const juce::MidiMessage& m)
                                            { return m.isProgramChange() || (m.isController() && m.getControllerNumber() == 32); });
    std::vector<std::pair<int, int>> pairs;

    for (size_t i = 0; i < choices.size(); ++i)
    {
        if (! choices[i].isController())
            continue;

        ASSERT_LT (i + 1, choices.size()) << when ("the editor's choice");
        ASSERT_TRUE (choices[i + 1].isProgramChange()) << when ("the editor's choice") << ": a bank select without its program";
        pairs.emplace_back (choices[i].getControllerValue(), choices[i + 1].getProgramChangeNumber());
    }

    const std::vector<std::pair<int, int>> editorFirst { { 2, 3 }, { hostBank, hostProgram } },
                                           hostFirst { { hostBank, hostProgram }, { 2, 3 } };
    EXPECT_TRUE (pairs == editorFirst || pairs == hostFirst) << when ("the editor's choice");

    int bank = -1, program = -1;
    ASSERT_TRUE (hub->getPorts().getSynthPlace().getKnown (bank, program));
    EXPECT_EQ (synth.getCurrentBank(), bank) << when ("the editor's choice");
    EXPECT_EQ (synth.getCurrentProgram(), program) << when ("the editor's choice");
}

INSTANTIATE_TEST_SUITE_P (HostReadings, SendAtAHostChoiceReadingTest,
                          ::testing::Combine (::testing::ValuesIn (hostChoicePaths), ::testing::Range (1, 5)));
