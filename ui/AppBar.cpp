/*
 * Draws the tool bar across the editor's top: a lock button, the tool buttons built from a table,
 * a MIDI channel label and a status text over a tiled background image. The buttons and label show
 * when the pointer enters and hide when it leaves downwards, unless the bar is locked. Drags and
 * timer ticks each become a change message, with changeCode saying which and dragX and dragY
 * holding the drag position.
 */
#include "AppBar.h"
#include "WidgetImage.h"

namespace
{
    constexpr juce::uint32 white = 0xffffffff;

    // Each row gives the caption, button id, x, y, width and height in the bar's pixels, an
    // optional tooltip and the caption colour. The buttons share y 5 and height 14, and only
    // ADVANCED is wider, at 70.
    const std::array<AppBar::ButtonRow, AppBar::numToolButtons> toolButtonRows {{
        { "BANK",      99,  40, 5, 50, 14, "Show Stelvar preset banks",           white },
        { "FILE",      75,  98, 5, 50, 14, nullptr,                               white },
        { "EDIT",      73, 151, 5, 50, 14, nullptr,                               white },
        { "MIDI",      77, 204, 5, 50, 14, "MIDI port settings",                  white },
        { "HOST",     729, 262, 5, 50, 14, nullptr,                               0xffabfcfc },
        { "SEND",     701, 315, 5, 50, 14, nullptr,                               0xff8eb5fd },
        { "RECV",      71, 368, 5, 50, 14, "Receive current preset from Stelvar", 0xff8eb5fd },
        { "ADVANCED", 103, 426, 5, 70, 14, "Advanced settings",                   white },
        { "WRITE",    969, 504, 5, 50, 14, "Write preset to Stelvar",             white },
        { "ABOUT",    968, 562, 5, 50, 14, nullptr,                               white },
    }};

    constexpr int statusWidth = 300;
    // When the bar is wider than the image, a second copy starts at x 1530 and overlaps the first
    // by 9 pixels. For example, at width 2000 the copies cover 0 to 1539 and 1530 to 3069.
    constexpr int backgroundWidth = 1539, backgroundRepeatX = 1530;
}

const std::array<AppBar::ButtonRow, AppBar::numToolButtons>& AppBar::buttonTable() noexcept
{
    return toolButtonRows;
}

AppBar::AppBar()
{
    background = WidgetImage::get (WidgetImage::toolBarBackground);

    addAndMakeVisible (lockButton);
    lockButton.setup (20, 2, 14, 20);
    lockButton.setTooltip ("Lock tool bar controls");
    // The lock button's initial state mirrors locked.
    lockButton.toggled = locked;

    for (auto& row : toolButtonRows)
    {
        auto* button = toolButtons.add (new JuxBut (row.text, row.id, ButtonStyle::outlinedBox));
        addAndMakeVisible (button);
        button->setup (row.x, row.y, row.w, row.h);
        // Rows with a null tooltip get none.
        if (row.tooltip != nullptr)
            button->setTooltip (row.tooltip);
    }

    // The style gives every caption white; the transfer buttons stand out in their own colours.
    for (int i = 0; i < numToolButtons; ++i)
        if (toolButtonRows[(size_t) i].textColour != white)
            toolButtons[i]->textColour = juce::Colour (toolButtonRows[(size_t) i].textColour);

    channelLabel.setBounds (640, 5, 60, 14);
    // The label starts with empty text.
    channelLabel.setup ({}, "Arial", 12.0f);
    channelLabel.setColours (juce::Colours::black, juce::Colour (0xff9f9f9f));
    channelLabel.setTooltip ("MIDI transmitting channel");
    addAndMakeVisible (channelLabel);

    setSize (1024, barHeight);
}

AppBar::~AppBar()
{
    // Stops the ticks before the buttons are deleted.
    stopTimer();
    toolButtons.clear();
}

void AppBar::setStatusText (const juce::String& text)
{
    statusText = text;
    // Repaints only the status strip, statusWidth pixels wide from statusX, over the bar's full
    // height.
    repaint (statusX, 0, statusWidth, getHeight());
}

void AppBar::setButtonsVisible (bool visible)
{
    for (auto* button : toolButtons)
        button->setVisible (visible);

    channelLabel.setVisible (visible);
}

void AppBar::mouseEnter (const juce::MouseEvent&)
{
    setButtonsVisible (true);
}

void AppBar::mouseExit (const juce::MouseEvent& e)
{
    // Only leaving downwards, towards the panel, hides them: the bar sits at the window's top
    // edge and the pointer passes its sides on the way to the host's own controls.
    if (! locked && e.y > getHeight() - 4)
        setButtonsVisible (false);
}

void AppBar::mouseDrag (const juce::MouseEvent& e)
{
    dragX = e.x;
    dragY = e.y;
    changeCode = draggedCode;
    // ChangeBroadcaster delivers asynchronously and merges pending messages, so the listener reads
    // whatever code and position are current when its callback runs.
    sendChangeMessage();
}

void AppBar::timerCallback()
{
    // A tick reuses the same broadcaster; changeCode is how a listener tells a tick from a drag.
    changeCode = timerTickCode;
    sendChangeMessage();
}

void AppBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff18191d));

    if (background.isValid())
    {
        g.drawImageAt (background, 0, 0);
        if (getWidth() > backgroundWidth)
            g.drawImageAt (background, backgroundRepeatX, 0);
    }

    if (statusText.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font ("Arial", (float) statusFontHeight, juce::Font::plain));
        // Drawn without ellipsis, in a strip statusWidth wide and barHeight tall starting at
        // statusX, statusY.
        g.drawText (statusText, statusX, statusY, statusWidth, barHeight, juce::Justification::left, false);
    }
}
