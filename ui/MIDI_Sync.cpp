/*
 * Edits per-sample-rate latency delays for the MIDI set-up dialog. setLatency loads the mode, the
 * rate and the delay table. Moving the slider writes the slider's value into the table at
 * rateIndex, and in panel mode 1 the buffer range menu picks a range through rangeChosen. Every
 * edit ends in report, which stores latencyChangedCode and broadcasts, so the owner reads the
 * table and the mode afterwards. In panel mode 1 the slider always edits the entry at
 * userDelayIndex, whatever the sample rate.
 */
#include "MIDI_Sync.h"

namespace
{
    const char* const sampleRateNames[] = { "44100 Hz", "48000 Hz", "88200 Hz", "96000 Hz", "176400 Hz", "192000 Hz" };
    const char* const bufferRangeNames[] = { "USER", "SMALL", "MEDIUM", "LARGE" };

    const juce::Colour textColour (0xfff3f3f3);

    void setUpField (JuxLabel& label, int x)
    {
        // The label is set up with empty text; setLatency or rangeChosen fills it in.
        label.setup ({}, "Arial", 12.0f);
        label.setColours (juce::Colour (0xff282828), juce::Colour (0xff575757));
        label.setBounds (x, 30, 60, 14);
    }
}

MIDI_Sync::MIDI_Sync()
{
    setUpField (rangeLabel, 216);
    // The range label stays hidden until setLatency is called with panel mode 1.
    addChildComponent (rangeLabel);
    rangeLabel.addChangeListener (this);

    setUpField (rateLabel, 76);
    addAndMakeVisible (rateLabel);
    rateLabel.addChangeListener (this);

    delayLabel.setText ("Delay:", juce::dontSendNotification);
    delayLabel.setFont (juce::Font ("Arial", 12.0f, juce::Font::plain));
    delayLabel.setColour (juce::Label::textColourId, textColour);
    delayLabel.setJustificationType (juce::Justification::centredLeft);
    delayLabel.setEditable (false, false, false);
    delayLabel.setBounds (26, 48, 150, 24);
    addAndMakeVisible (delayLabel);

    delaySlider.setBounds (76, 50, RateSlider::designWidth, RateSlider::designHeight);
    addAndMakeVisible (delaySlider);
    delaySlider.addChangeListener (this);

    setSize (400, 200);
}

MIDI_Sync::~MIDI_Sync()
{
    delaySlider.removeChangeListener (this);
    rateLabel.removeChangeListener (this);
    rangeLabel.removeChangeListener (this);
}

juce::String MIDI_Sync::getSampleRateName (int code)
{
    // Example: code 1 gives "48000 Hz"; any code outside 0 to 5 gives an empty string.
    return juce::isPositiveAndBelow (code, (int) std::size (sampleRateNames)) ? sampleRateNames[code] : "";
}

juce::String MIDI_Sync::getBufferRangeName (int mode)
{
    // Modes are offset by userRange: userRange gives "USER" and userRange + 3 gives "LARGE".
    const auto n = mode - userRange;
    return juce::isPositiveAndBelow (n, (int) std::size (bufferRangeNames)) ? bufferRangeNames[n] : "";
}

void MIDI_Sync::setPanelSize (int width, int height)
{
    // Only stores the size; the component's bounds stay as they were.
    panelWidth = width;
    panelHeight = height;
}

void MIDI_Sync::setLatency (int newPanelMode, int latencyMode, int sampleRateCode, const juce::Array<int>& table)
{
    panelMode = newPanelMode;
    delayMode = latencyMode;
    rateIndex = sampleRateCode;
    delays = table;

    rateLabel.setText (getSampleRateName (sampleRateCode));

    if (panelMode == 1)
    {
        // In panel mode 1 the slider edits the user delay entry, and the rate label still names
        // the real sample rate.
        rateIndex = userDelayIndex;
        rangeLabel.setText (getBufferRangeName (delayMode));
        rangeLabel.setVisible (true);
        showUserDelayControls (delayMode == userRange);
    }

    // showValue keeps the shown value inside the slider's range; the table keeps what it had
    // until the user moves the slider.
    delaySlider.showValue (juce::isPositiveAndBelow (rateIndex, delays.size()) ? delays[rateIndex] : 0);
    repaint();
}

void MIDI_Sync::showUserDelayControls (bool show)
{
    delaySlider.setVisible (show);
    delayLabel.setVisible (show);
}

void MIDI_Sync::report()
{
    changeCode = latencyChangedCode;
    sendChangeMessage();
}

void MIDI_Sync::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &delaySlider)
    {
        // With no valid entry to edit, slider moves are ignored.
        if (rateIndex < 0)
            return;

        // An entry missing from a short table is added at its own place, with zeros for the
        // rates before it, so that no other sample rate takes this rate's delay.
        while (delays.size() <= rateIndex)
            delays.add (0);

        delays.set (rateIndex, (int) delaySlider.getValue());

        // In panel mode 1, moving the slider switches the mode to the user range.
        if (panelMode == 1)
            delayMode = userRange;

        report();
    }
    else if (source == &rangeLabel)
    {
        // Clicks on the range label open the menu only in panel mode 1; the rate label's reports
        // reach no branch.
        if (panelMode == 1)
            showRangeMenu();
    }
}

void MIDI_Sync::showRangeMenu()
{
    juce::PopupMenu menu;
    for (int i = 0; i < (int) std::size (bufferRangeNames); ++i)
        menu.addItem (i + 1, bufferRangeNames[i], true, delayMode == userRange + i);

    juce::Component::SafePointer<MIDI_Sync> safeThis (this);
    menuLauncher (menu, [safeThis] (int chosenId)
    {
        if (safeThis != nullptr)
            safeThis->rangeChosen (chosenId);
    });
}

void MIDI_Sync::rangeChosen (int menuId)
{
    // Id 0 (dismissed) fails the check. Example: id 2 gives userRange + 1, shown as "SMALL", and
    // hides the slider.
    if (! juce::isPositiveAndBelow (menuId - 1, (int) std::size (bufferRangeNames)))
        return;

    delayMode = userRange + menuId - 1;
    rangeLabel.setText (getBufferRangeName (delayMode));

    const bool user = delayMode == userRange;
    showUserDelayControls (user);

    if (user)
    {
        // Choosing USER pads the table if needed and resets the user delay and the slider to 0.
        // Other ranges leave the table unchanged.
        while (delays.size() <= userDelayIndex)
            delays.add (0);

        delays.set (userDelayIndex, 0);
        delaySlider.showValue (0);
    }

    report();
}

void MIDI_Sync::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    g.setFont (juce::Font ("Arial", 12.0f, juce::Font::plain));
    g.drawSingleLineText ("Latency settings:", 20, 14);
    g.drawSingleLineText ("S.Rate: ", 30, 41);

    // This caption appears only in the mode that shows the range label beside it.
    if (panelMode == 1)
        g.drawSingleLineText ("Buffer Range: ", 145, 41);
}
