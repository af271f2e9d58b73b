/*
 * Tests for the bank panel built as BankComp: where its buttons, grid and library browser sit, in
 * what child order, what each click does to the view mode, view value and change code, which
 * children the panel ignores, how it paints, and that deleting it drops its pending broadcasts.
 * Most tests share the BankManager fixture. It registers a ChangeRecorder on the panel, and each
 * `owner.deliver()` returns the codes broadcast since the previous call. The click test runs its
 * cases in order on one panel, so each case starts from the view the one before it left.
 */
#include <gtest/gtest.h>
#include "BankComp.h"
#include "WidgetImage.h"
#include "DialogTestSupport.h"
#include "JuxLookAndFeel.h"
#include "WidgetChangeCode.h"

namespace
{
    // Holds one panel per test, with a recorder that reads the panel's change code at each
    // delivery.
    struct BankManager : ::testing::Test
    {
        BankComp panel;
        // Declared after `panel`, so it is built once the panel exists and destroyed before the
        // panel. The lambda reads `changeCode` only when a broadcast arrives, so each delivery
        // reports the code at that moment.
        ChangeRecorder owner { panel, [this] { return panel.changeCode; } };

        struct View { int mode, value, code; };
        // Takes a snapshot of the three fields the buttons write, so a case can compare all of
        // them at once.
        View view() const { return { panel.viewMode, panel.viewValue, panel.changeCode }; }
    };

    // Compares field by field, so a failure names the field that differs rather than the whole
    // struct.
    void expectView (const BankManager::View& v, int mode, int value, int code)
    {
        EXPECT_EQ (v.mode, mode);
        EXPECT_EQ (v.value, value);
        EXPECT_EQ (v.code, code);
    }
}

TEST_F (BankManager, ButtonsStandWhereTheLayoutPutsThem)
{
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 500, 444));
    EXPECT_TRUE (panel.isOpaque());

    // Holds the button by reference, so the loop checks the panel's own children and not copies.
    struct Row { JuxBut& button; const char* text; int id; int style; juce::Rectangle<int> bounds; bool shown; };
    // The bank buttons step 32 px down from y 75 (75, 107, … 299). Button 7 reads "BANK H-XL" and
    // starts hidden, as does LIBRARY. FILE, MIDI, PRESETS, LIBRARY and Category all carry id 6
    // with BANK G, so the id alone cannot tell them apart. The close button sits at x -400.
    const Row rows[] = {
        { panel.getBankButton (0), "BANK A", 0, 7, { 85, 75, 70, 24 }, true },
        { panel.getBankButton (1), "BANK B", 1, 7, { 85, 107, 70, 24 }, true },
        { panel.getBankButton (2), "BANK C", 2, 7, { 85, 139, 70, 24 }, true },
        { panel.getBankButton (3), "BANK D", 3, 7, { 85, 171, 70, 24 }, true },
        { panel.getBankButton (4), "BANK E", 4, 7, { 85, 203, 70, 24 }, true },
        { panel.getBankButton (5), "BANK F", 5, 7, { 85, 235, 70, 24 }, true },
        { panel.getBankButton (6), "BANK G", 6, 7, { 85, 267, 70, 24 }, true },
        { panel.getBankButton (7), "BANK H-XL", 7, 7, { 85, 299, 70, 24 }, false },
        { panel.getFileButton(), "FILE", 6, 7, { 154, 18, 70, 24 }, true },
        { panel.getMidiButton(), "MIDI", 6, 7, { 232, 18, 70, 24 }, true },
        { panel.getPresetsButton(), "PRESETS", 6, 7, { 310, 18, 70, 24 }, true },
        { panel.getLibraryButton(), "LIBRARY", 6, 7, { 388, 18, 70, 24 }, false },
        { panel.getCategoryButton(), "Category", 6, 7, { 85, 336, 70, 24 }, true },
        { panel.getUseLoadedDataSwitch(), "Use Loaded Data", 99, 8, { 52, 21, 100, 15 }, true },
        { panel.getCloseButton(), "OK", 1111, 140, { -400, 30, 60, 20 }, true },
    };

    for (const auto& row : rows)
    {
        // Labels any failure inside the loop with the button's text.
        SCOPED_TRACE (row.text);
        EXPECT_EQ (row.button.getParentComponent(), &panel);
        EXPECT_EQ (row.button.getText(), row.text);
        EXPECT_EQ (row.button.id, row.id);
        EXPECT_EQ (row.button.getStyle(), row.style);
        EXPECT_EQ (row.button.getBounds(), row.bounds);
        EXPECT_EQ (row.button.isVisible(), row.shown);
    }

    auto& toggle = panel.getUseLoadedDataSwitch();
    EXPECT_EQ (toggle.textColour, juce::Colour (0xfffefefe));
    EXPECT_EQ (toggle.fontHeight, 10.0f);
    EXPECT_EQ (toggle.getTooltip(), "Selected presets will be automatically sent to Stelvar");
    // The switch starts off; the toggle test relies on this.
    EXPECT_FALSE (toggle.toggled);

    // The close button is never seen: it lies wholly outside the panel.
    EXPECT_FALSE (panel.getLocalBounds().intersects (panel.getCloseButton().getBounds()));
}

TEST_F (BankManager, GridAndBrowserAreSetUp)
{
    auto& grid = panel.getGrid();
    EXPECT_EQ (grid.getBounds(), juce::Rectangle<int> (170, 70, 270, 324));
    EXPECT_TRUE (grid.isVisible());
    // With 36 px rows, the 324 px high grid shows exactly 9 rows.
    EXPECT_EQ (grid.getRowHeight(), 36);
    // Starts at -1, with the list scrolled to its first row.
    EXPECT_EQ (grid.selectedRow, -1);
    EXPECT_EQ (grid.getFirstRow(), 0);

    EXPECT_EQ (panel.getLibrary().getParentComponent(), &panel);
    EXPECT_FALSE (panel.getLibrary().isVisible());

    // Later children lie above earlier ones: the browser on top, the switch at the bottom.
    EXPECT_EQ (panel.getIndexOfChildComponent (&panel.getUseLoadedDataSwitch()), 0);
    // Bank buttons take indices 1 to 8 and Category 9. All 17 children are accounted for, so FILE,
    // MIDI, PRESETS and LIBRARY fill 10 to 13.
    EXPECT_EQ (panel.getIndexOfChildComponent (&panel.getBankButton (0)), 1);
    EXPECT_EQ (panel.getIndexOfChildComponent (&panel.getCategoryButton()), 9);
    EXPECT_EQ (panel.getIndexOfChildComponent (&panel.getCloseButton()), 14);
    EXPECT_EQ (panel.getIndexOfChildComponent (&grid), 15);
    EXPECT_EQ (panel.getIndexOfChildComponent (&panel.getLibrary()), 16);
    EXPECT_EQ (panel.getNumChildComponents(), 17);

    EXPECT_EQ (panel.viewMode, 0);
    EXPECT_EQ (panel.viewValue, 0);
}

// Each button sets the view and the code, then broadcasts once; buttons sharing an id are told
// apart by identity.
TEST_F (BankManager, ButtonsSetTheViewAndCodeThenBroadcast)
{
    // A lambda rather than a reference, so each button is looked up when its case runs.
    struct Case { const char* what; std::function<JuxBut&()> button; int mode, value, code; };
    // Example trace: Category sets mode 1, value 0; FILE then keeps 1, 0 and only sets code 890.
    // BANK G sets 0, 6, which MIDI and PRESETS keep. The hidden BANK H still reacts when clicked
    // directly, giving value 7.
    const Case cases[] = {
        { "BANK C",   [this]() -> JuxBut& { return panel.getBankButton (2); }, 0, 2, 200 },
        { "Category", [this]() -> JuxBut& { return panel.getCategoryButton(); }, 1, 0, 200 },
        { "FILE",     [this]() -> JuxBut& { return panel.getFileButton(); }, 1, 0, 890 },   // the view stays
        { "BANK G",   [this]() -> JuxBut& { return panel.getBankButton (6); }, 0, 6, 200 },
        { "MIDI",     [this]() -> JuxBut& { return panel.getMidiButton(); }, 0, 6, 891 },
        { "PRESETS",  [this]() -> JuxBut& { return panel.getPresetsButton(); }, 0, 6, 201 },
        { "BANK A",   [this]() -> JuxBut& { return panel.getBankButton (0); }, 0, 0, 200 },
        { "BANK H",   [this]() -> JuxBut& { return panel.getBankButton (7); }, 0, 7, 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The point (10, 10) lies inside every 70 by 24 button.
        MouseDriver (c.button()).click (10, 10);
        // A single element proves the click broadcast exactly once.
        EXPECT_EQ (owner.deliver(), std::vector<int> { c.code });
        expectView (view(), c.mode, c.value, c.code);
    }
}

TEST_F (BankManager, UseLoadedDataTogglesAndReportsTwoHundredSix)
{
    auto& toggle = panel.getUseLoadedDataSwitch();
    // Both clicks report 206; only the toggled state flips. The view mode and value stay at their
    // starting 0, 0.
    MouseDriver (toggle).click (5, 5);
    EXPECT_EQ (owner.deliver(), std::vector<int> { 206 });
    EXPECT_TRUE (toggle.toggled);

    MouseDriver (toggle).click (5, 5);
    EXPECT_EQ (owner.deliver(), std::vector<int> { 206 });
    EXPECT_FALSE (toggle.toggled);
    expectView (view(), 0, 0, 206);
}

// The grid, the browser and the close button speak to the editor: the panel ignores them.
TEST_F (BankManager, IgnoresTheGridTheBrowserAndTheCloseButton)
{
    // A non-default state, so any write by the panel would show in the final check.
    panel.viewMode = 1;
    panel.viewValue = 12;
    panel.changeCode = 201;

    // The grid reports a selection to the editor, which listens to it directly; the panel
    // passes nothing on.
    auto& grid = panel.getGrid();
    // A second recorder on the grid itself, to prove the grid does broadcast while the panel stays
    // silent.
    ChangeRecorder gridOwner { grid, [&grid] { return grid.changeCode; } };
    // Fills the grid in bank mode so that row 3 exists to be selected.
    grid.listPrograms (JuxGrid::modeBank, 0);
    grid.selectRow (3);
    EXPECT_EQ (gridOwner.deliver(), std::vector<int> { WidgetChangeCode::rowSelected });

    MouseDriver (panel.getLibrary().getFileButton()).click (10, 10);
    // `clickButton` triggers the wrapped framework button and pumps messages twice, so anything
    // the click queued has been delivered by the next check.
    DialogTest::clickButton (panel.getCloseButton());

    EXPECT_TRUE (owner.deliver().empty());
    expectView (view(), 1, 12, 201);
    // Same value as the panel's FILE code, yet the panel's own code and view are untouched.
    EXPECT_EQ (panel.getLibrary().changeCode, 890);   // the browser did broadcast; nobody acted
}

TEST_F (BankManager, LibraryButtonShowsTheBrowserOverThePanel)
{
    auto& library = panel.getLibrary();
    // Moved off the origin first, so the click is seen to put it back over the whole panel.
    library.setTopLeftPosition (30, 40);

    MouseDriver (panel.getLibraryButton()).click (10, 10);
    EXPECT_TRUE (owner.deliver().empty());
    EXPECT_TRUE (library.isVisible());
    EXPECT_EQ (library.getBounds(), juce::Rectangle<int> (0, 0, 500, 444));
    // Showing the browser writes no change code and sends no broadcast.
    EXPECT_EQ (panel.changeCode, 0);
}

TEST_F (BankManager, PaintsItsBackgroundOnBlack)
{
    // Keeps the shared look and feel installed for the duration of the paint.
    JuxLookAndFeel::SharedDefault look;
    panel.getGrid().listPrograms (JuxGrid::modeBank, 0);
    const auto image = WidgetHarness::paint (panel);

    const auto background = WidgetImage::get (WidgetImage::bankBackground);
    ASSERT_TRUE (background.isValid());

    // Away from the children the panel shows its background exactly, and it is opaque.
    for (auto p : { juce::Point<int> (10, 200), juce::Point<int> (300, 420), juce::Point<int> (470, 60) })
    {
        // The three points avoid every child. (10, 200) lies left of the switch and the bank
        // column. (300, 420) lies below the grid, which ends at 394. (470, 60) lies right of the
        // grid and below the top buttons.
        EXPECT_EQ (image.getPixelAt (p.x, p.y), background.getPixelAt (p.x, p.y));
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 255);
    }

    // The grid's rectangle, 87480 px, must have more than 5000 px that differ from the grey
    // backdrop.
    EXPECT_TRUE (DialogTest::hasDrawing (DialogTest::paintOverBackdrop (panel, "bank_manager"), { 170, 70, 270, 324 }, 5000));
}

TEST (BankManagerLifetime, DeletedWithMessagesPending)
{
    // A listener of its own: a ChangeRecorder would leave the deleted panel's list when it ends.
    struct Owner : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++callbacks; }
        int callbacks = 0;
    } owner;

    // Built on the heap so it can be deleted while its broadcasts are still queued.
    auto panel = std::make_unique<BankComp>();
    panel->addChangeListener (&owner);
    // Change broadcasts are delivered asynchronously, so after these two clicks callbacks are
    // queued but have not run yet.
    MouseDriver (panel->getBankButton (3)).click (10, 10);
    MouseDriver (panel->getLibrary().getMidiButton()).click (10, 10);
    panel.reset();
    WidgetHarness::pumpMessages();
    // Pumping after the reset must call the listener zero times.
    EXPECT_EQ (owner.callbacks, 0);
}
