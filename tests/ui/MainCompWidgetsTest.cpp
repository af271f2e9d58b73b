// The main component's answers to its widgets: the host parameter road of the front panel, the
// panel dump road of the advanced panel, notes, wheels, velocity and the MIDI set-up dialog.

#include "EditorTestSupport.h"
#include "HostParameterMap.h"
#include "WidgetChangeCode.h"

using EditorTest::EditorFixture;

namespace
{
class EditorWidgetsTest : public EditorFixture
{
protected:
    EditorWidgetsTest() { openEditor(); received(); host.values.clear(); }

    std::vector<juce::MidiMessage> controllers (const std::vector<juce::MidiMessage>& messages)
    {
        std::vector<juce::MidiMessage> result;
        for (auto& m : messages)
            if (m.isController())
                result.push_back (m);
        return result;
    }

    using Notes = std::vector<std::vector<int>>;

    /** One 512-sample block of the host's: what the plug-in hands back of the given MIDI. */
    Notes hostBlock (juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> audio (juce::jmax (1, processor->getTotalNumOutputChannels()), 512);
        processor->processBlock (audio, midi);

        Notes notes;
        for (const auto e : midi)
            notes.push_back (std::vector<int> (e.data, e.data + e.numBytes));
        return notes;
    }

    /** A real mouse on the on-screen piano: pressed on one key, dragged to another and released there. */
    void pianoPressDragRelease (int pressedKey, int releasedKey)
    {
        auto& piano = main().getKeyboard().piano;
        const auto lowerPartOf = [&piano] (int key) { return piano.getKeyBounds (key).getBottomLeft().translated (3, -5); };
        MouseDriver mouse (piano);
        mouse.down (lowerPartOf (pressedKey).x, lowerPartOf (pressedKey).y);
        mouse.drag (lowerPartOf (releasedKey).x, lowerPartOf (releasedKey).y);
        mouse.up (lowerPartOf (releasedKey).x, lowerPartOf (releasedKey).y);
        settle();
    }

    Notes notesToSynth()
    {
        Notes notes;
        for (auto& m : synth.getReceivedNotes())
            notes.push_back (EditorTest::bytesOf (m));
        return notes;
    }
};
} // namespace

TEST_F (EditorWidgetsTest, AKnobEditReachesTheHostAndThenTheSynthesizer)
{
    auto* attack = main().getFrontPanel().getControl (37);
    ASSERT_NE (attack, nullptr);

    attack->requestValue (100);
    const auto messages = received();

    EXPECT_EQ (attack->shownValue, 100);
    ASSERT_FALSE (host.values.empty());
    EXPECT_EQ (host.values.front().first, HostParameterMap::internalToHost (37));
    EXPECT_FLOAT_EQ (host.values.front().second, 100.0f / 255.0f);

    EXPECT_EQ (synth.getPanelValue (37), 100);
    EXPECT_EQ (countSysex (messages, 149), 0);   // the host road sends no panel dump
    EXPECT_EQ (hub().getHostBank().getEditValue (37), (juce::int16) (100 * 256));

    // A wheel step is committed and reported too; grab and release are not.
    attack->requestStep (101);
    WidgetHarness::pumpMessages();
    attack->sendGrabbed();
    WidgetHarness::pumpMessages();
    attack->sendReleased();
    received();
    EXPECT_EQ (attack->shownValue, 101);
    EXPECT_EQ (synth.getPanelValue (37), 101);

    // The keyboard strip's switches take the same road.
    main().getKeyboard().glideSwitch.requestToggle();
    received();
    EXPECT_EQ (main().getKeyboard().glideSwitch.shownValue, 1);
    EXPECT_EQ (synth.getPanelValue (68), 1);
}

// The wheel and pedal sources and destinations and the octaves: every position the synthesizer
// sends shows on its knob, a dot of its own, with its name; the knob itself, dragged up a step at
// a time, reaches every position up to the last, and each goes to the host and the synthesizer.
TEST_F (EditorWidgetsTest, TheSelectorKnobsShowAndReachEveryPositionOfTheSynthesizer)
{
    const char* const sources[] = { "", "", "NOISE/PGM", "ON/MOD2", "S+H", "OSC 3", "SQUARE", "TRIANGLE" };
    const char* const destinations[] = { "", "", "LFO/PGM", "WAVE", "FILTER", "OSC 3", "OSC 2", "PITCH" };
    const char* const octaves[] = { "", "", "1o", "2o", "4o", "8o", "16o", "32o" };

    const struct { int index; const char* const* texts; } selectors[] = {
        { 47, sources }, { 48, destinations }, { 50, sources }, { 51, destinations },
        { 53, octaves }, { 54, octaves },      { 55, octaves },
    };

    for (const auto& s : selectors)
    {
        auto* knob = main().getFrontPanel().getControl (s.index);
        ASSERT_NE (knob, nullptr);
        const auto hostIndex = HostParameterMap::internalToHost (s.index);

        for (int v = 7; v >= 0; --v)
        {
            SCOPED_TRACE ("selector " + juce::String (s.index) + " at " + juce::String (v) + " on the synthesizer");
            synth.movePanel (s.index, v);
            received();

            EXPECT_EQ (knob->shownValue, v);
            EXPECT_EQ (knob->getFrameIndex(), v);
            EXPECT_EQ (knob->getValueText(), juce::String (s.texts[v]));
            EXPECT_EQ (synth.getPanelValue (s.index), v);
        }

        // From 0, dragged up 15 pixels a step.
        const auto centre = knob->getLocalBounds().getCentre();
        MouseDriver mouse (*knob);
        mouse.down (centre.x, centre.y);

        for (int v = 1; v <= 7; ++v)
        {
            SCOPED_TRACE ("selector " + juce::String (s.index) + " dragged to " + juce::String (v));
            host.values.clear();
            mouse.drag (centre.x, centre.y - 15 * v);
            received();

            EXPECT_EQ (knob->shownValue, v);
            EXPECT_EQ (knob->getValueText(), juce::String (s.texts[v]));
            EXPECT_EQ (synth.getPanelValue (s.index), v);
            EXPECT_EQ (hub().getHostBank().getEditValue (s.index), (juce::int16) v);
            ASSERT_FALSE (host.values.empty());
            EXPECT_EQ (host.values.back().first, hostIndex);
            EXPECT_FLOAT_EQ (host.values.back().second, (float) v / 7.0f);
        }

        mouse.up (centre.x, centre.y - 15 * 7);
        received();
    }
}

TEST_F (EditorWidgetsTest, AnAdvancedSettingSendsTheEditBufferOncePerChange)
{
    auto& panel = main().getAdvancedPanel();
    JuxCont* setting = nullptr;
    for (int i = 69; i <= 113 && setting == nullptr; ++i)
        if (auto* c = panel.getControl (i); c != nullptr && c->maxValue > c->minValue)
            setting = c;
    ASSERT_NE (setting, nullptr);

    const auto value = setting->shownValue == setting->maxValue ? setting->minValue : setting->maxValue;
    setting->requestValue (value);
    auto messages = received();
    EXPECT_EQ (setting->shownValue, value);
    EXPECT_EQ (hub().getHostBank().getEditValue (setting->index), (juce::int16) value);
    EXPECT_EQ (countSysex (messages, 149), 1);
    EXPECT_TRUE (host.values.empty());

    // A wheel step over an advanced field changes nothing.
    setting->requestStep (setting->minValue + (value == setting->minValue ? 1 : 0));
    messages = received();
    EXPECT_EQ (setting->shownValue, value);
    EXPECT_EQ (countSysex (messages, 149), 0);
}

TEST_F (EditorWidgetsTest, EnvelopeDragsMoveTheFrontPanelKnobs)
{
    auto& envelope = main().getAdvancedPanel().filterEnvelope;
    auto* attack = main().getFrontPanel().getControl (37);
    auto* decay = main().getFrontPanel().getControl (38);
    const auto decayBefore = decay->shownValue;

    envelope.attack = 100.7f;
    envelope.decay = (float) decayBefore;
    envelope.changeCode = WidgetChangeCode::valueRequested;
    envelope.sendChangeMessage();
    received();

    EXPECT_EQ (attack->shownValue, 100);
    EXPECT_EQ (synth.getPanelValue (37), 100);
    ASSERT_FALSE (host.values.empty());
    // The unchanged decay posted nothing.
    for (auto& [index, value] : host.values)
        EXPECT_NE (index, HostParameterMap::internalToHost (38));
}

// Wheel notches that arrive faster than the editor answers them each move the knob one step, on
// screen, in the host and on the synthesizer, up to the end of the range.
TEST_F (EditorWidgetsTest, EveryWheelNotchMovesAKnob)
{
    auto* attack = main().getFrontPanel().getControl (37);
    ASSERT_NE (attack, nullptr);
    MouseDriver mouse (*attack);

    struct Case { int from; float delta; int notches, to; };
    const Case cases[] = { { 100, 0.2f, 2, 102 }, { 100, -0.2f, 3, 97 }, { 253, 0.2f, 4, 255 }, { 1, -0.2f, 2, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " " + juce::String (c.notches) + " notches of " + juce::String (c.delta));
        attack->requestValue (c.from);
        received();
        ASSERT_EQ (attack->shownValue, c.from);
        host.values.clear();

        for (int i = 0; i < c.notches; ++i)
            mouse.wheel (c.delta);

        received();
        EXPECT_EQ (attack->shownValue, c.to);
        ASSERT_FALSE (host.values.empty());
        EXPECT_EQ (host.values.back(), (std::pair<int, float> { HostParameterMap::internalToHost (37), (float) c.to / 255.0f }));
        EXPECT_EQ (synth.getPanelValue (37), c.to);
    }
}

TEST_F (EditorWidgetsTest, PianoNotesWithTheChosenVelocity)
{
    auto& keyboard = main().getKeyboard();
    auto& piano = keyboard.piano;

    keyboard.velocityField.requestValue (127);
    WidgetHarness::pumpMessages();
    EXPECT_EQ (hub().noteVelocity.load(), 127);
    EXPECT_EQ (keyboard.velocityField.getValueText(), "127");

    // With the keyboard moved up to 96, key 12 is note 108 and key 32 would be note 128: nothing.
    hub().keyboardBaseNote = 96;
    pianoPressDragRelease (12, 32);
    EXPECT_EQ (notesToSynth(), (Notes { { 0x90, 108, 127 }, { 0x80, 108, 0 } }));
    EXPECT_EQ (piano.keyStates[12], 0);
    EXPECT_EQ (piano.keyStates[32], 0);
}

// A click on the on-screen piano while the synthesizer holds a note and the host plays another:
// the piano's release ends its own note only, on the synthesizer and in the host, and both
// other keys stay lit.
TEST_F (EditorWidgetsTest, APianoClickLeavesTheSynthesizersAndTheHostsNotesSounding)
{
    processor->prepareToPlay (44100.0, 512);
    auto& piano = main().getKeyboard().piano;
    hostBlock ({});
    synth.playNote (60, 100);                             // key 12, held on the synthesizer
    juce::MidiBuffer hostNotes;
    hostNotes.addEvent (juce::MidiMessage (0x90, 64, 80), 0);   // key 16, played by the host
    hostBlock (hostNotes);
    settle();
    ASSERT_EQ (piano.keyStates[12], 100);
    ASSERT_EQ (piano.keyStates[16], 80);
    EXPECT_EQ (hostBlock ({}), (Notes { { 0x90, 60, 100 } }));
    synth.clearReceived();

    // Key 14 (note 62) clicked, and the mouse dragged over the synthesizer's key before the release.
    pianoPressDragRelease (14, 12);
    EXPECT_EQ (notesToSynth(), (Notes { { 0x90, 62, hub().noteVelocity.load() }, { 0x80, 62, 0 } }));
    EXPECT_EQ (hostBlock ({}), (Notes { { 0x90, 62, hub().noteVelocity.load() }, { 0x80, 62, 0 } }));
    EXPECT_EQ (piano.keyStates[12], 100);
    EXPECT_EQ (piano.keyStates[14], 0);
    EXPECT_EQ (piano.keyStates[16], 80);
}

// The host closes the editor (or switches projects) while a key of the on-screen piano is held:
// no mouse-up ever comes, and the note must end all the same, at the synthesizer and in the host,
// whether the press had reached the editor yet or was still on its way.
TEST_F (EditorWidgetsTest, APianoKeyHeldWhileTheEditorClosesEndsItsNote)
{
    for (const auto pressDelivered : { true, false })
    {
        SCOPED_TRACE (pressDelivered ? "press delivered" : "press still on its way");
        closeEditor();
        openEditor();
        processor->prepareToPlay (44100.0, 512);
        hostBlock ({});
        synth.clearReceived();

        auto& piano = main().getKeyboard().piano;
        const auto key = piano.getKeyBounds (14).getBottomLeft().translated (3, -5);
        MouseDriver (piano).down (key.x, key.y);

        if (pressDelivered)
            settle();

        closeEditor();
        settle();

        const auto velocity = hub().noteVelocity.load();
        EXPECT_EQ (notesToSynth(), (Notes { { 0x90, 62, velocity }, { 0x80, 62, 0 } }));
        EXPECT_EQ (hostBlock ({}), (Notes { { 0x90, 62, velocity }, { 0x80, 62, 0 } }));
        EXPECT_TRUE (synth.getSoundingNotes().empty());
    }
}

// The synthesizer's output device is unplugged while the MIDI set-up dialog is open, and plugged
// in again: the dialog's output lamp follows on its own.
TEST_F (EditorWidgetsTest, TheSetUpDialogsLampFollowsTheOutputDevice)
{
    main().showPanel (MainComp::midiSetupPanel, true, 0);
    auto* dialog = main().getMidiSetup();
    ASSERT_NE (dialog, nullptr);
    ASSERT_TRUE (dialog->outputLamp);

    const auto outputLampAfterAWhile = [dialog]
    {
        for (auto until = juce::Time::getMillisecondCounter() + 3 * MIDI_Setup::lampIntervalMs;
             juce::Time::getMillisecondCounter() < until;)
        {
            WidgetHarness::pumpMessages();
            juce::Thread::sleep (5);
        }

        return dialog->outputLamp;
    };

    backend.removeDevice (false, "synth-in");
    EXPECT_FALSE (outputLampAfterAWhile());
    backend.addOutput ("Stelvar Out", "synth-in");
    EXPECT_TRUE (outputLampAfterAWhile());
}

TEST_F (EditorWidgetsTest, WheelsGoToTheHostAndStraightToTheSynthesizer)
{
    auto& keyboard = main().getKeyboard();

    const struct Case { int wheel; int bend; } bends[] = { { 64, 8192 }, { 127, 16256 }, { 0, 0 } };
    for (auto c : bends)
    {
        host.values.clear();
        keyboard.pitchWheel.setValue (c.wheel == 64 ? 65 : 64, false);
        keyboard.pitchWheel.setValue (c.wheel, true);
        const auto messages = received();

        ASSERT_EQ (messages.size(), 1u) << c.wheel;
        EXPECT_TRUE (messages[0].isPitchWheel());
        EXPECT_EQ (messages[0].getPitchWheelValue(), c.bend);
        ASSERT_FALSE (host.values.empty());
        EXPECT_EQ (host.values.front().first, HostParameterMap::pitchBendIndex);
    }

    host.values.clear();
    keyboard.modWheel.setValue (90, true);
    const auto messages = controllers (received());
    ASSERT_FALSE (messages.empty());
    EXPECT_EQ (EditorTest::bytesOf (messages.front()), (std::vector<int> { 0xB0, 1, 90 }));
    ASSERT_FALSE (host.values.empty());
    EXPECT_EQ (host.values.front().first, HostParameterMap::modWheelIndex);
}

TEST_F (EditorWidgetsTest, TheTouchSurfaceIsReportedAsItsOwnHostParameters)
{
    auto& surface = main().getFrontPanel().touchSurface;
    surface.getXControl().requestValue (90);
    surface.getYControl().requestValue (10);
    WidgetHarness::pumpMessages();

    ASSERT_GE (host.values.size(), 2u);
    EXPECT_EQ (host.values[0].first, HostParameterMap::internalToHost (69));
    EXPECT_FLOAT_EQ (host.values[0].second, 90.0f / (float) HostParameterMap::getRange (HostParameterMap::internalToHost (69)));
    EXPECT_EQ (host.values[1].first, HostParameterMap::internalToHost (70));
}

TEST_F (EditorWidgetsTest, MidiSetUpCommands)
{
    auto& m = main();
    m.handleToolButton (77);
    auto* setup = m.getMidiSetup();
    ASSERT_NE (setup, nullptr);
    EXPECT_TRUE (m.isMidiSetupShown());
    EXPECT_EQ (setup->inputList, (juce::StringArray { "NONE", "Stelvar In" }));
    EXPECT_EQ (setup->outputChoice, 1);
    EXPECT_TRUE (setup->outputLamp);
    EXPECT_EQ (synth.getNumPanelRequests(), 0);
    settle();
    EXPECT_EQ (synth.getNumPanelRequests(), 1);

    // The clock switch, saved at once.
    setup->changeCode = MIDI_Setup::clockCode;
    setup->changeValue = 1;
    setup->sendChangeMessage();
    settle();
    EXPECT_TRUE (hub().clockOutput.load());
    EXPECT_EQ (hub().getSetting (43), "1");
    EXPECT_EQ (synth.getNumPanelRequests(), 2);

    // Code 303 does nothing.
    m.handleMidiSetupCommand (303, 1);
    settle();
    EXPECT_EQ (synth.getNumPanelRequests(), 2);

    // Input "NONE" closes the input and still checks and saves.
    m.handleMidiSetupCommand (MIDI_Setup::inputCode, 0);
    settle();
    EXPECT_FALSE (hub().getPorts().isInputOpen());
    EXPECT_FALSE (setup->inputLamp);
    EXPECT_EQ (setup->inputChoice, 0);
    EXPECT_EQ (synth.getNumPanelRequests(), 3);
    EXPECT_EQ (hub().getPortNames()[0], "NONE");

    // The latency panel's table goes to the hub.
    auto* latency = setup->latencyPanel.get();
    ASSERT_NE (latency, nullptr);
    latency->setLatency (0, 0, 0, { 40, 5, 5, 5, 5, 5, 5 });
    latency->sendChangeMessage();
    WidgetHarness::pumpMessages();
    EXPECT_EQ (hub().getMidiDelay (0), 40);

    // Reopened, the dialog shows the closed input as "NONE" and the open output as chosen.
    m.showMidiSetup (false);
    m.showMidiSetup (true);
    setup = m.getMidiSetup();
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->inputChoice, 0);
    EXPECT_EQ (setup->outputChoice, 1);
    latency = setup->latencyPanel.get();

    // OK closes the dialog.
    setup->changeCode = MIDI_Setup::okCode;
    setup->sendChangeMessage();
    settle();
    EXPECT_EQ (m.getMidiSetup(), nullptr);
    EXPECT_FALSE (m.isMidiSetupShown());
}

// The set-up dialog reads its lists when it opens; devices come and go while it is open, and the
// editor may close with it still open. The musician's pick is the device opened, shown and kept.
TEST_F (EditorWidgetsTest, APortPickedInTheSetUpIsTheOneOpenedShownAndKept)
{
    // Outputs in the system's order: "Port Out 1", "Stelvar Out" (the synthesizer), "Thru Out".
    backend.removeDevice (false, "synth-in");
    backend.addOutput ("Port Out 1", "port-out");
    backend.addOutput ("Stelvar Out", "synth-in");
    backend.addOutput ("Thru Out", "thru-out");
    hub().selectOutputPort (0);

    auto& m = main();
    m.showMidiSetup (true);
    auto* setup = m.getMidiSetup();
    ASSERT_NE (setup, nullptr);
    ASSERT_EQ (setup->outputList, juce::StringArray ({ "NONE", "Port Out 1", "Stelvar Out", "Thru Out" }));

    const auto pick = [&] (const juce::String& name)
    {
        const auto position = setup->outputList.indexOf (name);
        ASSERT_GE (position, 1);
        setup->portChosen (MIDI_Setup::outputCode, position + 1);
        settle();
    };

    // A device before it unplugged: "Stelvar Out" is opened, not "Thru Out" at its place now.
    backend.removeDevice (false, "port-out");
    pick ("Stelvar Out");
    EXPECT_TRUE (backend.isOutputOpen ("synth-in"));
    EXPECT_FALSE (backend.isOutputOpen ("thru-out"));
    EXPECT_EQ (setup->getShownName (MIDI_Setup::outputCode), "Stelvar Out");
    EXPECT_TRUE (setup->outputLamp);
    EXPECT_EQ (m.getMessageBox(), nullptr);

    // The picked device itself gone: nothing is opened, the box says so and the dialog shows it unlit.
    backend.removeDevice (false, "thru-out");
    pick ("Thru Out");
    EXPECT_FALSE (backend.isOutputOpen ("thru-out"));
    EXPECT_FALSE (backend.isOutputOpen ("synth-in"));
    EXPECT_FALSE (hub().getPorts().isOutputOpen());
    EXPECT_EQ (setup->getShownName (MIDI_Setup::outputCode), "Thru Out");
    EXPECT_FALSE (setup->outputLamp);
    ASSERT_NE (m.getMessageBox(), nullptr);
    EXPECT_EQ (m.getMessageBox()->getTitle(), "PORT GONE!");
    EXPECT_TRUE (m.getMessageBox()->getText().contains ("\"Thru Out\""));
    m.changeListenerCallback (&m.getMessageBox()->getOkButton());
    WidgetHarness::pumpMessages();

    // Picked again; then the editor closes with the dialog still open, no OK pressed.
    pick ("Stelvar Out");
    ASSERT_TRUE (backend.isOutputOpen ("synth-in"));
    closeEditor();

    MidiCntrState next;
    EXPECT_EQ (next.getPortNames()[1], "Stelvar Out");
    EXPECT_EQ (next.getPorts().getOpenPort (false).name, "Stelvar Out");
}

// A device's name may be long: the box about a gone port leaves out the name's middle rather than
// its own end, and the set-up dialog shows the name unlit inside its port box.
TEST_F (EditorWidgetsTest, AGonePortWithALongNameIsToldWhole)
{
    const juce::String start ("Stelvar Korbix Synthesizer"), end ("Port 2 (Out) [hw:3,0,1]");
    struct Case { const char* what; juce::String name; bool whole; };
    const Case cases[] = {
        { "as long as a system names a port", start + " USB MIDI " + end, true },
        { "longer than the box", start + juce::String::repeatedString (" USB MIDI", 12) + " " + end, false },
    };

    auto& m = main();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        backend.addOutput (c.name, "long-out");
        m.showMidiSetup (true);
        auto* setup = m.getMidiSetup();
        ASSERT_NE (setup, nullptr);
        const auto position = setup->outputList.indexOf (c.name);
        ASSERT_GE (position, 1);

        backend.removeDevice (false, "long-out");
        setup->portChosen (MIDI_Setup::outputCode, position + 1);
        settle();

        auto* box = m.getMessageBox();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getTitle(), "PORT GONE!");
        EXPECT_EQ (box->getText().contains (c.name), c.whole) << box->getText();
        EXPECT_TRUE (box->getText().contains ("\"" + start)) << box->getText();
        EXPECT_TRUE (box->getText().contains (end + "\" is gone")) << box->getText();
        EXPECT_TRUE (box->getText().endsWith ("Connect it and choose it again.")) << box->getText();
        EditorTest::expectWholeTextShown (*box);
        EXPECT_EQ (setup->getShownName (MIDI_Setup::outputCode), c.name);
        EXPECT_FALSE (setup->outputLamp);

        m.changeListenerCallback (&box->getOkButton());
        WidgetHarness::pumpMessages();
        m.showMidiSetup (false);
    }
}

// However the synthesizer's input is let go of, what the musician still held on the synthesizer
// ends in the host: the note, and the pedal the host was given; the editor's keyboard goes dark.
// What the musician had already let go of is not ended a second time.
TEST_F (EditorWidgetsTest, WhatIsHeldOnTheSynthesizerEndsInTheHostWhenTheInputGoes)
{
    processor->prepareToPlay (44100.0, 512);
    backend.addInput ("Other In", "other-out");

    const auto sustainIndex = HostParameterMap::firstControllerIndex + 64;
    const auto sustainToHost = [this, sustainIndex]
    {
        std::vector<float> values;
        for (auto& [index, value] : host.values)
            if (index == sustainIndex)
                values.push_back (value);
        host.values.clear();
        return values;
    };

    struct Case { const char* what; std::function<void()> letGo; bool hostTookTheNote, pedalLifted; };
    const Case cases[] = {
        { "input NONE",    [this] { main().handleMidiSetupCommand (MIDI_Setup::inputCode, 0); }, true, false },
        { "another input", [this] { main().handleMidiSetupCommand (MIDI_Setup::inputCode, hub().findInputPort ("Other In")); }, true, false },
        { "device gone",   [this] { backend.removeDevice (true, "synth-out"); hub().getPorts().updateDeviceList (true); }, true, false },
        { "note still waiting for the host", [this] { main().handleMidiSetupCommand (MIDI_Setup::inputCode, 0); }, false, false },
        { "pedal already up", [this] { main().handleMidiSetupCommand (MIDI_Setup::inputCode, 0); }, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (hub().getPorts().isInputOpen());
        hostBlock();

        synth.playNote (62, 90);
        synth.releaseNote (62);
        synth.playNote (60, 100);
        synth.sendRaw (juce::MidiMessage::controllerEvent (1, 64, 127));
        settle();
        ASSERT_EQ (sustainToHost(), std::vector<float> { 1.0f });
        ASSERT_GT (main().getKeyboard().piano.keyStates[60 - 48], 0);

        if (c.hostTookTheNote)
            EXPECT_EQ (hostBlock(), (Notes { { 0x90, 62, 90 }, { 0x80, 62, 0 }, { 0x90, 60, 100 } }));

        if (c.pedalLifted)
        {
            synth.sendRaw (juce::MidiMessage::controllerEvent (1, 64, 0));
            settle();
            ASSERT_EQ (sustainToHost(), std::vector<float> { 0.0f });
        }

        c.letGo();
        ASSERT_FALSE (backend.isInputOpen ("synth-out"));
        settle();

        const auto ended = c.hostTookTheNote ? Notes { { 0x80, 60, 0 } }
                                             : Notes { { 0x90, 62, 90 }, { 0x80, 62, 0 }, { 0x90, 60, 100 }, { 0x80, 60, 0 } };
        EXPECT_EQ (hostBlock(), ended);
        EXPECT_EQ (sustainToHost(), c.pedalLifted ? std::vector<float>() : std::vector<float> { 0.0f });
        EXPECT_EQ (main().getKeyboard().piano.keyStates[60 - 48], 0);

        // Nothing more: the input is gone, and no second note-off or pedal follows later.
        settle();
        EXPECT_TRUE (hostBlock().empty());
        EXPECT_TRUE (sustainToHost().empty());

        if (hub().findInputPort ("Stelvar In") == 0)
            backend.addInput ("Stelvar In", "synth-out");

        hub().selectInputPort (hub().findInputPort ("Stelvar In"));
    }
}

TEST_F (EditorWidgetsTest, ToolBarCommands)
{
    auto& m = main();
    auto& bar = m.getToolBar();

    // RECV asks the synthesizer for its panel.
    m.handleToolButton (71);
    settle();
    EXPECT_EQ (synth.getNumPanelRequests(), 1);

    // Command 70 sends the edit buffer.
    m.handleToolButton (70);
    EXPECT_EQ (countSysex (received(), 149), 1);

    // The lock button's state becomes the bar's.
    bar.lockButton.toggled = false;
    m.changeListenerCallback (&bar.lockButton);
    EXPECT_FALSE (bar.locked);

    // The WRITE button opens the write dialog below the tool bar, covering the editor; Cancel closes it.
    m.changeListenerCallback (bar.toolButtons[8]);
    ASSERT_NE (m.getWriteDialog(), nullptr);
    EXPECT_EQ (m.getWriteDialog()->getBounds(), juce::Rectangle<int> (0, 23, m.getWidth(), m.getHeight()));
    m.changeListenerCallback (&m.getWriteDialog()->getCancelButton());
    WidgetHarness::pumpMessages();
    EXPECT_EQ (m.getWriteDialog(), nullptr);
}

namespace
{
class ControlEditorWidgetsTest : public EditorFixture
{
protected:
    ControlEditorWidgetsTest() : EditorFixture (KorbixVariant::control) { openEditor(); }
};
} // namespace

TEST_F (ControlEditorWidgetsTest, TheControlPluginHasNoClockSwitchAndIgnoresItsCode)
{
    auto& m = main();
    m.showMidiSetup (true);
    ASSERT_NE (m.getMidiSetup(), nullptr);
    EXPECT_EQ (m.getMidiSetup()->clockSwitch, nullptr);
    EXPECT_EQ (m.getMidiSetup()->latencyPanel, nullptr);
    settle();
    const auto requests = synth.getNumPanelRequests();

    m.handleMidiSetupCommand (MIDI_Setup::clockCode, 1);
    settle();
    EXPECT_FALSE (hub().clockOutput.load());
    EXPECT_EQ (synth.getNumPanelRequests(), requests);
}

// A mouse drag on the painted editor's filter attack knob, as the user makes it: the knob moves, the
// host records it, the synthesizer follows, and the knob is drawn anew.
TEST_F (EditorWidgetsTest, AMouseDragOnAKnobMovesTheSynthesizer)
{
    auto* attack = main().getFrontPanel().getControl (37);
    ASSERT_NE (attack, nullptr);
    const auto start = attack->shownValue;
    const auto before = WidgetHarness::paint (*attack);

    MouseDriver mouse (*attack);
    const auto centre = attack->getLocalBounds().getCentre();
    mouse.down (centre.x, centre.y);
    WidgetHarness::pumpMessages();
    for (int dy = 5; dy <= 40; dy += 5)
    {
        mouse.drag (centre.x, centre.y - dy);
        WidgetHarness::pumpMessages();
    }
    mouse.up (centre.x, centre.y - 40);
    received();

    const auto expected = juce::jmin (start + 40, attack->maxValue);
    EXPECT_EQ (attack->shownValue, expected);
    EXPECT_EQ (synth.getPanelValue (37), expected);
    ASSERT_FALSE (host.values.empty());
    EXPECT_FLOAT_EQ (host.values.back().second, (float) expected / 255.0f);
    EXPECT_GT (WidgetHarness::countDifferences (before, WidgetHarness::paint (*attack), 8), 0);
}
