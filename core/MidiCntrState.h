#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <array>
#include "AutoBank.h"
#include "BankDataFile.h"
#include "HandlerComp.h"
#include "HostHeldState.h"
#include "MidiCntrEventCode.h"
#include "MidiCntrStateListener.h"
#include "ParameterControllerMap.h"
#include "PendingNoteQueue.h"
#include "SentValueWindows.h"
#include "SharedFiles.h"

class MIDI_PORTS_Control;

/** The state and MIDI routing hub: everything the plug-in knows about the synthesizer.

    It lives exactly as long as the processor, with or without an editor: the nine banks, the
    settings and port names with their files, the MIDI ports, the change queue for the host,
    the synthesizer's notes waiting for the host, and the event queue through which listeners
    (the editor) learn of every change. It runs in a plain program without a host.

    One re-entrant lock guards the listener list, the event queue and the pending MIDI; the
    settings and port names have a lock of their own, which the audio thread never takes.
*/
class MidiCntrState : public juce::MidiInputCallback
{
public:
    /** Runs the whole start-up: settings, MIDI channel, banks, change queue, ports. */
    MidiCntrState();

    /** Stops the MIDI input, saves the settings and the bank data, then frees everything. */
    ~MidiCntrState() override;

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override;

    //==============================================================================
    /** Adds a listener unless it is already registered. */
    void addListener (MidiCntrStateListener*);

    /** Removes a listener; once this returns, the listener is never called again. */
    void removeListener (MidiCntrStateListener*);

    int getNumListeners() const;

    /** Appends the code to the event queue and tells every listener, the last added first.
        Codes are kept only while a listener is registered, and at most maxQueuedEvents of them,
        so that the queue never grows while no editor is open. Never allocates.
    */
    void queueEvent (MidiCntrEventCode code);

    /** Copies the queued codes into dest (replacing its contents) and empties the queue, in one step. */
    void takeEvents (juce::Array<MidiCntrEventCode>& dest);

    int getNumQueuedEvents() const;

    /** Host MIDI events for the editor; a controller or note above 127 posts nothing. */
    void postHostControllerEvent (int channel, int controller, int value);
    void postHostNoteOnEvent (int channel, int note, int velocity);
    void postHostNoteOffEvent (int channel, int note);
    void postHostPitchBendEvent (int channel, int value);

    /** The hub's lock (re-entrant). */
    juce::CriticalSection& getLock() noexcept      { return lock; }

    static constexpr int maxQueuedEvents = 16384;

    //==============================================================================
    /** Banks 0..7 (A to H); nullptr for any other number. */
    AutoBank* getBank (int bankIndex) const noexcept;

    /** The host's 128 programs and the edit values of the current sound. */
    AutoBank& getHostBank() const noexcept         { return *hostBank; }

    static constexpr int numBanks = 8;

    /** The value of an internal parameter as the host sees it: the high byte for 17..45, the live
        touch-surface value for 69..72, else the edit value as unsigned 16 bits; 0 outside 0..199.
    */
    int getParameterValue (int internalIndex) const noexcept;

    HandlerComp& getHandler() const noexcept       { return *handler; }
    MIDI_PORTS_Control& getPorts() const noexcept  { return *ports; }

    //==============================================================================
    // Panel parameters as control changes, both ways.

    /** Sends a panel parameter (internal 17..72) to the synthesizer as its controller message(s);
        any other index sends nothing. Any thread, the audio thread included.
    */
    void sendParameter (int internalIndex, int value);

    /** True while a value sendParameter sent for this panel parameter may not yet have reached
        the synthesizer: until its MIDI delay and sentValueMarginMs have passed since it was sent.
        False for any other index. Any thread.
    */
    bool maySentValueBeOnItsWay (int internalIndex) const noexcept;

    /** Beyond its delay, how long a sent value may still be crossing the wire, or a report the
        synthesizer made before it arrived may still be on its way to the message thread.
    */
    static constexpr int sentValueMarginMs = 200;

    /** The high-half controller of parameters 17..45; 0 when the parameter has none. */
    static int getParameterController (int internalIndex) noexcept;

    /** The parameter whose high half is this controller; -1 for none. */
    static int getParameterForController (int controller) noexcept;

    /** A control change from the synthesizer (its channel event code), touch-surface controllers
        first. True when consumed as a panel parameter. MIDI input thread.
    */
    bool handleSynthController (MidiCntrEventCode code);

    /** A control change without the touch-surface check. True when consumed. MIDI input thread. */
    bool receiveController (int controller, int value);

    /** Reports a panel parameter's value (internal 17..72) to the host through the change queue.
        A value the plug-in set goes to the synthesizer on its way; one the synthesizer reported
        does not, so that a control still moving there is not pulled back to a value it passed,
        unless a value the plug-in sent that parameter may still be on its way there
        (maySentValueBeOnItsWay): that one would arrive after the report, so the reported value
        follows it.
    */
    void postParameterToHost (int internalIndex, int value,
                              HandlerComp::Origin origin = HandlerComp::Origin::plugIn);

    /** Reports a host parameter's de-normalised value to the host through the change queue. */
    void postHostParameter (int hostIndex, int value,
                            HandlerComp::Origin origin = HandlerComp::Origin::plugIn);

    /** The touch-surface controller numbers of the current program, all four from one program:
        a number the program held outside 0..127 reads as -1. Any thread.
    */
    ParameterControllerMap::TouchControllers getTouchControllers() const noexcept;

    /** Stores all four numbers in one step, so that programs loaded on two threads at once never
        leave the axes with numbers from both. Any thread, the audio thread included: never
        allocates and never waits.
    */
    void setTouchControllers (const ParameterControllerMap::TouchControllers&) noexcept;

    /** Controller messages wait for the MIDI delay; the Control variant sends them at once. */
    std::atomic<bool> controllersDelayed { true };

    //==============================================================================
    // System Exclusive requests and replies, bank receive and program selection.

    /** Clears panelReplied, posts PanelRequested and sends a PanelRequest: the connection check. */
    void requestPanel();

    /** Kind 5 sends a PanelRequest, kind 6 a ProgramRequest for the program (0..127); anything
        else, or no open output, sends nothing.
    */
    void requestDump (int kind, int program);

    /** A complete System Exclusive message from the synthesizer. Messages without the
        synthesizer's own header are counted as activity and otherwise ignored. MIDI input thread.
    */
    void handleSysexReply (const juce::uint8* data, int numBytes);

    /** Stores a PanelDump in the edit values, or a ProgramDump in a bank (advancing a running
        bank receive); other lengths, foreign headers and numbers out of range are ignored.
    */
    void receiveProgramDump (const juce::uint8* data, int numBytes);

    /** Starts receiving one bank (mode 0) or every bank from this one up to G (mode 50):
        remembers where the synthesizer goes back to, selects the bank on it and requests
        program 0; the musician's current bank stays. False for another mode or a bank outside
        0..7 (0..6 for all banks). Message thread.
    */
    bool startBankReceive (int mode, int bank);

    /** Ends or cancels a bank receive: once this returns, no reply is stored as part of it,
        and every answer still owed to its requests (repeats included) is dropped when it comes
        late.
    */
    void endBankReceive();

    /** Why a bank receive ended before its last program (the reason of ReceiveStopped). */
    enum class ReceiveStop
    {
        noReply = 1,        ///< the awaited program did not come, though asked for again
        bankChanged = 2,    ///< the synthesizer or the host selected another bank meanwhile
        editorClosed = 3,   ///< the editor that showed the receive went away (posts nothing)
        outputClosed = 4    ///< the output was let go of, or its device went away
    };

    /** The receive watch's tick, on the message thread (the hub's own timer calls it while a
        receive runs, with or without an editor): a program whose reply is receiveRetryMs late
        is asked for again, up to receiveRetries times, and then the receive stops; a bank
        change during the receive stops it at once. An all-banks receive whose bank is complete
        moves on to its next bank here, not on the MIDI input thread that stored its last reply.
        Times come from the MIDI devices' clock.
    */
    void checkBankReceive();

    /** Ends a running bank receive from the hub's side: nothing more is stored, the flags
        clear, the synthesizer gets its trip back (sendSynthBack; for a closed output the close
        itself makes it, while the device can still hear it) and, except for a closed editor,
        ReceiveStopped tells the editor where it stopped. False when no receive ran. Message
        thread.
    */
    bool stopBankReceive (ReceiveStop why);

    /** The hub's timer that drives checkBankReceive runs. */
    bool isReceiveWatchRunning() const;

    static constexpr double receiveRetryMs = 300.0;
    static constexpr int receiveRetries = 3;
    static constexpr int receiveWatchTickMs = 50;

    /** transmitState while the editor steps a bank transmit, and after the hub has ended one
        because its output was let go of or another bank was chosen (the editor then says so).
    */
    static constexpr int transmittingBank = 100, transmitOutputLost = 101, transmitBankChanged = 102;

    /** Starts a bank transmit that the editor then steps, one program per tick: remembers where
        the synthesizer goes back to and selects the bank on it. The musician's current bank
        stays. A bank outside 0..7 starts nothing. Message thread.
    */
    bool beginBankTransmit (int bank);

    /** Ends a bank transmit, finished or stopped part-way (cancelled, editor closed, output
        gone), with the trip back that sendSynthBack describes. False when no transmit was
        running. Message thread.
    */
    bool endBankTransmit();

    /** Ends a bank transmit where it is: a choice of the musician's took the synthesizer to
        another bank meanwhile, and that choice stays. False when no transmit was running.
    */
    bool abandonBankTransmit();

    /** Takes the synthesizer to the next bank of a running transfer (controller 0 = 0 and
        32 = bank); the musician's current bank stays. Once a choice of the musician's has
        reached the synthesizer since the transfer began, nothing is sent and the result is
        false: the transfer is to stop where it is. The decision and the bank select are one hold
        of the ports' lock, so it runs on the message thread only, never the MIDI input thread.
    */
    bool selectTransferBank (int bank);

    /** The trip back that every transfer owes the synthesizer, however it ends: it goes back to
        the bank and program it was on when the transfer began (controller 0 = 0, controller
        32 = bank, program change), unless a choice of the musician's reached it meanwhile (a
        program change from the host or the plug-in, a bank select or program change made on
        the synthesizer); that choice then stays and nothing is sent. Decided and sent in one hold of
        the ports' lock; a closing output makes it in its own (letGoOfOutput). Owed once per
        transfer: false when nothing was owed. Message thread.
    */
    bool sendSynthBack();

    /** The bank the synthesizer is on, as far as the plug-in knows: the last bank select the
        ports handed to its output, or that it sent itself (see SynthPlace). A bank the host chose
        alone is not there until the next program change takes it there. -1 while unknown: from
        the start, and whenever the output is let go of or replaced, until the plug-in itself sends
        or receives a bank select there. Any thread.
    */
    int getSynthBank() const noexcept;

    /** Sends a bank transmit's program dump, unless the synthesizer is no longer on that bank
        (false, nothing sent): the check and the send are one step, so a choice that reaches the
        synthesizer meanwhile goes out after the dump. Message thread.
    */
    bool sendTransferDump (int bank, const juce::MemoryBlock& programDump);

    /** Writes a program dump into a slot of the bank: the write always selects that bank around
        the dump and then the synthesizer's own as the plug-in records it (the plug-in's current
        bank while unknown), all in one piece that no other choice can split. No program change.
        Message thread.
    */
    bool writeProgramDump (int bank, const juce::MemoryBlock& programDump);

    /** Makes bank/program current, loads it into the edit values, posts EditBufferLoaded and
        sends/reports the selection. False (nothing changed) for a bank outside 0..7 or a
        program outside 0..127. Never allocates, so a host program change may call it on the
        audio thread. A selection reported to the host is also noted for it (noteEditLoadedForHost).
    */
    bool selectProgram (int bank, int program, bool sendToSynth, bool reportToHost);

    /** Makes the bank current and sends controller 0 = 0 and 32 = bank as the musician's choice;
        a bank outside 0..7 is ignored. A transfer moves the synthesizer with selectTransferBank
        instead.
    */
    void selectBank (int channel, int bank);

    /** Reports bank and program to the host and/or sends bank select and program change, the
        latter as one hand-over of the musician's choice (MIDI_PORTS_Control::sendChoice). Any
        thread; never allocates.
    */
    void sendProgramSelect (int channel, int bank, int program, bool sendToSynth, bool reportToHost);

    /** The current host program becomes the edit values and goes to the synthesizer as a PanelDump. */
    void loadHostProgram();

    /** Makes hostProgram current with sound as the edit values, which go to the synthesizer as a
        PanelDump: a sound that was being edited when a project was saved, not what its slot holds.
        A program outside 0..127 changes nothing.
    */
    void loadEditSound (int hostProgram, const ProgramRecord& sound);

    /** Notes that the host programs' names may have changed (a restored project, a rename, a
        program stored into a host slot) and wakes the change listeners; any thread but the audio
        thread. The processor takes the note on the message thread and tells the host.
    */
    void noteHostProgramsChanged();

    /** True once after each noteHostProgramsChanged. */
    bool takeHostProgramsChanged() noexcept  { return hostProgramsChanged.exchange (false); }

    /** Notes that the edit took a program the host did not load itself (a program change or dump
        from the synthesizer, a choice in the editor) at this place in the change queue, and wakes
        the change listeners: the processor then drops the panel values queued before it and
        tells the host the panel values that changed. Any thread but the audio thread.
    */
    void noteEditLoadedForHost();

    /** The longest System Exclusive message kept while it is reassembled; longer ones are dropped. */
    static constexpr int maxSysexSize = 1024;

    /** An all-banks receive ends after this bank (G); bank H is never received. */
    static constexpr int lastReceivedBank = 6;

    static constexpr int receiveOneBank = 0, receiveAllBanks = 50;

    //==============================================================================
    /** Mode 0 loads the settings file into the settings list, mode 1 saves the list. A missing
        file is created at once: with the defaults when loading, with the current list when saving.
        A load that finds the file missing looks again once no other instance is saving it, and
        reads what such a save wrote instead of writing over it.
        Every instance shares the file, so a save writes only the entries this instance set since
        its last save (and start-up's own fixes where the file still holds what it read) over the
        file as it is then, and writes nothing when that changes nothing; a file that is missing or
        unreadable then is replaced by the whole list, an unreadable one after it was kept beside
        (UnreadableFile). Returns false when a write failed (the old file then stays whole).
    */
    bool syncSettingsFile (int mode);

    /** The settings list becomes the 60 defaults. */
    void setDefaultSettings();

    /** Saves the settings on the message thread soon; safe from any thread (the MIDI input's included). */
    void requestSettingsSave();

    juce::String getSetting (int entry) const;
    int getSettingValue (int entry) const;

    /** Sets an entry; entries beyond the end of the list are appended up to it. */
    void setSetting (int entry, const juce::String& text);

    juce::StringArray getSettings() const;

    /** True when loading the settings file fell back to the defaults. */
    bool wereSettingsDefaulted() const noexcept;

    //==============================================================================
    /** The bank-data file's bytes, empty unless it exists with exactly its size. */
    juce::MemoryBlock loadDataFile() const;

    /** The 358427-byte image of banks A to G. */
    juce::MemoryBlock buildDataFile() const;

    /** Saves banks A to G. Every instance shares the file, so only the programs written in this
        instance since the file was read or last saved go over the file as it is now, and nothing is
        written when there are none; a missing file, or one of another size, is replaced by all
        seven banks, one of another size only once it is kept beside (UnreadableFile). False (old
        file kept whole) when the write failed. Message thread, or the thread that closes the hub.
    */
    bool saveDataFile();

    /** The shared files' tick, on the message thread (the hub's own timer calls it every
        bankSaveTickMs, with or without an editor): a save that failed is tried again
        SharedFiles::saveRetryMs after it failed, then after ever longer pauses, until it lands.
        Once banks A to G have changed, the file is saved as saveDataFile does when they have not
        changed again for bankSaveQuietMs, or at the latest bankSaveLongestMs after the first
        change not yet saved, so that a host that
        crashes loses no more than the last few seconds, and a burst of changes (a bank receive)
        writes the file once. The banks are only looked at here: nothing of it runs on the audio
        thread or the MIDI input thread. Times come from the MIDI devices' clock.
    */
    void checkBankDataSave();

    /** How many times this hub has written the bank-data file. */
    int getNumDataFileWrites() const noexcept;

    static constexpr double bankSaveQuietMs = SharedFiles::bankSaveQuietMs;
    static constexpr double bankSaveLongestMs = SharedFiles::bankSaveLongestMs;
    static constexpr int bankSaveTickMs = SharedFiles::bankSaveTickMs;

    //==============================================================================
    /** A write of the settings, bank-data or port-name file has failed (the folder cannot be
        written, or is a file, or another process held the files too long), and what it owed has
        not all landed since. What failed stays owed and is tried again every few seconds while the
        hub lives, and at the close.
    */
    bool haveFilesFailedToSave() const noexcept;

    /** True once, the first time it is asked after a write of those files failed, as long as a
        save is still owed: the editor then tells the musician. A failure also posts FilesNotSaved,
        for an editor that is open. Once all has landed, the next failure is told again.
    */
    bool takeFilesNotSavedNotice() noexcept;

    /** The latest failed write failed because another instance or process held the files for
        longer than a save waits, not because the folder could not be written.
    */
    bool didLastFailureWaitForTheLock() const noexcept;

    //==============================================================================
    /** Mode 0 loads the port names from their file, mode 1 saves them. A load writes a missing
        file from the current names, and rewrites a damaged one, only if it is still so once no
        other instance is saving it; otherwise it reads what that save wrote. A save puts only the
        names chosen in this instance since its last save over the file as it is now (nothing when
        there are none); a file from which no names can be read is kept beside (UnreadableFile) and
        replaced by all three. Returns false when a write failed.
    */
    bool syncPortNames (int mode);

    /** Reads the names from the file; false when a damaged file had to be rewritten and could not be. */
    bool readPortNames();

    /** Replaces the whole file with the current names; the caller holds the update lock
        (SafeFileWriter::ScopedUpdate) and has found no names to keep in the file.
    */
    bool writePortNames();

    /** Input name, output name and the third name ("NONE" for no port). */
    juce::StringArray getPortNames() const;

    /** 1-based position of the named device among those the system lists now; 0 when absent
        or when the name has 2 characters or fewer.
    */
    int findInputPort (const juce::String& name) const;
    int findOutputPort (const juce::String& name) const;

    /** What came of a port choice: none chosen, the device opened, the device refused to open
        (busy), or no device of that name is offered any more (unplugged since the list was read).
    */
    enum class PortChoice { none, opened, refused, gone };

    /** Chooses a port by its 1-based position in the current device list, 0 for none: the
        device's name as the system gives it now is chosen (see below).
    */
    PortChoice selectInputPort (int number);
    PortChoice selectOutputPort (int number);

    /** The musician's choice of a port by its name: number is its 1-based position in the list
        the choice was made from (0 for none), which tells devices of one name apart while the
        system's list is unchanged; otherwise the first device of that name the system offers now
        is taken, and none when it offers none (gone): no other device is ever opened in its place.
        The port open before is closed first, so that after 0 or a gone device nothing more
        reaches it; an output is let go of as letGoOfOutput does. The name is remembered and
        saved at once, even when it is the name already held: the last choice made in any
        instance is what the next start opens.
    */
    PortChoice selectInputPort (int number, const juce::String& name);
    PortChoice selectOutputPort (int number, const juce::String& name);

    /** Closes the open output after its last words: a bank transmit or receive in progress is
        ended (the synthesizer back on the musician's bank and program, and the editor told the
        output closed), then Stop for a sequencer the clock started, a note-off for every note
        the plug-in knows is sounding there (forwarded from the host or played on the keyboard
        strip), every controller, pressure and bend the host held there at rest (HostHeldState),
        sustain off and All Notes Off on the synthesizer's channel; the ports add a
        note-off for any other note that reached the device and whose note-off had not. Nothing
        sent by another thread meanwhile follows them, to the old output or the next, and the
        next block that drives an output places that synthesizer afresh. Message thread.
    */
    void letGoOfOutput();

    /** The input was let go of (closed, replaced or gone): what it still held at the host ends
        there, as if the synthesizer had let go of it: a note-off for every note whose note-on
        came from it and its note-off did not, shown on the editor's keyboard too, and a pedal
        the host was given held down goes up. The ports call it once the input delivers no more.
    */
    void letGoOfInput();

    /** Creates the ports and reopens the input and output saved by name; sets the clock output
        and the delay settings. Run during start-up.
    */
    void openMidiPorts();

    //==============================================================================
    /** Reads the delay settings from the settings list (writing the delay block first when missing). */
    void loadMidiDelaySettings();

    /** Stores a delay mode and list in the hub and in the settings list (not in the file). */
    void setMidiDelaySettings (int mode, const juce::Array<int>& delays);

    /** The delay for a sample-rate code: the list's entry while the mode is below 100, else 0. */
    int getMidiDelay (int sampleRateCode) const noexcept;

    /** The delay for the current sample-rate code. */
    int getCurrentMidiDelay() const noexcept       { return getMidiDelay (sampleRateCode.load()); }

    int getMidiDelayMode() const noexcept          { return delayMode.load(); }
    juce::Array<int> getMidiDelays() const;

    /** Delays are kept within this range. */
    static constexpr int maxMidiDelayMs = 1000;
    static constexpr int numDelayValues = 7;

    //==============================================================================
    // Channel messages from the synthesizer, host parameters and notes towards it, and the
    // host's MIDI in and out.

    /** The channel side of a message from the synthesizer: notes go to the host and the
        editor, controllers, pressure, pitch bend and program changes become host parameter
        changes. True when the message is channel traffic only (notes, controllers, pitch
        bend) and must not reach the System Exclusive reassembly. Any channel is taken.
        MIDI input thread.
    */
    bool handleSynthChannelMessage (const juce::MidiMessage&);

    /** The host side of one message from the synthesizer: notes into pendingMidi, the rest
        as host parameter changes.
    */
    void handleChannelMessage (const juce::MidiMessage&);

    /** A host change of a host parameter 56..314 (its de-normalised value) as the matching
        channel message on the MIDI channel. Any thread.
    */
    void sendHostParameter (int hostIndex, int value);

    /** Plays a note on the synthesizer and, with toHost, also queues it for the host; a note
        sent to an open output is remembered as sounding until its note-off. A note outside
        0..127 does nothing. Message thread.
    */
    void sendNoteOn (int channel, int note, int velocity, bool toHost);
    void sendNoteOff (int channel, int note, bool toHost);

    /** One audio block of the host's MIDI. With forwardToSynth (the main plug-in) the host's
        messages are forwarded to the synthesizer with the MIDI delay, each at its place in the
        block, and applied to the plug-in's own state; without it they are discarded. Then the
        buffer's contents are replaced by the notes waiting for the host: the first at the
        block's start, the others as far after it as they arrived at the sample rate, drawn
        closer in proportion only when they arrived over a longer time than the block lasts.
        A block of no samples keeps the waiting notes for the next one. Audio thread; takes the
        hub's lock only to swap the waiting notes out, and allocates nothing.

        The block's clock messages, while the clock output is on, go out in the same hand-over
        as the forwarded ones: handed over apart, whichever went second would be held back to
        the other's last message.
    */
    void processHostMidi (juce::MidiBuffer& hostMidi, int numSamples, int sampleRate, bool forwardToSynth = true,
                          const juce::MidiBuffer* clockBlock = nullptr);

    /** False for program changes, bank select (controllers 0 and 32) and the controllers that
        carry the synthesizer's panel parameters, which the plug-in handles itself; true for
        everything else, sustain and sostenuto included.
    */
    static bool shouldForwardToSynth (const juce::MidiMessage&) noexcept;
    static bool shouldForwardToSynth (const juce::uint8* data, int numBytes) noexcept;

    /** Applies a host message to the plug-in's state (bank select, program change) and tells
        the editor of notes, controllers and pitch bend.
    */
    void applyHostMidi (const juce::MidiMessage&);

    /** The processor's prepare and release: drops the synthesizer's notes the host has not
        taken, except note-offs of notes still sounding at the host, and leaves the synthesizer
        as if the host had let go of everything (addHostLetGo). The host lets go of what it held
        itself when it releases the plug-in: nothing of it comes back afterwards. Never while a
        block runs.
    */
    void clearPendingMidi();

    /** What the block that begins drives: the synthesizer it drove before (asBefore), one it
        drove before and let go of with its sequencer stopped (again), or one it has not driven,
        whose sequencer may run for all it knows (another: at the start, or behind another output).
    */
    enum class Driving { asBefore, again, another };

    /** At the start of a block that drives the synthesizer (audio thread, main plug-in): once
        after the synthesizer was let go of (the plug-in stood aside or was released, or another
        output or none was chosen) or at the start, as soon as an output is open, again or
        another; asBefore otherwise. The block's host MIDI then first gives it what the host holds
        now (HostHeldState::addRestores); the caller places it in the song afresh.
    */
    Driving beginDriving() noexcept;

    /** The processor stands aside (bypassed, rendering offline, released) or takes part again.
        Any thread.
    */
    void setStandingAside (bool aside) noexcept  { hostStandsAside = aside; }

    /** One audio block while the plug-in stands aside (bypassed, or in an offline render): the
        host's MIDI reaches neither the synthesizer nor the plug-in's state, and the synthesizer's
        notes do not reach the host. The first such block leaves both sides as if let go of: the
        synthesizer as addHostLetGo does (behind whatever still waits in the output, in one
        hand-over with the clock block while the clock output is on) and, as hostMidi's contents,
        the host with the note-offs of the synthesizer's notes sounding there. What the host holds
        meanwhile goes to the synthesizer once it is driven again (beginDriving). Audio thread;
        allocates nothing.
    */
    void processHostMidiAside (juce::MidiBuffer& hostMidi, bool firstBlock, bool forwardToSynth,
                               const juce::MidiBuffer* clockBlock = nullptr);

    /** A forwarded note-on of this channel (1..16) and note has not been ended yet. */
    bool isForwardedNoteSounding (int channel, int note) const noexcept;

    /** Milliseconds since this hub started, on the MIDI devices' clock. */
    double getPluginTimeMs() const;

    //==============================================================================
    // State shared with the processor, the receive path and the editor.

    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 0 };
    std::atomic<int> sampleRateCode { 0 };

    /** The synthesizer's MIDI channel, 1..16. */
    std::atomic<int> midiChannel { 1 };

    /** Settings entry 43 reads 1: the MIDI clock is sent. */
    std::atomic<bool> clockOutput { false };

    std::atomic<bool> transferRunning { false }, bankReceiveActive { false };
    std::atomic<int> transferMode { 0 }, transferBank { 0 }, transferProgram { 0 };
    std::atomic<int> transmitState { 0 };
    std::atomic<bool> transmitTimerRunning { false };

    std::atomic<int> noteVelocity { 100 };
    std::atomic<bool> editorAttached { false }, aboutShown { false };
    std::atomic<int> hostProgramNumber { 0 };
    std::atomic<int> keyboardBaseNote { 48 };
    std::atomic<bool> hostSlotSelection { false };

    /** The bank and program of the last selection, the host's bank choice included: the next
        program change goes to this bank. A transfer leaves them alone; where the synthesizer
        itself is, is getSynthBank.
    */
    std::atomic<int> currentBank { 0 }, currentProgram { 0 };
    std::atomic<juce::uint8> deviceByte { 0 };
    std::atomic<bool> notesToHost { true };

    /** Live values of internal indices 69..72 (touch surface X, Y, A and gate). */
    std::array<std::atomic<int>, 4> touchValues {};

    std::atomic<bool> scanActive { false }, panelReplied { false };

    /** Counts the panel dumps that came from the synthesizer (it wraps): a wait for one answer
        compares it, and leaves panelReplied, the connection check's flag, alone.
    */
    std::atomic<juce::uint32> panelDumpsReceived { 0 };

    /** System Exclusive reassembly (MIDI input thread only): bounded, never allocates. */
    std::array<juce::uint8, maxSysexSize> sysexBuffer {};
    int sysexLength = 0;

    /** First half of a 14-bit controller pair from the synthesizer (MIDI input thread only); -1 for none. */
    int pendingParameter = -1, pendingHighValue = -1;

    /** Host program notices for the editor; guarded by the processor's callback lock. */
    juce::Array<juce::uint8> hostProgramNotices;

    /** The synthesizer's notes waiting for the host; guarded by the hub's lock. */
    PendingNoteQueue pendingMidi;

private:
    void sendEditSound (const ProgramRecord& sound);

    /** The touch surface's controller numbers become those of sound, a whole program the edit is
        taking, so that the touch axes follow the edit with no editor open. Read from the program
        itself: the edit may take it only later, behind another thread's write. Any thread, the
        audio thread included: never allocates and never waits.
    */
    void takeTouchControllers (const ProgramRecord& sound) noexcept;

    void initialise();
    void collectSysex (const juce::uint8* data, int numBytes, bool startsMessage);
    bool takeBankReceiveReply (int program, const juce::uint8* frame);
    void storeSingleProgram (int program, const juce::uint8* frame);
    void requestReceiveProgram (int program, bool again = false);
    bool isLateReceiveReply (int program);
    void markStale (int program, double requestedAt, int answers);
    void dropAwaitedReplies();
    void fillBanks();
    bool savePortNames();

    /** Notes the result of a write of the shared files; gives it back. */
    bool noteSaveResult (bool written);

    bool finishBankTransmit (int endState);

    /** Controller 0 = 0 and controller 32 = bank: how the plug-in takes the synthesizer to a bank. */
    static void addBankSelect (juce::MidiBuffer&, int channel, int bank);

    /** Settles the trip back a transfer owes and adds its messages; false when nothing was owed.
        Run in the hold of the ports' lock that sends them.
    */
    bool addTripBack (juce::MidiBuffer&, int channel);
    juce::StringArray getAvailableDeviceNames (bool isInput) const;
    void setPortName (int which, const juce::String& name);
    void rememberPortChoice (int which, int number, const juce::String& name);

    /** Opens the device of that name as the system lists it now (see selectInputPort). */
    PortChoice openPortNamed (bool isInput, const juce::String& name, int hint);

    /** Ticks the bank receive on the message thread, so that a receive whose replies stop
        coming ends by itself, whether or not an editor is open. Nothing of it runs on the audio
        thread or the MIDI input thread.
    */
    class ReceiveWatch final : public juce::Timer
    {
    public:
        explicit ReceiveWatch (MidiCntrState& o) : owner (o) {}
        ~ReceiveWatch() override { stopTimer(); }

    private:
        void timerCallback() override { owner.checkBankReceive(); }

        MidiCntrState& owner;
    };

    std::unique_ptr<MIDI_PORTS_Control> ports;
    std::atomic<bool> hostProgramsChanged { false };

    juce::Array<MidiCntrEventCode> eventQueue;
    std::unique_ptr<HandlerComp> handler;

    std::atomic<int> delayMode { 0 };
    std::array<std::atomic<int>, numDelayValues> midiDelays {};
    std::atomic<int> numMidiDelays { 0 };

    // Host MIDI path (audio thread): the waiting notes taken out of pendingMidi, and the block's
    // messages on their way to the synthesizer.
    void applyHostMidi (const juce::uint8* data, int numBytes, int samplePosition, juce::MidiBuffer& toSynth);
    /** A host parameter's channel message: recorded as the host's MIDI is, then sent, or only
        held aside while the plug-in stands aside.
    */
    void sendHostChannelMessage (int channel, const juce::MidiMessage&);

    /** Forgets the synthesizer's side of what the host holds as an output is let go of. */
    void forgetSynthLetGo() noexcept;

    /** After a recorder (an audio block, a host parameter) that read letGoCount before it read
        whether an output was open: forgets the synthesizer again if one was let go of meanwhile.
    */
    void afterRecording (juce::uint32 countBefore) noexcept;

    /** Leaves the synthesizer as if the host had let go of everything it passed on: Stop for a
        sequencer the clock started, a note-off for every forwarded note (the editor lets go of
        them too), then every held controller at rest, pressure 0 and pitch bend centred. The next
        block that drives it restores what the host holds then. Any thread.
    */
    void addHostLetGo (juce::MidiBuffer&);

    /** Follows the clock's Start, Continue and Stop on their way to the output. */
    void noteClockSent (const juce::MidiBuffer&) noexcept;
    bool addPendingNote (juce::uint8 status, int note, int velocity);

    std::array<PendingNoteQueue::Note, PendingNoteQueue::capacity> takenNotes {};
    juce::MidiBuffer forwardBuffer;
    HostHeldState hostHeld;

    // The synthesizer was let go of and has not been driven since (see beginDriving); it starts
    // so, as nothing has driven it yet. synthKnown: the synthesizer behind the output is one this
    // plug-in has driven, so that it stopped the sequencer there itself whenever it let go of it.
    // restoreDue is the audio thread's own.
    std::atomic<bool> synthLetGo { true }, synthKnown { false };

    // The plug-in stands aside (bypassed, offline, released): host parameters reach the
    // synthesizer no more than the host's MIDI does.
    std::atomic<bool> hostStandsAside { false };

    // Outputs let go of so far, and a restore owed because one was let go of while a recorder
    // wrote (see afterRecording).
    std::atomic<juce::uint32> letGoCount { 0 };
    std::atomic<bool> restoreAgain { false };
    bool restoreDue = false;

    // The synthesizer's sequencer was started by the clock (Continue or Start handed to the
    // output) and not stopped since: letting go of the synthesizer stops it.
    std::atomic<bool> sequencerStarted { false };
    std::array<std::atomic<bool>, 16 * 128> keyboardNotes {};   // played through sendNoteOn

    // What the input gave the host and has not taken back: notes held on the synthesizer and
    // the last values of its pedals. Guarded by the hub's lock.
    std::array<bool, 16 * 128> inputNotes {};
    std::array<int, 2> inputPedals {};
    std::atomic<double> forwardedUntilMs { 0.0 };
    double timeOrigin = 0.0;

    // A bank select came after the current program was chosen: the next program change
    // applies even when its number is the current one.
    std::atomic<bool> bankChangedSinceProgram { false };

    // The touch surface's four controller numbers in one word (TouchControllers::pack): stored
    // and read whole, so that no axis ever holds another program's number.
    std::atomic<juce::uint32> touchControllers { ParameterControllerMap::TouchControllers().pack() };
    static_assert (std::atomic<juce::uint32>::is_always_lock_free);

    // On the devices' clock, whole milliseconds, wrapping.
    SentValueWindows sentValues;
    static_assert (SentValueWindows::numParameters == ParameterControllerMap::lastParameter - ParameterControllerMap::firstParameter + 1);
    static_assert (SentValueWindows::longestWindowMs >= maxMidiDelayMs + sentValueMarginMs);

    juce::uint32 getClockMs() const noexcept;

    // The settings, the port names and the files that every instance shares.
    std::unique_ptr<SharedFiles> files;
    std::unique_ptr<ReceiveWatch> receiveWatch;

    juce::OwnedArray<AutoBank> banks;
    std::unique_ptr<AutoBank> hostBank;

    // This, receiveLock and the shared files' settings lock are taken on the MIDI input thread under the framework's
    // callback lock: see the lock order beside the ports' lock.
    juce::CriticalSection lock;
    juce::Array<MidiCntrStateListener*> listeners;

    // The bank receive's bookkeeping of which reply it waits for; never taken by the audio thread.
    juce::CriticalSection receiveLock;
    int awaitedProgram = -1;    // the reply the running receive asked for; -1 for none
    double awaitedSince = 0;    // when it was requested, on the ports' clock
    int awaitedRepeats = 0;     // how often it has been asked for again
    bool nextBankOwed = false;  // an all-banks receive finished a bank: the watch moves it on

    // Replies asked for and no longer wanted, per program: several cancelled receives can
    // leave several on the way, and none may land as a single program in whatever bank is
    // current when it arrives.
    struct StaleReplies { int count = 0; double since = 0; };   // since: the latest request
    std::array<StaleReplies, AutoBank::numPrograms> staleReplies {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCntrState)
};
