// The MIDI input thread against the message thread's device changes, with devices that lock as the
// framework's ALSA client does: one callback lock for every input of the process, held while a
// message is delivered and taken while a port is opened. An input callback that waited for the
// ports' lock would close a cycle with a port being opened under it. Real threads on the real
// clock: meant to run under ThreadSanitizer as well as plainly.

#include <gtest/gtest.h>
#include <numeric>
#include <thread>
#include "MIDI_PORTS_Control.h"
#include "SettingsFile.h"
#include "SimulatedSynth.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include "Watchdog.h"

namespace
{
// Real threads take longer than single steps, more so under ThreadSanitizer.
constexpr int watchdogSeconds = 120;

struct SilentListener final : public MidiCntrStateListener
{
    void midiCntrStateChanged (MidiCntrState*) override {}
};

/** The synthesizer's answer to a panel request, as the scan receives it. */
juce::MidiMessage panelDumpOf (const SimulatedSynth::Packed& packed)
{
    std::vector<juce::uint8> bytes { 0xf0, 0x04, 0x01, 0x00, 0x02 };
    bytes.insert (bytes.end(), packed.begin(), packed.end());
    bytes.push_back (0xf7);
    return juce::MidiMessage (bytes.data(), (int) bytes.size());
}

/** The program numbers of the program requests the synthesizer received, in arrival order. */
std::vector<int> programRequestsReceived (const SimulatedSynth& synth)
{
    std::vector<int> programs;

    for (auto& m : synth.getReceived ([] (auto& m) { return m.isSysEx() && m.getRawDataSize() == 7 && m.getRawData()[4] == 0x06; }))
        programs.push_back (m.getRawData()[5]);

    return programs;
}

class MidiInputLockOrder : public ::testing::Test
{
protected:
    MidiInputLockOrder()
    {
        TempHome::clear();
        rig.backend.useSharedCallbackLock (true);
        rig.synth.fillWithTestPatterns();
        hub = std::make_unique<MidiCntrState>();
        selectSynthPorts (*hub);
        hub->addListener (&listener);
    }

    ~MidiInputLockOrder() override
    {
        releaseThePorts();
        hub->removeListener (&listener);
        hub.reset();
    }

    /** Takes the hub's events until the bank receive reports its last program; false on time-out.
        Ticks the receive's watch as its timer would, unless told not to.
    */
    bool waitForBankReceiveEnd (bool tickTheWatch, int timeoutMs = 20000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        juce::Array<MidiCntrEventCode> events;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            hub->takeEvents (events);

            if (events.contains (MidiCntrEvent::BankReceiveFinished))
                return true;

            if (tickTheWatch)
                hub->checkBankReceive();

            juce::Thread::sleep (MidiCntrState::receiveWatchTickMs);
        }

        return false;
    }

    /** A long transfer on a thread of its own holds the ports' lock, with the output open, until
        releaseThePorts(); false when it never got there.
    */
    bool holdThePortsWithALongTransfer()
    {
        rig.backend.setOutputStopHook ([this]
        {
            transferHeld = true;

            while (! releasePorts)
                juce::Thread::sleep (1);
        });

        juce::MemoryBlock longDump (400, true);
        static_cast<juce::uint8*> (longDump.getData())[0] = 0xf0;
        static_cast<juce::uint8*> (longDump.getData())[399] = 0xf7;
        transfer = std::thread ([this, longDump] { hub->getPorts().sendSysex (longDump); });

        for (int i = 0; i < 5000 && ! transferHeld; ++i)
            juce::Thread::sleep (1);

        return transferHeld.load();
    }

    void releaseThePorts()
    {
        releasePorts = true;

        if (transfer.joinable())
            transfer.join();

        rig.backend.setOutputStopHook ({});
    }

    SynthOnTestPorts rig { TestMidiBackend::ClockMode::realTime };
    std::atomic<bool> transferHeld { false }, releasePorts { false };
    std::thread transfer;
    SilentListener listener;
    std::unique_ptr<MidiCntrState> hub;
};
} // namespace

//==============================================================================
TEST_F (MidiInputLockOrder, OpeningTheOutputWhileDumpsArriveDuringTheScanAndABankReceiveNeverDeadlocks)
{
    auto& synth = rig.synth;
    const auto output = hub->findOutputPort ("Stelvar Out");
    const auto dump = panelDumpOf (synth.getEditBuffer());
    ASSERT_TRUE (hub->getPorts().isOutputOpen());

    // The scan's panel requests are answered while its notice is up, and a bank receive runs:
    // each of its replies sends the next request from the input thread.
    hub->scanActive = true;
    hub->startBankReceive (MidiCntrState::receiveOneBank, 3);

    underWatchdog ("opening the output while the input thread delivers dumps", [&]
    {
        std::atomic<bool> stop { false };

        std::thread scanAnswers ([&]
        {
            while (! stop)
            {
                synth.sendRaw (dump);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

        juce::Array<MidiCntrEventCode> events;

        for (int round = 0; round < 300; ++round)
        {
            hub->selectOutputPort (output);
            hub->checkBankReceive();
            hub->takeEvents (events);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }

        stop = true;
        scanAnswers.join();
        rig.backend.waitForInputs();
    }, watchdogSeconds);

    // One more answer with the output settled: the scan keeps the ports it came through.
    synth.sendRaw (dump);
    rig.backend.waitForInputs();
    hub->scanActive = false;
    EXPECT_GT (hub->panelDumpsReceived.load(), 1u);
    EXPECT_EQ (hub->getSetting (SettingsFile::entryScanFirst), juce::String (hub->getPorts().getInputIndex()));
    EXPECT_EQ (hub->getSetting (SettingsFile::entryScanSecond), juce::String (output - 1));

    // Nothing is left stuck: a new receive runs to its end with no tick, every request after the
    // first sent from the input thread. It starts once the answers the first one still owed are
    // no longer expected (a second after its last request), so that none of its own is taken
    // for one of them.
    hub->endBankReceive();
    juce::Thread::sleep (1500);
    rig.backend.waitForInputs();
    synth.clearReceived();
    ASSERT_TRUE (hub->startBankReceive (MidiCntrState::receiveOneBank, 5));
    EXPECT_TRUE (waitForBankReceiveEnd (false));

    std::vector<int> expected (128);
    std::iota (expected.begin(), expected.end(), 0);
    EXPECT_EQ (programRequestsReceived (synth), expected);
}

TEST_F (MidiInputLockOrder, InputThreadNeverWaitsForThePortLockAndItsRequestsFollowOnceItIsFree)
{
    auto& synth = rig.synth;
    auto& backend = rig.backend;

    // Both replies wait at the synthesizer until the ports are busy.
    synth.holdReplies();
    hub->scanActive = true;
    ASSERT_TRUE (hub->startBankReceive (MidiCntrState::receiveOneBank, 2));
    hub->requestPanel();

    for (int i = 0; i < 2000 && synth.getNumHeldReplies() < 2; ++i)
        juce::Thread::sleep (1);

    ASSERT_EQ (synth.getNumHeldReplies(), 2);

    ASSERT_TRUE (holdThePortsWithALongTransfer());

    // The first program's reply and the scan's panel dump arrive while the lock is held: the
    // input thread handles both without waiting for it.
    synth.stopHoldingReplies();
    EXPECT_EQ (synth.releaseHeldReplies(), 2);
    const auto inputFinished = backend.waitForInputs (3000);
    const auto requestsWhileHeld = synth.getNumProgramRequests();

    releaseThePorts();

    EXPECT_TRUE (inputFinished) << "the input thread waited for the ports' lock";
    EXPECT_EQ (hub->getSetting (SettingsFile::entryScanFirst), juce::String (hub->getPorts().getInputIndex()));
    EXPECT_EQ (hub->getSetting (SettingsFile::entryScanSecond), juce::String (hub->getPorts().getOutputIndex()));

    // The next request waited for the lock instead of being sent or lost, and went out after the
    // transfer; the rest of the bank followed from the input thread alone.
    EXPECT_EQ (requestsWhileHeld, 1);
    EXPECT_TRUE (waitForBankReceiveEnd (false));

    std::vector<int> expected (128);
    std::iota (expected.begin(), expected.end(), 0);
    EXPECT_EQ (programRequestsReceived (synth), expected);

    const auto received = synth.getReceived();
    const auto transferAt = std::find_if (received.begin(), received.end(), [] (auto& m) { return m.getRawDataSize() == 400; });
    const auto secondRequestAt = std::find_if (received.begin(), received.end(), [] (auto& m)
    {
        return m.isSysEx() && m.getRawDataSize() == 7 && m.getRawData()[4] == 0x06 && m.getRawData()[5] == 1;
    });

    ASSERT_NE (transferAt, received.end());
    EXPECT_LT (transferAt, secondRequestAt);
    EXPECT_EQ (hub->getPorts().getNumDeferredDropped(), 0);
}

// A receive of every bank crosses from one bank to the next when a bank's last reply comes in on
// the input thread. That thread must never wait for the ports' lock to do it: here the lock is held
// by a long transfer while bank A's last reply arrives, and devices are rescanned while the rest
// of the banks come in.
TEST_F (MidiInputLockOrder, AReceiveOfEveryBankCrossesToItsNextBankWithoutTheInputThreadWaitingForThePorts)
{
    auto& synth = rig.synth;
    auto& backend = rig.backend;

    synth.holdReplies (127);
    ASSERT_TRUE (hub->startBankReceive (MidiCntrState::receiveAllBanks, 0));

    for (int i = 0; i < 5000 && synth.getNumHeldReplies() < 1; ++i)
        juce::Thread::sleep (1);

    ASSERT_EQ (synth.getNumHeldReplies(), 1);

    ASSERT_TRUE (holdThePortsWithALongTransfer());

    synth.stopHoldingReplies();
    EXPECT_EQ (synth.releaseHeldReplies(), 1);
    const auto inputFinished = backend.waitForInputs (3000);

    releaseThePorts();
    EXPECT_TRUE (inputFinished) << "the input thread waited for the ports' lock to cross to the next bank";

    // The rest of the banks come in while the devices are rescanned, a device coming and going.
    auto finished = false;
    juce::Array<MidiCntrEventCode> events;

    underWatchdog ("a receive of every bank while the devices are rescanned", [&]
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 60000u;

        for (int round = 0; ! finished && juce::Time::getMillisecondCounter() < deadline; ++round)
        {
            if (round % 2 == 0)
                backend.addOutput ("Passing In", "passing-out");
            else
                backend.removeDevice (false, "passing-out");

            hub->getPorts().updateDeviceList (false);
            hub->getPorts().updateDeviceList (true);
            hub->checkBankReceive();
            hub->takeEvents (events);
            finished = events.contains (MidiCntrEvent::BankReceiveFinished);
            juce::Thread::sleep (MidiCntrState::receiveWatchTickMs);
        }
    }, watchdogSeconds);

    ASSERT_TRUE (finished);

    std::vector<int> bankSelects;
    for (auto& m : synth.getReceived ([] (auto& m) { return m.isController() && m.getControllerNumber() == 32; }))
        bankSelects.push_back (m.getControllerValue());

    EXPECT_EQ (bankSelects, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6 }));

    // Each bank holds what the synthesizer holds in that bank.
    for (int bank = 0; bank <= MidiCntrState::lastReceivedBank; ++bank)
    {
        for (int program : { 0, 127 })
        {
            const auto pattern = SimulatedSynth::testPattern (bank, program);
            AutoBank expected (bank);
            expected.storePackedProgram (program, AutoBank::ByteArray (pattern.data(), (int) pattern.size()));
            EXPECT_EQ (hub->getBank (bank)->getProgramData (program), expected.getProgramData (program)) << bank << ":" << program;
        }
    }
}
