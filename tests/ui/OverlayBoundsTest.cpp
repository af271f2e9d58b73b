// Every box that the editor lays over itself keeps its texts, buttons and pictures inside the
// editor at every default size of both plug-ins, opened at that size or carried into it by a
// resize while it is open: nothing of it lies off the editor's edges.

#include "DialogTestSupport.h"
#include "EditorTestSupport.h"
#include "WidgetImage.h"

using EditorTest::EditorFixture;

namespace
{
    // One named rectangle to check, with the name shown in the failure message when it lies
    // outside the editor.
    struct Piece
    {
        juce::String name;
        juce::Rectangle<int> area;   // in the main component's pixels
    };

    using Pieces = std::vector<Piece>;

    // Converts a child component's full bounds from its own pixels into the main component's
    // pixels, so every piece is compared against the same frame as m.getLocalBounds().
    Piece childPiece (MainComp& m, const juce::String& name, juce::Component* c)
    {
        // A null component becomes a one-pixel area at (-1, -1). That area starts left of and
        // above the editor, so expectInside always fails on it and reports the name with "
        // (missing)" instead of dereferencing null.
        if (c == nullptr)
            return { name + " (missing)", { -1, -1, 1, 1 } };

        return { name, m.getLocalArea (c, c->getLocalBounds()) };
    }

    /** An area that a box paints itself, given in the box's own pixels. */
    Piece paintedPiece (MainComp& m, const juce::String& name, juce::Component& box, juce::Rectangle<int> area)
    {
        // Works like childPiece, but for a rectangle the box draws itself rather than one of its
        // child components, so the caller gives the area in the box's coordinates.
        return { name, m.getLocalArea (&box, area) };
    }

    /** Rows of clear pixels at an image's top and bottom: the artwork's letters lie between. */
    juce::Rectangle<int> opaqueRows (const juce::Image& image)
    {
        // Only whole rows are trimmed; the width stays the image's full width. Example: a 100-row
        // image whose rows 0–9 and 90–99 are fully transparent gives {0, 10, width, 80}.
        int top = 0, bottom = image.getHeight();
        auto rowIsClear = [&image] (int y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;
            return true;
        };

        // If every row is clear, top reaches the image height, the second loop never runs, and the
        // result is an empty rectangle at y = height.
        while (top < bottom && rowIsClear (top))
            ++top;
        while (bottom > top && rowIsClear (bottom - 1))
            --bottom;

        return { 0, top, image.getWidth(), bottom - top };
    }

    // One box under test: how to open it on a main component, and how to collect its pieces once
    // it is open.
    struct BoxRow
    {
        const char* name;
        std::function<void (MainComp&)> open;
        std::function<Pieces (MainComp&)> pieces;
    };

    // Six rows. Each test loop below runs every row against every size or move, on a fresh editor
    // each time.
    std::vector<BoxRow> boxRows()
    {
        return {
            { "host program slot",
              [] (MainComp& m) { m.showPanel (MainComp::hostSlotPanel, true, 5); },
              [] (MainComp& m)
              {
                  auto* d = m.getHostSlotDialog();
                  // The box is given its design size and placed where the dialog puts it.
                  const auto box = juce::Rectangle<int> (UpdHostCont::designBoxWidth, UpdHostCont::designBoxHeight)
                                       .withPosition (d->getBoxPosition());
                  // The painted area is 10 pixels wider and taller than the box, so the drawn box
                  // together with its texts and shadow has to fit as well.
                  return Pieces { childPiece (m, "OK", &d->getOkButton()),
                                  childPiece (m, "CANCEL", &d->getCancelButton()),
                                  paintedPiece (m, "box with its texts and shadow", *d, box.withSize (box.getWidth() + 10, box.getHeight() + 10)) };
              } },

            { "write",
              [] (MainComp& m) { m.showPanel (MainComp::writeDialogPanel, true, 0); },
              [] (MainComp& m)
              {
                  auto* d = m.getWriteDialog();
                  Pieces pieces { childPiece (m, "OK", &d->getOkButton()),
                                  childPiece (m, "Cancel", &d->getCancelButton()),
                                  childPiece (m, "Category", &d->getCategoryButton()),
                                  childPiece (m, "program display", &d->getProgramDisplay()),
                                  childPiece (m, "slot grid", &d->getSlotGrid()),
                                  paintedPiece (m, "background with its texts", *d, { 0, 0, 500, 444 }) };
                  // One piece for each bank button, numbered from 0 to WriteSnd::numBanks - 1.
                  for (int i = 0; i < WriteSnd::numBanks; ++i)
                      pieces.push_back (childPiece (m, "bank button " + juce::String (i), &d->getBankButton (i)));
                  return pieces;
              } },

            { "rename",
              EditorTest::openRenameBox,
              [] (MainComp& m)
              {
                  auto* box = m.getWriteDialog()->getRenameBox();
                  // If the rename box did not open, a single off-editor piece makes the check fail
                  // under this name.
                  if (box == nullptr)
                      return Pieces { { "rename box (missing)", { -1, -1, 1, 1 } } };
                  return Pieces { childPiece (m, "OK", &box->getOkButton()),
                                  childPiece (m, "Cancel", &box->getCancelButton()),
                                  childPiece (m, "first line", &box->getFirstField()),
                                  childPiece (m, "second line", &box->getSecondField()) };
              } },

            { "MIDI set-up",
              [] (MainComp& m) { m.showMidiSetup (true); },
              [] (MainComp& m)
              {
                  auto* d = m.getMidiSetup();
                  Pieces pieces { childPiece (m, "OK", &d->okButton),
                                  childPiece (m, "status", &d->statusLabel),
                                  paintedPiece (m, "box", *d, d->getBox()) };
                  // The clock switch and the latency panel are checked only when the set-up box
                  // holds them, so a missing one is not reported as an error.
                  if (d->clockSwitch != nullptr)
                      pieces.push_back (childPiece (m, "clock switch", d->clockSwitch.get()));
                  if (d->latencyPanel != nullptr)
                      pieces.push_back (childPiece (m, "latency panel", d->latencyPanel.get()));
                  return pieces;
              } },

            { "progress",
              [] (MainComp& m) { m.requestPrograms (MainComp::transmitOneBank, 0); },
              [] (MainComp& m)
              {
                  auto* box = m.getProgressBox();
                  // The status label and the track come back as const references; they are cast
                  // only to fit childPiece's pointer parameter and are only read.
                  return Pieces { childPiece (m, "CANCEL", &box->getCancelButton()),
                                  childPiece (m, "status", const_cast<juce::Label*> (&box->getStatusLabel())),
                                  childPiece (m, "track", const_cast<juce::TextButton*> (&box->getTrack())) };
              } },

            { "About",
              [] (MainComp& m) { m.showPanel (MainComp::aboutPanel, true, 0); },
              [] (MainComp& m)
              {
                  auto* about = m.getAboutBox();
                  const auto p = about->getPlacement();

                  // The name logo's clear rim may go off the editor, its letters may not.
                  const auto letters = opaqueRows (WidgetImage::get (WidgetImage::synthNameLogo));
                  // Keeps only the rows of the logo placement that hold letters. Example: letters
                  // from row 10, 80 rows high, on a logo placed at (40, 45) give a checked area
                  // that starts at y 55 and is 80 rows high.
                  const auto logo = p.nameLogo.withTrimmedTop (letters.getY())
                                              .withHeight (letters.getHeight());

                  return Pieces { paintedPiece (m, "name logo's letters", *about, logo),
                                  paintedPiece (m, "picture", *about, p.picture),
                                  paintedPiece (m, "\"Stelvar Korbix\"", *about, p.title),
                                  paintedPiece (m, "version", *about, p.version),
                                  paintedPiece (m, "notice", *about, p.notice),
                                  paintedPiece (m, "maker logo", *about, p.makerLogo),
                                  paintedPiece (m, "\"Developed by:\"", *about, p.developedBy) };
              } },
        };
    }

    // The five default editor sizes, from smallest to largest, each about 2.04 times as wide as it
    // is high. Index 0 and index 4 are the extremes used by the resize moves.
    const juce::Point<int> defaultSizes[] = { { 978, 480 }, { 1128, 554 }, { 1279, 628 }, { 1354, 665 }, { 1505, 739 } };

    juce::String sizeText (juce::Point<int> size)
    {
        return juce::String (size.x) + "x" + juce::String (size.y);
    }

    void expectInside (MainComp& m, const Pieces& pieces)
    {
        // An empty list would pass the loop without checking anything, so it fails at once.
        ASSERT_FALSE (pieces.empty());

        // contains needs the whole rectangle inside (0, 0, width, height). Example: at 978x480, a
        // piece at (900, 400, 100, 30) ends at x 1000 and fails.
        for (const auto& piece : pieces)
            EXPECT_TRUE (m.getLocalBounds().contains (piece.area))
                << piece.name << " at " << piece.area.toString() << " is not inside the editor's "
                << m.getLocalBounds().toString();
    }

    class OverlayBounds : public EditorFixture
    {
    protected:
        using EditorFixture::EditorFixture;

        void openedAtEveryDefaultSize()
        {
            // 6 rows × 5 sizes gives 30 separate editor sessions. Closing the editor after each
            // one means no box or size carries over to the next.
            for (const auto& row : boxRows())
                for (auto size : defaultSizes)
                {
                    SCOPED_TRACE (juce::String (row.name) + " opened at " + sizeText (size));
                    openEditor();
                    auto& m = main();
                    // The size is set before the box opens, so the box is laid out for this size
                    // from the start; a resize while it is open is covered by resizedWhileOpen.
                    editor->setSize (size.x, size.y);
                    row.open (m);
                    WidgetHarness::pumpMessages();
                    expectInside (m, row.pieces (m));
                    closeEditor();
                }
        }

        void resizedWhileOpen()
        {
            // Moves: the largest size to the smallest, the smallest to the largest, and 1354x665
            // to 1128x554 between two middle sizes.
            const std::pair<juce::Point<int>, juce::Point<int>> moves[] = {
                { defaultSizes[4], defaultSizes[0] }, { defaultSizes[0], defaultSizes[4] }, { defaultSizes[3], defaultSizes[1] }
            };

            for (const auto& row : boxRows())
                for (const auto& [from, to] : moves)
                {
                    SCOPED_TRACE (juce::String (row.name) + " opened at " + sizeText (from) + ", then " + sizeText (to));
                    openEditor();
                    auto& m = main();
                    editor->setSize (from.x, from.y);
                    row.open (m);
                    WidgetHarness::pumpMessages();
                    // The box is already open when this resize happens, so the pieces show where
                    // the box ends up after laying itself out again.
                    editor->setSize (to.x, to.y);
                    WidgetHarness::pumpMessages();
                    expectInside (m, row.pieces (m));
                    closeEditor();
                }
        }
    };

    class InstrumentOverlayBounds : public OverlayBounds
    {
    protected:
        // The fixture is built for the main variant; ControlOverlayBounds below differs only in
        // passing the control variant.
        InstrumentOverlayBounds() : OverlayBounds (KorbixVariant::main) {}
    };

    class ControlOverlayBounds : public OverlayBounds
    {
    protected:
        ControlOverlayBounds() : OverlayBounds (KorbixVariant::control) {}
    };
}

// Each of the two checks runs once for each variant.
TEST_F (InstrumentOverlayBounds, EveryBoxLiesInsideTheEditorAtEveryDefaultSize) { openedAtEveryDefaultSize(); }
TEST_F (ControlOverlayBounds, EveryBoxLiesInsideTheEditorAtEveryDefaultSize)    { openedAtEveryDefaultSize(); }
TEST_F (InstrumentOverlayBounds, EveryBoxStaysInsideTheEditorThroughAResize)     { resizedWhileOpen(); }
TEST_F (ControlOverlayBounds, EveryBoxStaysInsideTheEditorThroughAResize)        { resizedWhileOpen(); }

// In the lowest default editor the About box draws its lowest texts on screen: the notice line
// in the bottom rows and the plug-in's name in its light blue below the picture.
TEST_F (InstrumentOverlayBounds, TheAboutBoxShowsItsTextsInALowEditor)
{
    openEditor();
    auto& m = main();
    // The smallest default size, defaultSizes[0].
    editor->setSize (978, 480);
    m.showPanel (MainComp::aboutPanel, true, 0);
    auto* about = m.getAboutBox();
    ASSERT_NE (about, nullptr);

    const auto image = DialogTest::paintOverBackdrop (*about, "about_box_978x480");
    // Counts the pixels in an area whose red, green and blue each lie within 39 of the colour;
    // alpha is ignored. Example: against 0xff64ccea (100, 204, 234), a pixel (120, 190, 250)
    // counts, but (230, 200, 240) does not.
    auto count = [&image] (juce::Rectangle<int> area, juce::Colour colour)
    {
        int n = 0;
        // Clipping to the image first keeps every getPixelAt inside the image, even when the area
        // reaches past its edge.
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (std::abs (c.getRed() - colour.getRed()) < 40 && std::abs (c.getGreen() - colour.getGreen()) < 40
                    && std::abs (c.getBlue() - colour.getBlue()) < 40)
                    ++n;
            }
        return n;
    };

    // Image rows 450 to 479, 400 pixels wide starting at AboutPanel::originX, must hold more than
    // 100 near-white (251, 251, 251) pixels.
    EXPECT_GT (count ({ AboutPanel::originX, 480 - 30, 400, 30 }, juce::Colour (0xfffbfbfb)), 100);   // the notice
    const auto p = about->getPlacement();
    EXPECT_GT (count (p.title.getIntersection (image.getBounds()), juce::Colour (0xff64ccea)), 100);     // "Stelvar Korbix"
}

// Moved up, the name logo's letters still end above the picture's first drawn row.
TEST_F (InstrumentOverlayBounds, TheAboutBoxNameLogoNeverCoversThePicture)
{
    openEditor();
    auto& m = main();
    const auto letters = opaqueRows (WidgetImage::get (WidgetImage::synthNameLogo));
    // The picture's first opaque row, so a logo that overlaps only the picture's clear top rows
    // still passes.
    const auto picture = opaqueRows (WidgetImage::get (WidgetImage::synthPicture));

    for (auto size : defaultSizes)
    {
        SCOPED_TRACE (sizeText (size));
        editor->setSize (size.x, size.y);
        // The same editor is resized for each size, and the About box is shown and then hidden
        // each time, so every size gets a freshly opened box.
        m.showPanel (MainComp::aboutPanel, true, 0);
        const auto p = m.getAboutBox()->getPlacement();
        // The logo's last letter row must not come below the picture's first drawn row. Example:
        // at the design y of 45, letters ending at image row 90 need the picture's first drawn row
        // at 135 or lower.
        EXPECT_LE (p.nameLogo.getY() + letters.getBottom(), p.picture.getY() + picture.getY());
        m.showPanel (MainComp::aboutPanel, false, 0);
    }
}

// Where the artwork fits it keeps its design place: the plug-in's name at (375, 470).
TEST_F (InstrumentOverlayBounds, TheAboutBoxKeepsItsDesignPlaceWhereItFits)
{
    openEditor();
    auto& m = main();
    // Only 1279x628 and 1505x739 are checked here. The same three positions are expected at both,
    // so the About box placement must not change between these sizes.
    for (auto size : { defaultSizes[2], defaultSizes[4] })
    {
        SCOPED_TRACE (sizeText (size));
        editor->setSize (size.x, size.y);
        m.showPanel (MainComp::aboutPanel, true, 0);
        const auto p = m.getAboutBox()->getPlacement();
        EXPECT_EQ (p.title.getPosition(), juce::Point<int> (375, 470));
        EXPECT_EQ (p.nameLogo.getPosition(), juce::Point<int> (40, 45));
        EXPECT_EQ (p.notice.getPosition(), juce::Point<int> (340, 571));
        m.showPanel (MainComp::aboutPanel, false, 0);
    }
}
