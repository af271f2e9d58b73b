// The main component follows the hub: the synthesizer's notes, wheels and controls, the host's
// MIDI, the status text and the progress of a receive, without a host or a display.

#include "EditorTestSupport.h"
#include "HostParameterMap.h"

using EditorTest::EditorFixture;

namespace
{
// Fixture for the event tests: each test starts with the editor open, and helpers build hub event
// codes and reach the keyboard's keys and the front panel's readouts.
class EditorEventsTest : public EditorFixture
{
protected:
    EditorEventsTest() { openEditor(); }

    /** Posts codes as the hub would and lets the editor take them. */
    void post (std::initializer_list<MidiCntrEventCode> codes)
    {
        // Every code in a batch is queued before the single pump below, so the editor takes the
        // whole batch in posting order.
        for (auto code : codes)
            hub().queueEvent (code);
        WidgetHarness::pumpMessages();
    }

    // The status is a standard MIDI status byte with its channel in the low nibble: 0x9n note on,
    // 0x8n note off, 0xBn controller, 0xEn pitch bend, 0xCn program change.
    static MidiCntrEventCode channel (int status, int d1, int d2) { return MidiCntrEvent::channelEvent (status, d1, d2); }
    static MidiCntrEventCode hostEvent (MidiCntrEventCode kind, int d1, int d2, int ch = 1)
    {
        // The two data values are packed into 7 bits each, so both must lie in 0..127. For
        // example, d1 72 and d2 80 add 72 << 7 = 9216 plus 80 = 9296 to the kind and channel bits.
        return kind + MidiCntrEvent::hostChannelBits (ch) + (MidiCntrEventCode) (d1 << 7) + (MidiCntrEventCode) d2;
    }

    PianoPad& piano() { return main().getKeyboard().piano; }
    JuxLabArr& readOuts() { return main().getFrontPanel().readOuts; }
};
} // namespace

TEST_F (EditorEventsTest, NotesFromTheSynthesizerAndTheHostLightTheKeys)
{
    // Keys count from this base note, so note 60 lights key 12, note 50 lights key 2 and note 72
    // lights key 24.
    ASSERT_EQ (hub().keyboardBaseNote.load(), 48);

    synth.playNote (60, 100);
    // The note comes from the synthesizer and not from post, so the test waits with settle()
    // rather than only pumping.
    settle();
    EXPECT_GT (piano().keyStates[12], 0);

    synth.releaseNote (60);
    settle();
    EXPECT_EQ (piano().keyStates[12], 0);

    // Below the base note there is no key; any channel shows.
    post ({ channel (0x93, 47, 90), channel (0x90, 50, 90) });
    // 0x93 is channel 4 and note 47 is one below the base, so only the channel-1 note 50 gives a
    // key: 50 - 48 = 2.
    EXPECT_GT (piano().keyStates[2], 0);

    post ({ hostEvent (MidiCntrEvent::HostNoteOnEvent, 72, 80, 5) });
    EXPECT_GT (piano().keyStates[24], 0);
    // The host's note-off carries its note in the second value, with the first value at zero.
    post ({ hostEvent (MidiCntrEvent::HostNoteOffEvent, 0, 72, 5) });
    EXPECT_EQ (piano().keyStates[24], 0);

    // Nothing shown is sent back.
    EXPECT_TRUE (synth.getReceivedNotes().empty());
}

TEST_F (EditorEventsTest, AControlMovedOnTheSynthesizerMovesTheKnobThroughTheHost)
{
    auto* cutoff = main().getFrontPanel().getControl (37);
    ASSERT_NE (cutoff, nullptr);

    synth.movePanel (37, 200);
    settle();

    EXPECT_EQ (cutoff->shownValue, 200);
    EXPECT_EQ (cutoff->getValueText(), ParDes::getValueText (cutoff->textKind, 200));
    // The envelope editor's attack handle follows the front panel's envelope knob.
    EXPECT_FLOAT_EQ (main().getAdvancedPanel().filterEnvelope.attack, 200.0f);

    // The host heard it.
    const auto hostIndex = HostParameterMap::internalToHost (37);
    ASSERT_FALSE (host.values.empty());
    EXPECT_EQ (host.values.back().first, hostIndex);
    // The host gets the value scaled to 0..1 over 255, so 200 arrives as about 0.784.
    EXPECT_FLOAT_EQ (host.values.back().second, 200.0f / 255.0f);

    // The keyboard switches and the touch surface's live values.
    post ({ MidiCntrEvent::parameterChanged (67, 1), MidiCntrEvent::parameterChanged (68, 1) });
    EXPECT_EQ (main().getKeyboard().releaseSwitch.shownValue, 1);
    EXPECT_EQ (main().getKeyboard().glideSwitch.shownValue, 1);

    post ({ MidiCntrEvent::parameterChanged (69, 100) });
    EXPECT_EQ (readOuts().getTexts()[0], "100");
    // A parameter change updates the readout text but leaves the readouts hidden. Controllers from
    // the synthesizer show them, as the next test checks.
    EXPECT_FALSE (readOuts().isShown());
    EXPECT_EQ (hub().touchValues[0].load(), 100);
    EXPECT_EQ (main().getFrontPanel().touchSurface.xValue, 100);

    post ({ MidiCntrEvent::parameterChanged (70, 100) });
    EXPECT_EQ (readOuts().getTexts()[1], "Y: 100");
    EXPECT_EQ (main().getFrontPanel().touchSurface.yValue, 100);

    // Indices without a control change nothing.
    const auto before = WidgetHarness::paint (main());
    // Indices 16 and 73, a received program and a program change on channel 1 all leave the
    // painted image unchanged.
    post ({ MidiCntrEvent::parameterChanged (16, 9), MidiCntrEvent::parameterChanged (73, 9), MidiCntrEvent::ProgramReceived,
            channel (0xC0, 5, 0) });
    EXPECT_EQ (WidgetHarness::countDifferences (before, WidgetHarness::paint (main())), 0);
}

TEST_F (EditorEventsTest, WheelsAndTouchSurfaceControllers)
{
    auto& keyboard = main().getKeyboard();
    hub().setTouchControllers ({ 12, 12, 14, 15 });    // Y equal to X: only X takes it

    // Pitch bend takes its first value (100), controller 1 drives the mod wheel, and controllers
    // 12, 14 and 15 feed touch values 0, 2 and 3.
    post ({ channel (0xE0, 100, 0), channel (0xB0, 1, 90), channel (0xB0, 12, 70), channel (0xB0, 14, 5), channel (0xB0, 15, 127) });
    EXPECT_EQ (keyboard.pitchWheel.getValue(), 100);
    EXPECT_EQ (keyboard.modWheel.getValue(), 90);
    EXPECT_EQ (hub().touchValues[0].load(), 70);
    // Y was given controller 12 too, but X takes it, so Y stays at 0.
    EXPECT_EQ (hub().touchValues[1].load(), 0);
    EXPECT_EQ (hub().touchValues[2].load(), 5);
    EXPECT_EQ (hub().touchValues[3].load(), 127);
    EXPECT_EQ (main().getFrontPanel().touchSurface.xValue, 70);
    EXPECT_TRUE (readOuts().isShown());

    // The host's controllers are only shown.
    post ({ hostEvent (MidiCntrEvent::HostControllerEvent, 12, 64), hostEvent (MidiCntrEvent::HostPitchBendEvent, 20, 0),
            hostEvent (MidiCntrEvent::HostControllerEvent, 1, 3) });
    // The star marks a controller that came from the host. The readout shows it, but the touch
    // value below keeps the synthesizer's 70.
    EXPECT_EQ (readOuts().getTexts()[0], "*12 | 64");
    EXPECT_EQ (hub().touchValues[0].load(), 70);
    EXPECT_EQ (main().getFrontPanel().touchSurface.xValue, 70);
    EXPECT_EQ (keyboard.pitchWheel.getValue(), 20);
    EXPECT_EQ (keyboard.modWheel.getValue(), 3);

    // Shown values send nothing back.
    EXPECT_TRUE (received().empty());
}

TEST_F (EditorEventsTest, StatusTextAndLamp)
{
    main().showPanel (MainComp::midiSetupPanel, true, 0);
    ASSERT_NE (main().getMidiSetup(), nullptr);
    settle();   // the set-up dialog checks the connection at once: the synthesizer answers

    EXPECT_EQ (main().getToolBar().getStatusText(), "ZARN STELVAR ON-LINE");
    EXPECT_EQ (main().getMidiSetup()->statusLabel.getText(), "ZARN STELVAR ON-LINE");
    EXPECT_TRUE (main().getFrontPanel().midiLamp.isLit());

    // A panel request puts the status back to off-line until the synthesizer answers again.
    post ({ MidiCntrEvent::PanelRequested });
    EXPECT_EQ (main().getToolBar().getStatusText(), "OFF-LINE");
}

TEST_F (EditorEventsTest, AReceivedEditBufferReloadsEveryControl)
{
    auto values = hub().getHostBank().getEditValues();
    // The control shows the high byte of the stored value, so 99 * 256 appears as 99.
    values.set (37, (juce::int16) (99 * 256));
    values.set (50, 1);
    values.set (67, 1);
    values.set (83, 21);
    values.set (150, 3);
    hub().getHostBank().setEditValues (values);
    hub().getHostBank().setEditName ("Reloaded");

    post ({ MidiCntrEvent::EditBufferLoaded });
    EXPECT_EQ (main().getFrontPanel().getControl (37)->shownValue, 99);
    EXPECT_EQ (main().getKeyboard().releaseSwitch.shownValue, 1);
    EXPECT_EQ (hub().getTouchControllers().x, 21);
    EXPECT_EQ (main().getFrontPanel().programDisplay.getCategory(), 3);
    EXPECT_TRUE (main().getFrontPanel().programDisplay.getFullName().startsWith ("Reloaded"));
}

TEST_F (EditorEventsTest, BankProgramsReceivedMoveTheProgressBoxWhileItIsOpen)
{
    main().requestPrograms (MainComp::receiveOneBank, 2);
    ASSERT_NE (main().getProgressBox(), nullptr);
    // Bank 2 is shown as C and the program count as one more than the index: 16 appears as C:17.
    post ({ MidiCntrEvent::bankProgramReceived (2, 16) });
    EXPECT_EQ (main().getProgressBox()->getProgress(), 16);
    EXPECT_EQ (main().getProgressBox()->getStatusText(), "C:17");

    // Cancelled with a report still queued: the late report opens no box, and the next
    // receive's box starts from nothing.
    hub().queueEvent (MidiCntrEvent::bankProgramReceived (2, 40));
    main().finishRequest();
    WidgetHarness::pumpMessages();
    EXPECT_EQ (main().getProgressBox(), nullptr);
    EXPECT_FALSE (hub().transferRunning.load());

    main().requestPrograms (MainComp::receiveOneBank, 3);
    ASSERT_NE (main().getProgressBox(), nullptr);
    EXPECT_EQ (main().getProgressBox()->getProgress(), 0);
    // C:41 would be the late report for program 40 from the cancelled receive.
    EXPECT_NE (main().getProgressBox()->getStatusText(), "C:41");
    main().finishRequest();
}

TEST_F (EditorEventsTest, EventsPostedFromAnotherThreadArriveInOrder)
{
    std::thread poster ([this]
    {
        for (int note = 60; note < 70; ++note)
            hub().queueEvent (channel (0x90, note, 100));
        hub().queueEvent (channel (0x80, 0, 65));
    });
    // Joining before the pump puts all eleven events in the queue first. The note-off for 65 comes
    // last, so key 17 ends dark; in any other order it would stay lit.
    poster.join();
    WidgetHarness::pumpMessages();

    for (int key = 12; key < 22; ++key)
        EXPECT_EQ (piano().keyStates[(size_t) key] > 0, key != 17) << key;
    // One pump takes every queued event and leaves the queue empty.
    EXPECT_EQ (hub().getNumQueuedEvents(), 0);
}
