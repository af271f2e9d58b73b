/*
 * Exercises the MIDI set-up dialog: where its box sits in the editor, which clicks open which port
 * menu, the codes it posts to its owner, and how it paints port names and lamps. A MenuStub
 * replaces the dialog's menu launcher, so every menu answers at once, inside the click, with a
 * chosen id. A ChangeRecorder reads each change message as changeCode * 1000 + changeValue. Some
 * tests drive a real MIDI_PORTS_Control over a TestMidiBackend and unplug devices. Painted results
 * are checked by comparing pixels with a reference dialog that shows only the expected name and
 * lamp.
 */
#include <gtest/gtest.h>
#include "DialogTestSupport.h"
#include "JuxLookAndFeel.h"
#include "MIDI_Setup.h"
#include "TestMidiBackend.h"

namespace
{
    /** Stands in for the pop-up menu: records what was offered and answers with a chosen id. */
    struct MenuStub
    {
        // The id handed back to the dialog's callback; 0 and ids outside the menu are treated as
        // dismissal in DismissingOrAStaleIdChangesNothing.
        int answer = 0;
        // Counts launches and is never reset here, so tests that care set it to 0 themselves.
        int shown = 0;
        juce::StringArray items;
        juce::Array<int> ids;

        // The lambda captures this, so the stub must stay alive as long as the dialog might still
        // launch a menu.
        DialogMenu::Launcher launcher()
        {
            return [this] (const juce::PopupMenu& menu, DialogMenu::Callback callback)
            {
                ++shown;
                // Cleared on each launch, so items and ids describe only the last menu shown.
                items.clear();
                ids.clear();
                // The iterator is built without its recursive flag, so only top-level items are
                // recorded.
                for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                {
                    items.add (it.getItem().text);
                    ids.add (it.getItem().itemID);
                }
                // The callback runs before the launcher returns, so the dialog has handled the
                // answer by the time the click call comes back.
                callback (answer);
            };
        }
    };

    struct SetupDialog : ::testing::Test
    {
        SetupDialog()
        {
            // The launcher has to be in place before any click, or the dialog would open a real
            // pop-up menu.
            dialog.menuLauncher = menu.launcher();
            dialog.fillPortLists ({ "Port In 1", "Stelvar In" }, { "Port Out 1", "Stelvar Out", "Thru" });
            dialog.layout (1505, 716);
        }

        MIDI_Setup dialog;
        MenuStub menu;
        // Declared after dialog because members are initialised in declaration order and the
        // lambda reads dialog; for example code 300 with value 2 is recorded as 300002.
        ChangeRecorder owner { dialog, [this] { return dialog.changeCode * 1000 + dialog.changeValue; } };
    };
}

TEST_F (SetupDialog, LaysOutTheBoxForTheEditor)
{
    // The dialog lies 23 pixels down in the editor and takes the full size passed to layout.
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 23, 1505, 716));
    // The 400-wide box is centred: (1505 - 400) / 2 = 552.5, truncated to 552.
    EXPECT_EQ (dialog.getBox(), juce::Rectangle<int> (552, 120, 400, 350));
    EXPECT_EQ (dialog.statusLabel.getBounds(), juce::Rectangle<int> (552, 130, 400, 14));
    EXPECT_EQ (dialog.statusLabel.getText(), "------");
    ASSERT_NE (dialog.clockSwitch, nullptr);
    EXPECT_EQ (dialog.clockSwitch->getBounds(), juce::Rectangle<int> (580, 345, 300, 18));
    EXPECT_EQ (dialog.clockModeField->getBounds(), juce::Rectangle<int> (702, 318, 150, 32));
    EXPECT_EQ (dialog.okButton.getBounds(), juce::Rectangle<int> (878, 440, 50, 18));
    ASSERT_NE (dialog.latencyPanel, nullptr);
    EXPECT_EQ (dialog.latencyPanel->getBounds(), juce::Rectangle<int> (552, 370, 320, 80));
    EXPECT_EQ (dialog.latencyPanel->getPanelWidth(), 320);
    // "NONE" is put in front of the device names, so list position 0 means no port and each device
    // moves up by one.
    EXPECT_EQ (dialog.inputList, juce::StringArray ("NONE", "Port In 1", "Stelvar In"));
    EXPECT_EQ (dialog.outputList[3], "Thru");
}

// A second layout (the editor resized) moves the latency panel but keeps it, edits and all.
TEST_F (SetupDialog, LatencyPanelSurvivesAnotherLayout)
{
    auto* panel = dialog.latencyPanel.get();
    // Only the first of the seven delays is checked later, to show the edit survives.
    panel->setLatency (0, 0, 0, { 5, 6, 7, 8, 9, 10, 0 });
    dialog.layout (1000, 600);
    // The same pointer shows the panel was moved, not rebuilt.
    EXPECT_EQ (dialog.latencyPanel.get(), panel);
    EXPECT_EQ (panel->getDelays()[0], 5);
    // Recentred for the narrower editor: (1000 - 400) / 2 = 300.
    EXPECT_EQ (dialog.getBox().getX(), 300);
}

TEST_F (SetupDialog, ClicksOpenTheListOfTheirZoneOnly)
{
    // Offsets are from the box's top-left; the input zone spans x 21 to 309 and y 61 to 83
    // inclusive, with the output zone around y 122 and the third zone around y 170, each with the
    // same exclusive edges.
    struct Case { int dx, dy; int code; };
    const Case cases[] = {
        { 21, 61, 300 }, { 150, 72, 300 }, { 309, 83, 300 },
        { 20, 72, 0 }, { 310, 72, 0 }, { 150, 60, 0 }, { 150, 84, 0 },   // edges open nothing
        { 150, 122, 302 }, { 150, 110, 0 }, { 150, 134, 0 },
        { 150, 170, 301 }, { 150, 160, 0 }, { 150, 184, 0 },
        { 150, 95, 0 }, { 150, 250, 0 }, { -100, 72, 0 },
    };

    const auto box = dialog.getBox();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dx) + "," + juce::String (c.dy));
        // The zone lookup is checked directly, then a real click must open exactly one menu inside
        // a zone and none outside.
        EXPECT_EQ (dialog.portZoneAt ({ box.getX() + c.dx, box.getY() + c.dy }), c.code);

        menu.shown = 0;
        MouseDriver (dialog).click (box.getX() + c.dx, box.getY() + c.dy);
        EXPECT_EQ (menu.shown, c.code != 0 ? 1 : 0);
    }
}

// With two inputs the menu lists "NONE" and both names as ids 1 to 3; the second name posts 300 with 2.
TEST_F (SetupDialog, ChoosingAPortPostsItsPosition)
{
    const auto box = dialog.getBox();
    // Id 3 is the third item, "Stelvar In", at list position 2, so the dialog posts 300 with 2.
    menu.answer = 3;
    MouseDriver (dialog).click (box.getX() + 100, box.getY() + 72);
    EXPECT_EQ (menu.items, juce::StringArray ("NONE", "Port In 1", "Stelvar In"));
    EXPECT_EQ (menu.ids, juce::Array<int> (1, 2, 3));
    EXPECT_EQ (dialog.inputChoice, 2);
    EXPECT_EQ (owner.deliver(), std::vector<int> { 300002 });

    // The output menu has four items, "NONE" plus three devices; id 4 is "Thru" at position 3,
    // posting 302003.
    menu.answer = 4;
    MouseDriver (dialog).click (box.getX() + 100, box.getY() + 122);
    EXPECT_EQ (menu.items.size(), 4);
    EXPECT_EQ (dialog.outputChoice, 3);
    EXPECT_EQ (owner.deliver(), std::vector<int> { 302003 });

    // Id 1 is position 0, which closes the output and posts 302 with 0.
    menu.answer = 1;   // "NONE" closes the port
    MouseDriver (dialog).click (box.getX() + 100, box.getY() + 122);
    EXPECT_EQ (dialog.outputChoice, 0);
    EXPECT_EQ (owner.deliver(), std::vector<int> { 302000 });

    // The third zone offers the input list and keeps its own choice.
    menu.answer = 2;
    // Id 2 is "Port In 1", position 1 of the input list; only thirdChoice takes it, and the input
    // zone's choice stays 2.
    MouseDriver (dialog).click (box.getX() + 100, box.getY() + 170);
    EXPECT_EQ (menu.items[2], "Stelvar In");
    EXPECT_EQ (dialog.thirdChoice, 1);
    EXPECT_EQ (dialog.inputChoice, 2);
    EXPECT_EQ (owner.deliver(), std::vector<int> { 301001 });
}

TEST_F (SetupDialog, DismissingOrAStaleIdChangesNothing)
{
    // Preset to a non-zero choice so that an unchanged value is distinguishable from a reset to
    // "NONE".
    dialog.inputChoice = 1;
    const auto box = dialog.getBox();

    // Covers a dismissed menu (0), an id past the three items (4) and a negative id.
    for (const int answer : { 0, 4, -1 })
    {
        menu.answer = answer;
        MouseDriver (dialog).click (box.getX() + 100, box.getY() + 72);
        // The menu really was shown, so an unchanged choice comes from handling the answer, not
        // from no launch.
        EXPECT_EQ (menu.shown > 0, true);
        EXPECT_EQ (dialog.inputChoice, 1);
        EXPECT_TRUE (owner.deliver().empty());
    }
}

TEST (SetupDialogNoPorts, NoDeviceNoMenu)
{
    MIDI_Setup dialog;
    MenuStub menu;
    dialog.menuLauncher = menu.launcher();
    dialog.fillPortLists ({}, {});
    dialog.layout (1505, 716);

    // With no devices at all, the menus hold not even "NONE" and showPortMenu launches nothing.
    for (const int code : { 300, 301, 302 })
    {
        EXPECT_EQ (dialog.buildPortMenu (code).getNumItems(), 0);
        dialog.showPortMenu (code);
    }
    EXPECT_EQ (menu.shown, 0);
}

TEST_F (SetupDialog, ClockSwitchAndOkPostTheirCodes)
{
    // Each click toggles the switch: first 206 with 1, then 206 with 0.
    MouseDriver clock (*dialog.clockSwitch);
    clock.click (5, 5);
    EXPECT_EQ (owner.deliver(), std::vector<int> { 206001 });
    clock.click (5, 5);
    EXPECT_EQ (owner.deliver(), std::vector<int> { 206000 });

    // The OK button posts code 203; its value is not checked.
    DialogTest::clickButton (dialog.okButton);
    EXPECT_EQ (owner.deliver().size(), 1u);
    EXPECT_EQ (dialog.changeCode, 203);

    // The clock-mode field asks for nothing.
    dialog.clockModeField->sendChangeMessage();
    EXPECT_TRUE (owner.deliver().empty());
}

// A menu answer that arrives after the dialog was deleted (the editor closed) does nothing.
TEST (SetupDialogLifetime, LateMenuAnswerAfterDeletion)
{
    DialogMenu::Callback pending;
    auto dialog = std::make_unique<MIDI_Setup>();
    // The callback is kept instead of called, as if the menu were still open when the editor
    // closes.
    dialog->menuLauncher = [&pending] (const juce::PopupMenu&, DialogMenu::Callback cb) { pending = std::move (cb); };
    dialog->fillPortLists ({ "A", "B" }, { "C" });
    dialog->layout (1505, 716);
    dialog->showPortMenu (300);
    ASSERT_TRUE (pending != nullptr);

    // The dialog goes before its menu answers; calling the kept callback and pumping messages must
    // not reach the deleted dialog.
    dialog.reset();
    pending (2);
    WidgetHarness::pumpMessages();
}

TEST (SetupDialogControl, HasNoClockOrLatency)
{
    // The control variant builds no clock switch, no clock-mode field and no latency panel.
    MIDI_Setup dialog (KorbixVariant::control);
    MenuStub menu;
    dialog.menuLauncher = menu.launcher();
    dialog.fillPortLists ({ "In" }, { "Out" });
    dialog.layout (1505, 716);

    EXPECT_EQ (dialog.clockSwitch, nullptr);
    EXPECT_EQ (dialog.clockModeField, nullptr);
    EXPECT_EQ (dialog.latencyPanel, nullptr);
    // Without those rows the box is 80 pixels shorter than the main variant's 350, and the OK
    // button is 80 pixels higher.
    EXPECT_EQ (dialog.getBox(), juce::Rectangle<int> (552, 120, 400, 270));
    EXPECT_EQ (dialog.statusLabel.getBounds(), juce::Rectangle<int> (552, 130, 400, 14));
    EXPECT_EQ (dialog.okButton.getBounds(), juce::Rectangle<int> (878, 360, 50, 18));
    EXPECT_EQ (dialog.getNumChildComponents(), 2);

    ChangeRecorder owner (dialog, [&dialog] { return dialog.changeCode * 1000 + dialog.changeValue; });
    menu.answer = 2;
    // Id 2 picks "Out" at output position 1, so 302001 is posted without any click.
    dialog.showPortMenu (302);
    EXPECT_EQ (owner.deliver(), std::vector<int> { 302001 });
    DialogTest::clickButton (dialog.okButton);
    EXPECT_EQ (dialog.changeCode, 203);

    JuxLookAndFeel::SharedDefault look;
    const auto image = DialogTest::paintOverBackdrop (dialog, "midi_setup_control");
    EXPECT_TRUE (DialogTest::hasDrawing (image, { 572, 180, 290, 24 }));
}

TEST_F (SetupDialog, PaintsPortsAndLamps)
{
    JuxLookAndFeel::SharedDefault look;
    // Choices and lamps are set directly so that only painting is tested; the lamp pixel lies 295
    // pixels into each port row.
    dialog.inputChoice = 2;
    dialog.outputChoice = 2;
    dialog.inputLamp = true;
    dialog.outputLamp = false;
    dialog.latencyPanel->setLatency (0, 0, 1, { 0, 25, 0, 0, 0, 0, 0 });
    const auto image = DialogTest::paintOverBackdrop (dialog, "midi_setup");

    const auto box = dialog.getBox();
    const auto inputLamp = image.getPixelAt (box.getX() + 295, box.getY() + 72);
    const auto outputLamp = image.getPixelAt (box.getX() + 295, box.getY() + 122);
    EXPECT_EQ (inputLamp.getARGB(), 0xffff0000u);
    EXPECT_EQ (outputLamp.getARGB(), 0xff432d24u);
    EXPECT_TRUE (DialogTest::hasDrawing (image, { box.getX() + 24, box.getY() + 62, 200, 20 }));   // the port name
    EXPECT_TRUE (DialogTest::hasDrawing (image, { box.getX() + 20, box.getY() + 40, 120, 18 }));   // "MIDI In Port"
    // The clock caption sits on the switch's row, at y 345 in the dialog.
    EXPECT_TRUE (DialogTest::hasDrawing (image, { box.getX() + 58, 345, 120, 18 }));               // the clock caption
}

// In the lowest default editor the box moves up as a whole, so that it and its OK button stay
// on screen (the dialog lies 23 pixels down in the editor); a taller editor keeps it at 120.
TEST_F (SetupDialog, InALowEditorTheBoxStaysOnScreen)
{
    // Box y is min(120, height - 23 - box height): the main box (350) in a 480 editor gives 480 -
    // 23 - 350 = 107, while 554 gives 181, so it stays at 120; the control box (270) stays at 120
    // for every height here.
    for (const auto variant : { KorbixVariant::main, KorbixVariant::control })
        for (const auto height : { 480, 554, 739 })
        {
            SCOPED_TRACE (juce::String (height) + (variant == KorbixVariant::main ? " main" : " control"));
            MIDI_Setup setup (variant);
            setup.layout (978, height);
            const auto box = setup.getBox();
            // Adding 23 converts the box's bottom from dialog coordinates into the editor's.
            EXPECT_LE (box.getBottom() + 23, height);
            EXPECT_EQ (box.getY(), juce::jmin (120, height - 23 - box.getHeight()));
            EXPECT_TRUE (box.contains (setup.okButton.getBounds()));
            if (setup.clockSwitch != nullptr)
                EXPECT_TRUE (box.contains (setup.clockSwitch->getBounds()));
            if (setup.latencyPanel != nullptr)
                EXPECT_TRUE (box.contains (setup.latencyPanel->getBounds()));
        }
}

namespace
{
    /** The pixels of a port box (input 300 or output 302) as painted. */
    juce::Image paintedPortBox (MIDI_Setup& dialog, int code)
    {
        // The whole dialog is painted, then the 290 by 24 strip of one port row is cut out: 60
        // below the box's top for input, 110 for output.
        const auto image = DialogTest::paintOverBackdrop (dialog, "midi_setup_ports");
        const auto box = dialog.getBox();
        return image.getClippedImage ({ box.getX() + 20, box.getY() + (code == MIDI_Setup::inputCode ? 60 : 110), 290, 24 });
    }

    /** The box as a dialog paints it whose list holds only that name, chosen, with that lamp. */
    juce::Image portBoxShowing (int code, const juce::String& name, bool lamp)
    {
        // "NONE" comes first in each list, so choice 1 selects the single name.
        MIDI_Setup reference;
        reference.fillPortLists ({ name }, { name });
        reference.layout (1505, 716);
        (code == MIDI_Setup::inputCode ? reference.inputChoice : reference.outputChoice) = 1;
        (code == MIDI_Setup::inputCode ? reference.inputLamp : reference.outputLamp) = lamp;
        return paintedPortBox (reference, code);
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        // Images of different sizes never match; otherwise every pixel must be equal.
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }
}

// The ports' own list is brought up to date only when a port is chosen. The dialog shows the
// device actually open, by its name, lit while the system offers it and unlit once it has gone;
// a closed direction shows the name chosen last, unlit.
TEST (SetupDialogPorts, ShowsTheOpenPortByNameAndAVanishedOneUnlit)
{
    JuxLookAndFeel::SharedDefault look;
    TestMidiBackend backend;
    // For the scope of the override, the port code sees only the test backend's devices.
    MidiDeviceBackend::ScopedOverride useTestDevices { backend };
    backend.addOutput ("Port Out 1", "port-out");
    backend.addOutput ("Stelvar Out", "stelvar-out");
    backend.addOutput ("Thru Out", "thru-out");
    backend.addInput ("Stelvar In", "stelvar-in");

    MIDI_PORTS_Control ports (backend);
    ports.updateDeviceList (false);
    // The false direction is output here, as the assertion on "stelvar-out" confirms; index 1 is
    // "Stelvar Out".
    ports.openDevice (false, 1, nullptr);
    ASSERT_TRUE (backend.isOutputOpen ("stelvar-out"));

    // Remembered names for input, output and the third zone; "Gone In" is no device of the
    // backend, so the input must fall back to it.
    const juce::StringArray remembered { "Gone In", "Stelvar Out", "NONE" };

    const struct Case
    {
        const char* what;
        std::function<void()> meanwhile;
        bool outputLit;
    } cases[] = {
        { "as opened",                        [] {},                                                    true },
        { "a device before it unplugged",     [&] { backend.removeDevice (false, "port-out"); },       true },
        { "the open device itself unplugged", [&] { backend.removeDevice (false, "stelvar-out"); },    false },
    };

    // The changes add up: the third case starts with "port-out" already removed by the second.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.meanwhile();

        MIDI_Setup dialog;
        dialog.layout (1505, 716);
        // A fresh dialog each time, so the lamp reflects the backend's state when showPorts is
        // called.
        dialog.showPorts (ports, remembered);

        EXPECT_EQ (dialog.getShownName (MIDI_Setup::outputCode), "Stelvar Out");
        EXPECT_EQ (dialog.outputLamp, c.outputLit);
        // Only while the device is offered is it found in the dialog's list at the chosen
        // position.
        if (c.outputLit)
            EXPECT_EQ (dialog.outputList[dialog.outputChoice], "Stelvar Out");

        // The input was never opened, so the dialog shows the remembered name, unlit.
        EXPECT_EQ (dialog.getShownName (MIDI_Setup::inputCode), "Gone In");
        EXPECT_FALSE (dialog.inputLamp);

        // What is painted: that name, with that lamp.
        EXPECT_TRUE (samePixels (paintedPortBox (dialog, MIDI_Setup::outputCode),
                                 portBoxShowing (MIDI_Setup::outputCode, "Stelvar Out", c.outputLit)));
        EXPECT_TRUE (samePixels (paintedPortBox (dialog, MIDI_Setup::inputCode),
                                 portBoxShowing (MIDI_Setup::inputCode, "Gone In", false)));
    }

    // "NONE" remembered for a closed direction shows the list's "NONE".
    MIDI_Setup dialog;
    // "NONE" remembered for input maps to the list's own "NONE" at position 0.
    dialog.showPorts (ports, { "NONE", "NONE", "NONE" });
    EXPECT_EQ (dialog.inputChoice, 0);
}

// While the dialog is open, a device is unplugged and plugged in again: its lamp goes dark and
// lights again on its own, as the ports see the device go and come back, for either direction.
TEST (SetupDialogPorts, TheLampsFollowTheDevicesWhileTheDialogIsOpen)
{
    JuxLookAndFeel::SharedDefault look;
    TestMidiBackend backend;
    MidiDeviceBackend::ScopedOverride useTestDevices { backend };
    backend.addOutput ("Stelvar Out", "stelvar-out");
    backend.addInput ("Stelvar In", "stelvar-in");

    // Discards every message; it exists only because opening an input takes a callback.
    struct NoInput final : juce::MidiInputCallback
    {
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override {}
    } callback;

    MIDI_PORTS_Control ports (backend);
    ports.updateDeviceList (false);
    ports.openDevice (false, 0, nullptr);
    ports.updateDeviceList (true);
    ports.openDevice (true, 0, &callback);

    MIDI_Setup dialog;
    dialog.layout (1505, 716);
    dialog.showPorts (ports, { "Stelvar In", "Stelvar Out", "NONE" });
    // From here the dialog's own timer polls the ports and updates the lamps on the message loop.
    dialog.followPorts (ports);

    // The dialog's own timer, on the message loop, as in the editor.
    const auto lampsAfterAWhile = [&dialog]
    {
        // Runs the message loop for three lamp intervals of real time, sleeping 5 ms between
        // pumps, so the lamp timer has fired before the lamps are read.
        for (auto until = juce::Time::getMillisecondCounter() + 3 * MIDI_Setup::lampIntervalMs;
             juce::Time::getMillisecondCounter() < until;)
        {
            WidgetHarness::pumpMessages();
            juce::Thread::sleep (5);
        }

        return std::pair<bool, bool> { dialog.inputLamp, dialog.outputLamp };
    };

    // The steps are cumulative: each unplugging is undone by the next step before the other
    // direction is tried.
    const struct Step
    {
        const char* what;
        std::function<void()> change;
        bool inputLit, outputLit;
    } steps[] = {
        { "as opened",                 [] {},                                                   true,  true },
        { "the output unplugged",      [&] { backend.removeDevice (false, "stelvar-out"); },    true,  false },
        { "the output back",           [&] { backend.addOutput ("Stelvar Out", "stelvar-out"); }, true, true },
        { "the input unplugged",       [&] { backend.removeDevice (true, "stelvar-in"); },      false, true },
        { "the input back",            [&] { backend.addInput ("Stelvar In", "stelvar-in"); },  true,  true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();
        EXPECT_EQ (lampsAfterAWhile(), std::make_pair (step.inputLit, step.outputLit));
        EXPECT_TRUE (samePixels (paintedPortBox (dialog, MIDI_Setup::outputCode),
                                 portBoxShowing (MIDI_Setup::outputCode, "Stelvar Out", step.outputLit)));
        EXPECT_TRUE (samePixels (paintedPortBox (dialog, MIDI_Setup::inputCode),
                                 portBoxShowing (MIDI_Setup::inputCode, "Stelvar In", step.inputLit)));
    }

    ports.closeDevice (true, ports.getInputIndex());
}

// A port's name can be longer than its box (a device's own name, or one gone since): it stops
// before the lamp, and nothing of it is drawn over the lamp or beyond the box.
TEST (SetupDialogPorts, ALongNameEndsBeforeTheLamp)
{
    JuxLookAndFeel::SharedDefault look;
    const juce::String longName ("Stelvar Korbix Synthesizer USB MIDI Port 2 (Out) [hw:3,0,1] and more");

    // Run with the lamp lit and unlit, since the lamp is the part the name must not cover.
    for (const bool lamp : { false, true })
    {
        SCOPED_TRACE (lamp ? "lit" : "unlit");
        MIDI_Setup shortOne, longOne;
        for (auto* dialog : { &shortOne, &longOne })
            dialog->layout (1505, 716);
        shortOne.showPort (MIDI_Setup::outputCode, "Out", lamp);
        longOne.showPort (MIDI_Setup::outputCode, longName, lamp);

        const auto box = longOne.getBox();
        // The area from 6 pixels past the name's width over the output row, lamp included, must
        // paint the same for the short and the long name.
        const juce::Rectangle<int> beyondTheName (box.getX() + 20 + MIDI_Setup::nameWidth + 6, box.getY() + 105, 150, 34);
        const auto withShort = DialogTest::paintOverBackdrop (shortOne, "midi_setup_short_name");
        const auto withLong = DialogTest::paintOverBackdrop (longOne, "midi_setup_long_name");

        EXPECT_TRUE (samePixels (withShort.getClippedImage (beyondTheName), withLong.getClippedImage (beyondTheName)));
        // Within 80 pixels ending 280 from the box's left edge, the long name must change more
        // than 50 pixels, so it is not cut off well before the lamp.
        const juce::Rectangle<int> nameEnd (box.getX() + 200, box.getY() + 112, 80, 20);
        EXPECT_GT (WidgetHarness::countDifferences (withShort.getClippedImage (nameEnd), withLong.getClippedImage (nameEnd)), 50)
            << "the name runs on up to the lamp";
    }
}
