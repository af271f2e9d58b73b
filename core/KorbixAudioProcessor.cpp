#include "KorbixAudioProcessor.h"
#include <bitset>
#include "KorbixAudioProcessorEditor.h"
#include "MIDI_PORTS_Control.h"
#include "MidiCntrEventCode.h"

// The legacy index-based parameter interface is what keeps host parameter IDs at 0..314.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
struct EditorSizeStep
{
    int belowWidth, width, height;
};

// Default editor sizes by the main display's user-area width; wider screens get the design size.
constexpr EditorSizeStep editorSizeSteps[] = {
    { 1030, 978, 480 },
    { 1160, 1128, 554 },
    { 1290, 1279, 628 },
    { 1410, 1354, 665 },
};
constexpr int designWidth = 1505, designHeight = 739;

constexpr int sampleRates[] = { 44100, 48000, 88200, 96000, 176400, 192000 };

constexpr int initialVolume = 100;

using Map = HostParameterMap;
} // namespace

//==============================================================================
KorbixAudioProcessor::KorbixAudioProcessor (KorbixVariant v)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::mono(), true)
                                .withOutput ("Output", juce::AudioChannelSet::mono(), true)),
      variant (v),
      lastPosition (getDefaultPosition())
{
    // Every table is at its full size before the hub's change queue can reach us.
    mappingValues[Map::volumeIndex].store (initialVolume);
    pendingGestures.ensureStorageAllocated (Map::numPanelParameters);
    clockBuffer.ensureSize (2048);
    dispatchIndices.ensureStorageAllocated (256);
    dispatchValues.ensureStorageAllocated (256);

    for (auto& seen : hostSees)
        seen.store (std::numeric_limits<float>::quiet_NaN());

    state.controllersDelayed.store (variant == KorbixVariant::main);
    state.getHandler().addChangeListener (this);

    int userAreaWidth = designWidth;

    // A host may construct the plug-in off the message thread, where asking for the displays
    // is unsafe on Linux: the design size serves then.
    if (juce::MessageManager::existsAndIsCurrentThread())
        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            userAreaWidth = display->userArea.getWidth();

    const auto size = getDefaultEditorSize (userAreaWidth);
    editorWidth = size.x;
    editorHeight = size.y;

    setLatencySamples (0);
}

KorbixAudioProcessor::~KorbixAudioProcessor()
{
    // Nothing may call back into a half-destroyed processor.
    stopTimer();
    state.getHandler().removeChangeListener (this);
}

const juce::String KorbixAudioProcessor::getName() const
{
    // Both deliverables report the same processor name; the factory carries the bundle's own.
    return "Stelvar Korbix";
}

//==============================================================================
int KorbixAudioProcessor::getSampleRateCode (int sampleRate) noexcept
{
    for (int code = 0; code < (int) std::size (sampleRates); ++code)
        if (sampleRates[code] == sampleRate)
            return code;

    return 0;
}

juce::Point<int> KorbixAudioProcessor::getDefaultEditorSize (int userAreaWidth) noexcept
{
    for (const auto& step : editorSizeSteps)
        if (userAreaWidth < step.belowWidth)
            return { step.width, step.height };

    return { designWidth, designHeight };
}

void KorbixAudioProcessor::updateSampleRateCode (int sampleRate)
{
    state.sampleRate.store ((double) sampleRate);
    state.sampleRateCode.store (getSampleRateCode (sampleRate));
}

juce::AudioPlayHead::PositionInfo KorbixAudioProcessor::getDefaultPosition()
{
    juce::AudioPlayHead::PositionInfo p;
    p.setBpm (120.0);
    p.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    p.setPpqPosition (0.0);
    p.setPpqPositionOfLastBarStart (0.0);
    p.setTimeInSamples (0);
    p.setTimeInSeconds (0.0);
    p.setIsPlaying (false);
    return p;
}

//==============================================================================
void KorbixAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    updateSampleRateCode ((int) sampleRate);

    if (getLatencySamples() != 0)
        setLatencySamples (0);

    state.blockSize.store (samplesPerBlock);
    releaseResources();

    // Prepared, the plug-in takes part again: the host's automation reaches the synthesizer.
    state.setStandingAside (false);
}

void KorbixAudioProcessor::releaseResources()
{
    // Notes of the synthesizer that the host has not taken yet belong to the old session; the
    // note-offs the host still needs stay, and the synthesizer is left as the host let go of it,
    // its sequencer stopped. The next block places it in the song afresh.
    state.setStandingAside (true);
    state.clearPendingMidi();
}

void KorbixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // A render faster than real time would squeeze the clock and the notes together.
    if (isNonRealtime())
    {
        standAside (buffer, midi);
        return;
    }

    standingAside = false;
    state.setStandingAside (false);

    // Edit writes the host made while another thread held the edit land here at the latest.
    state.getHostBank().landEditWrites();

    const auto numSamples = buffer.getNumSamples();
    const auto rate = (int) getSampleRate();

    if (variant == KorbixVariant::main)
    {
        if ((int) state.sampleRate.load() != rate)
            updateSampleRateCode (rate);

        state.blockSize.store (numSamples);
        readPlayHead();

        // Driving a synthesizer again (or for the first time): it is placed in the song as at a
        // start, Song Position at once and Continue at the next sixteenth while the host plays,
        // and gets what the host holds now with the block's host MIDI. One this plug-in did not
        // stop itself is stopped first: a Song Position must not reach a running sequencer.
        const auto driving = state.beginDriving();

        if (driving != MidiCntrState::Driving::asBefore)
            clockGen.forgetPlace (driving == MidiCntrState::Driving::another);

        runClock (numSamples);
    }
    else
    {
        // The Control variant drives no clock, but what the host's automation holds comes back.
        state.beginDriving();
    }

    runHostMidiPath (midi, numSamples, rate);
    passAudioThrough (buffer);
}

void KorbixAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    standAside (buffer, midi);
}

void KorbixAudioProcessor::standAside (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    state.getHostBank().landEditWrites();

    const auto firstBlock = ! std::exchange (standingAside, true);
    state.setStandingAside (true);
    const auto main = variant == KorbixVariant::main;

    // A running sequencer gets its Stop with the rest of the let-go; the generator stands still
    // until the plug-in takes part again and then starts over from the host's position.
    if (firstBlock && main)
        clockGen.forgetPlace();

    state.processHostMidiAside (midi, firstBlock, main, &clockBuffer);
    clockBuffer.clear();
    passAudioThrough (buffer);
}

void KorbixAudioProcessor::passAudioThrough (juce::AudioBuffer<float>& buffer)
{
    // Only output channels without a matching input are cleared, so a mono input passes through.
    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

void KorbixAudioProcessor::runHostMidiPath (juce::MidiBuffer& midi, int numSamples, int rate)
{
    // The Control variant neither forwards nor applies the host's MIDI; both hand the
    // synthesizer's notes to the host.
    state.processHostMidi (midi, numSamples, rate, variant == KorbixVariant::main, &clockBuffer);
    clockBuffer.clear();
}

void KorbixAudioProcessor::runClock (int numSamples)
{
    // With no output the generator stands still, and picks up from the host's position later.
    if (! state.getPorts().isOutputOpen())
        return;

    // The setting takes effect at once, not only when the transport next changes: switched on,
    // the synthesizer has heard nothing of the transport (or nothing since the clock was switched
    // off), so it is placed afresh, with Continue at the next sixteenth while the host plays.
    const auto clockOn = state.clockOutput.load();

    if (clockOn && ! std::exchange (clockWasOn, true))
        clockGen.stopFollowing (clockBuffer);

    clockWasOn = clockOn;
    clockGen.setTicksOn (clockOn);
    clockGen.generate (lastPosition, &clockBuffer, numSamples, state.sampleRate.load());
}

void KorbixAudioProcessor::readPlayHead()
{
    // The clock works on the position the host gives for this very block: a position left
    // over from the previous block would make every change of block size look like a jump.
    if (auto* head = getPlayHead())
    {
        if (auto position = head->getPosition())
        {
            lastPosition = *position;
            return;
        }
    }

    lastPosition = getDefaultPosition();
}

//==============================================================================
int KorbixAudioProcessor::getNumParameters()
{
    return Map::numParameters;
}

const juce::String KorbixAudioProcessor::getParameterName (int index)
{
    if (juce::isPositiveAndBelow (index, Map::numPanelParameters))
        return ParDes::getParameterName (index);

    return Map::getMappingParameterName (index);
}

float KorbixAudioProcessor::getParameter (int index)
{
    if (juce::isPositiveAndBelow (index, Map::numPanelParameters))
        return Map::normalise (index, state.getParameterValue (Map::hostToInternal (index)));

    if (juce::isPositiveAndBelow (index, Map::numParameters))
        return Map::normalise (index, getMappingValue (index));

    return 0.0f;
}

float KorbixAudioProcessor::getParameterDefaultValue (int index)
{
    using PCM = ParameterControllerMap;
    constexpr int numWithDefaults = PCM::firstTouchParameter - PCM::firstParameter;

    // The init program never changes: its values are worked out once, by whichever thread asks first.
    static const auto defaults = []
    {
        AutoBank init (0);
        init.initProgram (0);
        const auto values = init.getProgramValues (0);

        std::array<float, (size_t) numWithDefaults> normalised {};

        for (int hostIndex = 0; hostIndex < numWithDefaults; ++hostIndex)
        {
            const auto internal = Map::hostToInternal (hostIndex);
            normalised[(size_t) hostIndex] = Map::normalise (hostIndex, PCM::getHostValue (internal, values[internal]));
        }

        return normalised;
    }();

    if (juce::isPositiveAndBelow (index, numWithDefaults))
        return defaults[(size_t) index];

    return juce::AudioProcessor::getParameterDefaultValue (index);
}

const juce::String KorbixAudioProcessor::getParameterText (int index)
{
    if (juce::isPositiveAndBelow (index, Map::numPanelParameters))
        return ParDes::getValueText (Map::getTextKind (index), state.getParameterValue (Map::hostToInternal (index)));

    if (index == Map::programIndex)
        return getProgramText();

    if (index == Map::bankIndex)
        return getBankText (getMappingValue (index));

    if (juce::isPositiveAndBelow (index, Map::numParameters))
        return juce::String (getMappingValue (index));

    return {};
}

std::vector<int> KorbixAudioProcessor::getParameterSteps()
{
    std::vector<int> steps;

    for (int index = 0; index < Map::numParameters; ++index)
        steps.push_back (Map::getNumSteps (index));

    return steps;
}

juce::String KorbixAudioProcessor::getBankText (int bankValue)
{
    // A bank select from the synthesizer or the host may name a bank that does not exist.
    if (juce::isPositiveAndBelow (bankValue, MidiCntrState::numBanks))
        return juce::String::charToString ((juce::juce_wchar) ('A' + bankValue));

    return juce::String (bankValue);
}

juce::String KorbixAudioProcessor::getProgramText() const
{
    const auto bank = getMappingValue (Map::bankIndex);
    const auto program = getMappingValue (Map::programIndex);
    auto text = getBankText (bank) + ":" + juce::String (program + 1).paddedLeft ('0', 3) + " ";

    if (auto* b = state.getBank (bank))
        text << b->getProgramName (program);

    return text;
}

int KorbixAudioProcessor::getMappingValue (int hostIndex) const noexcept
{
    if (hostIndex >= Map::numPanelParameters && hostIndex < numIndexSlots)
        return mappingValues[(size_t) hostIndex].load (std::memory_order_relaxed);

    return 0;
}

void KorbixAudioProcessor::setParameter (int index, float newValue)
{
    if (! juce::isPositiveAndBelow (index, Map::numParameters) || std::isnan (newValue))
        return;

    // A VST3 host hands each value it is told back a block or more later, perhaps behind newer
    // reports or a program loaded meanwhile: taken as the host's, it would pull the synthesizer
    // back to where it was.
    const auto clamped = juce::jlimit (0.0f, 1.0f, newValue);

    if (echoFilter.mayBeEcho (index, clamped) && echoFilter.isEcho (index, clamped, getClockMs()))
        return;

    if (index < Map::numPanelParameters)
        hostSees[(size_t) index].store (clamped, std::memory_order_relaxed);

    const auto v = Map::denormalise (index, newValue);

    if (index >= Map::numPanelParameters)
    {
        // A value beyond the parameter's end (bank H) reaches the host as 1.0, and a host hands
        // every reported value back: that echo must not move the value to the parameter's end.
        if (isHostsCurrentValue (index, getMappingValue (index), newValue))
            return;

        if (mappingValues[(size_t) index].exchange (v) != v)
        {
            echoFilter.forget (index);
            sendMappingParameter (index, v);
        }

        return;
    }

    if (state.getHostBank().isEditSettled()
         && isHostsCurrentValue (index, state.getParameterValue (Map::hostToInternal (index)), newValue))
        return;

    // A value of the host's own: should the host go back to a value reported before it, that is
    // the host's too, not an echo.
    echoFilter.forget (index);
    applyPanelValue (index, v, HandlerComp::Origin::plugIn);
}

int KorbixAudioProcessor::getParameterNumSteps (int index)
{
    const auto steps = Map::getNumSteps (index);
    return steps > 0 ? steps : juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool KorbixAudioProcessor::isParameterDiscrete (int index) const
{
    return Map::isDiscrete (index);
}

bool KorbixAudioProcessor::isHostsCurrentValue (int hostIndex, int currentValue, float newValue) noexcept
{
    return Map::normalise (hostIndex, currentValue) == juce::jlimit (0.0f, 1.0f, newValue);
}

int KorbixAudioProcessor::getReportedValue (int hostIndex, float normalised) noexcept
{
    // A report is taken as it came, even beyond the parameter's end (bank H, or a value of a
    // loaded program); the bounds only keep it within what the values can hold.
    const auto limit = hostIndex < Map::numPanelParameters ? 255 : 16383;
    const auto x = juce::jlimit (0.0, (double) limit, (double) normalised * Map::getRange (hostIndex));
    return Map::roundHalfToEven (x);
}

void KorbixAudioProcessor::applyPanelValue (int hostIndex, int value, HandlerComp::Origin origin)
{
    const auto internal = Map::hostToInternal (hostIndex);

    // While an earlier value is still on its way to the edit, the edit does not show it: a value
    // equal to what it shows may still be a change.
    if (state.getHostBank().isEditSettled() && state.getParameterValue (internal) == value)
        return;

    storePanelValue (internal, value);

    // The synthesizer has a value it reported; sent back, it would arrive while the control
    // there has moved on and pull it back. But while a value sent before may still be on its
    // way, the synthesizer takes that one after its report: only this value, queued behind it,
    // brings it back to what the plug-in shows.
    if (origin != HandlerComp::Origin::synthesizer || state.maySentValueBeOnItsWay (internal))
        state.sendParameter (internal, value);

    state.queueEvent (MidiCntrEvent::parameterChanged (internal, value));
}

void KorbixAudioProcessor::storePanelValue (int internalIndex, int value)
{
    if (internalIndex >= ParameterControllerMap::firstTouchParameter && internalIndex <= ParameterControllerMap::lastParameter)
        state.touchValues[(size_t) (internalIndex - ParameterControllerMap::firstTouchParameter)].store (value);
    else if (internalIndex <= ParameterControllerMap::lastPairParameter)
        state.getHostBank().setEditValue (internalIndex, (juce::int16) (value * 256));   // the high byte
    else
        state.getHostBank().setEditValue (internalIndex, (juce::int16) value);
}

void KorbixAudioProcessor::sendMappingParameter (int hostIndex, int value)
{
    state.sendHostParameter (hostIndex, value);
}

//==============================================================================
void KorbixAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &state.getHandler())
        return;

    // Names come from the host bank, which a restore, a rename or a stored slot has changed:
    // the host is told here, on the message thread, never from the thread that changed them.
    if (state.takeHostProgramsChanged())
    {
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
        hostProgramNamesChanged();
    }

    const auto loadedAfter = state.getHandler().takeChanges (dispatchIndices, dispatchValues, dispatchOrigins);

    // Only each parameter's last value of the batch is told. A batch grows while the message
    // thread is held up and a control moves meanwhile; the earlier values would reach the host in
    // the same instant, only to be handed back as echoes.
    std::bitset<(size_t) Map::numParameters> later;

    for (int i = dispatchIndices.size(); --i >= 0;)
    {
        const auto h = dispatchIndices.getUnchecked (i);

        if (juce::isPositiveAndBelow (h, Map::numParameters) && ! std::isnan (dispatchValues.getUnchecked (i)))
        {
            if (later[(size_t) h])
                dispatchIndices.set (i, -1);

            later.set ((size_t) h);
        }
    }

    for (int i = 0; i < dispatchIndices.size(); ++i)
    {
        const auto h = dispatchIndices.getUnchecked (i);
        const auto x = dispatchValues.getUnchecked (i);

        if (! juce::isPositiveAndBelow (h, Map::numParameters) || std::isnan (x))
            continue;

        // A program the edit took after this panel value replaced it: applied now, the value
        // would undo part of the program on the synthesizer. The touch surface is live.
        if (i < loadedAfter && h < Map::firstTouchIndex)
            continue;

        // A mapping value is recorded as the synthesizer reported it (even beyond the
        // parameter's end), so that reporting it to the host sends nothing back.
        if (h >= Map::numPanelParameters)
            mappingValues[(size_t) h].store (getReportedValue (h, x));

        setParameterWithGesture (h, x, dispatchOrigins.getUnchecked (i));
    }

    dispatchIndices.clearQuick();
    dispatchValues.clearQuick();
    dispatchOrigins.clearQuick();

    // After the queue: what the host is told of a load is what the edit holds now.
    if (loadedAfter >= 0)
        reportLoadedEdit();
}

void KorbixAudioProcessor::reportLoadedEdit()
{
    // Outside any gesture: the host takes the values as the plug-in's state, never as a move of
    // the musician's to record. The touch surface is live, not part of a program.
    for (int index = 0; index < Map::firstTouchIndex; ++index)
    {
        const auto x = getParameter (index);

        if (hostSees[(size_t) index].load (std::memory_order_relaxed) != x)
        {
            endGestureBeforeLoad (index);
            reportToHost (index, x);
        }
    }
}

void KorbixAudioProcessor::endGestureBeforeLoad (int index)
{
    // A control moved a moment ago still holds its gesture open; a host in touch or latch mode
    // would record the load's value as the musician's move. The move is over: the load replaced it.
    if (gestureFlags[(size_t) index] == 0)
        return;

    endParameterGesture (index);
    pendingGestures.removeFirstMatchingValue ((juce::int16) index);
}

void KorbixAudioProcessor::noteHostSeesSound (const ProgramRecord& sound)
{
    // What a host reads back from getParameter once this sound is the edit.
    for (int index = 0; index < Map::firstTouchIndex; ++index)
    {
        const auto internal = Map::hostToInternal (index);
        const auto x = Map::normalise (index, ParameterControllerMap::getHostValue (internal, sound.values[(size_t) internal]));
        hostSees[(size_t) index].store (x, std::memory_order_relaxed);
    }
}

void KorbixAudioProcessor::reportToHost (int index, float normalised)
{
    // Noted before the host hears of it, so that no echo can arrive first.
    echoFilter.noteReported (index, normalised, getClockMs());

    if (index < Map::numPanelParameters)
        hostSees[(size_t) index].store (normalised, std::memory_order_relaxed);

    sendParamChangeMessageToListeners (index, normalised);
}

juce::uint32 KorbixAudioProcessor::getClockMs() const
{
    // The MIDI devices' clock, which tests run in virtual time; whole milliseconds, wrapping.
    return (juce::uint32) (juce::int64) state.getPorts().getBackend().getMillisecondCounter();
}

void KorbixAudioProcessor::setParameterWithGesture (int index, float newValue, HandlerComp::Origin origin)
{
    if (! juce::isPositiveAndBelow (index, Map::numParameters) || std::isnan (newValue))
        return;

    beginParameterGesture (index);

    // The host clamps what it is told; a value beyond the end would come back as another one.
    const auto x = juce::jlimit (0.0f, 1.0f, newValue);

    // A panel value is stored as reported, so that one beyond the parameter's end stays whole.
    if (index < Map::numPanelParameters)
        applyPanelValue (index, getReportedValue (index, newValue), origin);

    reportToHost (index, x);

    if (index < Map::numPanelParameters)
    {
        // Each parameter's gesture lasts until that parameter has been still for the whole
        // timeout: a control the synthesizer reports now and then stays one gesture, and
        // another parameter's moves keep nothing open.
        lastPanelChangeMs[(size_t) index] = getClockMs();
        pendingGestures.addIfNotAlreadyThere ((juce::int16) index);

        if (! isTimerRunning())
            startTimer (gestureTickMs);
    }
    else
    {
        endParameterGesture (index);
    }
}

void KorbixAudioProcessor::beginParameterGesture (int index)
{
    if (! juce::isPositiveAndBelow (index, Map::numParameters) || gestureFlags[(size_t) index] != 0)
        return;

    gestureFlags[(size_t) index] = 1;
    beginParameterChangeGesture (index);
}

void KorbixAudioProcessor::endParameterGesture (int index)
{
    if (! juce::isPositiveAndBelow (index, Map::numParameters) || gestureFlags[(size_t) index] == 0)
        return;

    gestureFlags[(size_t) index] = 0;
    endParameterChangeGesture (index);
}

void KorbixAudioProcessor::timerCallback()
{
    const auto now = getClockMs();
    int kept = 0;

    // In the order the gestures opened.
    for (int i = 0; i < pendingGestures.size(); ++i)
    {
        const auto index = pendingGestures.getUnchecked (i);

        if ((juce::int32) (now - lastPanelChangeMs[(size_t) index]) >= gestureTimeoutMs)
            endParameterGesture (index);
        else
            pendingGestures.setUnchecked (kept++, index);
    }

    pendingGestures.removeLast (pendingGestures.size() - kept);

    if (pendingGestures.isEmpty())
        stopTimer();
}

//==============================================================================
juce::AudioProcessorEditor* KorbixAudioProcessor::createEditor()
{
    return new KorbixAudioProcessorEditor (*this);
}

const juce::String KorbixAudioProcessor::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

const juce::String KorbixAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
