#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "AutoBank.h"
#include "WidgetImage.h"

/** The scrolling list of program slots shown by the bank manager and the write dialog.

    Each row shows one program of the grid's own eight banks: its slot label (A:001 .. H:128), its
    24-character name in two lines of twelve, and its category name. The owner copies bank data
    into getBank() and calls listPrograms(); the grid lists either one bank or every program of
    one category across all banks.

    The grid reports through changeCode and sendChangeMessage: 91 a row was selected (read
    selectedRow, selectedSlot, selectedBank), 99 double click on a row, 88 right button pressed
    in the category column, 90 right button pressed elsewhere in the list.

    The first shown row and the scroll position (which places the thumb and from which wheel
    steps count) always stay together and within the list, whichever way the list is scrolled.
*/
class JuxGrid  : public juce::Component,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster
{
public:
    JuxGrid();
    ~JuxGrid() override;

    static constexpr int numBanks = 8;
    static constexpr int modeBank = 0;       ///< listPrograms: the 128 slots of one bank
    static constexpr int modeCategory = 1;   ///< listPrograms: one category across all banks

    /** Colours of a grid: rows, then ordinary texts, then the selected row's texts. */
    struct Palette
    {
        juce::uint32 row, selectedRow;
        juce::uint32 label, name, category;
        juce::uint32 selectedLabel, selectedName, selectedCategory;
    };

    //==============================================================================
    /** Sets the column widths (the list passed in is emptied), clears the selection and
        scrolls to the top. Only the first columns count for the mouse, see setDefaultDimensions. */
    void setColumnWidths (juce::Array<int>& widths);

    /** 128 rows of 36 pixels, text height 13, two columns for the mouse. */
    void setDefaultDimensions();

    /** The grid's own colours for rows and texts. */
    void setDefaultColours();

    /** The width of the scroll-bar strip at the right edge. */
    void setScrollBarWidth (int width);

    /** Fills the rows: mode 0 the slots of bank `value` (0..7, any other bank lists nothing),
        mode 1 every program whose category is `value`, in bank and slot order; any other mode
        lists nothing. Clears the selection and scrolls to the top; the selected slot and bank
        keep their values. */
    void listPrograms (int mode, int value);

    /** Makes `row` the first shown row as far as the list allows; a negative row is ignored. */
    void scrollTo (int row);

    /** Selects `row` (without a message) and scrolls to it as scrollTo does. */
    void selectAndScrollTo (int row);

    /** Scrolls so that `rows` is the first shown row, kept within the list. */
    void setScrollPosition (int rows);

    /** "A:001" .. "H:128" for a row; a row past the end reads as bank A, number 1. */
    juce::String getSlotLabel (int row) const;

    /** Selects a row of the list and reports 91; a row outside the list changes nothing. */
    void selectRow (int row);

    /** Reports 88 when `column` is the category column (2), else 90. */
    void sendColumnMenu (int column);

    //==============================================================================
    /** Bank 0..7 of the grid, or nullptr for any other index. */
    AutoBank* getBank (int bankIndex) const noexcept;

    int getItemCount() const noexcept       { return rowSlots.size(); }
    int getFirstRow() const noexcept        { return firstRow; }
    int getScrollPosition() const noexcept  { return scrollPosition; }
    int getRowHeight() const noexcept       { return rowHeight; }
    int getShownRows() const noexcept;
    int getRowSlot (int row) const noexcept  { return rowSlots[row]; }
    int getRowBank (int row) const noexcept  { return rowBanks[row]; }

    /** The y of the thumb's top edge, in the grid's pixels; -1 when all rows fit. */
    int getThumbY() const noexcept;

    //==============================================================================
    int selectedRow = -1;      ///< selected row of the list, -1 for none
    int selectedSlot = 0;      ///< slot (0..127) of the last selected row
    int selectedBank = 0;      ///< bank index (0..7) of the last selected row
    int clickedColumn = 0;     ///< column under the last mouse press in the list
    int changeCode = 0;        ///< 91, 99, 88 or 90

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override  { return false; }
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

protected:
    /** The look shared by the grids; thumb height and scroll-bar width of the twin differ. */
    JuxGrid (const Palette& defaultPalette, int thumbHeight, int scrollBarWidth);

    /** Draws the scroll bar after the rows; `barHeight` is shown rows times the row height. */
    virtual void paintScrollBar (juce::Graphics& g, int barHeight);

    int getScrollBarWidth() const noexcept  { return scrollBarWidth; }
    int getThumbHeight() const noexcept     { return thumbHeight; }
    juce::Colour getRowColour() const noexcept  { return juce::Colour (colours.row); }
    const juce::Image& getThumbImage() const noexcept  { return thumbImage; }

private:
    int columnAt (int x, int noneResult) const noexcept;
    int getColumnWidth (int column) const noexcept  { return columnWidths[column]; }
    int getLastFirstRow() const noexcept;
    void moveToRow (int row);
    void paintRow (juce::Graphics& g, int row, int y);

    const Palette defaultColours;
    Palette colours {};

    int width = 0, height = 0;
    int columnCount = 0;
    juce::Array<int> rowSlots, rowBanks;
    juce::OwnedArray<AutoBank> banks;
    int thumbHeight, scrollBarWidth;
    int firstRow = 0;
    int rowHeight = 36;
    int scrollPosition = 0;
    int fontSize = 13;
    juce::Array<int> columnWidths;
    bool thumbDrag = false, listDrag = false;
    juce::Image thumbImage, trackImage, separatorImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuxGrid)
};
