/*
 * Lists program slots from the grid's eight owned banks and lets the user pick and scroll them.
 * listPrograms fills two parallel arrays, rowSlots and rowBanks, so row i is slot rowSlots[i] of
 * bank rowBanks[i]. paint draws the rows from firstRow down, then the scroll bar. Scrolling goes
 * through moveToRow or resized, which clamp firstRow and scrollPosition into the list and keep
 * them equal. A gesture that picks a row stores the row, slot and bank, sets changeCode and
 * broadcasts, and the owner reads those fields in its listener.
 */
#include "JuxGrid.h"
#include "CategoryNames.h"
#include "WidgetChangeCode.h"

namespace
{
    // In Palette order; because the row colour is 0, paintRow leaves unselected rows unfilled.
    const JuxGrid::Palette gridPalette
    {
        0x00000000, 0x22038fbe,
        0xff0a96fe, 0xff78c5fe, 0xffcccccc,
        0xff78c5fe, 0xff9cd5fe, 0xffbbbbbb
    };

    // columnAt index that makes sendColumnMenu report categoryMenuClicked instead of
    // listMenuClicked.
    constexpr int categoryColumn = 2;
    constexpr int separatorHeight = 3;
    constexpr int trackWidth = 29;
    // The thumb is drawn b / 18 pixels right of the strip's left edge, which is 1 pixel for the
    // default width of 25.
    constexpr int thumbSourceDivisor = 18;
    constexpr float trackOpacity = 0.6f;
    constexpr float thumbOpacity = 0.9f;
    // Names are drawn in two lines of 12 characters, so any characters past the 24th are never
    // shown.
    constexpr int nameLineLength = 12;
}

// Thumb height 43 and scroll-bar width 25; only this constructor loads the track image.
JuxGrid::JuxGrid()  : JuxGrid (gridPalette, 43, 25)
{
    trackImage = WidgetImage::get (WidgetImage::gridScrollTrack);
}

JuxGrid::JuxGrid (const Palette& defaultPalette, int thumbHeightToUse, int scrollBarWidthToUse)
    : defaultColours (defaultPalette),
      thumbHeight (thumbHeightToUse),
      scrollBarWidth (scrollBarWidthToUse)
{
    for (int i = 0; i < numBanks; ++i)
        banks.add (new AutoBank (i));

    setBufferedToImage (true);
    setWantsKeyboardFocus (true);
    thumbImage = WidgetImage::get (WidgetImage::gridScrollThumb);
    separatorImage = WidgetImage::get (WidgetImage::gridRowSeparator);
}

JuxGrid::~JuxGrid() = default;

//==============================================================================
void JuxGrid::setColumnWidths (juce::Array<int>& widths)
{
    // Row indices from the previous layout are reset so no stale selection or scroll survives.
    selectedRow = -1;
    firstRow = 0;
    scrollPosition = 0;
    // columnAt searches only this many columns, while paintRow always reads columns 0 to 2; a
    // missing width reads as 0 from juce::Array.
    columnCount = widths.size();
    columnWidths = widths;
    widths.clear();
}

void JuxGrid::setDefaultDimensions()
{
    rowHeight = 36;
    fontSize = 13;
    // This overrides the count set by setColumnWidths, so columnAt then finds only columns 0 and
    // 1, and a right press past column 1 returns columnCount (2), the category column.
    columnCount = 2;
}

void JuxGrid::setDefaultColours()
{
    // Until this is called, colours is all zero, so neither kind of row is filled.
    colours = defaultColours;
}

void JuxGrid::setScrollBarWidth (int newWidth)
{
    scrollBarWidth = juce::jmax (0, newWidth);
    repaint();
}

void JuxGrid::listPrograms (int mode, int value)
{
    selectedRow = -1;
    firstRow = 0;
    scrollPosition = 0;
    // clearQuick keeps the allocated storage; the two arrays are always filled in step and have
    // equal length.
    rowSlots.clearQuick();
    rowBanks.clearQuick();

    if (mode == modeBank && juce::isPositiveAndBelow (value, numBanks))
    {
        for (int slot = 0; slot < AutoBank::numPrograms; ++slot)
        {
            rowSlots.add (slot);
            rowBanks.add (value);
        }
    }
    else if (mode == modeCategory)
    {
        // Scans every slot of every bank in bank-then-slot order, so matching rows keep that
        // order.
        for (int b = 0; b < numBanks; ++b)
            for (int slot = 0; slot < AutoBank::numPrograms; ++slot)
                if (banks.getUnchecked (b)->getProgramCategory (slot) == value)
                {
                    rowSlots.add (slot);
                    rowBanks.add (b);
                }
    }

    repaint();
}

int JuxGrid::getShownRows() const noexcept
{
    // A partly visible row is not counted: a height of 400 with rows of 36 gives 11.
    return rowHeight > 0 ? juce::jmax (0, height / rowHeight) : 0;
}

int JuxGrid::getLastFirstRow() const noexcept
{
    // For example, 128 items with 11 shown give 117; the result is 0 when the whole list fits.
    return juce::jmax (0, getItemCount() - getShownRows());
}

void JuxGrid::moveToRow (int row)
{
    const auto target = juce::jlimit (0, getLastFirstRow(), row);

    // Skipping an unchanged target avoids a needless repaint.
    if (target == firstRow && target == scrollPosition)
        return;

    firstRow = target;
    scrollPosition = target;
    repaint();
}

void JuxGrid::scrollTo (int row)
{
    // Ignoring negatives lets a caller pass -1 (no row) without moving to the top.
    if (row >= 0)
        moveToRow (row);
}

void JuxGrid::selectAndScrollTo (int row)
{
    // Stores the row without a range check and leaves selectedSlot and selectedBank as they were.
    selectedRow = row;
    scrollTo (row);
}

void JuxGrid::setScrollPosition (int rows)
{
    // Unlike scrollTo, a negative value is clamped to the top here.
    moveToRow (rows);
}

juce::String JuxGrid::getSlotLabel (int row) const
{
    // juce::Array returns 0 out of range, so a row past the end reads as bank A; for example, bank
    // 2 with slot 4 gives "C:005".
    const auto bank = rowBanks[row];
    const auto number = juce::isPositiveAndBelow (row, getItemCount()) ? rowSlots[row] + 1 : 1;

    return juce::String::charToString ((juce::juce_wchar) ('A' + bank)) + ":"
         + juce::String (number).paddedLeft ('0', 3);
}

void JuxGrid::selectRow (int row)
{
    if (! juce::isPositiveAndBelow (row, getItemCount()))
        return;

    selectedRow = row;
    selectedSlot = rowSlots[row];
    selectedBank = rowBanks[row];
    repaint();
    changeCode = WidgetChangeCode::rowSelected;
    sendChangeMessage();
}

void JuxGrid::sendColumnMenu (int column)
{
    changeCode = column == categoryColumn ? WidgetChangeCode::categoryMenuClicked
                                          : WidgetChangeCode::listMenuClicked;
    sendChangeMessage();
}

AutoBank* JuxGrid::getBank (int bankIndex) const noexcept
{
    return banks[bankIndex];
}

// Sums widths left to right, with strict comparisons, so x on a boundary or at 0 falls through to
// noneResult; with widths 60 and 150, x = 100 is column 1.
int JuxGrid::columnAt (int x, int noneResult) const noexcept
{
    int left = 0;

    for (int i = 0; i < columnCount; ++i)
    {
        const auto right = left + getColumnWidth (i);

        if (left < x && x < right)
            return i;

        left = right;
    }

    return noneResult;
}

//==============================================================================
void JuxGrid::resized()
{
    // Cached width and height drive getShownRows, the thumb and the press tests.
    width = getWidth();
    height = getHeight();

    // A taller grid may show the whole tail of the list.
    const auto target = juce::jlimit (0, getLastFirstRow(), firstRow);
    firstRow = target;
    scrollPosition = target;
}

void JuxGrid::mouseDown (const juce::MouseEvent& e)
{
    // Each press chooses the drag mode afresh.
    thumbDrag = false;
    listDrag = false;
    grabKeyboardFocus();

    const auto x = e.x;
    clickedColumn = columnAt (x, 0);

    // At exactly the strip's left edge (x == width - b) neither drag mode starts.
    if (x <= 0 || x >= width - scrollBarWidth)
    {
        thumbDrag = x > width - scrollBarWidth;
        return;
    }

    listDrag = true;

    // With rows of 36 and firstRow 10, y = 80 picks row 12; a press below the last row selects the
    // last one.
    if (getItemCount() > 0 && rowHeight > 0)
        selectRow (juce::jlimit (0, getItemCount() - 1, e.y / rowHeight + firstRow));

    // Comes after selectRow, so the owner gets 91 first and can read the row before the menu code.
    if (e.mods.isRightButtonDown())
        sendColumnMenu (columnAt (x, columnCount));
}

void JuxGrid::mouseDrag (const juce::MouseEvent& e)
{
    if (thumbDrag)
    {
        // The thumb's travel in pixels; for 11 rows of 36 and a thumb of 43 that is 353.
        const auto travel = getShownRows() * rowHeight - thumbHeight;

        if (travel <= 0)
            return;

        const auto ratio = (float) (getItemCount() - getShownRows()) / (float) travel;
        // For 117 hidden rows the ratio is 117 / 353 ≈ 0.331, so y = 200 gives t = 157 and row 52;
        // setScrollPosition clamps anyway.
        auto t = juce::jmax (0, e.y - thumbHeight);

        if (t > travel)
            t = travel + 1;

        setScrollPosition ((int) ((float) t * ratio));
    }
    else if (listDrag)
    {
        // Dragging past an edge scrolls one row per drag event.
        if (e.y > height)
            moveToRow (firstRow + 1);
        else if (e.y < 0 && firstRow > 0)
            moveToRow (firstRow - 1);
    }
}

void JuxGrid::mouseDoubleClick (const juce::MouseEvent&)
{
    // Only a double click on a row opens it: one on the scroll bar or in an empty list would
    // otherwise open whatever slot was selected before.
    if (! listDrag || selectedRow < 0)
        return;

    // The press that began the double click has already stored selectedSlot and selectedBank.
    changeCode = WidgetChangeCode::rowDoubleClicked;
    sendChangeMessage();
}

void JuxGrid::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Moves one row per event whatever the wheel delta's size; scrolling down (negative deltaY)
    // shows later rows.
    if (wheel.deltaY < 0.0f)
        setScrollPosition (scrollPosition + 1);
    else if (wheel.deltaY > 0.0f)
        setScrollPosition (scrollPosition - 1);
}

//==============================================================================
int JuxGrid::getThumbY() const noexcept
{
    const auto shown = getShownRows();
    // Unlike the drag, this maps over the whole height: with a height of 400, a travel of 357 and
    // 117 hidden rows, position 52 puts the thumb at y 158.
    const auto travel = height - thumbHeight;

    if (shown >= getItemCount() || travel <= 0)
        return -1;

    const auto ratio = (float) (getItemCount() - shown) / (float) travel;
    return (int) ((float) scrollPosition / ratio);
}

void JuxGrid::paintRow (juce::Graphics& g, int row, int y)
{
    // Texts start 6 pixels right of their column's left edge; the fill spans the three columns
    // plus 4.
    const auto nameX = getColumnWidth (0) + 6;
    const auto categoryX = getColumnWidth (0) + getColumnWidth (1) + 6;
    const auto rowWidth = getColumnWidth (0) + getColumnWidth (1) + getColumnWidth (2) + 4;

    const auto* bank = banks[rowBanks[row]];
    const auto slot = rowSlots[row];
    const auto name = bank->getProgramName (slot);
    const auto category = getCategoryName (bank->getProgramCategory (slot));

    if (separatorImage.isValid())
    {
        const auto w = juce::jmin (rowWidth, separatorImage.getWidth());
        // Drawn unscaled at the row's top, cut to the row width.
        g.drawImage (separatorImage, 0, y, w, separatorHeight, 0, 0, w, separatorHeight);
    }

    const auto selected = row == selectedRow;
    g.setFont (juce::Font ("Arial", (float) fontSize, selected ? juce::Font::bold : juce::Font::plain));

    if (selected && colours.selectedRow != 0)
    {
        g.setColour (juce::Colour (colours.selectedRow));
        // The selected fill is 3 pixels taller than the row, while the plain fill stops 1 pixel
        // short.
        g.fillRect (0, y, rowWidth, rowHeight + 3);
    }
    else if (! selected && colours.row != 0)
    {
        g.setColour (juce::Colour (colours.row));
        g.fillRect (0, y, rowWidth, rowHeight - 1);
    }

    // Baselines for the default font size of 13 fall at y + 17 and y + 31.
    const auto firstLine = y + fontSize + 4;
    const auto secondLine = y + 2 * fontSize + 5;

    g.setColour (juce::Colour (selected ? colours.selectedLabel : colours.label));
    g.drawSingleLineText (getSlotLabel (row), 7, firstLine);

    g.setColour (juce::Colour (selected ? colours.selectedName : colours.name));
    g.drawSingleLineText (name.substring (0, nameLineLength), nameX, firstLine);
    // substring clamps, so a name of 12 characters or fewer leaves the second line empty.
    g.drawSingleLineText (name.substring (nameLineLength, 2 * nameLineLength), nameX, secondLine);

    g.setColour (juce::Colour (selected ? colours.selectedCategory : colours.category));
    g.drawSingleLineText (category, categoryX, firstLine);
}

void JuxGrid::paint (juce::Graphics& g)
{
    const auto shownRows = getShownRows();
    const auto shown = juce::jmin (getItemCount(), shownRows);

    for (int i = 0; i < shown && firstRow + i < getItemCount(); ++i)
        paintRow (g, firstRow + i, i * rowHeight);

    // The bar covers only the whole rows shown, not the full height.
    paintScrollBar (g, shownRows * rowHeight);
}

void JuxGrid::paintScrollBar (juce::Graphics& g, int barHeight)
{
    const auto b = scrollBarWidth;

    g.setColour (getRowColour());
    g.fillRect (width - b, 0, b - 2, barHeight);

    const auto thumbY = getThumbY();

    // With no thumb, neither the track nor the thumb is drawn.
    if (thumbY < 0)
        return;

    if (trackImage.isValid())
    {
        // The opacity applies to the images drawn after it.
        g.setOpacity (trackOpacity);
        // The whole track image is stretched to 29 by the bar height.
        g.drawImage (trackImage, width - b, 0, trackWidth, barHeight,
                     0, 0, trackImage.getWidth(), trackImage.getHeight());
    }

    if (thumbImage.isValid())
    {
        // The source rectangle may be wider than the image: the image is then drawn unscaled.
        g.setOpacity (thumbOpacity);
        g.drawImage (thumbImage, width - b + b / thumbSourceDivisor, thumbY, b, thumbHeight,
                     0, 0, b, thumbHeight);
    }
}
