#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "JuxLookAndFeel.h"
#include "MainComp.h"

class KorbixAudioProcessor;

/** The plug-in's editor window: a thin frame around MainComp, which does all the work.

    It limits the window's size, keeps the last size in the processor so that the next editor
    opens the same way, and hands the host's program changes to the host program slot dialog.
*/
class KorbixAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::ChangeListener
{
public:
    explicit KorbixAudioProcessorEditor (KorbixAudioProcessor&);
    ~KorbixAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Takes the host program notices that the processor announces. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    MainComp& getMainComp() const noexcept  { return *mainComp; }

    static constexpr int minimumWidth = 301, maximumWidth = 1505;
    static constexpr int minimumHeight = 100, maximumHeight = 739;

private:
    // The kit's "Arial" reaches text only through the process-wide default look-and-feel; it
    // is held before any child exists and released after the last one is gone.
    JuxLookAndFeel::SharedDefault kitLook;
    KorbixAudioProcessor& korbixProcessor;
    juce::ComponentBoundsConstrainer sizeLimits;
    juce::TooltipWindow tooltipWindow;
    std::unique_ptr<MainComp> mainComp;
    std::unique_ptr<juce::ResizableCornerComponent> resizer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorbixAudioProcessorEditor)
};
