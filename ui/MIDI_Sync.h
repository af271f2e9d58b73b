#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "DialogMenu.h"
#include "JuxLabel.h"
#include "RateSlider.h"

/** The "Latency settings:" panel of the MIDI set-up dialog (main plug-in only): shows the host's
    sample rate and edits, with a RateSlider, the delay in milliseconds that the plug-in adds to
    MIDI sent to the synthesizer at that rate. It edits a copy of the hub's latency table and
    reports each change (code 400); the editor then hands the copy back to the hub.
*/
class MIDI_Sync : public juce::Component,
                  public juce::ChangeListener,
                  public juce::ChangeBroadcaster
{
public:
    MIDI_Sync();
    ~MIDI_Sync() override;

    /** Fills the panel: the panel mode (the system always gives 0), the latency mode, which is
        handed back unchanged, the sample-rate code whose entry the slider edits, and the table. */
    void setLatency (int panelMode, int latencyMode, int sampleRateCode, const juce::Array<int>& table);

    /** "44100 Hz" .. "192000 Hz" for the codes 0 to 5, empty for any other. */
    static juce::String getSampleRateName (int sampleRateCode);

    /** "USER", "SMALL", "MEDIUM", "LARGE" for 400 to 403, empty for any other. */
    static juce::String getBufferRangeName (int delayMode);

    /** Sets the size members that the dialog's layout gives the panel. */
    void setPanelSize (int width, int height);

    /** Panel mode 1 only: offers the four buffer ranges at the mouse. */
    void showRangeMenu();

    /** Panel mode 1 only: a buffer range chosen from the menu (ids 1 to 4; 0 = dismissed). */
    void rangeChosen (int menuId);

    int getPanelMode() const noexcept                { return panelMode; }
    int getDelayMode() const noexcept                { return delayMode; }
    int getRateIndex() const noexcept                { return rateIndex; }
    const juce::Array<int>& getDelays() const noexcept { return delays; }
    int getPanelWidth() const noexcept               { return panelWidth; }
    int getPanelHeight() const noexcept              { return panelHeight; }

    RateSlider& getDelaySlider() noexcept            { return delaySlider; }
    JuxLabel& getRateLabel() noexcept                { return rateLabel; }
    JuxLabel& getRangeLabel() noexcept               { return rangeLabel; }
    juce::Label& getDelayLabel() noexcept            { return delayLabel; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void paint (juce::Graphics&) override;

    /** The code posted with every change message. */
    static constexpr int latencyChangedCode = 400;
    int changeCode = 0;

    static constexpr int userRange = 400, smallRange = 401, mediumRange = 402, largeRange = 403;
    static constexpr int userDelayIndex = 6;

    /** Shows the buffer-range menu; tests replace it to choose an item. */
    DialogMenu::Launcher menuLauncher = DialogMenu::showAtMouse;

private:
    void showUserDelayControls (bool show);
    void report();

    JuxLabel rangeLabel, rateLabel;
    RateSlider delaySlider;
    juce::Label delayLabel;
    int panelMode = 0;
    int delayMode = 0;
    int rateIndex = 0;
    juce::Array<int> delays;
    int panelWidth = 320, panelHeight = 80;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_Sync)
};
