#include "KorbixAudioProcessorEditor.h"
#include "KorbixAudioProcessor.h"

KorbixAudioProcessorEditor::KorbixAudioProcessorEditor (KorbixAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setResizable (true, true);
    setSize (processor.editorWidth, processor.editorHeight);
}

KorbixAudioProcessorEditor::~KorbixAudioProcessorEditor() = default;

void KorbixAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void KorbixAudioProcessorEditor::resized()
{
    // The processor keeps the last size so that the next editor opens the same way.
    processor.editorWidth = getWidth();
    processor.editorHeight = getHeight();
}
