/*
 * Builds the bank manager panel at fixed design coordinates and relays its buttons' clicks to the
 * editor. A click reaches changeListenerCallback. For the bank and category buttons, that method
 * first records viewMode and viewValue. It then calls post, which stores changeCode and
 * broadcasts, so the editor reads these fields once the message arrives. The library button is
 * handled in place by revealing the browser over the panel.
 */
#include "BankComp.h"
#include "WidgetImage.h"

namespace
{
    const char* const bankButtonTexts[BankComp::numBankButtons] =
        { "BANK A", "BANK B", "BANK C", "BANK D", "BANK E", "BANK F", "BANK G", "BANK H-XL" };

    // Bank H has a button, but the user is offered banks A to G only.
    constexpr int numShownBankButtons = 7;
}

BankComp::BankComp()
{
    setOpaque (true);
    setBufferedToImage (true);
    background = WidgetImage::get (WidgetImage::bankBackground);

    addAndMakeVisible (useLoadedDataSwitch);
    useLoadedDataSwitch.setup (52, 21, 100, 15);
    useLoadedDataSwitch.textColour = juce::Colour (0xfffefefe);
    useLoadedDataSwitch.fontHeight = 10.0f;
    useLoadedDataSwitch.setTooltip ("Selected presets will be automatically sent to Stelvar");

    for (int i = 0; i < numBankButtons; ++i)
    {
        bankButtons[(size_t) i] = std::make_unique<JuxBut> (bankButtonTexts[i], i, ButtonStyle::tab);
        auto& button = *bankButtons[(size_t) i];
        addChildComponent (button);
        // Stacked 32 pixels apart, so bank 3 sits at y 75 + 32 * 3 = 171.
        button.setup (85, 75 + 32 * i, 70, 24);
        // Added hidden and then shown only for i below 7, so bank H (i = 7) exists and is listened
        // to but stays hidden.
        button.setVisible (i < numShownBankButtons);
    }

    addAndMakeVisible (categoryButton);
    categoryButton.setup (85, 336, 70, 24);

    struct Placed { JuxBut* button; int x; bool shown; };
    for (const auto& placed : { Placed { &fileButton, 154, true }, Placed { &midiButton, 232, true },
                                Placed { &presetsButton, 310, true }, Placed { &libraryButton, 388, false } })
    {
        addChildComponent (*placed.button);
        placed.button->setup (placed.x, 18, 70, 24);
        placed.button->setVisible (placed.shown);
    }

    // Parked outside the panel; the editor listens to it as to the tool bar's "BANK" button.
    addAndMakeVisible (closeButton);
    closeButton.setup (-400, 30, 60, 20);

    addAndMakeVisible (grid);
    grid.setBounds (170, 70, 270, 324);
    juce::Array<int> widths { 45, 95, 85, 0 };
    grid.setColumnWidths (widths);
    grid.setDefaultDimensions();
    grid.setDefaultColours();
    grid.setScrollBarWidth (36);

    addChildComponent (library);

    for (auto& button : bankButtons)
        button->addChangeListener (this);
    for (auto* button : { &useLoadedDataSwitch, &categoryButton, &fileButton, &midiButton, &presetsButton,
                          &libraryButton, &closeButton })
        button->addChangeListener (this);
    grid.addChangeListener (this);
    library.addChangeListener (this);

    setSize (designWidth, designHeight);
}

BankComp::~BankComp()
{
    // Detaches the panel from every broadcaster the constructor subscribed it to, so none keeps a
    // pointer to the destroyed panel.
    library.removeChangeListener (this);
    grid.removeChangeListener (this);
    for (auto* button : { &useLoadedDataSwitch, &categoryButton, &fileButton, &midiButton, &presetsButton,
                          &libraryButton, &closeButton })
        button->removeChangeListener (this);
    for (auto& button : bankButtons)
        button->removeChangeListener (this);
}

void BankComp::post (int code)
{
    // The code is stored before broadcasting because the listener reads changeCode when the
    // asynchronous message arrives. Two posts before delivery are coalesced into one message, so
    // the listener sees only the later code.
    changeCode = code;
    sendChangeMessage();
}

void BankComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Bank button i selects bank view with value i. For example, BANK C gives viewMode 0 and
    // viewValue 2, and the search stops there.
    for (int i = 0; i < numBankButtons; ++i)
    {
        if (source == bankButtons[(size_t) i].get())
        {
            viewMode = bankView;
            viewValue = i;
            post (showCode);
            return;
        }
    }

    if (source == &categoryButton)
    {
        viewMode = categoryView;
        viewValue = 0;
        post (showCode);
    }
    else if (source == &fileButton)          post (fileCode);
    else if (source == &midiButton)          post (midiCode);
    else if (source == &presetsButton)       post (presetsCode);
    else if (source == &useLoadedDataSwitch) post (useLoadedDataCode);
    else if (source == &libraryButton)
    {
        // Moved to the panel's origin before being shown, so the browser covers the panel from its
        // top-left corner.
        library.setTopLeftPosition (0, 0);
        library.setVisible (true);
    }
    // The grid, the browser and the close button speak to the editor, not to the panel.
}

void BankComp::paint (juce::Graphics& g)
{
    // Black first, so the opaque panel is still fully painted when the background image is
    // missing.
    g.fillAll (juce::Colours::black);

    if (background.isValid())
        g.drawImage (background, 0, 0, designWidth, designHeight, 0, 0, designWidth, designHeight);
}
