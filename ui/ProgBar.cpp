/*
 * Builds a progress overlay on a dimmed area: a dark rounded track, a bar that widens with the
 * progress, a status label at the track's right and a cancel button, all placed from a box centred
 * in the covered area. setProgress clamps the value, shows the text and resizes the bar; close
 * hides the overlay and ends its modal state with 0.
 */
#include "ProgBar.h"

ProgBar::ProgBar (int width, int height)
    : boxX ((width - designBoxWidth) / 2),
      boxY ((height - designBoxHeight) / 2)
{
    track.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff767681));
    track.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff9b9ba6));
    track.setBounds (boxX, boxY, trackWidth, barHeight);
    addAndMakeVisible (track);

    bar.setConnectedEdges (juce::Button::ConnectedOnRight);
    bar.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff37a6c8));
    bar.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff113f48));
    // The bar starts empty, at zero width over the track's left end; only setProgress changes its
    // width.
    bar.setBounds (boxX, boxY, 0, barHeight);
    addAndMakeVisible (bar);

    statusLabel.setFont (juce::Font ("Arial", 18.0f, juce::Font::bold));
    statusLabel.setJustificationType (juce::Justification::centred);
    statusLabel.setEditable (false, false, false);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xfffcf5f5));
    statusLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    statusLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    statusLabel.setBounds (boxX + 392, boxY, 88, barHeight);
    addAndMakeVisible (statusLabel);

    addAndMakeVisible (cancelButton);
    cancelButton.setup (boxX + 319, boxY + 40, 60, 24);

    setBounds (0, 0, width, height);
}

void ProgBar::resized()
{
    // The owner resizes the covered area with the editor: the box stays centred in it, so that
    // the status text and CANCEL stay on screen in a smaller editor.
    boxX = (getWidth() - designBoxWidth) / 2;
    boxY = (getHeight() - designBoxHeight) / 2;
    // Only positions move here; sizes stay, so the bar keeps the width setProgress gave it.
    track.setTopLeftPosition (boxX, boxY);
    bar.setTopLeftPosition (boxX, boxY);
    statusLabel.setTopLeftPosition (boxX + 392, boxY);
    cancelButton.setTopLeftPosition (boxX + 319, boxY + 40);
}

ProgBar::~ProgBar() = default;

void ProgBar::setProgress (int value, const juce::String& text)
{
    progress = juce::jlimit (minimum, maximum, value);
    statusLabel.setText (text, juce::dontSendNotification);
    statusText = text;
    // The width is the clamped value times pixelsPerStep, so a value above maximum draws no wider
    // than maximum steps and a value below minimum no narrower than minimum steps.
    bar.setSize (pixelsPerStep * progress, barHeight);
}

void ProgBar::close()
{
    setVisible (false);
    exitModalState (0);
}

void ProgBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x55000000));
    g.setColour (juce::Colour (0xff050606));
    g.fillRoundedRectangle (track.getBounds().toFloat(), 10.0f);
}
