#include "KorbixAudioProcessorEditor.h"
#include "KorbixAudioProcessor.h"

KorbixAudioProcessorEditor::KorbixAudioProcessorEditor (KorbixAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    mainComp = std::make_unique<MainComp> (processor.getState(), processor.getVariant());
    addAndMakeVisible (*mainComp);
    mainComp->setBounds (0, 0, 10, 10);

    resizer = std::make_unique<juce::ResizableCornerComponent> (this, &sizeLimits);
    addAndMakeVisible (*resizer);

    sizeLimits.setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    // The host may resize the window too, within the same limits; the corner is our own.
    setResizable (true, false);
    setConstrainer (&sizeLimits);
    setSize (processor.editorWidth, processor.editorHeight);

    processor.addChangeListener (this);
}

KorbixAudioProcessorEditor::~KorbixAudioProcessorEditor()
{
    processor.removeChangeListener (this);
    resizer.reset();
    mainComp.reset();
}

void KorbixAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void KorbixAudioProcessorEditor::resized()
{
    const auto w = getWidth(), h = getHeight();

    if (mainComp != nullptr)
        mainComp->setSize (w, h);

    if (resizer != nullptr)
        resizer->setBounds (w - 16, h - 16, 16, 16);

    // The processor keeps the last size so that the next editor opens the same way.
    processor.editorWidth = w;
    processor.editorHeight = h;
}

void KorbixAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &processor)
        return;

    // Copied and emptied in one step under the list's lock; handled outside it.
    for (const auto notice : processor.takeHostProgramNotices())
        if (notice == KorbixAudioProcessor::hostProgramNotice)
            mainComp->showHostProgramChange();
}
