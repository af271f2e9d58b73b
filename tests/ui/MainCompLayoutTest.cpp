// The editor window and the main component's panels and layout, opened in-process on a
// processor, without a host and without a display.

#include "EditorTestSupport.h"
#include "SettingsFile.h"

using EditorTest::EditorFixture;

namespace
{
class EditorLayoutTest : public EditorFixture {};

/** Counts the host's requests to refresh its program display. */
struct ProgramChangeCounter : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        programChanges += details.programChanged ? 1 : 0;
    }

    int programChanges = 0;
};

juce::Rectangle<int> designBox (float x, float y, float w, float h, float s)
{
    return { (int) (x * s), (int) (y * s), (int) (w * s), (int) (h * s) };
}
} // namespace

TEST_F (EditorLayoutTest, LayoutFollowsTheWidth)
{
    openEditor();

    const struct Case { int width, height; } cases[] = { { 1505, 739 }, { 978, 480 }, { 1000, 600 } };

    for (auto c : cases)
    {
        SCOPED_TRACE (c.width);
        editor->setSize (c.width, c.height);
        auto& m = main();
        const auto s = (float) c.width / 1505.0f;

        EXPECT_EQ (m.getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height));
        EXPECT_FLOAT_EQ (m.getScale(), s);
        EXPECT_EQ (m.getToolBar().getBounds(), juce::Rectangle<int> (0, 0, c.width, 23));
        EXPECT_EQ (m.getFrontPanel().getBounds(), juce::Rectangle<int> (0, 23, (int) (s * 1505), (int) (s * 444)));
        EXPECT_FLOAT_EQ (m.getFrontPanel().getScale(), s);
        EXPECT_EQ (m.getKeyboard().getBounds(), designBox (0, 467, 1505, 272, s));
        EXPECT_FLOAT_EQ (m.getKeyboard().getScale(), s);

        // The resizer corner sits in the window's corner.
        auto* corner = editor->getChildComponent (1);
        ASSERT_NE (corner, nullptr);
        EXPECT_EQ (corner->getBounds(), juce::Rectangle<int> (c.width - 16, c.height - 16, 16, 16));

        // The editor's size is the processor's, and the settings remember it.
        EXPECT_EQ (processor->editorWidth, c.width);
        EXPECT_EQ (processor->editorHeight, c.height);
        EXPECT_EQ (hub().getSetting (6), juce::String (c.width));
        EXPECT_EQ (hub().getSetting (7), juce::String (c.height));
    }
}

TEST_F (EditorLayoutTest, TheAdvancedPanelReplacesTheFrontPanelAtDesignSize)
{
    openEditor();
    auto& m = main();

    m.showPanel (MainComp::advancedPanel, true, 0);
    EXPECT_TRUE (m.isAdvancedShown());
    EXPECT_FALSE (m.getFrontPanel().isVisible());
    EXPECT_TRUE (m.getAdvancedPanel().isVisible());
    EXPECT_EQ (m.getAdvancedPanel().getBounds(), juce::Rectangle<int> (252, 23, 1000, 444));

    // Narrower than the panel: it starts at the left edge and is cut on the right.
    editor->setSize (978, 480);
    EXPECT_EQ (m.getAdvancedPanel().getBounds(), juce::Rectangle<int> (0, 23, 1000, 444));

    // The panel's OK button closes it again.
    m.changeListenerCallback (&m.getAdvancedPanel().okButton);
    EXPECT_FALSE (m.isAdvancedShown());
    EXPECT_TRUE (m.getFrontPanel().isVisible());
    EXPECT_FALSE (m.getAdvancedPanel().isVisible());

    // The tool bar's ADVANCED button toggles it.
    m.handleToolButton (103);
    EXPECT_TRUE (m.isAdvancedShown());
    m.handleToolButton (103);
    EXPECT_FALSE (m.isAdvancedShown());
}

TEST_F (EditorLayoutTest, TheKeyboardStripHidesAndComesBack)
{
    openEditor();
    auto& m = main();

    m.handleToolButton (967);
    EXPECT_FALSE (m.isKeyboardShown());
    EXPECT_FALSE (m.getKeyboard().isVisible());

    m.handleToolButton (967);
    EXPECT_TRUE (m.isKeyboardShown());
    EXPECT_TRUE (m.getKeyboard().isVisible());
    // Back above the front panel, which it overlaps below scale 1, and under no overlay.
    auto& parent = *m.getKeyboard().getParentComponent();
    EXPECT_GT (parent.getIndexOfChildComponent (&m.getKeyboard()), parent.getIndexOfChildComponent (&m.getFrontPanel()));
    EXPECT_FALSE (m.getKeyboard().isAlwaysOnTop());
}

TEST_F (EditorLayoutTest, SizeLimitsAndTheSizeOfTheNextEditor)
{
    openEditor();
    auto* limits = editor->getConstrainer();
    ASSERT_NE (limits, nullptr);

    const struct Case { juce::Rectangle<int> asked, got; } cases[] = {
        { { 0, 0, 200, 50 },    { 0, 0, 301, 100 } },
        { { 0, 0, 2000, 900 },  { 0, 0, 1505, 739 } },
        { { 0, 0, 1000, 100 },  { 0, 0, 1000, 100 } },
        { { 0, 0, 301, 739 },   { 0, 0, 301, 739 } },
    };

    for (auto c : cases)
    {
        auto bounds = c.asked;
        limits->checkBounds (bounds, editor->getBounds(), {}, false, false, true, true);
        EXPECT_EQ (bounds, c.got);
    }

    editor->setSize (1000, 600);
    closeEditor();
    openEditor();
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 600);
    EXPECT_EQ (main().getBounds(), juce::Rectangle<int> (0, 0, 1000, 600));
}

TEST_F (EditorLayoutTest, TheFirstEditorOfAnInstanceShowsTheAboutBoxForAMoment)
{
    openEditor (false);
    auto* about = main().getAboutBox();
    ASSERT_NE (about, nullptr);
    EXPECT_TRUE (about->isAutoClosing());
    EXPECT_TRUE (about->isCurrentlyModal (false));
    EXPECT_TRUE (hub().aboutShown.load());

    // Its timer closes it.
    ASSERT_TRUE (WidgetHarness::fireTimer (*about));
    WidgetHarness::pumpMessages();
    EXPECT_EQ (main().getAboutBox(), nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    // The next editor of the same instance does not open it; the ABOUT button does, to stay.
    closeEditor();
    openEditor (false);
    EXPECT_EQ (main().getAboutBox(), nullptr);
    main().handleToolButton (968);
    ASSERT_NE (main().getAboutBox(), nullptr);
    EXPECT_FALSE (main().getAboutBox()->isAutoClosing());

    // A click closes it.
    main().getAboutBox()->sendChangeMessage();
    WidgetHarness::pumpMessages();
    EXPECT_EQ (main().getAboutBox(), nullptr);
}

TEST_F (EditorLayoutTest, ALostSettingsFileOpensTheScanDialogWhichTheAboutBoxClosesWith)
{
    // A settings file too short to be one: the plug-in starts from the defaults.
    processor->removeListener (&host);
    processor.reset();
    ASSERT_TRUE (SettingsFile::writeTextFile (SettingsFile::getFile(), "^|1|^"));
    processor = std::make_unique<KorbixAudioProcessor> (KorbixVariant::main);
    processor->addListener (&host);
    ASSERT_TRUE (hub().wereSettingsDefaulted());

    openEditor (false);
    EXPECT_NE (main().getScanDialog(), nullptr);
    EXPECT_TRUE (hub().scanActive.load());

    main().showPanel (MainComp::aboutPanel, false, 0);
    WidgetHarness::pumpMessages();
    EXPECT_EQ (main().getScanDialog(), nullptr);
    EXPECT_FALSE (hub().scanActive.load());
}

// On a first start with no answer, the scan starts with the panel, outlives the first About
// box's own closing, and gives up within about three seconds with its notice inside the editor,
// where nothing covers it.
TEST_F (EditorLayoutTest, AFirstStartWithoutAnAnswerShowsNotConnectedInsideTheEditor)
{
    processor->removeListener (&host);
    processor.reset();
    ASSERT_TRUE (SettingsFile::writeTextFile (SettingsFile::getFile(), "^|1|^"));
    processor = std::make_unique<KorbixAudioProcessor> (KorbixVariant::main);
    processor->addListener (&host);
    hub().selectOutputPort (0);   // the synthesizer is not connected

    openEditor (false);
    auto* scan = main().getScanDialog();
    ASSERT_NE (scan, nullptr);
    EXPECT_TRUE (scan->isTimerRunning());
    EXPECT_TRUE (scan->isRequesting());

    ASSERT_NE (main().getAboutBox(), nullptr);
    ASSERT_TRUE (WidgetHarness::fireTimer (*main().getAboutBox()));
    WidgetHarness::pumpMessages();
    EXPECT_EQ (main().getAboutBox(), nullptr);
    ASSERT_EQ (main().getScanDialog(), scan);
    EXPECT_TRUE (hub().scanActive.load());

    for (auto [w, h] : { std::pair<int, int> { 978, 480 }, std::pair<int, int> { 1505, 739 } })
    {
        SCOPED_TRACE (w);
        editor->setSize (w, h);

        int ticks = 0;
        while (WidgetHarness::fireTimer (*scan))
            ++ticks;
        EXPECT_LE (ticks * MIDI_scan::tickMs, 3000);

        EXPECT_TRUE (scan->isNotConnected());
        EXPECT_TRUE (main().getLocalBounds().contains (scan->getBounds())) << scan->getBounds().toString();
        auto& link = scan->getLinkButton();
        EXPECT_TRUE (link.isVisible());
        const auto centre = main().getLocalPoint (&link, link.getLocalBounds().getCentre());
        EXPECT_EQ (main().getComponentAt (centre), &link);
        const auto notice = main().getLocalPoint (scan, juce::Point<int> (20, 50));
        EXPECT_EQ (main().getComponentAt (notice), scan);

        const auto image = WidgetHarness::paint (*editor);
        PanelTest::saveSnapshot (image, "editor-not-connected-" + juce::String (w));
        const auto box = scan->getBounds();
        EXPECT_GT (PanelTest::shareNotOf (image, { box.getX() + 10, box.getY() + 15, 150, 20 }, juce::Colour (0xee15222a)), 0.05f);

        scan->startScan();   // once more at the next size
    }

    // A click on the notice closes it.
    MouseDriver (*scan).click (20, 50);
    WidgetHarness::pumpMessages();
    EXPECT_EQ (main().getScanDialog(), nullptr);
    EXPECT_FALSE (hub().scanActive.load());
}

// A reply while the scan runs closes it.
TEST_F (EditorLayoutTest, AnAnswerDuringTheScanClosesIt)
{
    processor->removeListener (&host);
    processor.reset();
    ASSERT_TRUE (SettingsFile::writeTextFile (SettingsFile::getFile(), "^|1|^"));
    processor = std::make_unique<KorbixAudioProcessor> (KorbixVariant::main);
    processor->addListener (&host);
    selectSynthPorts (hub());

    openEditor (false);   // closing the About box by hand would close the scan too
    auto* scan = main().getScanDialog();
    ASSERT_NE (scan, nullptr);
    settle (100);
    EXPECT_TRUE (hub().panelReplied.load());

    ASSERT_TRUE (WidgetHarness::fireTimer (*scan));
    WidgetHarness::pumpMessages();
    EXPECT_EQ (main().getScanDialog(), nullptr);
    EXPECT_FALSE (hub().scanActive.load());
}

TEST_F (EditorLayoutTest, NoScanOnceTheSynthesizerHasAnswered)
{
    hub().panelReplied = true;
    openEditor();
    EXPECT_EQ (main().getScanDialog(), nullptr);
}

TEST_F (EditorLayoutTest, HostProgramNoticesReachTheOpenSlotDialogOnly)
{
    openEditor();
    auto& m = main();
    auto& hostBank = hub().getHostBank();
    hostBank.setProgramName (7, "Seventh Heaven");
    hostBank.setProgramName (9, "Ninth Wave");

    m.handleToolButton (729);
    auto* dialog = m.getHostSlotDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (hub().hostSlotSelection.load());
    EXPECT_TRUE (dialog->isCurrentlyModal (false));

    // While the dialog is open the host's program change is only noted; the label follows.
    processor->setCurrentProgram (7);
    processor->setCurrentProgram (9);
    WidgetHarness::pumpMessages();
    EXPECT_EQ (dialog->getSlot(), 9);
    EXPECT_TRUE (dialog->getSlotText().contains ("Ninth Wave"));

    // A batch without the notice changes nothing.
    dialog->setProgramLabel (3, "x");
    hub().hostProgramNotices.add (17);
    processor->sendChangeMessage();
    WidgetHarness::pumpMessages();
    EXPECT_EQ (dialog->getSlot(), 3);

    // OK stores the edit buffer as the slot's program and closes the dialog.
    // The host is asked to read the program names again.
    hostBank.setEditName ("Stored Sound");
    dialog->setProgramLabel (9, "Ninth Wave");
    ProgramChangeCounter hostDisplay;
    processor->addListener (&hostDisplay);
    m.changeListenerCallback (&dialog->getOkButton());
    WidgetHarness::pumpMessages();
    processor->removeListener (&hostDisplay);
    EXPECT_EQ (m.getHostSlotDialog(), nullptr);
    EXPECT_FALSE (hub().hostSlotSelection.load());
    EXPECT_TRUE (hostBank.getProgramName (9).startsWith ("Stored Sound"));
    EXPECT_EQ (hostDisplay.programChanges, 1);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    // A notice that comes after the dialog closed changes nothing: no dialog comes back, the
    // stored program and the edit buffer stay as they are and the host's selection stays off.
    const auto storedName = hostBank.getProgramName (9);
    const auto editBefore = hostBank.getEditValues();
    hub().hostProgramNotices.add (KorbixAudioProcessor::hostProgramNotice);
    processor->sendChangeMessage();
    WidgetHarness::pumpMessages();
    EXPECT_EQ (m.getHostSlotDialog(), nullptr);
    EXPECT_FALSE (hub().hostSlotSelection.load());
    EXPECT_EQ (hostBank.getProgramName (9), storedName);
    EXPECT_EQ (hostBank.getEditValues(), editBefore);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST_F (EditorLayoutTest, ClosingTheEditorWithTheSlotDialogOpenGivesTheHostItsProgramsBack)
{
    openEditor();
    main().handleToolButton (729);
    ASSERT_TRUE (hub().hostSlotSelection.load());

    closeEditor();
    EXPECT_FALSE (hub().hostSlotSelection.load());
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST_F (EditorLayoutTest, PaintedEditorAtBothWidths)
{
    openEditor();

    for (auto [w, h] : { std::pair { 1505, 739 }, std::pair { 978, 480 } })
    {
        SCOPED_TRACE (w);
        editor->setSize (w, h);
        const auto image = WidgetHarness::paint (*editor);
        PanelTest::saveSnapshot (image, "editor-" + juce::String (w));

        const auto s = (float) w / 1505.0f;
        // Panel, tool bar and keyboard strip all drew something.
        EXPECT_GT (PanelTest::shareNotOf (image, { 0, 0, w, 23 }, juce::Colours::black), 0.3f);
        EXPECT_GT (PanelTest::shareNotOf (image, { 0, 23, w, (int) (444 * s) - 30 }, juce::Colours::black), 0.3f);
        EXPECT_GT (PanelTest::shareNotOf (image, { 0, (int) (480 * s), w, (int) (250 * s) }, juce::Colours::black), 0.3f);
    }

    // The advanced panel stands centred at design size; beside it the window is black.
    editor->setSize (1505, 739);
    main().showPanel (MainComp::advancedPanel, true, 0);
    {
        const auto image = WidgetHarness::paint (*editor);
        PanelTest::saveSnapshot (image, "editor-advanced");
        EXPECT_LT (PanelTest::shareNotOf (image, { 0, 40, 240, 400 }, juce::Colours::black), 0.01f);
        EXPECT_GT (PanelTest::shareNotOf (image, { 260, 40, 980, 400 }, juce::Colours::black), 0.3f);
    }
    main().showPanel (MainComp::advancedPanel, false, 0);

    // Where nothing covers the window it is black.
    main().handleToolButton (967);
    const auto image = WidgetHarness::paint (*editor);
    EXPECT_LT (PanelTest::shareNotOf (image, { 0, 480, 1480, 250 }, juce::Colours::black), 0.01f);
}

TEST_F (EditorLayoutTest, TheBankManagerStandsBesideAScaledFrontPanel)
{
    openEditor();
    auto& m = main();

    // The advanced panel gives way to the bank manager, and cannot come back beside it.
    m.showPanel (MainComp::advancedPanel, true, 0);
    m.showPanel (MainComp::bankManagerPanel, true, 0);
    EXPECT_FALSE (m.isAdvancedShown());
    EXPECT_TRUE (m.getFrontPanel().isVisible());
    m.showPanel (MainComp::advancedPanel, true, 0);
    EXPECT_FALSE (m.isAdvancedShown());

    const auto s = 1005.0f / 1505.0f;
    EXPECT_FLOAT_EQ (m.getScale(), s);
    EXPECT_EQ (m.getBankManager().getBounds(), juce::Rectangle<int> (0, 23, 500, 444));
    EXPECT_EQ (m.getFrontPanel().getBounds(), juce::Rectangle<int> (500, 23, (int) (s * 1505), (int) (s * 444)));
    EXPECT_FLOAT_EQ (m.getFrontPanel().getScale(), s);

    const auto stripX = (int) (500.0f / s);
    EXPECT_FLOAT_EQ (m.getKeyboard().getDesignRectangle().getX(), (float) stripX);
    EXPECT_NEAR (m.getKeyboard().getX(), 500, 1);
    EXPECT_FLOAT_EQ (m.getKeyboard().getScale(), s);

    const auto image = WidgetHarness::paint (*editor);
    PanelTest::saveSnapshot (image, "editor-bank-manager");
    EXPECT_GT (PanelTest::shareNotOf (image, { 0, 30, 500, 400 }, juce::Colours::black), 0.3f);
    EXPECT_GT (PanelTest::shareNotOf (image, { 510, 30, 990, 280 }, juce::Colours::black), 0.3f);

    m.showPanel (MainComp::bankManagerPanel, false, 0);
    EXPECT_EQ (m.getBankManager().getX(), -500);
    EXPECT_FLOAT_EQ (m.getScale(), 1.0f);
    EXPECT_EQ (m.getKeyboard().getBounds(), juce::Rectangle<int> (0, 467, 1505, 272));
}

TEST_F (EditorLayoutTest, TheScanDialogAndTheSlotDialogCloseOnTheirOwnSignals)
{
    openEditor();
    auto& m = main();

    m.showScanPanel (true);
    ASSERT_NE (m.getScanDialog(), nullptr);
    m.getScanDialog()->sendChangeMessage();
    WidgetHarness::pumpMessages();
    EXPECT_EQ (m.getScanDialog(), nullptr);
    EXPECT_FALSE (hub().scanActive.load());

    // CANCEL of the host slot dialog stores nothing.
    const auto before = hub().getHostBank().getProgramData (4);
    hub().getHostBank().setEditName ("Not Stored");
    m.showPanel (MainComp::hostSlotPanel, true, 4);
    ASSERT_NE (m.getHostSlotDialog(), nullptr);
    EXPECT_EQ (m.getHostSlotDialog()->getBounds(), m.getLocalBounds());
    m.getHostSlotDialog()->getCancelButton().sendChangeMessage();
    WidgetHarness::pumpMessages();
    EXPECT_EQ (m.getHostSlotDialog(), nullptr);
    EXPECT_FALSE (hub().hostSlotSelection.load());
    EXPECT_EQ (hub().getHostBank().getProgramData (4), before);
}
