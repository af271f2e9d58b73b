// Which values the plug-in sends to the synthesizer, by where they come from: a value the
// synthesizer reported is kept, shown and told to the host, but not answered, since the control
// there may have moved on meanwhile, unless a value the plug-in sent may still be on its way
// there; values of the editor's, of a transfer's and of the host's own go to the synthesizer; the
// host's echo of a report goes nowhere.

#include <functional>
#include "EditorTestSupport.h"
#include "HostParameterMap.h"

using EditorTest::EditorFixture;

namespace
{
class ValueOriginsTest : public EditorFixture
{
protected:
    ValueOriginsTest() { openEditor(); received(); host.values.clear(); }

    /** The channel messages the synthesizer received since the last call. */
    std::vector<std::vector<int>> channelMessagesReceived()
    {
        std::vector<std::vector<int>> messages;

        for (auto& m : received())
            if (! m.isSysEx() && ! m.isMidiClock() && m.getRawDataSize() > 0 && m.getRawData()[0] < 0xf0)
                messages.push_back (EditorTest::bytesOf (m));

        return messages;
    }

    /** A message from the synthesizer, handled as far as the host. */
    void fromSynth (const juce::MidiMessage& message)
    {
        synth.sendRaw (message);
        settle();
    }

    /** The automation send of the tool bar's menu, every tick delivered until it ends. */
    void runAutomationSend()
    {
        main().startParameterSend();
        auto& bar = main().getToolBar();

        for (int ticks = 0; ticks < 1000; ++ticks)
        {
            // The test delivers every tick itself, as the transfer tests do.
            if (bar.isTimerRunning())
                bar.startTimer (60 * 60 * 1000);

            if (! WidgetHarness::fireTimer (bar))
                break;

            WidgetHarness::pumpMessages();
        }

        settle();
    }

    static int hostOf (int internal) { return HostParameterMap::internalToHost (internal); }

    /** The plug-in's value of a host parameter, de-normalised. */
    int valueOf (int hostIndex)
    {
        return hostIndex < HostParameterMap::numPanelParameters
                   ? hub().getParameterValue (HostParameterMap::hostToInternal (hostIndex))
                   : processor->getMappingValue (hostIndex);
    }

    static bool containsInOrder (const std::vector<std::vector<int>>& all, const std::vector<std::vector<int>>& wanted)
    {
        auto it = all.begin();

        for (auto& w : wanted)
        {
            it = std::find (it, all.end(), w);

            if (it == all.end())
                return false;

            ++it;
        }

        return true;
    }
};
} // namespace

TEST_F (ValueOriginsTest, OnlyValuesTheSynthesizerDidNotReportAreSentToIt)
{
    using Messages = std::vector<std::vector<int>>;
    constexpr int touchX = 102;   // the program's touch-surface X controller

    hub().getHostBank().setEditValue (83, (juce::int16) touchX);
    auto touch = hub().getTouchControllers();
    touch.x = touchX;
    hub().setTouchControllers (touch);

    const struct Way
    {
        const char* way;
        std::function<void()> act;
        int hostIndex, value;   // the plug-in's value afterwards
        Messages sent;          // what the synthesizer gets: nothing, or these controllers
        bool amongOthers;       // other parameters' controllers may go with them
        bool hostsOwn = false;  // the host set the value: it is not told it
    } ways[] = {
        // From the synthesizer: every kind of panel controller, and the mapping values.
        { "a switch on the synthesizer (one controller)", [this] { synth.movePanel (56, 1); settle(); },
          hostOf (56), 1, {}, false },
        { "LFO Sync on the synthesizer (one controller)", [this] { synth.movePanel (46, 2); settle(); },
          hostOf (46), 2, {}, false },
        { "a knob on the synthesizer (a 14-bit pair)", [this] { synth.movePanel (17, 201); settle(); },
          hostOf (17), 201, {}, false },
        { "octave 1 at 16' on the synthesizer (a selector)", [this] { synth.movePanel (53, 6); settle(); },
          hostOf (53), 6, {}, false },
        { "the touch surface on the synthesizer", [this] { fromSynth (juce::MidiMessage::controllerEvent (1, touchX, 77)); },
          hostOf (69), 77, {}, false },
        { "the mod wheel on the synthesizer", [this] { fromSynth (juce::MidiMessage::controllerEvent (1, 1, 90)); },
          HostParameterMap::modWheelIndex, 90, {}, false },
        { "another controller on the synthesizer", [this] { fromSynth (juce::MidiMessage::controllerEvent (1, 2, 33)); },
          HostParameterMap::firstControllerIndex + 2, 33, {}, false },
        { "the pitch wheel on the synthesizer", [this] { fromSynth (juce::MidiMessage::pitchWheel (1, 5000)); },
          HostParameterMap::pitchBendIndex, 5000, {}, false },

        // From the editor: a knob, a selector, the touch surface, the automation send.
        { "a knob of the editor", [this] { main().getFrontPanel().getControl (17)->requestValue (150); settle(); },
          hostOf (17), 150, { { 0xB0, 3, 75 }, { 0xB0, 35, 0 } }, false },
        { "a selector of the editor", [this] { main().getFrontPanel().getControl (55)->requestValue (7); settle(); },
          hostOf (55), 7, { { 0xB0, 76, 112 } }, false },
        { "the editor's touch surface", [this] { main().getFrontPanel().touchSurface.getXControl().requestValue (90); settle(); },
          hostOf (69), 90, { { 0xB0, touchX, 90 } }, false },
        { "the automation send", [this] { main().getFrontPanel().getControl (37)->setValue (77, "77"); runAutomationSend(); },
          hostOf (37), 77, { { 0xB0, 23, 38 }, { 0xB0, 55, 64 } }, true },

        // From the host: values of its own go out, its echoes of the synthesizer's reports do not.
        { "the host's own value", [this] { processor->setParameter (hostOf (17), 31.0f / 255.0f); },
          hostOf (17), 31, { { 0xB0, 3, 15 }, { 0xB0, 35, 64 } }, false, true },
        { "the host's own selector position", [this] { processor->setParameter (hostOf (54), 6.0f / 7.0f); },
          hostOf (54), 6, { { 0xB0, 75, 96 } }, false, true },
        { "the host's own value again, after the synthesizer moved off it",
          [this]
          {
              processor->setParameter (hostOf (54), 3.0f / 7.0f);
              settle (200);   // long after the value arrived, so that the move is not answered
              synth.movePanel (54, 5);
              settle();
              processor->setParameter (hostOf (54), 3.0f / 7.0f);
          },
          hostOf (54), 3, { { 0xB0, 75, 48 }, { 0xB0, 75, 48 } }, false, true },
        { "the host's echo of a knob the synthesizer has moved on from",
          [this]
          {
              synth.movePanel (17, 200);
              settle();
              synth.movePanel (17, 210);
              settle();
              processor->setParameter (hostOf (17), 200.0f / 255.0f);
          },
          hostOf (17), 210, {}, false },
        { "the host's echo of a selector the synthesizer has moved on from",
          [this]
          {
              synth.movePanel (47, 7);
              settle();
              synth.movePanel (47, 6);
              settle();
              processor->setParameter (hostOf (47), 1.0f);
          },
          hostOf (47), 6, {}, false },
        { "the host's echo of a mod wheel the synthesizer has moved on from",
          [this]
          {
              fromSynth (juce::MidiMessage::controllerEvent (1, 1, 40));
              fromSynth (juce::MidiMessage::controllerEvent (1, 1, 50));
              processor->setParameter (HostParameterMap::modWheelIndex, 40.0f / 127.0f);
          },
          HostParameterMap::modWheelIndex, 50, {}, false },
    };

    for (const auto& w : ways)
    {
        SCOPED_TRACE (w.way);
        channelMessagesReceived();
        host.values.clear();

        w.act();
        const auto messages = channelMessagesReceived();

        if (w.sent.empty())
            EXPECT_EQ (messages, Messages {});
        else if (w.amongOthers)
            EXPECT_TRUE (containsInOrder (messages, w.sent));
        else
            EXPECT_EQ (messages, w.sent);

        // Kept and shown, whoever set it; the host hears of it unless it set the value itself.
        EXPECT_EQ (valueOf (w.hostIndex), w.value);

        if (w.hostIndex < HostParameterMap::numPanelParameters)
        {
            if (auto* knob = main().getFrontPanel().getControl (HostParameterMap::hostToInternal (w.hostIndex)))
            {
                EXPECT_EQ (knob->shownValue, w.value);
            }
        }

        if (w.hostsOwn)
            continue;

        const auto told = std::find_if (host.values.rbegin(), host.values.rend(),
                                        [&w] (auto& v) { return v.first == w.hostIndex; });
        ASSERT_NE (told, host.values.rend()) << "the host was not told";
        EXPECT_FLOAT_EQ (told->second, (float) w.value / (float) HostParameterMap::getRange (w.hostIndex));
    }
}

TEST_F (ValueOriginsTest, AControlMovedOnTheSynthesizerBeforeASentValueArrivesEndsWhereThePlugInShows)
{
    // The plug-in sends a value; the musician moves that control on the synthesizer to another.
    // Should the move come before the sent value arrives there, the synthesizer takes the sent
    // value after its own: the plug-in then sends the moved value too, behind it. Long after,
    // the move is only kept and shown.
    const struct Case
    {
        const char* what;
        int delayMs;          // the MIDI delay the plug-in's controllers wait for
        bool moveInFlight;    // the move comes while the sent value is still on its way
        bool fromHost;        // the host sets the value; else the editor's control
        int internal, before, sent, moved;
    } cases[] = {
        { "no delay, the host's knob value in transit",        0,   true,  true,  17, 100, 150, 210 },
        { "no delay, the editor's selector value in transit",  0,   true,  false, 55, 2,   7,   4 },
        { "a delay, the host's knob value waiting for it",     100, true,  true,  17, 100, 150, 210 },
        { "a delay, the editor's selector value waiting",      100, true,  false, 55, 2,   7,   4 },
        { "no delay, the host's knob value long arrived",      0,   false, true,  17, 100, 150, 210 },
        { "no delay, the editor's selector value long arrived", 0,  false, false, 55, 2,   7,   4 },
        { "a delay, the host's knob value long arrived",       100, false, true,  17, 100, 150, 210 },
        { "a delay, the editor's selector value long arrived", 100, false, false, 55, 2,   7,   4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto d = c.delayMs;
        hub().setMidiDelaySettings (0, { d, d, d, d, d, d, d });

        // Both at the same value, and nothing of an earlier case still on its way.
        settle (200);
        synth.movePanel (c.internal, c.before);
        settle (200);
        ASSERT_EQ (valueOf (hostOf (c.internal)), c.before);
        channelMessagesReceived();

        if (c.fromHost)
            processor->setParameter (hostOf (c.internal), (float) c.sent / (float) HostParameterMap::getRange (hostOf (c.internal)));
        else
            main().getFrontPanel().getControl (c.internal)->requestValue (c.sent);

        // Whatever the editor hands on is sent now, on the stopped clock: nothing has left yet.
        WidgetHarness::pumpMessages();

        if (! c.moveInFlight)
        {
            settle (200);
            ASSERT_EQ (synth.getPanelValue (c.internal), c.sent);
            channelMessagesReceived();
        }

        host.values.clear();
        synth.movePanel (c.internal, c.moved);
        settle (100);
        const auto afterMove = channelMessagesReceived();

        if (! c.moveInFlight)
            EXPECT_EQ (afterMove, std::vector<std::vector<int>> {}) << "a move long after was answered";

        // The synthesizer ends where the plug-in, its editor and the host say it is.
        EXPECT_EQ (synth.getPanelValue (c.internal), c.moved);
        EXPECT_EQ (valueOf (hostOf (c.internal)), c.moved);
        EXPECT_EQ (main().getFrontPanel().getControl (c.internal)->shownValue, c.moved);

        const auto told = std::find_if (host.values.rbegin(), host.values.rend(),
                                        [&c] (auto& v) { return v.first == hostOf (c.internal); });
        ASSERT_NE (told, host.values.rend()) << "the host was not told";
        EXPECT_FLOAT_EQ (told->second, (float) c.moved / (float) HostParameterMap::getRange (hostOf (c.internal)));
    }
}
