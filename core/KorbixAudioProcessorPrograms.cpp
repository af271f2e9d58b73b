// The processor's host programs and state chunks: the hub's host bank is what the host lists
// as the plug-in's programs and saves with its project.

#include "KorbixAudioProcessor.h"
#include "HostBankChunk.h"
#include "HostProgramChunk.h"

int KorbixAudioProcessor::getNumPrograms()
{
    return AutoBank::numPrograms;
}

int KorbixAudioProcessor::getCurrentProgram()
{
    return state.hostProgramNumber.load();
}

void KorbixAudioProcessor::setCurrentProgram (int index)
{
    if (! BankBlock::isValidProgram (index))
        return;

    state.hostProgramNumber = index;

    if (state.hostSlotSelection.load())
    {
        {
            const juce::ScopedLock sl (getCallbackLock());

            if (state.hostProgramNotices.size() < maxHostProgramNotices)
                state.hostProgramNotices.add (hostProgramNotice);
        }

        sendChangeMessage();
        return;
    }

    state.loadHostProgram();
}

const juce::String KorbixAudioProcessor::getProgramName (int index)
{
    if (! BankBlock::isValidProgram (index))
        return {};

    return state.getHostBank().getProgramName (index);
}

void KorbixAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (state.hostSlotSelection.load() || ! BankBlock::isValidProgram (index))
        return;

    state.getHostBank().setProgramName (index, newName);
    state.hostProgramNumber = index;
    state.loadHostProgram();
}

juce::Array<juce::uint8> KorbixAudioProcessor::takeHostProgramNotices()
{
    const juce::ScopedLock sl (getCallbackLock());
    juce::Array<juce::uint8> notices;
    notices.swapWith (state.hostProgramNotices);
    return notices;
}

//==============================================================================
void KorbixAudioProcessor::getStateInformation (juce::MemoryBlock& dest)
{
    HostBankChunk::append (state.getHostBank(), dest);
}

void KorbixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A VST3 host sends no program call after restoring the state: without loading the host
    // program here, a reopened project would play whatever sound the synthesizer had.
    if (HostBankChunk::restore (data, sizeInBytes, state.getHostBank()))
        state.loadHostProgram();
}

void KorbixAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& dest)
{
    auto& bank = state.getHostBank();
    const auto program = state.hostProgramNumber.load();

    bank.storeEditToProgram (program);
    HostProgramChunk::append (bank, program, dest);
}

void KorbixAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    auto& bank = state.getHostBank();

    if (HostProgramChunk::restore (data, sizeInBytes, bank, state.hostProgramNumber.load()))
        state.loadHostProgram();
}
