// Bulk transfers against the simulated synthesizer: bank receive and transmit with their
// progress box, cancelling, the automation send, program writes, saves, and an editor closed
// in the middle of it all.

#include "DialogTestSupport.h"
#include "EditorTestSupport.h"
#include "HostParameterMap.h"
#include "ProgramDump.h"
#include "ScriptedFileDialogs.h"

using EditorTest::EditorFixture;

namespace
{
class EditorTransfersTest : public EditorFixture
{
protected:
    EditorTransfersTest() { openEditor(); received(); host.values.clear(); }

    /** One tick of the tool bar's timer, delivered. */
    bool tick()
    {
        auto& bar = main().getToolBar();

        // The test delivers every tick itself: the real timer, left at its interval, would add
        // one of its own whenever a pump takes longer than that (a loaded or sanitized run).
        if (bar.isTimerRunning())
            bar.startTimer (60 * 60 * 1000);

        if (! WidgetHarness::fireTimer (bar))
            return false;
        WidgetHarness::pumpMessages();
        return true;
    }

    static std::vector<int> programDumpTargets (const std::vector<juce::MidiMessage>& messages)
    {
        std::vector<int> targets;
        for (auto& m : messages)
            if (m.isSysEx() && m.getRawDataSize() == SimulatedSynth::programDumpSize)
                targets.push_back (m.getRawData()[5]);
        return targets;
    }

    /** The bank selects and program changes among the messages. */
    static std::vector<std::vector<int>> selectsOf (const std::vector<juce::MidiMessage>& messages)
    {
        std::vector<std::vector<int>> selects;
        for (auto& m : messages)
            if (m.isProgramChange() || (m.isController() && (m.getControllerNumber() == 0 || m.getControllerNumber() == 32)))
                selects.push_back (EditorTest::bytesOf (m));
        return selects;
    }

    static std::vector<std::vector<int>> channelMessages (const std::vector<juce::MidiMessage>& messages)
    {
        std::vector<std::vector<int>> result;
        for (auto& m : messages)
            if (! m.isSysEx())
                result.push_back (EditorTest::bytesOf (m));
        return result;
    }
};
} // namespace

TEST_F (EditorTransfersTest, TransmittingABankSendsItsProgramsOnePerTickThenRestoresTheBank)
{
    ASSERT_TRUE (hub().selectProgram (3, 9, true, false));
    received();
    main().requestPrograms (MainComp::transmitOneBank, 1);

    auto* box = main().getProgressBox();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isCurrentlyModal (false));
    EXPECT_TRUE (main().getToolBar().isTimerRunning());
    EXPECT_EQ (main().getToolBar().getTimerInterval(), 100);
    EXPECT_EQ (channelMessages (received()), (std::vector<std::vector<int>> { { 0xB0, 0, 0 }, { 0xB0, 32, 1 } }));

    std::vector<int> targets;
    std::vector<juce::String> texts;
    for (int i = 0; i < 128 && tick(); ++i)
    {
        if (main().getProgressBox() != nullptr)
            texts.push_back (main().getProgressBox()->getStatusText());
        auto messages = received (34);
        auto t = programDumpTargets (messages);
        targets.insert (targets.end(), t.begin(), t.end());
        if (i == 127)
        {
            EXPECT_EQ (channelMessages (messages), (std::vector<std::vector<int>> { { 0xB0, 0, 0 }, { 0xB0, 32, 3 }, { 0xC0, 9 } }));
        }
    }

    std::vector<int> expected (128);
    std::iota (expected.begin(), expected.end(), 0);
    EXPECT_EQ (targets, expected);
    EXPECT_EQ (texts.front(), "B:1");
    EXPECT_EQ (texts.back(), "B:127");
    EXPECT_EQ (main().getProgressBox(), nullptr);
    EXPECT_FALSE (main().getToolBar().isTimerRunning());
    EXPECT_FALSE (hub().transferRunning.load());
    EXPECT_EQ (hub().transferMode.load(), -1);

    // The editor knows the bank the synthesizer went back to.
    EXPECT_EQ (hub().currentBank.load(), 3);
    EXPECT_EQ (synth.getCurrentBank(), 3);

    // The synthesizer stored bank B as the editor holds it.
    for (int program : { 0, 64, 127 })
    {
        const auto dump = hub().getBank (1)->getPackedProgram (program);
        const auto stored = synth.getProgram (1, program);
        EXPECT_EQ (std::memcmp (dump.getData(), stored.data(), stored.size()), 0) << program;
    }
}

TEST_F (EditorTransfersTest, TransmittingAllBanksSendsAToGButNeverH)
{
    main().requestPrograms (MainComp::transmitAllBanks, 4);
    received();

    std::vector<int> bankSelects;
    int dumps = 0, ticks = 0;
    while (tick() && ticks < 2000)
    {
        ++ticks;
        auto messages = received (34);
        dumps += (int) programDumpTargets (messages).size();
        for (auto& m : messages)
            if (m.isController() && m.getControllerNumber() == 32)
                bankSelects.push_back (m.getControllerValue());
    }

    EXPECT_EQ (dumps, 7 * 128);
    EXPECT_EQ (ticks, 7 * 128);
    EXPECT_EQ (bankSelects, (std::vector<int> { 1, 2, 3, 4, 5, 6, 0 }));   // the last restores bank A
    EXPECT_EQ (synth.getProgram (6, 127), [&] { SimulatedSynth::Packed p {}; auto d = hub().getBank (6)->getPackedProgram (127);
                                                std::memcpy (p.data(), d.getData(), p.size()); return p; }());
}

TEST_F (EditorTransfersTest, CancelStopsATransmitAtOnce)
{
    main().requestPrograms (MainComp::transmitOneBank, 0);
    tick();
    tick();
    auto* box = main().getProgressBox();
    ASSERT_NE (box, nullptr);

    main().changeListenerCallback (&box->getCancelButton());
    WidgetHarness::pumpMessages();
    const auto messages = received();

    EXPECT_EQ (main().getProgressBox(), nullptr);
    EXPECT_FALSE (main().getToolBar().isTimerRunning());
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    const auto sent = channelMessages (messages);
    ASSERT_GE (sent.size(), 3u);
    EXPECT_EQ (std::vector<std::vector<int>> (sent.end() - 3, sent.end()),
               (std::vector<std::vector<int>> { { 0xB0, 0, 0 }, { 0xB0, 32, 0 }, { 0xC0, 0 } }));

    // A tick already on its way sends nothing more.
    main().getToolBar().timerCallback();
    WidgetHarness::pumpMessages();
    EXPECT_TRUE (programDumpTargets (received()).empty());
}

// The message box lies above the keyboard strip and the advanced panel and its OK can be reached,
// at the smallest and the design size.
TEST_F (EditorTransfersTest, TheMessageBoxIsAboveEverythingAndItsOkCanBeClicked)
{
    hub().selectOutputPort (0);
    hub().getPorts().closeDevice (false, hub().getPorts().getOutputIndex());

    for (auto [w, h] : { std::pair<int, int> { 978, 480 }, std::pair<int, int> { 1505, 739 } })
    {
        SCOPED_TRACE (w);
        editor->setSize (w, h);
        main().showPanel (MainComp::advancedPanel, true, 0);
        main().requestPrograms (MainComp::transmitOneBank, 0);
        auto* box = main().getMessageBox();
        ASSERT_NE (box, nullptr);

        auto& ok = box->getOkButton();
        const auto centre = main().getLocalPoint (&ok, ok.getLocalBounds().getCentre());
        auto* hit = main().getComponentAt (centre);
        EXPECT_TRUE (hit == &ok || ok.isParentOf (hit));
        EXPECT_TRUE (main().getLocalBounds().contains (main().getLocalArea (&ok, ok.getLocalBounds())));
        PanelTest::saveSnapshot (WidgetHarness::paint (*editor), "editor-message-" + juce::String (w));

        main().changeListenerCallback (&ok);
        WidgetHarness::pumpMessages();
        main().showPanel (MainComp::advancedPanel, false, 0);
    }
}

// A receive whose replies stop ends by itself: the progress box closes and the message box names
// the bank and program where it stopped.
TEST_F (EditorTransfersTest, AReceiveWithoutRepliesEndsWithAMessage)
{
    synth.fillWithTestPatterns();
    ASSERT_TRUE (hub().selectProgram (5, 0, true, false));
    const auto before = hub().getBank (2)->getBankData();

    for (int i = 0; i <= MidiCntrState::receiveRetries; ++i)
        synth.injectFault (SimulatedSynth::Fault::dropReply);

    main().requestPrograms (MainComp::receiveOneBank, 2);
    ASSERT_NE (main().getProgressBox(), nullptr);

    for (int i = 0; i < 100 && main().getProgressBox() != nullptr; ++i)
    {
        settle (20);
        hub().checkBankReceive();   // the hub's timer tick
        WidgetHarness::pumpMessages();
    }

    EXPECT_EQ (main().getProgressBox(), nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    auto* box = main().getMessageBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getTitle(), "RECEIVE STOPPED!");
    EXPECT_TRUE (box->getText().contains ("C:1")) << box->getText();
    EXPECT_FALSE (hub().transferRunning.load());
    EXPECT_EQ (hub().getBank (2)->getBankData(), before);
    settle();
    EXPECT_EQ (synth.getCurrentBank(), 5);
}

// Closing the editor during a receive ends it in the hub: the flags clear, the synthesizer goes
// back to its bank, nothing more is asked for and nothing is written into the bank afterwards.
TEST_F (EditorTransfersTest, ClosingTheEditorDuringAReceiveEndsItInTheHub)
{
    synth.fillWithTestPatterns();
    ASSERT_TRUE (hub().selectProgram (5, 7, true, false));
    main().requestPrograms (MainComp::receiveOneBank, 2);
    settle (100);
    ASSERT_TRUE (hub().bankReceiveActive.load());

    closeEditor();
    const auto atClose = hub().getBank (2)->getBankData();
    synth.clearReceived();

    for (int i = 0; i < 20; ++i)
    {
        settle (100);
        if (hub().isReceiveWatchRunning())
            hub().checkBankReceive();
    }

    EXPECT_FALSE (hub().bankReceiveActive.load());
    EXPECT_FALSE (hub().transferRunning.load());
    EXPECT_FALSE (hub().isReceiveWatchRunning());
    EXPECT_EQ (hub().getBank (2)->getBankData(), atClose);
    EXPECT_EQ (synth.getNumProgramRequests(), 0);
    EXPECT_EQ (synth.getCurrentBank(), 5);
    EXPECT_EQ (synth.getCurrentProgram(), 7);
    EXPECT_EQ (hub().currentBank.load(), 5);
}

TEST_F (EditorTransfersTest, ReceivingABankFillsItAndRestoresTheBank)
{
    synth.fillWithTestPatterns();
    const auto before = hub().getBank (2)->getBankData();
    ASSERT_TRUE (hub().selectProgram (5, 2, true, false));
    received();

    main().requestPrograms (MainComp::receiveOneBank, 2);
    ASSERT_NE (main().getProgressBox(), nullptr);
    EXPECT_TRUE (hub().bankReceiveActive.load());

    // The synthesizer answers request by request; the hub ends the request.
    for (int i = 0; i < 200 && main().getProgressBox() != nullptr; ++i)
        settle (100);
    settle();

    EXPECT_EQ (main().getProgressBox(), nullptr);
    EXPECT_FALSE (hub().transferRunning.load());
    EXPECT_FALSE (hub().bankReceiveActive.load());
    EXPECT_EQ (synth.getNumProgramRequests(), 128);

    // Every program came from the synthesizer's bank C, each its own.
    auto* bank = hub().getBank (2);
    EXPECT_NE (bank->getBankData(), before);
    for (int program : { 0, 16, 126 })
        EXPECT_NE (bank->getProgramData (program), bank->getProgramData (program + 1)) << program;

    // The end puts the synthesizer back on the bank it was on.
    const auto selects = synth.getReceived ([] (auto& m) { return m.isController() && m.getControllerNumber() == 32; });
    ASSERT_FALSE (selects.empty());
    EXPECT_EQ (selects.front().getControllerValue(), 2);
    EXPECT_EQ (selects.back().getControllerValue(), 5);
    EXPECT_EQ (hub().currentBank.load(), 5);
    EXPECT_EQ (synth.getCurrentBank(), 5);
}

TEST_F (EditorTransfersTest, CancellingAReceiveStopsStoringReplies)
{
    synth.fillWithTestPatterns();
    const auto before = hub().getBank (3)->getBankData();

    main().requestPrograms (MainComp::receiveOneBank, 3);
    main().changeListenerCallback (&main().getProgressBox()->getCancelButton());
    WidgetHarness::pumpMessages();
    settle (500);

    EXPECT_FALSE (hub().bankReceiveActive.load());
    EXPECT_EQ (hub().getBank (3)->getBankData(), before);
    EXPECT_LE (synth.getNumProgramRequests(), 1);
}

TEST_F (EditorTransfersTest, TheAutomationSendReportsEveryPanelValueOnePerThreeTicks)
{
    main().getKeyboard().releaseSwitch.setValue (1, "ON");
    main().getKeyboard().glideSwitch.setValue (0, "OFF");
    main().getFrontPanel().getControl (37)->setValue (77, "77");

    // An earlier request saved bank A; the synthesizer has moved on to bank D since.
    main().requestPrograms (MainComp::transmitOneBank, 0);
    main().finishRequest();
    hub().currentBank = 3;
    received();

    main().startParameterSend();
    EXPECT_EQ (main().getToolBar().getTimerInterval(), 50);

    int ticks = 0;
    while (tick() && ticks < 1000)
    {
        ++ticks;
        if (ticks == 1)
        {
            ASSERT_NE (main().getProgressBox(), nullptr);
            EXPECT_FALSE (main().getProgressBox()->getCancelButton().isVisible());
        }
        if (ticks == 3 * 51 + 1)
        {
            ASSERT_NE (main().getProgressBox(), nullptr);
            EXPECT_EQ (main().getProgressBox()->getProgress(), 102);
        }
    }

    EXPECT_EQ (ticks, 52 * 3 + 1);
    EXPECT_EQ (main().getProgressBox(), nullptr);
    EXPECT_FALSE (main().getToolBar().isTimerRunning());

    // The synthesizer stays on its program: no bank select, no program change.
    for (auto& m : channelMessages (received()))
    {
        EXPECT_NE (m[0] & 0xf0, 0xC0);
        EXPECT_FALSE ((m[0] & 0xf0) == 0xB0 && (m[1] == 0 || m[1] == 32)) << m[1] << " = " << m[2];
    }

    ASSERT_EQ (host.values.size(), 52u);
    EXPECT_EQ (host.values[0].first, 0);
    EXPECT_EQ (host.values[20].first, HostParameterMap::internalToHost (37));
    EXPECT_FLOAT_EQ (host.values[20].second, 77.0f / 255.0f);
    EXPECT_EQ (host.values[50], (std::pair<int, float> { HostParameterMap::internalToHost (67), 1.0f }));
    EXPECT_EQ (host.values[51], (std::pair<int, float> { HostParameterMap::internalToHost (68), 0.0f }));
}

TEST_F (EditorTransfersTest, WritingTheEditBufferIntoASlot)
{
    synth.fillWithTestPatterns();
    ASSERT_EQ (synth.getCurrentBank(), hub().currentBank.load());
    const auto sameSlotOfCurrentBank = synth.getProgram (hub().currentBank.load(), 5);

    main().showPanel (MainComp::writeDialogPanel, true, 0);
    auto* dialog = main().getWriteDialog();
    ASSERT_NE (dialog, nullptr);

    auto& display = dialog->getProgramDisplay();
    display.setProgram (3, 5, 7, "Written Sound", "x");
    main().changeListenerCallback (&dialog->getOkButton());
    WidgetHarness::pumpMessages();
    const auto messages = received();

    EXPECT_EQ (main().getWriteDialog(), nullptr);
    EXPECT_EQ (programDumpTargets (messages), (std::vector<int> { 5 }));
    EXPECT_TRUE (hub().getBank (3)->getProgramName (5).startsWith ("Written Sound"));
    EXPECT_EQ (hub().getBank (3)->getProgramCategory (5), 7);
    EXPECT_EQ (hub().getHostBank().getEditCategory(), 7);

    // The synthesizer stores it in bank D, leaves the bank it is on untouched and stays there.
    EXPECT_EQ (synth.getProgram (hub().currentBank.load(), 5), sameSlotOfCurrentBank);
    EXPECT_NE (synth.getProgram (3, 5), SimulatedSynth::testPattern (3, 5));
    EXPECT_EQ (synth.getCurrentBank(), hub().currentBank.load());
}

// What the musician types into the rename box is what is written, exactly as the dialog shows
// it: confirmed with the box's OK or straight with the dialog's OK, and with the characters a
// name cannot store refused as they are typed.
TEST_F (EditorTransfersTest, TheNameTypedIntoTheRenameBoxIsWrittenAsShown)
{
    struct Case { const char* what; const char* first; const char* second; bool confirmInTheBox; const char* shownFirst; const char* written; };
    const Case cases[] = {
        { "confirmed in the box",     "Night Lead", "Two",       true,  "Night Lead", "Night Lead  Two         " },
        { "OK with the box open",     "Night Lead", "Three",     false, "Night Lead", "Night Lead  Three       " },
        { "unstorable letters typed", "Caf\xc3\xa9 Pad",  "\xe2\x82\xac Bells", false, "Caf Pad", "Caf Pad      Bells      " },
    };

    int slot = 20;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorTest::openRenameBox (main());
        WidgetHarness::pumpMessages();
        auto* dialog = main().getWriteDialog();
        ASSERT_NE (dialog, nullptr);
        dialog->getProgramDisplay().setLocation (2, ++slot);
        auto* box = dialog->getRenameBox();
        ASSERT_NE (box, nullptr);

        // Typed over the selected old text, as the field selects it all when it gets the focus.
        for (auto [field, text] : { std::pair<juce::TextEditor*, const char*> { &box->getFirstField(), c.first },
                                    { &box->getSecondField(), c.second } })
        {
            field->selectAll();
            field->insertTextAtCaret (juce::String::fromUTF8 (text));
        }

        EXPECT_EQ (box->getFirstField().getText(), c.shownFirst);

        if (c.confirmInTheBox)
        {
            DialogTest::clickButton (box->getOkButton());
            EXPECT_EQ (dialog->getProgramDisplay().getFullName(), c.written);
        }

        main().changeListenerCallback (&dialog->getOkButton());
        WidgetHarness::pumpMessages();
        const auto messages = received();

        EXPECT_EQ (main().getWriteDialog(), nullptr);
        EXPECT_EQ (programDumpTargets (messages), (std::vector<int> { slot }));
        EXPECT_EQ (hub().getBank (2)->getProgramName (slot), c.written);
        EXPECT_EQ (hub().getHostBank().getEditName(), c.written);

        const auto written = hub().getBank (2)->getPackedProgram (slot);
        const auto stored = synth.getProgram (2, slot);
        EXPECT_EQ (std::memcmp (written.getData(), stored.data(), stored.size()), 0);
    }
}

// The synthesizer was left on bank D while the plug-in was not running: the first WRITE into
// A:011 must still land there, though the plug-in shows bank A and has selected none yet.
TEST_F (EditorTransfersTest, AWriteRightAfterTheStartLandsInTheChosenSlot)
{
    hub().syncPortNames (1);
    closeEditor();
    processor->removeListener (&host);
    processor.reset();
    WidgetHarness::pumpMessages();

    synth.fillWithTestPatterns();
    synth.sendBankSelect (3);
    synth.sendProgramChange (20);
    settle();

    // The next start opens the same ports.
    processor = std::make_unique<KorbixAudioProcessor> (variant);
    processor->addListener (&host);
    openEditor();
    received();
    ASSERT_TRUE (hub().getPorts().isOutputOpen());
    ASSERT_EQ (synth.getCurrentBank(), 3);
    ASSERT_EQ (hub().currentBank.load(), 0);

    main().showPanel (MainComp::writeDialogPanel, true, 0);
    auto* dialog = main().getWriteDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->getProgramDisplay().setProgram (0, 10, 7, "Written Sound", "x");
    main().changeListenerCallback (&dialog->getOkButton());
    WidgetHarness::pumpMessages();
    const auto messages = received();

    EXPECT_EQ (programDumpTargets (messages), (std::vector<int> { 10 }));
    const auto written = hub().getBank (0)->getPackedProgram (10);
    const auto stored = synth.getProgram (0, 10);
    EXPECT_EQ (std::memcmp (written.getData(), stored.data(), stored.size()), 0);
    EXPECT_EQ (synth.getProgram (3, 10), SimulatedSynth::testPattern (3, 10));
    EXPECT_EQ (synth.getCurrentBank(), hub().getSynthBank());
}

TEST_F (EditorTransfersTest, SavingABankOffersItsNameAndWritesOnlyWhenConfirmed)
{
    auto script = std::make_shared<ScriptedFileDialogs::Shared>();
    main().setFileDialogRunner (std::make_unique<ScriptedFileDialogs> (script));
    auto target = TempHome::get().getChildFile ("bankC.kxb");

    // The save dialog is answered by the script: once cancelled, once with a file.
    script->answers.push_back ({});
    main().saveBankFile (2);
    WidgetHarness::pumpMessages();
    ASSERT_EQ (script->requests.size(), 1u);
    EXPECT_TRUE (script->requests[0].start.getFileName().startsWith ("Program Bank C"));
    EXPECT_FALSE (target.exists());

    script->answers.push_back (target);
    main().saveBankFile (2);
    WidgetHarness::pumpMessages();
    ASSERT_TRUE (target.existsAsFile());
    EXPECT_EQ (target.getSize(), 19072);
}

TEST_F (EditorTransfersTest, ClosingTheEditorStopsATransferAndTheNextEditorStartsClean)
{
    main().requestPrograms (MainComp::transmitOneBank, 0);
    tick();
    main().showPanel (MainComp::hostSlotPanel, true, 3);
    main().showPanel (MainComp::writeDialogPanel, true, 0);
    main().showMidiSetup (true);
    auto script = std::make_shared<ScriptedFileDialogs::Shared>();
    script->answerAtOnce = false;
    main().setFileDialogRunner (std::make_unique<ScriptedFileDialogs> (script));
    main().saveProgramFile (juce::MemoryBlock (149), "x");
    ASSERT_NE (script->pending, nullptr);
    ASSERT_TRUE (hub().transferRunning.load());

    closeEditor();
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    // Nothing is sent once the editor is gone.
    received();
    settle (500);
    EXPECT_TRUE (programDumpTargets (received()).empty());

    // The file dialog answers after the editor is gone: nothing is written, nothing crashes.
    script->answers.push_back (TempHome::get().getChildFile ("late.kxp"));
    ScriptedFileDialogs::answer (*script);
    EXPECT_FALSE (TempHome::get().getChildFile ("late.kxp").exists());

    openEditor();
    EXPECT_FALSE (hub().transferRunning.load());
    EXPECT_FALSE (hub().bankReceiveActive.load());
    EXPECT_FALSE (hub().transmitTimerRunning.load());
    EXPECT_EQ (main().getProgressBox(), nullptr);
}

// An automation send cut short by a closed editor must not make the next editor's requests
// end as if they were automation sends: a cancelled receive still restores the bank.
TEST_F (EditorTransfersTest, AnAutomationSendCutShortLeavesNothingForTheNextEditor)
{
    main().startParameterSend();
    tick();
    tick();
    closeEditor();

    openEditor();
    ASSERT_TRUE (hub().selectProgram (4, 0, true, false));
    received();
    main().requestPrograms (MainComp::receiveOneBank, 1);
    main().finishRequest();
    settle();

    const auto selects = synth.getReceived ([] (auto& m) { return m.isController() && m.getControllerNumber() == 32; });
    ASSERT_FALSE (selects.empty());
    EXPECT_EQ (selects.back().getControllerValue(), 4);
    EXPECT_FALSE (synth.getReceived ([] (auto& m) { return m.isProgramChange(); }).empty());
}

TEST_F (EditorTransfersTest, AFinishedReceiveRefreshesTheBankGridInItsView)
{
    synth.fillWithTestPatterns();
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    auto& manager = main().getBankManager();
    main().refreshBankGrid (0, 4);

    main().requestPrograms (MainComp::receiveOneBank, 4);
    for (int i = 0; i < 200 && main().getProgressBox() != nullptr; ++i)
        settle (100);

    EXPECT_EQ (manager.viewMode, 0);
    EXPECT_EQ (manager.viewValue, 4);
    EXPECT_EQ (manager.getGrid().getBank (4)->getBankData(), hub().getBank (4)->getBankData());
}

// Another bank chosen during a transmit, by the host or on the synthesizer, stops it: the
// synthesizer would store the rest of the bank over the programs of the bank now chosen. The new
// choice stays, and the musician is told where the transmit stopped.
TEST_F (EditorTransfersTest, ABankChangeDuringATransmitStopsItAndTheNewBankStays)
{
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "controller 32 from the synthesizer", [this] { synth.sendBankSelect (4); } },
        { "the host's program change to E:003", [this]
          {
              hub().sendHostParameter (HostParameterMap::bankIndex, 4);
              hub().sendHostParameter (HostParameterMap::programIndex, 2);
          } },
    };

    for (const auto& [what, change] : changes)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (hub().selectProgram (3, 9, true, false));
        main().requestPrograms (MainComp::transmitOneBank, 1);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE (tick());
        received (300);

        change();
        received();   // the change itself reaches the synthesizer
        ASSERT_EQ (hub().currentBank.load(), 4);
        tick();

        auto* box = main().getMessageBox();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getTitle(), "TRANSMIT STOPPED!");
        EXPECT_TRUE (box->getText().contains ("B:6")) << box->getText();
        EXPECT_EQ (main().getProgressBox(), nullptr);
        EXPECT_FALSE (main().getToolBar().isTimerRunning());
        EXPECT_FALSE (hub().transferRunning.load());

        // Not one more program dump, and no trip back to the bank the musician had before.
        tick();
        const auto after = received (300);
        EXPECT_TRUE (programDumpTargets (after).empty());
        for (auto& m : after)
            EXPECT_FALSE (m.isProgramChange() || (m.isController() && m.getControllerNumber() == 32)) << m.getDescription();

        EXPECT_EQ (hub().currentBank.load(), 4);
        EXPECT_EQ (synth.getCurrentBank(), 4);

        main().changeListenerCallback (&box->getOkButton());
        WidgetHarness::pumpMessages();
    }
}

// The program playing has its touch X axis on controller 32, this synthesizer's bank select, and the
// host automates that axis all through a transmit of bank B. Every dump must land in bank B: no
// program of another bank may change.
TEST_F (EditorTransfersTest, ATransmitBesideTouchAxisAutomationOnController32StoresNothingOutsideItsBank)
{
    synth.fillWithTestPatterns();
    auto& playing = *hub().getBank (3);
    auto record = playing.getProgramRecord (9);
    record.values[(size_t) ProgramRecord::touchXControllerIndex] = 32;
    playing.setProgramValues (9, record.toArray());
    ASSERT_TRUE (hub().selectProgram (3, 9, true, false));
    received();

    main().requestPrograms (MainComp::transmitOneBank, 1);
    received();

    constexpr int touchX = 52;
    for (int i = 0; i < 128 && tick(); ++i)
    {
        processor->setParameter (touchX, HostParameterMap::normalise (touchX, 5 + i % 3));
        received (34);
    }

    received (300);
    EXPECT_EQ (main().getProgressBox(), nullptr);
    EXPECT_EQ (main().getMessageBox(), nullptr);

    int missing = 0, strays = 0;
    juce::String firstStray;

    for (int bank = 0; bank < MidiCntrState::numBanks; ++bank)
    {
        for (int program = 0; program < 128; ++program)
        {
            const auto stored = synth.getProgram (bank, program);

            if (bank == 1)
            {
                const auto sent = hub().getBank (1)->getPackedProgram (program);
                missing += std::memcmp (sent.getData(), stored.data(), stored.size()) != 0 ? 1 : 0;
            }
            else if (stored != SimulatedSynth::testPattern (bank, program) && strays++ == 0)
            {
                firstStray = juce::String::charToString ((juce::juce_wchar) ('A' + bank)) + ":" + juce::String (program + 1);
            }
        }
    }

    EXPECT_EQ (missing, 0) << "programs of bank B not stored there";
    EXPECT_EQ (strays, 0) << "programs of other banks overwritten, the first " << firstStray;

    EXPECT_EQ (synth.getCurrentBank(), 3);
}

// A transmit that stops part-way ends as a finished one does: the synthesizer goes back to the
// musician's bank and program while an output can still reach it, and the plug-in agrees.
TEST_F (EditorTransfersTest, ATransmitStoppedPartWaySendsTheSynthesizerBack)
{
    backend.addOutput ("Other Out", "other-in");
    struct Case
    {
        const char* what;
        std::function<void()> stop;
        bool editorStays;   // and says so
        bool synthHears;    // an output still reaches it when the transmit ends
    };

    const Case cases[] = {
        { "editor closed",  [this] { closeEditor(); }, false, true },
        { "output NONE",    [this] { hub().selectOutputPort (0); }, true, true },
        { "another output", [this] { hub().selectOutputPort (hub().findOutputPort ("Other Out")); }, true, true },
        { "device gone",    [this] { backend.removeDevice (false, "synth-in"); hub().getPorts().updateDeviceList (false); }, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The musician plays D:010 and transmits bank B; five programs go out.
        if (editor == nullptr)
            openEditor();
        hub().selectOutputPort (hub().findOutputPort ("Stelvar Out"));
        ASSERT_TRUE (hub().selectProgram (3, 9, true, false));
        main().requestPrograms (MainComp::transmitOneBank, 1);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE (tick());
        received (300);   // the dumps take their time on the wire
        ASSERT_EQ (synth.getCurrentBank(), 1);
        backend.clearOutputLog ("other-in");

        c.stop();

        if (c.editorStays)
        {
            tick();
            ASSERT_NE (main().getMessageBox(), nullptr);
            EXPECT_EQ (main().getMessageBox()->getTitle(), "TRANSMIT STOPPED!");
            EXPECT_TRUE (main().getMessageBox()->getText().contains ("B:")) << main().getMessageBox()->getText();
            EXPECT_EQ (main().getProgressBox(), nullptr);
            EXPECT_FALSE (main().getToolBar().isTimerRunning());
            main().changeListenerCallback (&main().getMessageBox()->getOkButton());
        }

        // Nothing more of the bank goes out, anywhere.
        const auto after = received (300);
        EXPECT_TRUE (programDumpTargets (after).empty());
        EXPECT_TRUE (programDumpTargets (backend.getDeliveredMessages ("other-in")).empty());
        EXPECT_TRUE (selectsOf (backend.getDeliveredMessages ("other-in")).empty()) << "the next output is not moved";

        // The plug-in is back on the musician's bank and program, and the synthesizer too when
        // anything could still reach it; with the device gone it stays where the transmit left it.
        EXPECT_EQ (hub().currentBank.load(), 3);
        EXPECT_EQ (hub().currentProgram.load(), 9);
        EXPECT_FALSE (hub().transferRunning.load());

        if (c.synthHears)
        {
            auto selects = selectsOf (after);
            EXPECT_GE (selects.size(), 3u);
            selects.erase (selects.begin(), selects.end() - juce::jmin<std::ptrdiff_t> (3, (std::ptrdiff_t) selects.size()));
            EXPECT_EQ (selects, (std::vector<std::vector<int>> { { 0xB0, 0, 0 }, { 0xB0, 32, 3 }, { 0xC0, 9 } }));
            EXPECT_EQ (synth.getCurrentBank(), 3);
            EXPECT_EQ (synth.getCurrentProgram(), 9);
        }
        else
        {
            EXPECT_TRUE (after.empty());
            EXPECT_EQ (synth.getCurrentBank(), 1);
            backend.addOutput ("Stelvar Out", "synth-in");
        }

        // Reopened, the output hears nothing left over from the transmit.
        if (c.editorStays)
        {
            hub().selectOutputPort (hub().findOutputPort ("Stelvar Out"));
            EXPECT_TRUE (received (300).empty());
        }
    }
}

// A receive whose output is let go of ends as a transmit does: its trip back goes to the old output
// among its last words, nothing of it reaches the next output, and the editor says that the port
// closed, where, and that what came before is kept.
TEST_F (EditorTransfersTest, AReceiveCutOffByItsOutputSendsTheSynthesizerBackThereAndNothingToTheNext)
{
    backend.addOutput ("Other Out", "other-in");
    struct Case
    {
        const char* what;
        std::function<void()> stop;
        bool editorStays;   // and says so; without it the receive runs in the hub alone
        bool synthHears;    // the old output still reaches it when the receive ends
    };

    const Case cases[] = {
        { "output NONE",    [this] { hub().selectOutputPort (0); }, true, true },
        { "another output", [this] { hub().selectOutputPort (hub().findOutputPort ("Other Out")); }, true, true },
        { "device gone", [this]
          {
              backend.removeDevice (false, "synth-in");
              hub().getPorts().updateDeviceList (false);
          }, true, false },
        { "device gone, and another output chosen before the receive's next tick", [this]
          {
              backend.removeDevice (false, "synth-in");
              hub().getPorts().updateDeviceList (false);
              hub().selectOutputPort (hub().findOutputPort ("Other Out"));
          }, true, false },
        // An editor that closes ends the receive itself: here it runs with none.
        { "plug-in removed", [this]
          {
              processor->removeListener (&host);
              processor.reset();
          }, false, true },
    };

    synth.fillWithTestPatterns();
    int bank = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ++bank;     // B to F: each case receives into a bank not yet touched

        // The musician plays H:008 and receives the bank; a few programs come in.
        hub().selectOutputPort (hub().findOutputPort ("Stelvar Out"));
        ASSERT_TRUE (hub().selectProgram (7, 7, true, false));
        const auto before = hub().getBank (bank)->getBankData();

        if (c.editorStays)
        {
            main().requestPrograms (MainComp::receiveOneBank, bank);
        }
        else
        {
            closeEditor();
            ASSERT_TRUE (hub().startBankReceive (MidiCntrState::receiveOneBank, bank));
        }

        for (int i = 0; i < 3; ++i)
            settle (100);
        ASSERT_TRUE (hub().bankReceiveActive.load());
        ASSERT_EQ (synth.getCurrentBank(), bank);
        received();
        backend.clearOutputLog ("other-in");
        const auto requestsBefore = synth.getNumProgramRequests();

        c.stop();

        const auto after = received (300);
        for (int i = 0; i < 5 && processor != nullptr; ++i)
        {
            hub().checkBankReceive();   // the hub's own ticks, had the receive still run
            settle (100);
        }

        if (c.editorStays)
        {
            auto* box = main().getMessageBox();
            ASSERT_NE (box, nullptr);
            EXPECT_EQ (box->getTitle(), "RECEIVE STOPPED!");
            EXPECT_TRUE (box->getText().startsWith ("The MIDI output port closed during the receive, at program "
                                                    + juce::String::charToString ((juce::juce_wchar) ('A' + bank)) + ":"))
                << box->getText();
            EXPECT_TRUE (box->getText().endsWith (". The programs received before it are stored.")) << box->getText();
            EXPECT_EQ (main().getProgressBox(), nullptr);
            EXPECT_FALSE (hub().bankReceiveActive.load());
            EXPECT_FALSE (hub().transferRunning.load());
            EXPECT_FALSE (hub().isReceiveWatchRunning());
            EXPECT_NE (hub().getBank (bank)->getProgramData (0), juce::MemoryBlock (before.getData(), 400)) << "kept";
            main().changeListenerCallback (&box->getOkButton());
        }

        // Nothing of the receive, its requests or its trip back reaches the next output.
        const auto atOther = backend.getDeliveredMessages ("other-in");
        EXPECT_TRUE (selectsOf (atOther).empty()) << "the next output is not moved";
        EXPECT_EQ (std::count_if (atOther.begin(), atOther.end(), [] (auto& m) { return m.isSysEx(); }), 0);
        EXPECT_EQ (synth.getNumProgramRequests(), requestsBefore);

        if (c.synthHears)
        {
            auto selects = selectsOf (after);
            ASSERT_GE (selects.size(), 3u);
            selects.erase (selects.begin(), selects.end() - 3);
            EXPECT_EQ (selects, (std::vector<std::vector<int>> { { 0xB0, 0, 0 }, { 0xB0, 32, 7 }, { 0xC0, 7 } }));
            EXPECT_EQ (synth.getCurrentBank(), 7);
            EXPECT_EQ (synth.getCurrentProgram(), 7);
        }
        else
        {
            EXPECT_TRUE (after.empty());
            backend.addOutput ("Stelvar Out", "synth-in");
        }
    }

    processor = std::make_unique<KorbixAudioProcessor> (variant);
    processor->addListener (&host);
    openEditor();
}

//==============================================================================
namespace
{
/** The host chooses bank F, through its bank parameter or controller 32 in its MIDI, alone or
    followed by its program change to F:004. */
struct HostChoice
{
    const char* what;
    bool throughMidi;
    bool withProgram;
};

const HostChoice hostChoices[] = {
    { "BankParameterAlone",               false, false },
    { "Controller32Alone",                true,  false },
    { "BankAndProgramParameters",         false, true },
    { "Controller32AndProgramChange",     true,  true },
};

void PrintTo (const HostChoice& c, std::ostream* os) { *os << c.what; }

constexpr int musiciansBank = 3, musiciansProgram = 9;   // D:010
constexpr int hostsBank = 5, hostsProgram = 3;           // F:004
constexpr int transferredBank = 1;                       // B

class HostChoiceDuringATransferTest : public EditorTransfersTest,
                                      public ::testing::WithParamInterface<HostChoice>
{
protected:
    HostChoiceDuringATransferTest()
    {
        processor->prepareToPlay (44100.0, 512);
        synth.fillWithTestPatterns();
    }

    void hostMidi (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer midi;
        for (auto& m : messages)
            midi.addEvent (m, 0);

        juce::AudioBuffer<float> audio (juce::jmax (1, processor->getTotalNumOutputChannels()), 512);
        audio.clear();
        processor->processBlock (audio, midi);
    }

    void hostParameter (int index, int value)
    {
        processor->setParameter (index, HostParameterMap::normalise (index, value));
    }

    /** The host puts the synthesizer on D:010, the way the musician would have. */
    void startOnTheMusiciansProgram()
    {
        hostParameter (HostParameterMap::bankIndex, musiciansBank);
        hostParameter (HostParameterMap::programIndex, musiciansProgram);
        received();
        ASSERT_EQ (synth.getCurrentBank(), musiciansBank);
        ASSERT_EQ (synth.getCurrentProgram(), musiciansProgram);
    }

    void hostChooses()
    {
        const auto& c = GetParam();

        if (c.throughMidi)
        {
            if (c.withProgram)
                hostMidi ({ juce::MidiMessage::controllerEvent (1, 0, 0), juce::MidiMessage::controllerEvent (1, 32, hostsBank),
                            juce::MidiMessage::programChange (1, hostsProgram) });
            else
                hostMidi ({ juce::MidiMessage::controllerEvent (1, 32, hostsBank) });
        }
        else
        {
            hostParameter (HostParameterMap::bankIndex, hostsBank);
            if (c.withProgram)
                hostParameter (HostParameterMap::programIndex, hostsProgram);
        }
    }

    /** Where the synthesizer ended, and that a write and the host's next program change land
        where they name, whatever the transfer did in between. */
    void expectTheMusiciansChoiceStays (const char* stoppedTitle)
    {
        auto* box = main().getMessageBox();

        if (GetParam().withProgram)
        {
            // The host's program change took the synthesizer to F: the transfer stopped there,
            // and the synthesizer was not sent back over that choice.
            ASSERT_NE (box, nullptr);
            EXPECT_EQ (box->getTitle(), stoppedTitle);
            main().changeListenerCallback (&box->getOkButton());
            WidgetHarness::pumpMessages();
            EXPECT_EQ (synth.getCurrentBank(), hostsBank);
            EXPECT_EQ (synth.getCurrentProgram(), hostsProgram);
            EXPECT_EQ (hub().getSynthBank(), hostsBank);
        }
        else
        {
            // The bank alone never reached the synthesizer: the transfer went on to its end, and
            // the synthesizer went back to D:010.
            EXPECT_EQ (box, nullptr) << box->getText();
            EXPECT_EQ (synth.getCurrentBank(), musiciansBank);
            EXPECT_EQ (synth.getCurrentProgram(), musiciansProgram);
            EXPECT_EQ (hub().getSynthBank(), musiciansBank);
        }

        EXPECT_EQ (main().getProgressBox(), nullptr);
        EXPECT_FALSE (hub().transferRunning.load());
        EXPECT_EQ (hub().currentBank.load(), hostsBank);

        // A write into F:006 lands in F:006, and the synthesizer stays where it is.
        const auto synthBank = synth.getCurrentBank();
        const auto sameSlotThere = synth.getProgram (synthBank, 5);
        main().writeProgram ("Host Bank Write", 4, hostsBank, 5);
        received (100);

        const auto written = hub().getBank (hostsBank)->getPackedProgram (5);
        const auto stored = synth.getProgram (hostsBank, 5);
        EXPECT_EQ (std::memcmp (written.getData(), stored.data(), stored.size()), 0) << "the write landed elsewhere";
        if (synthBank != hostsBank)
            EXPECT_EQ (synth.getProgram (synthBank, 5), sameSlotThere);
        EXPECT_EQ (synth.getCurrentBank(), synthBank);

        // The host's next program change carries its bank.
        hostParameter (HostParameterMap::programIndex, 2);
        received();
        EXPECT_EQ (synth.getCurrentBank(), hostsBank);
        EXPECT_EQ (synth.getCurrentProgram(), 2);
    }
};
} // namespace

// However a transmit ends, the synthesizer is left where the musician last put it. A bank the
// host chooses alone reaches the synthesizer only with its next program change, so it leaves the
// transmit and the synthesizer's way back alone; a program change of the host's is the musician's
// choice reaching the synthesizer, which stops the transmit and stays.
TEST_P (HostChoiceDuringATransferTest, ATransmitLeavesTheSynthesizerWhereTheMusicianPutIt)
{
    startOnTheMusiciansProgram();

    main().requestPrograms (MainComp::transmitOneBank, transferredBank);
    std::vector<int> targets;

    for (int ticks = 0; ticks < 300 && tick(); ++ticks)
    {
        if (ticks == 5)
            hostChooses();

        const auto t = programDumpTargets (received (34));
        targets.insert (targets.end(), t.begin(), t.end());
    }

    settle (300);

    if (! GetParam().withProgram)
    {
        // All of bank B, into the synthesizer's bank B; nothing of it into the host's bank.
        EXPECT_EQ (targets.size(), 128u);
        for (int program : { 0, 64, 127 })
        {
            const auto dump = hub().getBank (transferredBank)->getPackedProgram (program);
            const auto stored = synth.getProgram (transferredBank, program);
            EXPECT_EQ (std::memcmp (dump.getData(), stored.data(), stored.size()), 0) << program;
            EXPECT_EQ (synth.getProgram (hostsBank, program), SimulatedSynth::testPattern (hostsBank, program)) << program;
        }
    }
    else
    {
        EXPECT_LT (targets.size(), 10u);
    }

    expectTheMusiciansChoiceStays ("TRANSMIT STOPPED!");
}

// The same for a receive: a bank the host chooses alone does not stop it, since the synthesizer
// still answers from the bank being received; the host's program change does.
TEST_P (HostChoiceDuringATransferTest, AReceiveLeavesTheSynthesizerWhereTheMusicianPutIt)
{
    auto& bank = *hub().getBank (transferredBank);
    bank.initBank();
    const auto initProgram = bank.getProgramData (0);
    startOnTheMusiciansProgram();

    main().requestPrograms (MainComp::receiveOneBank, transferredBank);
    int chosenAt = -1;

    for (int i = 0; i < 400 && main().getProgressBox() != nullptr; ++i)
    {
        settle (50);
        hub().checkBankReceive();   // the hub's timer tick

        if (chosenAt < 0 && main().getProgressBox() != nullptr && main().getProgressBox()->getProgress() >= 20)
        {
            chosenAt = main().getProgressBox()->getProgress();
            hostChooses();
        }
    }

    ASSERT_GE (chosenAt, 20);
    settle (300);
    EXPECT_FALSE (hub().bankReceiveActive.load());

    // With the bank alone every program came; after the host's program change none but the one
    // on its way when it came.
    for (int program = 0; program < 128; ++program)
    {
        const auto came = bank.getProgramData (program) != initProgram;

        if (program <= chosenAt || ! GetParam().withProgram)
            EXPECT_TRUE (came) << program;
        else if (program > chosenAt + 2)
            EXPECT_FALSE (came) << program;
    }

    expectTheMusiciansChoiceStays ("RECEIVE STOPPED!");
}

INSTANTIATE_TEST_SUITE_P (HostChoices, HostChoiceDuringATransferTest, ::testing::ValuesIn (hostChoices),
                          [] (const ::testing::TestParamInfo<HostChoice>& info) { return std::string (info.param.what); });
