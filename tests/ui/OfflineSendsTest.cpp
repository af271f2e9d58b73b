// The editor with no synthesizer output: every action that exists to talk to the synthesizer
// says so when nothing went out, while writing and pasting keep their part in the plug-in as
// with an output; RECV tells when the synthesizer does not answer.

#include "ScriptedEditorFixture.h"
#include "MIDI_scan.h"

using EditorTest::ScriptedEditorFixture;

namespace
{
    // The tool bar's buttons and commands a musician reaches.
    constexpr int writeTool = 969, editTool = 73, sendTool = 701, receiveTool = 71,
                  sendEditCommand = 70, pasteCommand = 72;

class OfflineSendsTest : public ScriptedEditorFixture
{
protected:
    /** Chooses, in the open menu, the item whose text starts with path[0]; further entries
        go down into its submenu. */
    void chooseItem (std::vector<juce::String> path)
    {
        auto lines = openMenu();
        for (size_t depth = 0; depth < path.size(); ++depth)
        {
            auto found = std::find_if (lines.begin(), lines.end(),
                                       [&] (auto& line) { return line.text.startsWith (path[depth]); });
            ASSERT_NE (found, lines.end()) << "no item " << path[depth];

            if (depth + 1 == path.size())
                return choose (found->id);

            const auto sub = found->subItems;
            lines = sub;
        }
    }

    void press (int toolId)
    {
        main().handleToolButton (toolId);
        WidgetHarness::pumpMessages();
    }

    /** WRITE, the program named into a slot of the write dialog, then its OK. */
    void writeWithOk (int bank, int program, int category, const juce::String& name)
    {
        press (writeTool);
        auto* dialog = main().getWriteDialog();
        ASSERT_NE (dialog, nullptr);
        dialog->getProgramDisplay().setProgram (bank, program, category, name, "x");
        main().changeListenerCallback (&dialog->getOkButton());
        WidgetHarness::pumpMessages();
    }

    std::vector<juce::MemoryBlock> allBanks()
    {
        std::vector<juce::MemoryBlock> banks;
        for (int i = 0; i < MidiCntrState::numBanks; ++i)
            banks.push_back (hub().getBank (i)->getBankData());
        return banks;
    }

    /** Every bank as before but one slot. */
    void expectBanksAsBeforeBut (const std::vector<juce::MemoryBlock>& before, int bank, int program)
    {
        for (int i = 0; i < MidiCntrState::numBanks; ++i)
        {
            if (i != bank)
            {
                EXPECT_EQ (hub().getBank (i)->getBankData(), before[(size_t) i]) << "bank " << i;
                continue;
            }

            AutoBank old (i);
            old.setBankData (before[(size_t) i]);
            for (int p = 0; p < AutoBank::numPrograms; ++p)
                if (p != program)
                    EXPECT_EQ (hub().getBank (i)->getProgramValues (p), old.getProgramValues (p)) << i << ":" << p;
        }
    }

    /** The synthesizer's panel dump of a program, as it sends it. */
    static juce::MemoryBlock panelDumpOf (const SimulatedSynth::Packed& packed)
    {
        juce::MemoryBlock dump (SimulatedSynth::panelDumpSize, true);
        auto* d = static_cast<juce::uint8*> (dump.getData());
        d[0] = 0xf0; d[1] = 0x04; d[2] = 0x01; d[3] = 0x00; d[4] = 0x02;
        std::copy (packed.begin(), packed.end(), d + 5);
        d[SimulatedSynth::panelDumpSize - 1] = 0xf7;
        return dump;
    }

    /** The edit program is the synthesizer's program. */
    bool editHolds (const SimulatedSynth::Packed& packed)
    {
        const auto dump = panelDumpOf (packed);
        AutoBank expected (0);
        expected.initBank();
        expected.loadEditFromDump (AutoBank::ByteArray (static_cast<const juce::uint8*> (dump.getData()), (int) dump.getSize()));
        return hub().getHostBank().getEditValues() == expected.getEditValues();
    }

    /** Delivers the watch's timer, as the framework would, once the clock has moved on. */
    void lookForAnswerAt (double time)
    {
        backend.advanceTo (time);
        backend.waitForInputs();
        WidgetHarness::pumpMessages();
        WidgetHarness::fireTimer (main().getReplyWatch());
        WidgetHarness::pumpMessages();
    }
};
} // namespace

// Each action with no output open: its own part is done in the plug-in, the message box says
// what was kept and that nothing went out, and nothing reaches the synthesizer. Bulk transfers
// and the automation send, which have no part of their own, are refused. Both ways of having no
// output: "NONE" chosen, and a chosen output whose port is closed.
TEST_F (OfflineSendsTest, EveryActionForTheSynthesizerSaysWhenNothingWentOut)
{
    auto& clipboard = const_cast<ProgramClipboard&> (main().getClipboard());
    clipboard.copy (hub().getBank (6)->getProgramValues (3));
    const auto pasted = clipboard.getValues();

    auto& hostBank = hub().getHostBank();
    hub().hostProgramNumber = 4;
    hostBank.setProgramName (4, "Host Four");
    main().showPanel (MainComp::bankManagerPanel, true, 0);

    using Banks = std::vector<juce::MemoryBlock>;
    struct Row
    {
        const char* what;
        const char* title;
        juce::StringArray says;
        std::function<void()> act;
        std::function<void (const Banks&, const AutoBank::ValueArray& edit)> kept;
        juce::StringArray never {};
    };

    // A bank that the bank-data file keeps says nothing of the plug-in closing; bank H, refilled
    // from the factory bank at every start, says the program goes with it.
    const juce::StringArray untilClose { "until the plug-in closes", "not saved" };

    const auto nothingChanged = [this] (const Banks& banks, const AutoBank::ValueArray& edit)
    {
        EXPECT_EQ (allBanks(), banks);
        EXPECT_EQ (hub().getHostBank().getEditValues(), edit);
    };

    const auto nothingRuns = [this, nothingChanged] (const Banks& banks, const AutoBank::ValueArray& edit)
    {
        nothingChanged (banks, edit);
        EXPECT_EQ (main().getProgressBox(), nullptr);
        EXPECT_FALSE (main().getToolBar().isTimerRunning());
        EXPECT_FALSE (hub().transferRunning.load());
        EXPECT_FALSE (hub().bankReceiveActive.load());
    };

    const auto editIsPasted = [this, pasted] (const Banks& banks, const AutoBank::ValueArray&)
    {
        EXPECT_EQ (allBanks(), banks);
        EXPECT_EQ (hub().getHostBank().getEditValues(), pasted);
        EXPECT_EQ (main().getFrontPanel().programDisplay.getFullName(), hub().getHostBank().getEditName());
    };

    const Row rows[] = {
        { "WRITE, then OK", "NOT SENT!", { "D:006", "plug-in's banks", "no MIDI output" },
          [this] { writeWithOk (3, 5, 7, "Kept Offline"); },
          [this] (const Banks& banks, const AutoBank::ValueArray&)
          {
              EXPECT_EQ (main().getWriteDialog(), nullptr);
              EXPECT_TRUE (hub().getBank (3)->getProgramName (5).startsWith ("Kept Offline"));
              EXPECT_EQ (hub().getBank (3)->getProgramCategory (5), 7);
              EXPECT_EQ (hub().getBank (3)->getProgramValues (5), hub().getHostBank().getEditValues());
              EXPECT_TRUE (hub().getHostBank().getEditName().startsWith ("Kept Offline"));
              EXPECT_EQ (hub().getHostBank().getEditCategory(), 7);
              expectBanksAsBeforeBut (banks, 3, 5);
          }, untilClose },

        { "WRITE into bank H, then OK", "NOT SENT!",
          { "Stored in H:006 of the plug-in's banks only until the plug-in closes", "bank H is not saved",
            "no MIDI output" },
          [this] { writeWithOk (7, 5, 7, "Gone At Close"); },
          [this] (const Banks& banks, const AutoBank::ValueArray&)
          {
              EXPECT_EQ (main().getWriteDialog(), nullptr);
              EXPECT_TRUE (hub().getBank (7)->getProgramName (5).startsWith ("Gone At Close"));
              EXPECT_EQ (hub().getBank (7)->getProgramValues (5), hub().getHostBank().getEditValues());
              expectBanksAsBeforeBut (banks, 7, 5);
          } },

        { "slot menu: Paste", "NOT SENT!", { "C:004", "plug-in's banks", "no MIDI output" },
          [this] { main().showSlotMenu (2, 3); chooseItem ({ "Paste" }); },
          [this, pasted] (const Banks& banks, const AutoBank::ValueArray& edit)
          {
              EXPECT_EQ (hub().getBank (2)->getProgramValues (3), pasted);
              EXPECT_EQ (main().getBankManager().getGrid().getBank (2)->getProgramValues (3), pasted);
              EXPECT_EQ (hub().getHostBank().getEditValues(), edit);
              expectBanksAsBeforeBut (banks, 2, 3);
          }, untilClose },

        { "slot menu: Paste into bank H", "NOT SENT!",
          { "Pasted into H:128 of the plug-in's banks only until the plug-in closes", "no MIDI output" },
          [this] { main().showSlotMenu (7, 127); chooseItem ({ "Paste" }); },
          [this, pasted] (const Banks& banks, const AutoBank::ValueArray&)
          {
              EXPECT_EQ (hub().getBank (7)->getProgramValues (127), pasted);
              expectBanksAsBeforeBut (banks, 7, 127);
          } },

        { "EDIT menu: Paste", "NOT SENT!", { "edit program", "no MIDI output" },
          [this] { press (editTool); chooseItem ({ "Paste" }); }, editIsPasted },

        { "paste command", "NOT SENT!", { "edit program", "no MIDI output" },
          [this] { press (pasteCommand); }, editIsPasted },

        { "SEND menu: Current Preset", "NOT SENT!", { "edit program", "no MIDI output" },
          [this] { press (sendTool); chooseItem ({ "Current Preset" }); }, nothingChanged },

        { "send-edit command", "NOT SENT!", { "edit program", "no MIDI output" },
          [this] { press (sendEditCommand); }, nothingChanged },

        { "SEND menu: FX Bank Preset", "NOT SENT!", { "Host Four", "edit program", "no MIDI output" },
          [this] { press (sendTool); chooseItem ({ "FX Bank Preset" }); },
          [this] (const Banks& banks, const AutoBank::ValueArray&)
          {
              EXPECT_EQ (allBanks(), banks);
              EXPECT_EQ (hub().getHostBank().getEditValues(), hub().getHostBank().getProgramValues (4));
          } },

        { "RECV", "NOT SENT!", { "not asked", "no MIDI output" },
          [this] { press (receiveTool); },
          [this, nothingChanged] (const Banks& banks, const AutoBank::ValueArray& edit)
          {
              nothingChanged (banks, edit);
              EXPECT_FALSE (main().getReplyWatch().isWaiting());
          } },

        { "bank MIDI menu: Transmit Program Bank C", "NO MIDI OUTPUT!", { "Transmitting a bank" },
          [this] { main().showTransferMenu(); chooseItem ({ "Transmit Program Bank", "Bank C" }); }, nothingRuns },

        { "bank MIDI menu: Transmit All Banks", "NO MIDI OUTPUT!", { "Transmitting a bank" },
          [this] { main().showTransferMenu(); chooseItem ({ "Transmit All Banks" }); }, nothingRuns },

        { "bank MIDI menu: Receive Program Bank C", "NO MIDI OUTPUT!", { "Receiving a bank" },
          [this] { main().showTransferMenu(); chooseItem ({ "Receive Program Bank", "Bank C" }); }, nothingRuns },

        { "SEND menu: Send Automation parameters", "NO MIDI OUTPUT!", { "automation send" },
          [this] { press (sendTool); chooseItem ({ "Send Automation" }); },
          [this, nothingRuns] (const Banks& banks, const AutoBank::ValueArray& edit)
          {
              nothingRuns (banks, edit);
              EXPECT_TRUE (host.values.empty());
          } },
    };

    struct NoOutput { const char* what; std::function<void()> make; };
    const NoOutput ways[] = {
        { "NONE chosen",         [this] { hub().selectOutputPort (0); } },
        { "chosen port closed",  [this] { hub().getPorts().closeDevice (false, hub().getPorts().getOutputIndex()); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        selectSynthPorts (hub());
        received();
        way.make();
        ASSERT_FALSE (hub().getPorts().isOutputOpen());
        received();   // the releases a let-go output gets last

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.what);

            // A known edit program that differs from the clipboard's.
            hub().getHostBank().setEditValues (hub().getBank (0)->getProgramValues (9));
            main().refreshAll();
            const auto banks = allBanks();
            const auto edit = hub().getHostBank().getEditValues();
            host.values.clear();

            row.act();
            WidgetHarness::pumpMessages();

            auto* box = main().getMessageBox();
            ASSERT_NE (box, nullptr);
            EXPECT_EQ (box->getTitle(), row.title);
            for (auto& words : row.says)
                EXPECT_TRUE (box->getText().contains (words)) << words << " not in: " << box->getText();
            for (auto& words : row.never)
                EXPECT_FALSE (box->getText().contains (words)) << words << " in: " << box->getText();
            EditorTest::expectWholeTextShown (*box);

            row.kept (banks, edit);
            EXPECT_TRUE (received (1500).empty());
            EXPECT_TRUE (synth.getReceived().empty());

            main().changeListenerCallback (&box->getOkButton());
            WidgetHarness::pumpMessages();
            EXPECT_EQ (main().getMessageBox(), nullptr);
        }
    }
}

// With an output open the same actions say nothing: the message belongs to the missing output.
TEST_F (OfflineSendsTest, WithAnOutputTheActionsSendAndSayNothing)
{
    auto& clipboard = const_cast<ProgramClipboard&> (main().getClipboard());
    clipboard.copy (hub().getBank (6)->getProgramValues (3));
    main().showPanel (MainComp::bankManagerPanel, true, 0);

    const std::pair<const char*, std::function<void()>> actions[] = {
        { "write",        [this] { main().writeProgram ("Sent Sound", 2, 1, 1); } },
        { "slot paste",   [this] { main().showSlotMenu (2, 3); chooseItem ({ "Paste" }); } },
        { "edit paste",   [this] { press (pasteCommand); } },
        { "send edit",    [this] { press (sendEditCommand); } },
        { "host program", [this] { press (sendTool); chooseItem ({ "FX Bank Preset" }); } },
        { "RECV",         [this] { press (receiveTool); } },
    };

    for (const auto& [what, act] : actions)
    {
        SCOPED_TRACE (what);
        act();
        EXPECT_FALSE (received().empty());
        EXPECT_EQ (main().getMessageBox(), nullptr);
    }
}

// RECV whose request is never answered: after a second on the ports' clock, not before, the
// message box says so, names what to check and links to the help page. An answer that comes
// later still loads the edit program.
TEST_F (OfflineSendsTest, RecvWithoutAnAnswerTellsAfterASecondAndTakesALateAnswer)
{
    synth.fillWithTestPatterns();
    synth.injectFault (SimulatedSynth::Fault::dropReply);
    const auto editBefore = hub().getHostBank().getEditValues();

    const auto statusBefore = main().getToolBar().getStatusText();
    const auto askedAt = backend.getMillisecondCounter();
    press (receiveTool);
    ASSERT_TRUE (main().getReplyWatch().isWaiting());

    // RECV asks for the edit program; it is not the connection check, so the status line stays.
    WidgetHarness::pumpMessages();
    EXPECT_EQ (main().getToolBar().getStatusText(), statusBefore);

    lookForAnswerAt (askedAt + 999.0);
    EXPECT_EQ (synth.getNumPanelRequests(), 1);
    EXPECT_EQ (main().getMessageBox(), nullptr);
    EXPECT_TRUE (main().getReplyWatch().isWaiting());

    lookForAnswerAt (askedAt + 1000.0);
    auto* box = main().getMessageBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getTitle(), "NO ANSWER!");
    for (auto words : { "MIDI ports", "cable", "SysEx" })
        EXPECT_TRUE (box->getText().contains (words)) << words << " not in: " << box->getText();
    EXPECT_FALSE (main().getReplyWatch().isWaiting());
    EXPECT_EQ (hub().getHostBank().getEditValues(), editBefore);
    PanelTest::saveSnapshot (WidgetHarness::paint (*editor), "editor-no-answer");

    // Its link opens the help page through the replaceable opener, as the scan's notice does.
    std::vector<juce::URL> opened;
    const juce::ScopedValueSetter<std::function<void (const juce::URL&)>> capture (MIDI_scan::openLink,
                                                                                   [&opened] (const juce::URL& u) { opened.push_back (u); });
    ASSERT_TRUE (box->getLinkButton().isVisible());
    box->getLinkButton().triggerClick();
    WidgetHarness::pumpMessages();
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0].getLocalFile(), MIDI_scan::findHelpPage());

    // The synthesizer answers after all: its edit program is taken, the message stays told once.
    const auto pattern = synth.getEditBuffer();
    const auto dump = panelDumpOf (pattern);
    synth.sendRaw (juce::MidiMessage (dump.getData(), (int) dump.getSize()));
    settle (100);

    EXPECT_TRUE (editHolds (pattern));
    EXPECT_EQ (main().getMessageBox(), box);
}

// An answer within the second ends the wait without a word, also when the timer looks later.
TEST_F (OfflineSendsTest, RecvAnsweredInTimeSaysNothing)
{
    synth.fillWithTestPatterns();
    const auto askedAt = backend.getMillisecondCounter();
    press (receiveTool);
    settle();

    lookForAnswerAt (askedAt + 5000.0);
    EXPECT_EQ (main().getMessageBox(), nullptr);
    EXPECT_FALSE (main().getReplyWatch().isWaiting());
    EXPECT_EQ (synth.getNumPanelRequests(), 1);
    EXPECT_TRUE (editHolds (synth.getEditBuffer()));
}
