#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "KorbixVariant.h"

/** The object a host sees: owns the synthesizer link and bridges host parameters,
    programs, state and MIDI to it. Produces no audio of its own.
*/
class KorbixAudioProcessor : public juce::AudioProcessor
{
public:
    explicit KorbixAudioProcessor (KorbixVariant);
    ~KorbixAudioProcessor() override;

    KorbixVariant getVariant() const noexcept { return variant; }

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int) const override { return true; }
    bool isOutputChannelStereoPair (int) const override { return true; }

    /** The editor's size: the default chosen from the screen, then the last size it had. */
    int editorWidth = 1505, editorHeight = 739;

private:
    const KorbixVariant variant;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorbixAudioProcessor)
};
