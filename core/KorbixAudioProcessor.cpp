#include "KorbixAudioProcessor.h"
#include "KorbixAudioProcessorEditor.h"

KorbixAudioProcessor::KorbixAudioProcessor (KorbixVariant v)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::mono(), true)
                                .withOutput ("Output", juce::AudioChannelSet::mono(), true)),
      variant (v)
{
    setLatencySamples (0);
}

KorbixAudioProcessor::~KorbixAudioProcessor() = default;

const juce::String KorbixAudioProcessor::getName() const
{
    // Both deliverables report the same processor name; the factory carries the bundle's own.
    return "Stelvar Korbix";
}

void KorbixAudioProcessor::prepareToPlay (double, int) {}

void KorbixAudioProcessor::releaseResources() {}

void KorbixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Only output channels without a matching input are cleared, so a mono input passes through.
    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    midi.clear();
}

juce::AudioProcessorEditor* KorbixAudioProcessor::createEditor()
{
    return new KorbixAudioProcessorEditor (*this);
}

void KorbixAudioProcessor::getStateInformation (juce::MemoryBlock& dest)
{
    dest.reset();
}

void KorbixAudioProcessor::setStateInformation (const void*, int) {}

const juce::String KorbixAudioProcessor::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

const juce::String KorbixAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}
