#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "JuxBut.h"
#include "JuxGrid.h"
#include "LCD_Comp.h"
#include "RenameCnt.h"

/** The write dialog: the user picks the slot that the edited program is written into, and may
    rename it and change its category, before "OK".

    Its program display is the dialog's model: the editor reads the destination (bank and slot),
    the name and the category from it on "OK". The dialog itself only lists banks in its slot
    grid, follows the grid's selection on the display, and edits the name through the rename box;
    it posts one code of its own (200, its "Category" button) and leaves "OK", "Cancel", the
    display's clicks and the category menu to the editor.
*/
class WriteSnd : public juce::Component,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster
{
public:
    /** Opens on a program's place, name and category. */
    WriteSnd (int bank, int slot, const juce::String& name, int category);
    ~WriteSnd() override;

    /** Opens the rename box over the program display with the two halves of fullName. */
    void openRename (const juce::String& fullName);

    /** What the rename box's OK does, for a box still open: its fields become the name and the
        box closes. The editor calls it on the dialog's own OK, so that a name typed and not yet
        confirmed is the one written. Nothing happens with no box open.
    */
    void takeOpenRename();

    /** The name becomes the two halves, each cut or padded with spaces to 12 characters, with a
        space for each character a program name cannot store: the name as it will be written. */
    void setName (const juce::String& firstHalf, const juce::String& secondHalf);
    using juce::Component::setName;   // the component's own name, not the program's

    bool isRenameOpen() const noexcept               { return renameOpen; }
    RenameCnt* getRenameBox() const noexcept         { return renameBox.get(); }
    const juce::String& getNameFirstHalf() const noexcept  { return nameFirstHalf; }
    const juce::String& getNameSecondHalf() const noexcept { return nameSecondHalf; }

    JuxBut& getBankButton (int bank) noexcept        { return *bankButtons[(size_t) juce::jlimit (0, numBanks - 1, bank)]; }
    JuxBut& getCategoryButton() noexcept             { return categoryButton; }
    JuxBut& getOkButton() noexcept                   { return okButton; }
    JuxBut& getCancelButton() noexcept               { return cancelButton; }
    JuxGrid& getSlotGrid() noexcept                  { return slotGrid; }
    LCD_Comp& getProgramDisplay() noexcept           { return programDisplay; }

    void paint (juce::Graphics&) override;
    void resized() override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The code posted after the "Category" button. */
    static constexpr int categoryCode = 200;
    int changeCode = 0;

    static constexpr int numBanks = 8;
    static constexpr int halfLength = 12;
    static constexpr int designWidth = 500, designHeight = 444;

private:
    void closeRename();

    std::array<std::unique_ptr<JuxBut>, numBanks> bankButtons;
    JuxBut categoryButton { "Category", 6, ButtonStyle::tab };
    juce::String nameFirstHalf, nameSecondHalf;
    JuxGrid slotGrid;
    JuxBut okButton { "OK", 1111, ButtonStyle::dialog };
    JuxBut cancelButton { "Cancel", 1113, ButtonStyle::dialog };
    LCD_Comp programDisplay;
    bool renameOpen = false;
    std::unique_ptr<RenameCnt> renameBox;
    std::unique_ptr<RenameCnt> closedRenameBox;   // deleted on the next message, see closeRename
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WriteSnd)
};
