// The whole editor in a real window, clicked with the real mouse (see editor.cmake): the
// processor makes its editor, which is put on the virtual display at the two extreme default
// sizes, and xdotool presses the buttons a musician would press. Each press is judged by what
// it does. Screenshots of each step land in the work folder.
// Prints one "ok:" or "FAIL:" line per check; the exit code is the number of failures.
//
//     korbix_editor_screen <work folder>

#include <juce_gui_basics/juce_gui_basics.h>
#include <iostream>
#include "AutoBank.h"
#include "BankDataFile.h"
#include "FileMan.h"
#include "KorbixAudioProcessor.h"
#include "KorbixAudioProcessorEditor.h"
#include "MainComp.h"
#include "MIDI_PORTS_Control.h"
#include "MIDI_scan.h"
#include "MsgCont.h"
#include "SettingsFile.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include "WidgetChangeCode.h"

#include "ScreenLoop.h"
#include "XErrorReport.h"
#undef KeyPress
#undef KeyRelease

namespace
{
    using ScreenLoop::check;
    using ScreenLoop::spin;
    using ScreenLoop::waitFor;

    juce::File work;




    /** Runs a tool to its end while the message loop goes on (the window must keep answering). */
    bool runTool (const juce::StringArray& command)
    {
        juce::ChildProcess process;
        if (! process.start (command, 0))
            return false;

        for (int waited = 0; process.isRunning() && waited < 10000; waited += 10)
            spin (10);

        return ! process.isRunning() && process.getExitCode() == 0;
    }

    /** Makes the framework read the X events already waiting for it.

        The framework reads its X connection when the connection's socket becomes readable. A
        round trip made elsewhere (a repaint's, say) can pull xdotool's events into Xlib's queue
        first, and there they wait for the next event to arrive; a real mouse always sends one
        more, a single scripted click does not. A client message to the window, which the
        framework ignores, is that next event. */
    void nudge (Window window)
    {
        static Display* const own = XOpenDisplay (nullptr);
        if (own == nullptr || window == 0)
            return;

        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom (own, "KORBIX_SCREEN_TEST_NUDGE", False);
        event.xclient.format = 32;
        XSendEvent (own, event.xclient.window, False, NoEventMask, &event);
        XFlush (own);
    }

    /** Runs the loop, nudging the X connection, until the condition holds or about ms have passed. */
    bool waitForX (Window window, std::function<bool()> condition, int ms)
    {
        for (int waited = 0; waited < ms; waited += 20)
        {
            if (condition())
                return true;
            nudge (window);
            spin (20);
        }
        return condition();
    }

    /** A real click of the X server's pointer on a component's centre. The press is sent once the
        window has seen the pointer arrive over the component, and the click returns once the
        window has seen the press, so that no step races the X server on a loaded machine. */
    void click (juce::Component& target, juce::Point<int> p)
    {
        auto& desktop = juce::Desktop::getInstance();
        // The click may delete the target: nothing below touches it once the press is sent.
        const auto window = target.getPeer() != nullptr ? (Window) target.getPeer()->getNativeHandle() : Window {};
        const auto isOver = [&]
        {
            auto* under = desktop.getMainMouseSource().getComponentUnderMouse();
            return under == &target || target.isParentOf (under);
        };

        runTool ({ "xdotool", "mousemove", "--sync", juce::String (p.x), juce::String (p.y) });
        waitForX (window, isOver, 5000);

        const auto presses = desktop.getMouseButtonClickCounter();
        runTool ({ "xdotool", "click", "1" });
        waitForX (window, [&] { return desktop.getMouseButtonClickCounter() != presses; }, 5000);
        spin (150);
    }

    void click (juce::Component& target)  { click (target, target.getScreenBounds().getCentre()); }

    /** Types text with the real keyboard into whatever has the focus. */
    void type (juce::Component& target, const juce::String& text)
    {
        const auto window = target.getPeer() != nullptr ? (Window) target.getPeer()->getNativeHandle() : Window {};
        runTool ({ "xdotool", "type", "--delay", "40", text });
        waitForX (window, [] { return false; }, 300);
    }

    /** The notes the host gets in its next block. */
    juce::StringArray hostBlock (KorbixAudioProcessor& processor)
    {
        juce::AudioBuffer<float> audio (1, 512);
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);

        juce::StringArray notes;
        for (const auto e : midi)
            notes.add (juce::String::toHexString (e.data, e.numBytes));
        return notes;
    }

    void screenshot (const juce::String& name, juce::Rectangle<int> area)
    {
        spin (150);
        runTool ({ "import", "-window", "root", "-crop",
                   juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+"
                       + juce::String (area.getX()) + "+" + juce::String (area.getY()),
                   work.getChildFile (name + ".png").getFullPathName() });
    }

    JuxBut* toolButton (MainComp& main, int id)
    {
        for (auto* b : main.getToolBar().toolButtons)
            if (b->id == id)
                return b;
        return nullptr;
    }

    juce::String offlineName (int width) { return "Offline " + juce::String (width); }

    constexpr int hostButtonId = 729, midiButtonId = 77, advancedButtonId = 103, writeButtonId = 969, aboutButtonId = 968;

    /** The processor's editor at that size, in a window of its own at the screen's top left. */
    std::unique_ptr<KorbixAudioProcessorEditor> openEditorWindow (KorbixAudioProcessor& processor, int width, int height)
    {
        processor.editorWidth = width;
        processor.editorHeight = height;

        std::unique_ptr<KorbixAudioProcessorEditor> editor (dynamic_cast<KorbixAudioProcessorEditor*> (processor.createEditor()));
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setTopLeftPosition (0, 0);
        editor->setVisible (true);
        spin (400);
        return editor;
    }

    void runAtSize (KorbixAudioProcessor& processor, int width, int height)
    {
        const auto size = juce::String (width) + "x" + juce::String (height);
        auto& hub = processor.getState();
        auto editor = openEditorWindow (processor, width, height);
        auto& main = editor->getMainComp();
        const auto window = editor->getScreenBounds();
        check (window.getWidth() == width && window.getHeight() == height, size + ": the window has its size");

        // The About box of the first editor closes by itself. It is not clicked here: a click
        // racing its own close would land on the panel beneath (the ABOUT button's box is clicked
        // further on).
        check (waitFor ([&main] { return main.getAboutBox() == nullptr; }, 5000), size + ": the first About box closes by itself");

        // A first start with no synthesizer: the scan gives up and says so; a click closes it.
        check (main.getScanDialog() != nullptr, size + ": a first start with no answer opens the scan");
        if (main.getScanDialog() != nullptr)
        {
            check (waitFor ([&main] { return main.getScanDialog() != nullptr && main.getScanDialog()->isNotConnected(); }, 4000),
                   size + ": the scan gives up and shows NOT CONNECTED");
            if (auto* scan = main.getScanDialog())
            {
                screenshot ("not-connected-" + size, window);
                click (*scan);
                check (waitFor ([&main] { return main.getScanDialog() == nullptr; }, 5000), size + ": a click closes NOT CONNECTED");
            }
        }

        screenshot ("front-" + size, window);

        // Three real wheel notches up over the cutoff knob, sent in one go: each moves it a step.
        if (auto* cutoff = main.getFrontPanel().getControl (32))
        {
            cutoff->requestValue (100);
            spin (200);
            const auto from = cutoff->shownValue;
            const auto centre = cutoff->getScreenBounds().getCentre();
            runTool ({ "xdotool", "mousemove", "--sync", juce::String (centre.x), juce::String (centre.y) });
            runTool ({ "xdotool", "click", "--repeat", "3", "--delay", "1", "4" });
            const auto peer = (Window) cutoff->getPeer()->getNativeHandle();
            const bool moved = waitForX (peer, [cutoff, from] { return cutoff->shownValue == from + 3; }, 5000);
            check (moved, size + ": three wheel notches move the cutoff three steps: " + juce::String (from) + " to "
                              + juce::String (cutoff->shownValue));
            screenshot ("wheel-" + size, window);
        }
        else
        {
            check (false, size + ": the front panel has its cutoff knob");
        }

        // The octave selectors: 16' turned on the synthesizer (controller 74 = 96) stands on the
        // sixth of eight dots, and a real wheel notch over the knob takes it to the last, 32'.
        if (auto* octave = main.getFrontPanel().getControl (53))
        {
            hub.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (hub.midiChannel.load(), 74, 96));
            const auto shown = waitFor ([octave] { return octave->shownValue == 6 && octave->getValueText() == "16o"; }, 5000);
            check (shown, size + ": octave 1 at 16' on the synthesizer shows on its knob: " + juce::String (octave->shownValue)
                              + " \"" + octave->getValueText() + "\"");
            screenshot ("octave-16-" + size, window);

            const auto centre = octave->getScreenBounds().getCentre();
            runTool ({ "xdotool", "mousemove", "--sync", juce::String (centre.x), juce::String (centre.y) });
            runTool ({ "xdotool", "click", "4" });
            const auto peer = (Window) octave->getPeer()->getNativeHandle();
            const auto turned = waitForX (peer, [octave] { return octave->shownValue == 7 && octave->getValueText() == "32o"; }, 5000);
            check (turned, size + ": a wheel notch takes the octave knob to its last position, 32': " + juce::String (octave->shownValue));
            screenshot ("octave-32-" + size, window);
        }
        else
        {
            check (false, size + ": the front panel has the octave knob of oscillator 1");
        }

        // The on-screen piano while the synthesizer holds a note: a click on another key plays
        // that key alone, and the held key stays lit.
        {
            processor.prepareToPlay (44100.0, 512);
            auto& piano = main.getKeyboard().piano;
            hostBlock (processor);
            hub.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
            check (waitFor ([&piano] { return piano.keyStates[12] > 0; }, 5000), size + ": a note held on the synthesizer lights its key");
            hostBlock (processor);

            const auto key = piano.getKeyBounds (14);
            click (piano, piano.localPointToGlobal (key.getBottomLeft().translated (key.getWidth() / 2, -10)));
            spin (200);
            const auto velocity = juce::String::toHexString (hub.noteVelocity.load() & 0x7f);
            const auto notes = hostBlock (processor);
            check (notes == juce::StringArray ("90 3e " + velocity, "80 3e 00"),
                   size + ": a click on the piano plays its own key alone: " + notes.joinIntoString (", "));
            check (piano.keyStates[12] > 0 && piano.keyStates[14] == 0, size + ": the held key stays lit, the clicked one goes dark");
            screenshot ("piano-" + size, window);

            hub.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOff (1, 60));
            spin (100);
            hostBlock (processor);
        }

        auto pressTool = [&] (int id) { if (auto* b = toolButton (main, id)) click (*b); };

        pressTool (advancedButtonId);
        check (waitFor ([&main] { return main.isAdvancedShown(); }, 5000), size + ": ADVANCED shows the advanced panel");
        screenshot ("advanced-" + size, window);

        // HOST, then its OK stores the edit program as the shown host program.
        hub.getHostBank().setEditName ("Screen Test " + juce::String (width));
        pressTool (hostButtonId);
        auto* hostBox = main.getHostSlotDialog();
        check (waitFor ([&main] { return main.getHostSlotDialog() != nullptr; }, 5000), size + ": HOST opens the host program slot box");
        if ((hostBox = main.getHostSlotDialog()) != nullptr)
        {
            const auto slot = hostBox->getSlot();
            screenshot ("host-" + size, window);
            click (hostBox->getOkButton());
            check (waitFor ([&main] { return main.getHostSlotDialog() == nullptr; }, 5000), size + ": OK closes the host program slot box");
            check (hub.getHostBank().getProgramName (slot).trim() == "Screen Test " + juce::String (width),
                   size + ": OK stored the edit program as host program " + juce::String (slot) + ": "
                       + hub.getHostBank().getProgramName (slot).quoted());
        }

        // MIDI, then its OK.
        pressTool (midiButtonId);
        check (waitFor ([&main] { return main.getMidiSetup() != nullptr; }, 5000), size + ": MIDI opens the MIDI set-up dialog");
        if (auto* setup = main.getMidiSetup())
        {
            screenshot ("midi-" + size, window);
            click (setup->okButton);
            check (waitFor ([&main] { return main.getMidiSetup() == nullptr; }, 5000), size + ": OK closes the MIDI set-up dialog");
        }

        // WRITE, then BANK H-XL lists bank H, then Cancel closes it with nothing written.
        pressTool (writeButtonId);
        check (waitFor ([&main] { return main.getWriteDialog() != nullptr; }, 5000), size + ": WRITE opens the write dialog");
        if (auto* write = main.getWriteDialog())
        {
            const auto bankH = hub.getBank (7)->getBankData();
            click (write->getBankButton (7));
            check (waitFor ([write] { return write->getSlotGrid().getRowBank (0) == 7; }, 5000),
                   size + ": BANK H-XL lists bank H in the write dialog");
            screenshot ("write-" + size, window);
            click (write->getCancelButton());
            check (waitFor ([&main] { return main.getWriteDialog() == nullptr; }, 5000), size + ": Cancel closes the write dialog");
            check (hub.getBank (7)->getBankData() == bankH, size + ": Cancel wrote nothing");
        }

        // With no output open, WRITE then OK keeps the edit program in A:001 of the plug-in's
        // banks, and the message says the synthesizer did not get it.
        check (! hub.getPorts().isOutputOpen(), size + ": no output port is open");
        hub.getHostBank().setEditName (offlineName (width));
        pressTool (writeButtonId);
        check (waitFor ([&main] { return main.getWriteDialog() != nullptr; }, 5000), size + ": WRITE opens the write dialog again");
        if (auto* write = main.getWriteDialog())
        {
            auto& display = write->getProgramDisplay();
            check (display.getBank() == 0 && display.getSlot() == 0, size + ": the write dialog offers A:001");
            click (write->getOkButton());
            check (waitFor ([&main] { return main.getWriteDialog() == nullptr; }, 5000), size + ": OK closes the write dialog");
            check (hub.getBank (0)->getProgramName (0).trim() == offlineName (width),
                   size + ": OK stored the edit program in A:001: " + hub.getBank (0)->getProgramName (0).quoted());

            check (waitFor ([&main] { return main.getMessageBox() != nullptr; }, 5000), size + ": a message says what happened");
            if (auto* message = main.getMessageBox())
            {
                check (message->getTitle() == "NOT SENT!" && message->getText().contains ("A:001")
                           && message->getText().contains ("did not get it"),
                       size + ": the message says the program was kept but not sent: " + message->getText().quoted());
                screenshot ("not-sent-" + size, window);
                click (message->getOkButton());
                check (waitFor ([&main] { return main.getMessageBox() == nullptr; }, 5000), size + ": OK closes the message");
            }
        }

        check (main.isAdvancedShown(), size + ": the advanced panel is still shown");

        // The rename box, opened from the write dialog's name band, and its Cancel.
        main.showPanel (MainComp::writeDialogPanel, true, 0);
        if (auto* write = main.getWriteDialog())
        {
            auto& display = write->getProgramDisplay();
            display.changeCode = WidgetChangeCode::displayZone2;
            display.sendSynchronousChangeMessage();
            if (auto* rename = write->getRenameBox())
            {
                screenshot ("rename-" + size, window);
                click (rename->getCancelButton());
                check (waitFor ([write] { return ! write->isRenameOpen(); }, 5000), size + ": Cancel closes the rename box");
            }
            else
            {
                check (false, size + ": the name band opens the rename box");
            }
            main.showPanel (MainComp::writeDialogPanel, false, 0);
            spin (100);
        }

        // A name typed into the rename box, a letter a name cannot store among it, and the write
        // dialog's OK pressed with the box still open: the slot gets the name as the box shows it.
        main.showPanel (MainComp::writeDialogPanel, true, 0);
        if (auto* write = main.getWriteDialog())
        {
            auto& display = write->getProgramDisplay();
            const auto bank = 0, slot = 9;   // A:001 keeps what the offline write above put there
            display.setLocation (bank, slot);
            display.changeCode = WidgetChangeCode::displayZone2;
            display.sendSynchronousChangeMessage();

            if (auto* rename = write->getRenameBox())
            {
                click (rename->getFirstField());
                type (rename->getFirstField(), juce::String::fromUTF8 ("Caf\xc3\xa9 Pad"));
                const auto shown = rename->getFirstField().getText();
                const auto expected = shown.paddedRight (' ', 12) + rename->getSecondField().getText().paddedRight (' ', 12);
                check (shown == "Caf Pad", size + ": the rename field takes only what a name can store: " + shown.quoted());
                screenshot ("rename-typed-" + size, window);
                click (write->getOkButton());
                check (waitFor ([&main] { return main.getWriteDialog() == nullptr; }, 5000), size + ": OK closes the write dialog");
                const auto written = hub.getBank (bank)->getProgramName (slot);
                check (written == expected,
                       size + ": OK with the rename box open wrote the typed name: " + written.quoted());
            }
            else
            {
                check (false, size + ": the name band opens the rename box again");
            }

            if (auto* message = main.getMessageBox())
            {
                click (message->getOkButton());
                waitFor ([&main] { return main.getMessageBox() == nullptr; }, 5000);
            }
        }

        // A bank transmit with no output port open is refused and the message box says why;
        // its OK closes it. (The progress box's CANCEL is reached in the overlay table test,
        // which has an output to transmit to.)
        main.requestPrograms (MainComp::transmitOneBank, 0);
        check (main.getProgressBox() == nullptr && ! hub.transferRunning.load(), size + ": no transmit starts without an output");
        check (waitFor ([&main] { return main.getMessageBox() != nullptr; }, 5000), size + ": the message box tells why");
        if (auto* message = main.getMessageBox())
        {
            screenshot ("message-" + size, window);
            click (message->getOkButton());
            check (waitFor ([&main] { return main.getMessageBox() == nullptr; }, 5000), size + ": OK closes the message box");
        }

        // ABOUT, then a click on the box closes it.
        pressTool (aboutButtonId);
        check (waitFor ([&main] { return main.getAboutBox() != nullptr; }, 5000), size + ": ABOUT opens the About box");
        if (auto* about = main.getAboutBox())
        {
            screenshot ("about-" + size, window);
            click (*about);
            check (waitFor ([&main] { return main.getAboutBox() == nullptr; }, 5000), size + ": a click closes the About box");
        }

        // Closing the editor with the boxes open crashes nothing.
        main.showPanel (MainComp::writeDialogPanel, true, 0);
        main.showMidiSetup (true);
        main.showPanel (MainComp::hostSlotPanel, true, 3);
        spin (200);
        editor.reset();
        spin (300);
        check (! hub.hostSlotSelection.load(), size + ": closing with every box open leaves no slot selection");
    }

    /** A bank receive from the simulated synthesizer whose output port goes away on the way (the
        cable pulled, say): the receive stops by itself, the progress box goes, and the message box
        says that the port closed, where, and that what came before is kept; its OK closes it. */
    void receiveCutOffByItsOutput (int width, int height, int bank)
    {
        const auto size = juce::String (width) + "x" + juce::String (height);
        SynthOnTestPorts devices (TestMidiBackend::ClockMode::realTime);
        devices.synth.fillWithTestPatterns();
        devices.synth.holdReplies (5);   // a slow synthesizer: the receive is still on its way

        KorbixAudioProcessor processor (KorbixVariant::main);
        auto& hub = processor.getState();
        selectSynthPorts (hub);
        const auto before = hub.getBank (bank)->getProgramData (0);

        auto editor = openEditorWindow (processor, width, height);
        auto& main = editor->getMainComp();
        const auto window = editor->getScreenBounds();

        if (main.getAboutBox() != nullptr)
            main.showPanel (MainComp::aboutPanel, false, 0);

        main.requestPrograms (MainComp::receiveOneBank, bank);
        check (waitFor ([&devices] { return devices.synth.getNumHeldReplies() > 0; }, 5000)
                 && main.getProgressBox() != nullptr, size + ": a bank receive runs with its progress box");
        screenshot ("receive-running-" + size, window);

        devices.backend.removeDevice (false, "synth-in");
        hub.getPorts().updateDeviceList (false);

        check (waitFor ([&main] { return main.getMessageBox() != nullptr; }, 5000), size + ": the receive stops once its output is gone");
        check (main.getProgressBox() == nullptr && ! hub.bankReceiveActive.load(), size + ": the progress box has gone with the receive");
        check (hub.getBank (bank)->getProgramData (0) != before, size + ": the programs received before it are kept");

        if (auto* message = main.getMessageBox())
        {
            const auto text = message->getText();
            check (message->getTitle() == "RECEIVE STOPPED!"
                     && text.startsWith ("The MIDI output port closed during the receive, at program "
                                         + juce::String::charToString ((juce::juce_wchar) ('A' + bank)) + ":")
                     && text.endsWith (". The programs received before it are stored."),
                   size + ": the message box says the port closed: " + text.quoted());
            screenshot ("receive-stopped-" + size, window);
            click (message->getOkButton());
            check (waitFor ([&main] { return main.getMessageBox() == nullptr; }, 5000), size + ": OK closes the message box");
        }

        editor.reset();
        spin (200);
    }

    /** A file has taken the name of the plug-in's folder: the editor says that nothing can be
        saved and where, and its OK closes the notice. */
    void filesNotSaved (int width, int height)
    {
        const auto size = juce::String (width) + "x" + juce::String (height);
        const auto folder = FileMan::getDataFolder();
        const auto aside = folder.getSiblingFile ("screen-test-aside");
        check (folder.moveFileTo (aside) && folder.replaceWithText ("not a folder"), size + ": the folder's name is taken");

        {
            KorbixAudioProcessor processor (KorbixVariant::main);
            auto editor = openEditorWindow (processor, width, height);
            auto& main = editor->getMainComp();
            const auto window = editor->getScreenBounds();

            check (waitFor ([&main] { return main.getMessageBox() != nullptr && main.getMessageBox()->getTitle() == "FILES NOT SAVED!"; }, 5000),
                   size + ": the editor tells that its files cannot be saved");
            if (auto* message = main.getMessageBox())
            {
                check (message->getText().contains (folder.getFullPathName()), size + ": the notice names the folder: " + message->getText().quoted());
                screenshot ("files-not-saved-" + size, window);
                click (message->getOkButton());
                check (waitFor ([&main] { return main.getMessageBox() == nullptr; }, 5000), size + ": OK closes the notice");
            }

            editor.reset();
            spin (200);
        }

        folder.deleteFile();
        aside.moveFileTo (folder);
    }

    /** A processor on the simulated synthesizer's ports with its editor in a window. */
    struct OnSynthPorts
    {
        OnSynthPorts (int width, int height)
        {
            selectSynthPorts (hub);
            processor.prepareToPlay (44100.0, 512);
            editor = openEditorWindow (processor, width, height);

            if (editor->getMainComp().getAboutBox() != nullptr)
                editor->getMainComp().showPanel (MainComp::aboutPanel, false, 0);
        }

        SynthOnTestPorts devices { TestMidiBackend::ClockMode::realTime };
        KorbixAudioProcessor processor { KorbixVariant::main };
        MidiCntrState& hub = processor.getState();
        std::unique_ptr<KorbixAudioProcessorEditor> editor;
    };

    /** The synthesizer's output unplugged and plugged in again while the MIDI set-up dialog is
        open: its lamp follows. */
    void lampFollowsTheOutput (int width, int height)
    {
        const auto size = juce::String (width) + "x" + juce::String (height);
        OnSynthPorts rig (width, height);
        auto& main = rig.editor->getMainComp();
        const auto window = rig.editor->getScreenBounds();

        if (auto* b = toolButton (main, midiButtonId))
            click (*b);

        check (waitFor ([&main] { return main.getMidiSetup() != nullptr; }, 5000), size + ": MIDI opens the MIDI set-up dialog");

        if (auto* setup = main.getMidiSetup())
        {
            check (setup->outputLamp, size + ": the output lamp is lit");
            screenshot ("lamp-lit-" + size, window);
            rig.devices.backend.removeDevice (false, "synth-in");
            check (waitFor ([setup] { return ! setup->outputLamp; }, 3000), size + ": the output lamp goes dark when its device is unplugged");
            screenshot ("lamp-unplugged-" + size, window);
            rig.devices.backend.addOutput ("Stelvar Out", "synth-in");
            check (waitFor ([setup] { return setup->outputLamp; }, 3000), size + ": the output lamp lights again when its device is back");
            screenshot ("lamp-back-" + size, window);
            click (setup->okButton);
            check (waitFor ([&main] { return main.getMidiSetup() == nullptr; }, 5000), size + ": OK closes the MIDI set-up dialog");
        }
    }

    /** A key of the piano held with the real mouse while the editor closes: its note ends at the
        synthesizer and in the host. The mouse is let go only after the window has gone, which the
        framework never sees: a window opened afterwards takes the pointer for still pressed, so
        this comes last, once. */
    void heldKeyWhileTheEditorCloses (int width, int height)
    {
        const auto size = juce::String (width) + "x" + juce::String (height);
        OnSynthPorts rig (width, height);
        auto& main = rig.editor->getMainComp();
        const auto window = rig.editor->getScreenBounds();

        hostBlock (rig.processor);
        rig.devices.synth.clearReceived();
        auto& piano = main.getKeyboard().piano;
        const auto key = piano.getKeyBounds (14);
        const auto at = piano.localPointToGlobal (key.getBottomLeft().translated (key.getWidth() / 2, -10));
        const auto peer = piano.getPeer() != nullptr ? (Window) piano.getPeer()->getNativeHandle() : Window {};
        runTool ({ "xdotool", "mousemove", "--sync", juce::String (at.x), juce::String (at.y) });
        runTool ({ "xdotool", "mousedown", "1" });
        check (waitForX (peer, [&piano] { return piano.keyStates[14] > 0; }, 5000), size + ": the key pressed with the mouse goes down");
        spin (100);

        // The host takes its blocks as it goes: the note-on now, the note-off after the close.
        const auto velocity = juce::String::toHexString (rig.hub.noteVelocity.load() & 0x7f);
        auto notes = hostBlock (rig.processor);
        check (notes == juce::StringArray ("90 3e " + velocity), size + ": the held key's note-on reaches the host: " + notes.joinIntoString (", "));
        screenshot ("piano-held-" + size, window);

        rig.editor.reset();
        spin (200);
        runTool ({ "xdotool", "mouseup", "1" });

        notes = hostBlock (rig.processor);
        check (notes == juce::StringArray ("80 3e 00"),
               size + ": closing the editor with the key held ends its note in the host: " + notes.joinIntoString (", "));
        check (waitFor ([&rig] { return rig.devices.synth.getReceivedNotes().size() == 2 && rig.devices.synth.getSoundingNotes().empty(); }, 3000),
               size + ": and at the synthesizer");
    }

    void run()
    {
        // A first start: the settings file is there but unreadable, so the plug-in starts from its
        // defaults and its editor looks for a synthesizer that does not answer.
        SettingsFile::writeTextFile (SettingsFile::getFile(), "^|1|^");
        {
            KorbixAudioProcessor processor (KorbixVariant::main);
            runAtSize (processor, 978, 480);
            runAtSize (processor, 1505, 739);
        }

        // The plug-in has closed: the bank data it saved holds the last program written offline.
        const auto image = BankDataFile::load (BankDataFile::getFile());
        AutoBank bankA (0);
        bankA.setBankData (BankDataFile::getBankBlock (image, 0));
        check (image.getSize() == (size_t) BankDataFile::fileSize && bankA.getProgramName (0).trim() == offlineName (1505),
               "the bank data saved at close holds A:001 as written: " + bankA.getProgramName (0).quoted());

        // A bank each: the banks that the first receive kept are saved at its close and read again.
        receiveCutOffByItsOutput (978, 480, 2);
        receiveCutOffByItsOutput (1505, 739, 3);

        filesNotSaved (978, 480);
        filesNotSaved (1505, 739);

        lampFollowsTheOutput (978, 480);
        lampFollowsTheOutput (1505, 739);
        heldKeyWhileTheEditorCloses (1505, 739);
    }
}

int main (int argc, char** argv)
{
    TempHome::install();
    work = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]) : TempHome::get();
    work.createDirectory();

    {
        juce::ScopedJuceInitialiser_GUI framework;
        XSetErrorHandler (reportXError);
        run();
        spin (200);
    }

    TempHome::get().deleteRecursively();
    std::cout << (ScreenLoop::failures == 0 ? "all editor checks passed" : "editor checks failed") << std::endl;
    return ScreenLoop::failures;
}
