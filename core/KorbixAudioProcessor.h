#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "HostEchoFilter.h"
#include "HostParameterMap.h"
#include "KorbixVariant.h"
#include "MidiCntrState.h"
#include "MidiClockGen.h"
#include "ParDes.h"
#include "ParameterControllerMap.h"

/** The object a host sees: owns the state hub, which talks to the synthesizer, and bridges
    the host's parameters, programs, state and MIDI to it. Produces no audio of its own.

    The host's parameters use the framework's legacy index-based interface, so that their
    IDs are the indices 0..314 that saved automation refers to.
*/
class KorbixAudioProcessor : public juce::AudioProcessor,
                             public juce::ChangeBroadcaster,
                             public juce::ChangeListener,
                             public juce::Timer
{
public:
    explicit KorbixAudioProcessor (KorbixVariant);
    ~KorbixAudioProcessor() override;

    KorbixVariant getVariant() const noexcept { return variant; }

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    /** Sends the clock, forwards the host's MIDI and hands the synthesizer's notes to the host.
        While the host renders offline the plug-in stands aside, as when bypassed: hardware cannot
        play at a render's speed.
    */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    /** Bypassed, the plug-in stands aside: it stops acting on the synthesizer and the host until
        bypass ends. Its first block leaves the synthesizer as if the host had let go of
        everything (notes ended, pedals, wheels and pressure at rest, bend centred, a running
        sequencer stopped) and ends the synthesizer's notes at the host; meanwhile the host's MIDI
        goes nowhere and the synthesizer's notes do not reach the host. The first block after it
        places the synthesizer in the song afresh and gives it what the host holds then. The
        audio passes through.
    */
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    //==============================================================================
    // Host programs and state: the hub's host bank is the host's program list.

    /** The 128 host programs. */
    int getNumPrograms() override;
    int getCurrentProgram() override;

    /** Loads the host program into the synthesizer, or, while the user picks a host program
        slot, only notes the change for the editor. An index outside 0..127 is ignored.
    */
    void setCurrentProgram (int index) override;

    /** The program's 24-character name; empty for an index outside 0..127. */
    const juce::String getProgramName (int index) override;

    /** Renames the host program and loads it; ignored while the user picks a host program slot
        and for an index outside 0..127.
    */
    void changeProgramName (int index, const juce::String& newName) override;

    /** The host bank as a HostBankChunk, followed by the current host program and the sound
        being edited.
    */
    void getStateInformation (juce::MemoryBlock&) override;

    /** Restores a HostBankChunk, then the host program and the sound that was being edited,
        which goes to the synthesizer, so that a reopened project sounds as it was saved. A
        chunk without them (an older project) or with them damaged loads the current host
        program's slot instead. Any other data is ignored.
    */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The edit values, stored as the current host program, as a HostProgramChunk. */
    void getCurrentProgramStateInformation (juce::MemoryBlock&) override;

    /** Restores a HostProgramChunk as the current host program and loads it; any other data is ignored. */
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    /** The notice that the host changed the program while the user picks a host program slot. */
    static constexpr juce::uint8 hostProgramNotice = 180;

    /** Notices beyond this many, all alike, are not kept. */
    static constexpr int maxHostProgramNotices = 128;

    /** Copies the queued host program notices and empties the list, under the callback lock. */
    juce::Array<juce::uint8> takeHostProgramNotices();

    /** The ID under which a VST3 host knows the program list. The framework's wrapper numbers the
        legacy parameters 0..314 and adds its own "Bypass" (315) and "Program" (316) after them;
        the program parameter's ID also names the list the host reads the program names from.
    */
    int getHostProgramListId();

   JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    //==============================================================================
    /** 315: panel parameters 0..55, then program, controllers, aftertouch, pitch bend, pressure. */
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;

    /** For a panel parameter (touch surface excepted), the init program's value normalised as
        getParameter reports it: where a host's "reset to default" takes the control. The
        touch-surface and MIDI mapping parameters report 0.
    */
    float getParameterDefaultValue (int index) override;

    const juce::String getParameterText (int index) override;
    using juce::AudioProcessor::getParameterName;
    using juce::AudioProcessor::getParameterText;

    /** Stores a host value and sends it to the synthesizer when it differs from the current
        one. Values are clamped to 0..1; a NaN and an index outside 0..314 are ignored, and so
        is the host's echo of a value it was told lately (HostEchoFilter): the synthesizer and
        the edit keep their value. Any thread, the audio thread included.
    */
    void setParameter (int index, float newValue) override;

    /** A parameter's number of values (its range + 1), so that a host can step it. */
    int getParameterNumSteps (int index) override;

    /** True for the panel's selectors and switches, the program and the bank. */
    bool isParameterDiscrete (int index) const override;

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int) const override { return true; }
    bool isOutputChannelStereoPair (int) const override { return true; }
   JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    //==============================================================================
    /** Hands the changes queued in the hub's change queue to the host. Message thread. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Ends the gesture of each panel parameter that has been still for gestureTimeoutMs, by the
        clock of the MIDI devices; the others stay open. Stops once no gesture waits.
    */
    void timerCallback() override;

    /** Sets a parameter and tells the host inside a change gesture; a panel value goes to the
        synthesizer unless the synthesizer reported it. Message thread.
    */
    void setParameterWithGesture (int index, float newValue,
                                  HandlerComp::Origin origin = HandlerComp::Origin::plugIn);
    void beginParameterGesture (int index);
    void endParameterGesture (int index);

    /** How long a panel parameter must be still before its gesture ends. */
    static constexpr int gestureTimeoutMs = 200;

    /** The gesture timer's period while gestures are open: a gesture ends at most this much
        later than gestureTimeoutMs after its parameter's last change.
    */
    static constexpr int gestureTickMs = 50;

    //==============================================================================
    /** The current de-normalised value of a mapping parameter 56..314; 0 elsewhere. */
    int getMappingValue (int hostIndex) const noexcept;

    /** Stores the rate and its code in the hub. */
    void updateSampleRateCode (int sampleRate);

    /** 0 for 44100 Hz and any rate not listed, 1..5 for 48000, 88200, 96000, 176400, 192000. */
    static int getSampleRateCode (int sampleRate) noexcept;

    /** The editor's default size for a main display whose user area is this wide. */
    static juce::Point<int> getDefaultEditorSize (int userAreaWidth) noexcept;

    MidiCntrState& getState() noexcept { return state; }
    const ParDes& getParameterTexts() const noexcept { return parameterTexts; }

    /** The editor's size: the default chosen from the screen, then the last size it had.
        Message thread.
    */
    int editorWidth = 1505, editorHeight = 739;

protected:
    /** The host programs' names may have changed (a restore, a rename, a stored slot, a loaded
        bank) and the host has been asked to refresh what it shows. A plug-in format whose host
        keeps a program list of its own, and whose wrapper does not pass that request on, tells
        the host here. Message thread.
    */
    virtual void hostProgramNamesChanged() {}

private:
    static juce::AudioPlayHead::PositionInfo getDefaultPosition();
    void readPlayHead();
    void runHostMidiPath (juce::MidiBuffer&, int numSamples, int sampleRate);
    void runClock (int numSamples);
    void standAside (juce::AudioBuffer<float>&, juce::MidiBuffer&);
    void passAudioThrough (juce::AudioBuffer<float>&);
    juce::String getProgramText() const;
    void storePanelValue (int internalIndex, int value);
    void applyPanelValue (int hostIndex, int value, HandlerComp::Origin origin);
    static bool isHostsCurrentValue (int hostIndex, int currentValue, float newValue) noexcept;
    static int getReportedValue (int hostIndex, float normalised) noexcept;
    void sendMappingParameter (int hostIndex, int value);
    juce::uint32 getClockMs() const;
    void reportToHost (int index, float normalised);
    void reportLoadedEdit();
    static juce::String getBankText (int bankValue);
    static std::vector<int> getParameterSteps();
    void endGestureBeforeLoad (int index);
    void noteHostSeesSound (const ProgramRecord&);

    static constexpr int numIndexSlots = HostParameterMap::indexTableSize;

    const KorbixVariant variant;

    // Written and read on the audio thread only.
    juce::AudioPlayHead::PositionInfo lastPosition;

    ParDes parameterTexts;
    MidiCntrState state;

    // The MIDI clock of the main plug-in, audio thread only; its buffer is reserved once and
    // reused every block.
    MidiClockGen clockGen;
    juce::MidiBuffer clockBuffer;

    // Audio thread only: the previous block stood aside (bypassed or offline); the clock output
    // was on in the previous block that ran the clock.
    bool standingAside = false;
    bool clockWasOn = false;

    // Message thread only.
    std::array<juce::uint8, numIndexSlots> gestureFlags {};
    juce::Array<juce::int16> pendingGestures;
    std::array<juce::uint32, (size_t) HostParameterMap::numPanelParameters> lastPanelChangeMs {};
    juce::Array<int> dispatchIndices;
    juce::Array<float> dispatchValues;
    juce::Array<HandlerComp::Origin> dispatchOrigins;

    // Set from the host's threads (the audio thread among them) and from the dispatcher.
    std::array<std::atomic<int>, numIndexSlots> mappingValues {};

    // Written by the reports on the message thread, read (and forgotten) by the host's threads.
    HostEchoFilter echoFilter { getParameterSteps() };

    // The panel values the host was last told or set itself (NaN: not known), so that a load
    // the host did not make tells it only what changed. Any thread.
    std::array<std::atomic<float>, (size_t) HostParameterMap::numPanelParameters> hostSees;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorbixAudioProcessor)
};
