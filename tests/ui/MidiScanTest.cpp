#include <gtest/gtest.h>
#include "DialogTestSupport.h"
#include "JuxLookAndFeel.h"
#include "MIDI_PORTS_Control.h"
#include "MIDI_scan.h"
#include "MidiCntrState.h"
#include "SimulatedSynth.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include "TestMidiBackend.h"

namespace
{
    /** Counts the hub's panel requests as the editor would see them. */
    struct RequestCounter final : public MidiCntrStateListener
    {
        explicit RequestCounter (MidiCntrState& h) : hub (h)   { hub.addListener (this); }
        ~RequestCounter() override                              { hub.removeListener (this); }
        void midiCntrStateChanged (MidiCntrState*) override {}

        int take()
        {
            juce::Array<MidiCntrEventCode> codes;
            hub.takeEvents (codes);
            return (int) std::count (codes.begin(), codes.end(), (MidiCntrEventCode) MidiCntrEvent::PanelRequested);
        }

        MidiCntrState& hub;
    };

    struct ScanDialog : ::testing::Test, SynthOnTestPorts
    {
        ScanDialog()
        {
            TempHome::clear();
            hub = std::make_unique<MidiCntrState>();
            counter = std::make_unique<RequestCounter> (*hub);
            scan = std::make_unique<MIDI_scan> (*hub);
        }

        ~ScanDialog() override
        {
            scan.reset();
            counter.reset();
        }

        void connect()
        {
            selectSynthPorts (*hub);
            backend.advanceBy (100);
            counter->take();
        }

        std::unique_ptr<MidiCntrState> hub;
        std::unique_ptr<RequestCounter> counter;
        std::unique_ptr<MIDI_scan> scan;
    };
}

// Built, it shows nothing and starts nothing: no size, no timer, the link hidden.
TEST_F (ScanDialog, StartsEmptyAndIdle)
{
    EXPECT_TRUE (scan->getBounds().isEmpty());
    EXPECT_FALSE (scan->isTimerRunning());
    EXPECT_FALSE (scan->isNotConnected());
    EXPECT_FALSE (scan->getLinkButton().isVisible());
    EXPECT_EQ (scan->getLinkButton().getBounds(), juce::Rectangle<int> (350, 10, 150, 24));
    EXPECT_EQ (counter->take(), 0);
}

// With no synthesizer the scan sends its requests in cycles, then gives up and shows the notice.
TEST_F (ScanDialog, GivesUpAfterItsCycles)
{
    ChangeRecorder owner (*scan);
    scan->startScan();
    EXPECT_TRUE (scan->isRequesting());
    EXPECT_EQ (scan->getTimerInterval(), MIDI_scan::tickMs);

    int ticks = 0;
    while (WidgetHarness::fireTimer (*scan) && ticks < 100)
        ++ticks;

    // Each cycle: its requests, then one quiet tick; the first request went out at the start.
    const int perCycle = MIDI_scan::defaultRequestsPerCycle;
    EXPECT_EQ (counter->take(), MIDI_scan::defaultCycles * perCycle);
    EXPECT_EQ (ticks, MIDI_scan::defaultCycles * (perCycle + 1) - 1);

    EXPECT_TRUE (scan->isNotConnected());
    EXPECT_FALSE (scan->isRequesting());
    EXPECT_TRUE (scan->getLinkButton().isVisible());
    EXPECT_EQ (scan->getBounds(), scan->getTargetBounds());
    EXPECT_TRUE (owner.deliver().empty());   // it stays until clicked

    MouseDriver (*scan).click (20, 20);
    EXPECT_EQ (owner.deliver().size(), 1u);
}

// An answer from the synthesizer ends the scan with a plain change message.
TEST_F (ScanDialog, FinishesWhenTheSynthesizerAnswers)
{
    connect();
    ChangeRecorder owner (*scan);
    scan->startScan();
    backend.advanceBy (200);
    EXPECT_TRUE (hub->panelReplied.load());
    EXPECT_EQ (synth.getNumPanelRequests(), 1);

    EXPECT_TRUE (WidgetHarness::fireTimer (*scan));
    EXPECT_FALSE (scan->isTimerRunning());
    EXPECT_FALSE (scan->isNotConnected());
    EXPECT_EQ (owner.deliver().size(), 1u);
    EXPECT_EQ (counter->take(), 1);
}

TEST_F (ScanDialog, AClickStopsTheScan)
{
    ChangeRecorder owner (*scan);
    scan->startScan();
    MouseDriver (*scan).click (5, 5);
    EXPECT_FALSE (scan->isTimerRunning());
    EXPECT_EQ (owner.deliver().size(), 1u);
}

TEST_F (ScanDialog, PaintsTheNoticeOnlyWhenNotConnected)
{
    JuxLookAndFeel::SharedDefault look;
    scan->setSize (540, 100);
    auto image = DialogTest::paintOverBackdrop (*scan, "scan_idle");
    EXPECT_FALSE (DialogTest::hasDrawing (image, image.getBounds(), 0));

    scan->startScan();
    while (WidgetHarness::fireTimer (*scan)) {}
    image = DialogTest::paintOverBackdrop (*scan, "scan_not_connected");
    EXPECT_TRUE (DialogTest::hasDrawing (image, { 10, 14, 150, 20 }));    // "NOT CONNECTED!"
    EXPECT_TRUE (DialogTest::hasDrawing (image, { 30, 62, 400, 18 }));    // the setting's line
}

// With no answer it shows NOT CONNECTED within three seconds' worth of its own ticks, and not
// before it has had its cycles of requests: a slow synthesizer has two seconds to answer.
TEST_F (ScanDialog, GivesUpWithinThreeSeconds)
{
    scan->startScan();
    int requests = counter->take();
    int elapsedMs = 0;

    while (! scan->isNotConnected() && elapsedMs <= 3000)
    {
        ASSERT_TRUE (scan->isTimerRunning()) << "stopped at " << elapsedMs << " ms without giving up";
        ASSERT_FALSE (scan->getLinkButton().isVisible()) << elapsedMs << " ms";
        ASSERT_TRUE (scan->getBounds().isEmpty()) << "nothing shows before it gives up, " << elapsedMs << " ms";

        elapsedMs += scan->getTimerInterval();
        WidgetHarness::fireTimer (*scan);
        requests += counter->take();
    }

    EXPECT_TRUE (scan->isNotConnected()) << "still scanning after " << elapsedMs << " ms";
    EXPECT_LE (elapsedMs, 3000);
    EXPECT_GE (elapsedMs, 2000) << "gave up before a slow synthesizer could answer";
    EXPECT_EQ (requests, MIDI_scan::defaultCycles * MIDI_scan::defaultRequestsPerCycle);
    EXPECT_FALSE (scan->isTimerRunning());
    EXPECT_TRUE (scan->getLinkButton().isVisible());
    EXPECT_EQ (scan->getBounds(), scan->getTargetBounds());
}

// The link leads to the help page in the plug-in's bundle and opens it with the system's browser.
TEST_F (ScanDialog, TheLinkOpensTheHelpPageInTheBundle)
{
    const juce::File module ("/plugins/Stelvar Korbix.vst3/Contents/x86_64-linux/Stelvar Korbix.so");
    EXPECT_EQ (MIDI_scan::findHelpPage (module),
               juce::File ("/plugins/Stelvar Korbix.vst3/Contents/Resources/connecting-the-synthesizer.html"));

    std::vector<juce::URL> opened;
    const juce::ScopedValueSetter<std::function<void (const juce::URL&)>> capture (MIDI_scan::openLink,
                                                                                   [&opened] (const juce::URL& u) { opened.push_back (u); });
    scan->startScan();
    while (WidgetHarness::fireTimer (*scan)) {}
    ASSERT_TRUE (scan->getLinkButton().isVisible());

    scan->getLinkButton().triggerClick();
    WidgetHarness::pumpMessages();
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_TRUE (opened[0].isLocalFile());
    EXPECT_EQ (opened[0].getLocalFile(), MIDI_scan::findHelpPage());
    EXPECT_FALSE (opened[0].toString (false).contains ("example"));
}
