#include "MsgCont.h"

MsgCont::MsgCont (const juce::String& titleText, const juce::String& bodyText, int width, int height)
    : title (titleText), text (bodyText)
{
    addAndMakeVisible (okButton);
    okButton.setup (0, 0, 60, 24);
    linkButton.setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xcc8ed3ff));
    linkButton.setJustificationType (juce::Justification::centredLeft);
    addChildComponent (linkButton);
    setBounds (0, 0, width, height);
}

MsgCont::~MsgCont() = default;

juce::Rectangle<int> MsgCont::getBoxBounds() const noexcept
{
    // Drawn at design size and kept whole inside a small editor.
    return { juce::jmax (0, (getWidth() - boxWidth) / 2), juce::jmax (0, (getHeight() - boxHeight) / 2), boxWidth, boxHeight };
}

void MsgCont::showLink (const juce::String& linkText, std::function<void()> open)
{
    linkButton.setButtonText (linkText);
    linkButton.onClick = std::move (open);
    linkButton.setVisible (true);
}

void MsgCont::resized()
{
    const auto box = getBoxBounds();
    okButton.setBounds (box.getRight() - 80, box.getBottom() - 36, 60, 24);
    linkButton.setBounds (box.getX() + 12, box.getBottom() - 36, box.getWidth() - 120, 24);
}

void MsgCont::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x55000000));

    const auto box = getBoxBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colour (0xee15222a));
    g.fillRoundedRectangle (box, 10.0f);
    g.setColour (juce::Colour (0xddffffff));
    g.drawRoundedRectangle (box, 10.0f, 3.0f);

    const auto area = getBoxBounds().reduced (16, 10);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ("Arial", 17.0f, juce::Font::bold));
    g.drawSingleLineText (title, area.getX(), area.getY() + 20);

    g.setFont (juce::Font ("Arial", 15.0f, juce::Font::plain));
    g.drawFittedText (text, area.getX(), area.getY() + 30, area.getWidth(), 60, juce::Justification::topLeft, 3, 1.0f);
}
