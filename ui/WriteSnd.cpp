/*
 * Builds the write dialog from eight bank tabs, a category tab, OK and Cancel, a scaled program
 * display and a slot grid, and routes their change messages. A bank tab relists the grid, a grid
 * selection moves the display's destination, and the category tab is passed on to the owner as
 * categoryCode. The rename box is created by openRename() and closed by its own OK or Cancel or by
 * takeOpenRename(). setName() passes both halves through fitHalf before showing them on the
 * display.
 */
#include "WriteSnd.h"
#include "CategoryNames.h"
#include "WidgetImage.h"

namespace
{
    const char* const bankButtonTexts[WriteSnd::numBanks] =
        { "BANK A", "BANK B", "BANK C", "BANK D", "BANK E", "BANK F", "BANK G", "BANK H-XL" };

    juce::String fitHalf (const juce::String& text)
    {
        // Cuts to 12 characters, turns unstorable characters into spaces, then pads: "Bass"
        // becomes "Bass" followed by eight spaces.
        return RenameCnt::storableText (text.substring (0, WriteSnd::halfLength)).paddedRight (' ', WriteSnd::halfLength);
    }
}

WriteSnd::WriteSnd (int bank, int slot, const juce::String& name, int category)
{
    setBufferedToImage (true);
    background = WidgetImage::get (WidgetImage::writeBackground);

    for (int i = 0; i < numBanks; ++i)
    {
        // Each tab's id is its bank index; the callback tells tabs apart by pointer.
        bankButtons[(size_t) i] = std::make_unique<JuxBut> (bankButtonTexts[i], i, ButtonStyle::tab);
        auto& button = *bankButtons[(size_t) i];
        addAndMakeVisible (button);
        // The tabs are stacked 32 pixels apart from y 111, so the eighth sits at 335, above the
        // category tab at 372.
        button.setup (85, 111 + 32 * i, 70, 24);
        button.addChangeListener (this);
    }

    addAndMakeVisible (categoryButton);
    categoryButton.setup (85, 372, 70, 24);
    categoryButton.textColour = juce::Colour (0xfffde780);
    categoryButton.addChangeListener (this);

    addAndMakeVisible (okButton);
    okButton.setup (390, 20, 50, 18);
    addAndMakeVisible (cancelButton);
    cancelButton.setup (325, 20, 50, 18);

    addAndMakeVisible (programDisplay);
    programDisplay.setTopLeftPosition (146, 16);
    programDisplay.setScale (146, 16, 0.9f);

    addAndMakeVisible (slotGrid);
    slotGrid.setBounds (170, 106, 270, 288);
    slotGrid.addChangeListener (this);
    juce::Array<int> widths { 45, 95, 85, 0 };
    slotGrid.setColumnWidths (widths);
    slotGrid.setDefaultDimensions();
    slotGrid.setDefaultColours();
    slotGrid.setScrollBarWidth (36);

    // The opening bank is listed before the slot is selected, so that the selection is made in
    // that bank's listing.
    slotGrid.listPrograms (JuxGrid::modeBank, bank);
    slotGrid.selectAndScrollTo (slot);

    programDisplay.setProgram (bank, slot, category, name, getCategoryName (category));

    setSize (designWidth, designHeight);
}

WriteSnd::~WriteSnd()
{
    // Closing first takes this listener off the rename box's buttons before the members go away.
    closeRename();

    slotGrid.removeChangeListener (this);
    categoryButton.removeChangeListener (this);
    for (auto& button : bankButtons)
        button->removeChangeListener (this);
}

void WriteSnd::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only one tab can match a source; a match relists the grid with that bank.
    for (int i = 0; i < numBanks; ++i)
        if (source == bankButtons[(size_t) i].get())
            slotGrid.listPrograms (JuxGrid::modeBank, i);

    if (source == &categoryButton)
    {
        changeCode = categoryCode;
        sendChangeMessage();
    }
    else if (source == &slotGrid)
    {
        programDisplay.setLocation (slotGrid.selectedBank, slotGrid.selectedSlot);
    }

    // Checked apart from the chain above, since a rename button is neither a tab, the category
    // button nor the grid.
    if (renameOpen && renameBox != nullptr)
    {
        if (source == &renameBox->getCancelButton())
        {
            closeRename();
        }
        else if (source == &renameBox->getOkButton())
        {
            takeOpenRename();
        }
    }
}

void WriteSnd::takeOpenRename()
{
    // Returns without effect when no box is open, so the dialog's OK may call it at any time.
    if (! renameOpen || renameBox == nullptr)
        return;

    const auto first = renameBox->getFirstField().getText();
    const auto second = renameBox->getSecondField().getText();
    setName (first, second);
    closeRename();
}

void WriteSnd::openRename (const juce::String& fullName)
{
    // A second call while a box is open is ignored, so there is only ever one box.
    if (renameOpen)
        return;

    // A 15-character name "Warm Analog Pad" gives "Warm Analog " and "Pad"; characters past 24 are
    // dropped, and a name of 12 or fewer leaves the second half empty.
    nameFirstHalf = fullName.substring (0, halfLength);
    nameSecondHalf = fullName.substring (halfLength, 2 * halfLength);
    renameOpen = true;

    renameBox = std::make_unique<RenameCnt> (nameFirstHalf, nameSecondHalf);
    addAndMakeVisible (*renameBox);
    // Raised above the program display without taking keyboard focus.
    renameBox->toFront (false);
    renameBox->getOkButton().addChangeListener (this);
    renameBox->getCancelButton().addChangeListener (this);
}

void WriteSnd::closeRename()
{
    if (renameBox != nullptr)
    {
        renameBox->getOkButton().removeChangeListener (this);
        renameBox->getCancelButton().removeChangeListener (this);
        // Hidden and detached at once, so it can no longer be seen or clicked while it still
        // exists.
        renameBox->setVisible (false);
        removeChildComponent (renameBox.get());

        // The box closes from inside its own button's change callback, which still walks that
        // button's listener list after we return: the box is deleted on the next message.
        closedRenameBox = std::move (renameBox);
        // If the dialog is deleted before the message arrives, the lambda does nothing and the box
        // goes with the dialog's members.
        juce::Component::SafePointer<WriteSnd> safeThis (this);
        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis != nullptr)
                safeThis->closedRenameBox.reset();
        });
    }

    // Cleared even when there was no box, so the state always ends closed.
    renameOpen = false;
}

void WriteSnd::setName (const juce::String& firstHalf, const juce::String& secondHalf)
{
    nameFirstHalf = fitHalf (firstHalf);
    nameSecondHalf = fitHalf (secondHalf);
    // The display shows the 24-character joined name.
    programDisplay.setNameText (nameFirstHalf + nameSecondHalf);
}

void WriteSnd::paint (juce::Graphics& g)
{
    // A dim fill covers whatever the background image leaves unpainted.
    g.fillAll (juce::Colour (0x66000000));

    if (background.isValid())
    {
        g.setColour (juce::Colours::black);
        g.drawImage (background, 0, 0, designWidth, designHeight, 0, 0, background.getWidth(), background.getHeight());
        // These two draws copy strips of the background to new places: rows 15..45 stretched into
        // 40..80, and rows 40..80 shifted down to 76..116.
        g.drawImage (background, 46, 40, 430, 40, 46, 15, 430, 30);
        g.drawImage (background, 40, 76, 440, 40, 40, 40, 440, 40);
    }

    g.setColour (juce::Colour (0xfff0e8e8));
    g.setFont (juce::Font ("Arial", 13.0f, juce::Font::bold));
    // The three captions line up with the display rows, which start at x 146.
    g.drawText ("Destination:", 60, 16, 100, 20, juce::Justification::topLeft, true);
    g.drawText ("Name:", 60, 40, 100, 20, juce::Justification::topLeft, true);
    g.drawText ("Category:", 60, 63, 100, 20, juce::Justification::topLeft, true);
}
