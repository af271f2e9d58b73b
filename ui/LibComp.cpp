/*
 * Builds the library browser at its fixed design size and paints its background image. Every
 * top-row button, the slot buttons, the close button, the switch and the grid report to this
 * object. changeListenerCallback turns only the file, MIDI, presets and switch reports into a
 * stored code and a broadcast of its own, so listeners read changeCode once the message arrives.
 * Reports from the slot buttons, the library button, the close button and the grid find no route
 * and are dropped.
 */
#include "LibComp.h"
#include "WidgetImage.h"

LibComp::LibComp()
{
    // Opaque and buffered: paint must cover every pixel, which its black fill does, and the panel
    // is cached as an image between repaints.
    setOpaque (true);
    setBufferedToImage (true);

    for (int i = 0; i < numSlotButtons; ++i)
    {
        auto* button = slotButtons.add (std::make_unique<JuxBut> (juce::String(), 0, ButtonStyle::tab));
        addChildComponent (*button);
        button->setup (85, 75, 70, 24);   // all in one place: only the topmost ever takes a click
        button->addChangeListener (this);
        button->setVisible (true);
    }

    background = WidgetImage::get (WidgetImage::bankBackground);

    // Each top-row button sits at its own x on the row at y 18; the library button is set up and
    // listened to but left hidden.
    struct Placed { JuxBut& button; int x; bool shown; };
    for (auto [button, x, shown] : { Placed { fileButton, 154, true }, Placed { midiButton, 232, true },
                                     Placed { presetsButton, 310, true }, Placed { libraryButton, 388, false } })
    {
        addChildComponent (button);
        button.setup (x, 18, 70, 24);
        button.setVisible (shown);
        button.addChangeListener (this);
    }

    // Parked outside the panel: the browser has no visible way to close itself.
    addAndMakeVisible (closeButton);
    closeButton.setup (-400, 30, 60, 20);
    closeButton.addChangeListener (this);

    addAndMakeVisible (useLoadedDataSwitch);   // keeps the switch's own place
    useLoadedDataSwitch.addChangeListener (this);

    addAndMakeVisible (grid);
    grid.setBounds (170, 70, 270, 324);
    grid.addChangeListener (this);
    juce::Array<int> widths { 45, 95, 85, 0 };
    grid.setColumnWidths (widths);
    grid.setDefaultDimensions();
    grid.setDefaultColours();
    grid.setScrollBarWidth (36);
    grid.selectedRow = -1;
    grid.scrollTo (0);

    setSize (designWidth, designHeight);
}

LibComp::~LibComp()
{
    // Every listener registration made in the constructor is undone here, and only then are the
    // owned slot buttons destroyed.
    grid.removeChangeListener (this);
    useLoadedDataSwitch.removeChangeListener (this);
    for (auto* button : { &fileButton, &midiButton, &presetsButton, &libraryButton, &closeButton })
        button->removeChangeListener (this);

    for (auto* button : slotButtons)
        button->removeChangeListener (this);

    slotButtons.clear();
}

void LibComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Example: a click on the MIDI button stores 891 in changeCode and broadcasts. The code is set
    // before sendChangeMessage because the message reaches listeners later. Two routed reports
    // before delivery arrive as one message carrying the later code.
    struct Route { juce::ChangeBroadcaster* source; int code; };
    const Route routes[] = { { &fileButton, fileCode }, { &midiButton, midiCode },
                             { &presetsButton, presetsCode }, { &useLoadedDataSwitch, useLoadedDataCode } };

    for (const auto& route : routes)
    {
        if (route.source == source)
        {
            changeCode = route.code;
            sendChangeMessage();
            return;
        }
    }
}

void LibComp::paint (juce::Graphics& g)
{
    // Black comes first, so the opaque panel is still fully painted when the background image
    // failed to load.
    g.fillAll (juce::Colours::black);

    if (background.isValid())
        g.drawImage (background, 0, 0, designWidth, designHeight, 0, 0, designWidth, designHeight);
}
