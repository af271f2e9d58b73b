#include "KorbixAudioProcessorEditor.h"
#include "KorbixAudioProcessor.h"

KorbixAudioProcessorEditor::KorbixAudioProcessorEditor (KorbixAudioProcessor& p)
    : juce::AudioProcessorEditor (p), korbixProcessor (p)
{
    mainComp = std::make_unique<MainComp> (korbixProcessor.getState(), korbixProcessor.getVariant());
    addAndMakeVisible (*mainComp);
    mainComp->setBounds (0, 0, 10, 10);

    resizer = std::make_unique<juce::ResizableCornerComponent> (this, &sizeLimits);
    addAndMakeVisible (*resizer);

    sizeLimits.setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    // The host may resize the window too, within the same limits; the corner is our own.
    setResizable (true, false);
    setConstrainer (&sizeLimits);
    setSize (korbixProcessor.editorWidth, korbixProcessor.editorHeight);

    korbixProcessor.addChangeListener (this);
}

KorbixAudioProcessorEditor::~KorbixAudioProcessorEditor()
{
    korbixProcessor.removeChangeListener (this);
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
    korbixProcessor.editorWidth = w;
    korbixProcessor.editorHeight = h;
}

void KorbixAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &korbixProcessor)
        return;

    // Copied and emptied in one step under the list's lock; handled outside it.
    for (const auto notice : korbixProcessor.takeHostProgramNotices())
        if (notice == KorbixAudioProcessor::hostProgramNotice)
            mainComp->showHostProgramChange();
}
