/*
 * Runs the connection scan behind the not-connected notice. startScan sends the hub's panel
 * request and timerCallback resends it each tick until hub.panelReplied is seen, when finishScan
 * stops the timer and sends a change message. If the cycles run out, the panel takes the bounds
 * kept by setTargetBounds, shows the help link and paints the notice. A click also stops the timer
 * and reports.
 */
#include "MIDI_scan.h"
#include "MidiCntrState.h"

const char* const MIDI_scan::helpPageName = "connecting-the-synthesizer.html";

std::function<void (const juce::URL&)> MIDI_scan::openLink = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

juce::File MIDI_scan::findHelpPage (const juce::File& moduleFile)
{
    // <bundle>/Contents/<architecture>/<module>: the same on every system the bundle is made for.
    return moduleFile.getParentDirectory().getParentDirectory().getChildFile ("Resources").getChildFile (helpPageName);
}

juce::File MIDI_scan::findHelpPage()
{
    // In a plug-in this is the plug-in's own module, not the host's program.
    return findHelpPage (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}

void MIDI_scan::openHelpPage()
{
    // openLink can be replaced by an empty function, which must not be called.
    if (openLink != nullptr)
        openLink (juce::URL (findHelpPage()));
}

juce::Rectangle<int> MIDI_scan::centredIn (int ownerWidth, int ownerHeight)
{
    // An owner of 1505 x 739 gives x = (1505 - 540) / 2 = 482 and y = (739 - 100) / 2 = 319; a
    // smaller owner pins the notice at 0.
    return { juce::jmax (0, (ownerWidth - noticeWidth) / 2), juce::jmax (0, (ownerHeight - noticeHeight) / 2),
             noticeWidth, noticeHeight };
}

MIDI_scan::MIDI_scan (MidiCntrState& stateHub)
    : hub (stateHub)
{
    linkButton.onClick = openHelpPage;
    linkButton.setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xcc8ed3ff));
    linkButton.setBounds (350, 10, 150, 24);
    addChildComponent (linkButton);
}

MIDI_scan::~MIDI_scan()
{
    stopTimer();
}

void MIDI_scan::setTargetBounds (juce::Rectangle<int> bounds)
{
    targetX = bounds.getX();
    targetY = bounds.getY();
    targetWidth = bounds.getWidth();
    targetHeight = bounds.getHeight();

    // Before the scan gives up, only the target is stored, so the panel keeps no size.
    if (notConnected)
        setBounds (bounds);
}

void MIDI_scan::sendRequest()
{
    requesting = true;
    hub.requestPanel();
}

void MIDI_scan::startScan()
{
    cycle = 0;
    request = 0;
    notConnected = false;
    sendRequest();
    // This first request counts toward cycle 0, so the timer sends two more before that cycle's
    // quiet tick.
    ++request;
    startTimer (tickMs);
}

void MIDI_scan::finishScan()
{
    stopTimer();
    requesting = false;
    sendChangeMessage();
}

void MIDI_scan::timerCallback()
{
    // The reply is checked before any resend, so an answer stops further requests at once.
    if (hub.panelReplied)
    {
        finishScan();
        return;
    }

    // With 3 cycles of 3, ticks 3, 7 and 11 are quiet. Tick 11 makes cycle 3 and falls through to
    // give up: 11 ticks of 250 ms, nine requests in all.
    if (cycle < cycles)
    {
        if (request < requestsPerCycle)
        {
            sendRequest();
            ++request;
        }
        else
        {
            request = 0;
            ++cycle;
        }

        if (cycle < cycles)
            return;
    }

    stopTimer();
    requesting = false;
    notConnected = true;
    linkButton.setVisible (true);
    setBounds (targetX, targetY, targetWidth, targetHeight);
    repaint();
}

void MIDI_scan::mouseDown (const juce::MouseEvent&)
{
    // The scan stops wherever it is, leaving requesting and notConnected as they were.
    stopTimer();
    sendChangeMessage();
}

void MIDI_scan::paint (juce::Graphics& g)
{
    if (! notConnected)
        return;

    const juce::Rectangle<float> area (1.0f, 1.0f, (float) targetWidth - 2.0f, (float) targetHeight - 2.0f);
    g.setColour (juce::Colour (0xee15222a));
    g.fillRoundedRectangle (area, 10.0f);
    g.setColour (juce::Colour (0xddffffff));
    g.drawRoundedRectangle (area, 10.0f, 3.0f);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ("Arial", 17.0f, juce::Font::bold));
    g.drawSingleLineText ("NOT CONNECTED!", 10, 30);

    g.setFont (juce::Font ("Arial", 15.0f, juce::Font::plain));
    g.drawSingleLineText ("- Check USB/MIDI cables.", 30, 55);
    g.drawSingleLineText ("- Check Stelvar Master setting: SYSEX send/receive should be set to ON.", 30, 75);
}
