#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class KorbixAudioProcessor;

/** The plug-in's editor window. */
class KorbixAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit KorbixAudioProcessorEditor (KorbixAudioProcessor&);
    ~KorbixAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    KorbixAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorbixAudioProcessorEditor)
};
