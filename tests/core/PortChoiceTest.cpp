// A port the musician picks from the MIDI set-up's list, which was read when the dialog opened:
// devices come and go meanwhile (unplugged, switched off), another instance saves its own choice,
// and the editor or the whole instance may close with the dialog still open.

#include <gtest/gtest.h>
#include "FileMan.h"
#include "MIDI_PORTS_Control.h"
#include "MidiCntrState.h"
#include "PortNamesFile.h"
#include "TempHome.h"
#include "TestMidiBackend.h"

namespace
{
using Choice = MidiCntrState::PortChoice;

/** The input and output name the port-name file holds. */
juce::StringArray savedPortNames()
{
    juce::StringArray names { "", "" };

    if (PortNamesFile::parse (PortNamesFile::load (FileMan::getPortsFilePath()), names) != PortNamesFile::ReadResult::read)
        return {};

    return names;
}

/** Three devices each way, in the system's order: "Port ... 1", "Stelvar ...", "Thru ...". */
struct PortChoiceTest : public ::testing::Test
{
    PortChoiceTest()
    {
        TempHome::clear();

        for (const bool isInput : { true, false })
            for (const auto* name : { "Port", "Stelvar", "Thru" })
                add (isInput, name);
    }

    static juce::String nameOf (bool isInput, const juce::String& device)
    {
        return device + (isInput ? " In" : " Out") + (device == "Port" ? " 1" : "");
    }

    static juce::String idOf (bool isInput, const juce::String& device)
    {
        return device.toLowerCase() + (isInput ? "-in" : "-out");
    }

    void add (bool isInput, const juce::String& device)
    {
        if (isInput)
            backend.addInput (nameOf (true, device), idOf (true, device));
        else
            backend.addOutput (nameOf (false, device), idOf (false, device));
    }

    void remove (bool isInput, const juce::String& device)  { backend.removeDevice (isInput, idOf (isInput, device)); }

    bool isOpen (bool isInput, const juce::String& device) const
    {
        return isInput ? backend.isInputOpen (idOf (true, device)) : backend.isOutputOpen (idOf (false, device));
    }

    /** As the set-up dialog passes a choice: its position in the list read when it opened, and the name there. */
    static Choice choose (MidiCntrState& hub, bool isInput, const juce::StringArray& shownList, int position)
    {
        const auto name = position == 0 ? juce::String ("NONE") : shownList[position - 1];
        return isInput ? hub.selectInputPort (position, name) : hub.selectOutputPort (position, name);
    }

    static juce::StringArray systemNames (MidiCntrState& hub, bool isInput)
    {
        auto& ports = hub.getPorts();
        isInput ? ports.refreshInputNames() : ports.refreshOutputNames();
        return isInput ? ports.getInputNames() : ports.getOutputNames();
    }

    TestMidiBackend backend;
    MidiDeviceBackend::ScopedOverride useTestDevices { backend };
};
} // namespace

//==============================================================================
// The dialog's list says "Port 1, Stelvar, Thru"; by the time "Stelvar" is picked the system's
// list has changed. The device picked is opened, or none, never the one now at its place.
TEST_F (PortChoiceTest, APickedPortOpensTheDeviceItNamesOrNothing)
{
    const struct Case
    {
        const char* what;
        std::function<void (PortChoiceTest&, bool isInput)> meanwhile;
        Choice result;
        const char* opened;   // the one device open afterwards, or nullptr
    } cases[] = {
        { "list unchanged",               [] (auto&, bool) {},                                         Choice::opened,  "Stelvar" },
        { "a device before it unplugged", [] (auto& t, bool in) { t.remove (in, "Port"); },            Choice::opened,  "Stelvar" },
        { "a device came before it",      [] (auto& t, bool in) { t.remove (in, "Port"); t.remove (in, "Stelvar"); t.remove (in, "Thru");
                                                                  t.add (in, "Thru"); t.add (in, "Port"); t.add (in, "Stelvar"); },
                                                                                                       Choice::opened,  "Stelvar" },
        { "it was unplugged",             [] (auto& t, bool in) { t.remove (in, "Stelvar"); },         Choice::gone,    nullptr },
        { "it and one before it gone",    [] (auto& t, bool in) { t.remove (in, "Port"); t.remove (in, "Stelvar"); },
                                                                                                       Choice::gone,    nullptr },
        { "it refuses to open (busy)",    [] (auto& t, bool in) { t.backend.setOpenFails (idOf (in, "Stelvar"), true); },
                                                                                                       Choice::refused, nullptr },
    };

    for (const bool isInput : { true, false })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (isInput ? "input, " : "output, ") + c.what);
            TempHome::clear();
            backend.setOpenFails (idOf (isInput, "Stelvar"), false);

            for (const auto* device : { "Port", "Stelvar", "Thru" })
                remove (isInput, device);
            for (const auto* device : { "Port", "Stelvar", "Thru" })
                add (isInput, device);

            MidiCntrState hub;

            // The port open before the choice: "Thru", which must be let go of whatever comes next.
            ASSERT_EQ (choose (hub, isInput, systemNames (hub, isInput), 3), Choice::opened);
            ASSERT_TRUE (isOpen (isInput, "Thru"));

            const auto shown = systemNames (hub, isInput);   // the dialog opens
            c.meanwhile (*this, isInput);

            EXPECT_EQ (choose (hub, isInput, shown, 2), c.result);

            for (const auto* device : { "Port", "Stelvar", "Thru" })
                EXPECT_EQ (isOpen (isInput, device), c.opened != nullptr && juce::String (device) == c.opened) << device;

            auto& ports = hub.getPorts();
            EXPECT_EQ (isInput ? ports.isInputOpen() : ports.isOutputOpen(), c.opened != nullptr);
            EXPECT_EQ (ports.getOpenPort (isInput).name, c.opened != nullptr ? nameOf (isInput, c.opened) : juce::String());

            // What the musician picked is what the next start looks for, opened or not.
            EXPECT_EQ (hub.getPortNames()[isInput ? 0 : 1], nameOf (isInput, "Stelvar"));
            EXPECT_EQ (savedPortNames()[isInput ? 0 : 1], nameOf (isInput, "Stelvar"));
        }
    }

    backend.setOpenFails (idOf (false, "Stelvar"), false);
}

// Of two devices of one name, the one picked is opened while the system's list is as the dialog
// read it; once it changed, the first of that name is (the name is all a choice can be found by).
TEST_F (PortChoiceTest, OfTwoDevicesOfOneNameThePickedOneWhileTheListStands)
{
    backend.addOutput ("Twin Out", "twin-a");
    backend.addOutput ("Twin Out", "twin-b");
    MidiCntrState hub;

    const auto shown = systemNames (hub, false);
    ASSERT_EQ (shown, juce::StringArray ({ "Port Out 1", "Stelvar Out", "Thru Out", "Twin Out", "Twin Out" }));

    EXPECT_EQ (choose (hub, false, shown, 5), Choice::opened);
    EXPECT_TRUE (backend.isOutputOpen ("twin-b"));
    EXPECT_FALSE (backend.isOutputOpen ("twin-a"));

    remove (false, "Port");
    EXPECT_EQ (choose (hub, false, shown, 5), Choice::opened);
    EXPECT_TRUE (backend.isOutputOpen ("twin-a")) << "the list changed: the first of that name";
    EXPECT_FALSE (backend.isOutputOpen ("twin-b"));
}

// The ports' own list is brought up to date only when a port is chosen: what they report as open
// must name the device actually open, and say when the system no longer offers it.
TEST_F (PortChoiceTest, TheOpenPortIsToldByItsNameAndWhetherItIsStillThere)
{
    MidiCntrState hub;
    ASSERT_EQ (choose (hub, false, systemNames (hub, false), 2), Choice::opened);

    auto& ports = hub.getPorts();
    remove (false, "Port");
    auto open = ports.getOpenPort (false);
    EXPECT_EQ (open.name, "Stelvar Out");
    EXPECT_TRUE (open.isOpen);
    EXPECT_TRUE (open.isOffered);

    remove (false, "Stelvar");
    open = ports.getOpenPort (false);
    EXPECT_EQ (open.name, "Stelvar Out");
    EXPECT_FALSE (open.isOffered);

    // Another device under the vanished one's name is not the one open.
    backend.addOutput ("Stelvar Out", "stelvar-out-2");
    EXPECT_FALSE (ports.getOpenPort (false).isOffered);

    EXPECT_FALSE (ports.getOpenPort (true).isOpen);
    EXPECT_TRUE (ports.getOpenPort (true).name.isEmpty());
}

//==============================================================================
// The set-up dialog is not modal: the editor, or the whole instance, may go while it is open. A
// choice made in it is the one the next start opens, whatever closed first.
TEST_F (PortChoiceTest, AChoiceIsKeptWhenTheInstanceGoesWithTheDialogOpen)
{
    {
        MidiCntrState first;
        const auto shownIn = systemNames (first, true);
        const auto shownOut = systemNames (first, false);
        choose (first, true, shownIn, 2);
        choose (first, false, shownOut, 3);
        EXPECT_EQ (savedPortNames().joinIntoString ("|"), "Stelvar In|Thru Out") << "saved when made";
        // No OK: the instance goes with the dialog open.
    }

    EXPECT_EQ (savedPortNames().joinIntoString ("|"), "Stelvar In|Thru Out");

    MidiCntrState next;
    EXPECT_EQ (next.getPorts().getOpenPort (true).name, "Stelvar In");
    EXPECT_EQ (next.getPorts().getOpenPort (false).name, "Thru Out");
}

// A choice whose save failed (the data folder could not be made then) is saved at the close.
TEST_F (PortChoiceTest, AChoiceNotSavedWhenMadeIsSavedAtTheClose)
{
    {
        MidiCntrState hub;
        const auto folder = FileMan::getDataFolder();
        ASSERT_TRUE (folder.deleteRecursively());
        ASSERT_TRUE (folder.replaceWithText ("a file where the folder should be"));

        choose (hub, false, systemNames (hub, false), 2);
        EXPECT_TRUE (savedPortNames().isEmpty());

        ASSERT_TRUE (folder.deleteFile());
    }

    EXPECT_EQ (savedPortNames()[1], "Stelvar Out");
}

// Instance B chose "Out 1", then A chose "Out 2". B choosing "Out 1" again is the latest choice,
// though B's own copy already held that name: it is written, and the next start opens it.
TEST_F (PortChoiceTest, TheLastChoiceMadeWinsEvenOfTheNameAlreadyHeld)
{
    MidiCntrState a, b;
    const auto shown = systemNames (a, false);

    choose (b, false, shown, 2);
    choose (a, false, shown, 3);
    ASSERT_EQ (savedPortNames()[1], "Thru Out");

    choose (b, false, shown, 2);
    EXPECT_EQ (savedPortNames()[1], "Stelvar Out");

    // Closing them afterwards, in either order, writes nothing over it.
    ASSERT_TRUE (a.syncPortNames (1));
    ASSERT_TRUE (b.syncPortNames (1));
    EXPECT_EQ (savedPortNames()[1], "Stelvar Out");

    // "NONE" again is a choice too, and so is one by the list's position.
    choose (a, true, systemNames (a, true), 0);
    b.selectInputPort (3);
    a.selectInputPort (0);
    EXPECT_EQ (savedPortNames()[0], "NONE");

    MidiCntrState next;
    EXPECT_EQ (next.getPorts().getOpenPort (false).name, "Stelvar Out");
    EXPECT_FALSE (next.getPorts().isInputOpen());
}
