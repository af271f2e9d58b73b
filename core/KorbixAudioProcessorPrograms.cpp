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
    state.noteHostProgramsChanged();
}

int KorbixAudioProcessor::getHostProgramListId()
{
   JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    return getNumParameters() + 1;
   JUCE_END_IGNORE_WARNINGS_GCC_LIKE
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
    auto& bank = state.getHostBank();
    HostBankChunk::append (bank, dest);

    // The sound being edited need not be stored in any slot: it travels behind the bank.
    HostBankChunk::appendCurrentSound ({ state.hostProgramNumber.load(),
                                         ProgramRecord::fromArray (bank.getEditValues()) }, dest);
}

void KorbixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! HostBankChunk::restore (data, sizeInBytes, state.getHostBank()))
        return;

    // A VST3 host sends no program call after restoring the state, so the sound is restored
    // here: the one being edited when the project was saved, or, from an older project that
    // did not keep it, the current host program's slot.
    const auto sound = HostBankChunk::readCurrentSound (data, sizeInBytes);

    if (sound)
        state.loadEditSound (sound->hostProgram, sound->editValues);
    else
        state.loadHostProgram();

    // The host reads every value back after a restore: what it sees now is the restored sound,
    // so that a later load is told what differs from that, not from what it saw before.
    noteHostSeesSound (sound ? sound->editValues : state.getHostBank().getProgramRecord (state.hostProgramNumber.load()));

    state.noteHostProgramsChanged();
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
    {
        state.loadHostProgram();
        state.noteHostProgramsChanged();
    }
}
